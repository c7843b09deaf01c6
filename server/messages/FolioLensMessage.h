// The server's levelled message function and hex dump.
//
// Every module of the server logs through foliolens_message with its own
// function name. A line is printed to standard output (and flushed) as
//   "[SECONDS]FUNCTION: PREFIX TEXT\33[0m\n"
// with the seconds on the process timer (the "[SECONDS]" part is left out
// while the timer does not exist), PREFIX the level's colour sequence and
// no space between the parts. Messages above the threshold (3 at start)
// are dropped before any formatting.
//
// Single-threaded: the threshold, the system-log flag and the timer are
// plain process-wide variables of the GTK main loop.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

typedef struct _GTimer GTimer;

// Message levels; 0 is the most severe and has no name.
enum MSG_T : int {
  MSG_ERROR = 1,
  MSG_WARNING = 2,
  MSG_INFO = 3,
  MSG_DEBUG = 4,
};

// The process timer that messages and profile timings read; null until the
// server's start-up creates it (owned by the start-up).
extern GTimer* timer;

// Prints one message when level (clamped to 0..4) is not above the
// threshold. Never fails visibly: a format problem only affects the text.
void foliolens_message(int level, const char* function, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void foliolens_message_v(int level, const char* function, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));

// Threshold := level clamped to 0..4.
void foliolens_message_set_level(int level);
int foliolens_message_get_level();

// Records a request for system-log output, which this build cannot give:
// logs "NOT A DEVICE BUILD, CAN NOT REDIRECT MESSAGE TO SYSLOG" at level 3;
// messages stay on standard output.
void foliolens_message_2_log(bool toLog);
bool foliolens_message_log_requested();

// Prints length bytes as "%02X " values, 32 to a line, between a head and
// a tail line that name the address (its low 32 bits) and the length.
// Always printed, whatever the threshold; nothing for a null pointer.
void hexDump(const uint8_t* bytes, int length);
