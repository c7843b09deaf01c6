// The XML libraries' message templates: texts with the placeholders "{0}"
// to "{3}". fill_message_template puts replacement texts in place of the
// placeholders, as the libraries do; match_message_template works
// backwards from a worded message to the replacement texts, so that a
// message that reaches the converter only as English text can be worded
// again from another language's template.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

using TemplateArguments = std::array<std::string, 4>;

// Longest message match_message_template works on, in bytes; longer ones
// never match (and so stay as the library worded them).
inline constexpr std::size_t kMaxTemplateMessage = 8192;

// `text` with each "{n}" (n = 0 to 3) replaced by args[n]; a placeholder
// whose argument is missing stays as written.
std::string fill_message_template(std::string_view text, std::span<const std::string> args);

// True when `message` is `text` with some replacement texts in place of its
// placeholders; stores them in `args` (placeholders the template lacks stay
// empty). A placeholder that stands twice must stand for the same text.
// `literal_size`, when given, receives the number of template characters
// outside placeholders: of several matching templates the one with the most
// is the most specific. Templates without any literal text never match, nor
// do messages longer than kMaxTemplateMessage. The search is bounded, so a
// hostile message cannot make it run long.
bool match_message_template(std::string_view text, std::string_view message,
                            TemplateArguments* args, std::size_t* literal_size = nullptr);
