// The converter's console handler: prints every composed message on
// standard output, each distinct message once per run, hides routine
// information messages unless verbose output was asked for, keeps a
// de-duplicated summary of warnings and infos for the build summary, and
// switches the message language. It also prints the banner, the usage and
// the release notes. It writes no log file.
//
// Two messages are the same when their fragments join to the same bytes
// (prefix, code, text, arguments and line ends), whatever thread raised
// them.
//
// One instance is made before main runs and lives until the process ends;
// its destruction first writes the messages still held in pipes.
//
// Thread safety: the printing, collecting and summary operations run under
// the message lock (they are reached from composition, or take it). The
// language, verbose flag, banner, usage and release notes are set or
// printed on the main thread before any worker starts.
#pragma once

#include <cstdint>
#include <cstdio>

#include "Foundation/StrBinTree.h"
#include "converter/startup/ErrorHandler.h"
#include "messages/LanguageErrorMessages.h"

// The message language published to the HTML cleaner (starts 0) and to the
// XML parser and transformer (starts 11, "not set yet"); set_language sets
// both to its index.
extern int32_t g_cleaner_message_language;
extern int32_t g_xml_message_language;

class TomeforgeErrorHandler : public ErrorHandler {
 public:
  // Size at which a log would be emptied (this handler keeps none).
  static constexpr uint32_t kLogLimit = 0x12D000;

  // Becomes the current handler and switches to the given language (the
  // system locale's, f_get_system_language). Messages are printed on out,
  // standard output unless a test passes another stream; out is not owned.
  explicit TomeforgeErrorHandler(LanguageIndex language = kLanguageEnglish,
                                 std::FILE* out = stdout);
  ~TomeforgeErrorHandler() override;

  // Appends the summary lines in insertion order, each with a line feed,
  // while out's length plus the line's stays within limit.
  void get_collected_messages(String& out, uint32_t limit) override;
  uint32_t get_collected_count() override;
  // Prints the joined fragments unless the same text was printed before.
  void write_stuff(const char* const* fragments, uint32_t count) override;
  // Adds the message, with directories stripped from each fragment, to the
  // summary lines unless it is there already.
  void collect_message(const char* const* fragments, uint32_t count) override;
  // Warnings 3000 to 3009 except 3005.
  bool filter_warning(int32_t code) override;
  // Error 3011.
  bool filter_error(int32_t code) override;
  // Routine infos, unless verbose.
  bool filter_info(int32_t code) override;

  // The language of a "-locale" code (ASCII case ignored): true when known,
  // false (nothing changed) otherwise.
  [[nodiscard]] bool set_locale(const String& code);
  // Switches to the catalogue of index 0 to 10 and publishes the index.
  // Another index, or a catalogue that cannot be made, changes nothing.
  void set_language(LanguageIndex index);
  LanguageIndex get_language() const { return language_; }

  // The star line, the version line (printed directly, as the catalogue's
  // format for this platform with major, minor and the build text), then
  // the closing lines.
  void print_banner(uint32_t major, uint32_t minor, const char* build);
  void print_usage();
  void print_release_notes();

  void set_verbose(bool verbose) { verbose_ = verbose; }
  bool is_verbose() const { return verbose_; }

 private:
  // Hands the given catalogue lines to write_stuff as one message.
  void write_lines(const char* (LanguageErrorMessages::*line)(int32_t) const, int32_t first,
                   int32_t count);

  bool verbose_ = false;
  StrBinTree printed_lines_;  // guarded by f_message_lock()
  StrBinTree summary_lines_;  // guarded by f_message_lock()
  LanguageIndex language_ = kLanguageEnglish;
  std::FILE* out_;
};
