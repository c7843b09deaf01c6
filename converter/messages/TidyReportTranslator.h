// Turns the reports of the HTML Tidy library into the HTML cleaner's own
// messages: each report's code is mapped to the cleaner's message code, and
// its text is re-worded from the cleaner's tables (HtmlCleanerMessages.h) in
// the process-wide message language, with the report's own arguments.
// Reports the tables do not hold (option and file reports, the document
// version notes, Tidy's newer messages, its summary lines) keep Tidy's own
// English text and carry code 0.
//
// The cleaning step installs a message callback on its Tidy document, calls
// translate() for each report and returns "no" to Tidy, so Tidy itself
// prints nothing. Tidy is never switched to another language: its own
// language setting is process-wide and the worker threads share it.
//
// Lifecycle and threads: one translator per Tidy document, used by the
// thread that runs the document; it keeps the code of the last report.
#pragma once

#include <tidy/tidy.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Longest message text handed on, in bytes (longer texts are cut at a
// character boundary).
inline constexpr std::size_t kCleanerMessageLimit = 2047;

struct CleanerReport {
  // 0 information, 1 warning, 2 configuration, 3 access, 4 error,
  // 5 document, 6 fatal; -1 for Tidy's dialogue and summary lines.
  int32_t level = -1;
  uint32_t line = 0;    // 0 when the report has no position
  uint32_t column = 0;  // 0 when the report has no position
  uint32_t code = 0;    // the cleaner's message code, 0 when the tables lack it
  std::string text;     // UTF-8, at most kCleanerMessageLimit bytes
};

// The cleaner's code of a Tidy message code (tidyStrings), or 0.
uint32_t cleaner_code_for_tidy(uint32_t tidy_code);

// Puts `args` in place of the "%s" placeholders of `format`, in order;
// "%%" gives "%". A placeholder without an argument gives nothing; extra
// arguments are ignored. The result is cut to kCleanerMessageLimit bytes.
std::string fill_cleaner_format(std::string_view format, std::span<const std::string> args);

class TidyReportTranslator {
 public:
  // Maps and re-words one report; records its code (0 for reports outside
  // the tables) as the last message code before the text is formatted.
  CleanerReport translate(TidyMessage message);

  // The code of the last report translated; 0 before any.
  uint32_t last_message_code() const { return last_message_code_; }

 private:
  uint32_t last_message_code_ = 0;
};

// The last message code of a document's translator; 0 for null.
uint32_t tidy_last_message_code(const TidyReportTranslator* translator);
