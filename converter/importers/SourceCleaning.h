// Checking and cleaning source text before it is parsed: the encoding check,
// HTML cleaning with HTML Tidy, and the lossless JPEG clean-up.
//
// Thread safety: every call works on its own context and text (one Tidy
// document per call); calls may run on several threads at once.
#pragma once

#include <cstdint>
#include <string>

#include "Foundation/Error.h"
#include "Unicode/String.h"
#include "converter/messages/TidyReportTranslator.h"

// The message context of one check or cleaning call, made fresh by the
// caller for each call.
struct CleanerContext {
  // Messages of the check and of the cleaning are raised here.
  Error error;
  // Registered name id of the source file (the messages' file parameter);
  // -1 for none.
  int32_t source_name = -1;
  // Counted Tidy warnings of this call.
  int32_t malformed_count = 0;
  // Words Tidy's reports in the process-wide message language.
  TidyReportTranslator translator;
};

// Checks that the text is usable in the target code page and converts it
// (-1 keeps the text's encoding): error 21016 for UTF-8 that is not valid,
// error 21015 when the conversion fails, information 1004 when character
// references had to be introduced. True when the text's own Error state is
// clear at the end.
[[nodiscard]] bool f_check_encoding(CleanerContext& context, String& text, int32_t code_page);

// Runs f_check_encoding with the code page, then, only when clean is true
// and both suppress flags are false, cleans the HTML text in place with
// HTML Tidy (code page 65001 or 1252; any other is taken as 1252),
// reporting Tidy's findings through the context and writing the cleaned
// text to the debug dump (kind 2). True when the text is still valid.
[[nodiscard]] bool f_tidy_html(CleanerContext& context, String& text, int32_t code_page, bool clean,
                               bool suppress, bool suppress_too);

// Rewrites a JPEG image losslessly without its extra segments, in place,
// when that makes it smaller. Returns the new length, or 0 when the image
// was left as it was (not a JPEG, damaged, already optimal, or larger than
// the cleaner accepts).
uint32_t f_clean_jpeg(uint8_t* bytes, uint32_t length);
// As f_clean_jpeg, with libjpeg's message for a damaged image handed back
// in message (empty when there was none) instead of printed.
uint32_t f_clean_jpeg_quiet(uint8_t* bytes, uint32_t length, std::string& message);
