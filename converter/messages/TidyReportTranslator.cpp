/*
 * Looks a Tidy report's code up in a fixed table, collects the report's arguments as strings and
 * puts them into the cleaner's format for that code. translate() drives this: it reads level and
 * position, then maps the code, and falls back to Tidy's own text when either the code or its
 * format is not found. Both ways end in the same byte limit. The functions around it keep no
 * state; only the translator's last code lives from one call to the next, and no lock guards it.
 */
#include "messages/TidyReportTranslator.h"

#include <vector>

#include "messages/HtmlCleanerMessages.h"

namespace {

struct CodePair {
  tidyStrings tidy;
  uint32_t cleaner;
};

// Tidy's messages that are the cleaner's, by Tidy's names. The cleaner codes
// 48, 57, 85, 28, 30, 31, 33, 37, 39 and 42 have no report in this Tidy
// release; 49 is reported under its newer name with a third argument (the
// value), which the cleaner's texts do not show.
constexpr CodePair kCodes[] = {
    {ENCODING_MISMATCH, 80},
    {VENDOR_SPECIFIC_CHARS, 76},
    {INVALID_SGML_CHARS, 77},
    {INVALID_UTF8, 78},
    {INVALID_UTF16, 79},
    {INVALID_NCR, 82},
    {MISSING_SEMICOLON, 1},
    {MISSING_SEMICOLON_NCR, 2},
    {UNESCAPED_AMPERSAND, 4},
    {UNKNOWN_ENTITY, 3},
    {APOS_UNDEFINED, 5},
    {INSERTING_AUTO_ATTRIBUTE, 49},
    {MISSING_ATTR_VALUE, 50},
    {PROPRIETARY_ATTRIBUTE, 53},
    {JOINING_ATTRIBUTE, 68},
    {XML_ID_SYNTAX, 71},
    {ATTR_VALUE_NOT_LCASE, 70},
    {PROPRIETARY_ATTR_VALUE, 54},
    {ANCHOR_NOT_UNIQUE, 66},
    {BAD_ATTRIBUTE_VALUE, 51},
    {BAD_ATTRIBUTE_VALUE_REPLACED, 73},
    {INVALID_ATTRIBUTE, 72},
    {REPEATED_ATTRIBUTE, 55},
    {INVALID_XML_ID, 74},
    {UNEXPECTED_GT, 52},
    {UNEXPECTED_QUOTEMARK, 58},
    {MISSING_QUOTEMARK, 59},
    {UNEXPECTED_END_OF_FILE_ATTR, 75},
    {ID_NAME_MISMATCH, 60},
    {BACKSLASH_IN_URI, 61},
    {FIXED_BACKSLASH, 62},
    {ILLEGAL_URI_REFERENCE, 63},
    {ESCAPED_ILLEGAL_URI, 64},
    {NEWLINE_IN_URI, 65},
    {WHITE_IN_URI, 87},
    {UNEXPECTED_EQUALSIGN, 69},
    {MISSING_IMAGEMAP, 56},
    {MISSING_ATTRIBUTE, 86},
    {NESTED_EMPHASIS, 9},
    {NESTED_QUOTATION, 40},
    {OBSOLETE_ELEMENT, 20},
    {TRIM_EMPTY_ELEMENT, 23},
    {REPLACING_ELEMENT, 83},
    {COERCE_TO_ENDTAG, 24},
    {REPLACING_UNEX_ELEMENT, 84},
    {MISSING_ENDTAG_FOR, 6},
    {MISSING_ENDTAG_BEFORE, 7},
    {DISCARDING_UNEXPECTED, 8},
    {NON_MATCHING_ENDTAG, 10},
    {TAG_NOT_ALLOWED_IN, 11},
    {MISSING_STARTTAG, 12},
    {UNEXPECTED_ENDTAG, 13},
    {TOO_MANY_ELEMENTS, 38},
    {USING_BR_INPLACE_OF, 14},
    {INSERTING_TAG, 15},
    {CANT_BE_NESTED, 19},
    {PROPRIETARY_ELEMENT, 21},
    {ILLEGAL_NESTING, 25},
    {NOFRAMES_CONTENT, 26},
    {UNEXPECTED_END_OF_FILE, 36},
    {ELEMENT_NOT_EMPTY, 41},
    {UNEXPECTED_ENDTAG_IN, 47},
    {TOO_MANY_ELEMENTS_IN, 46},
    {DOCTYPE_AFTER_TAGS, 34},
    {MISSING_TITLE_ELEMENT, 17},
    {MISSING_DOCTYPE, 44},
    {CONTENT_AFTER_BODY, 27},
    {MALFORMED_COMMENT, 29},
    {BAD_CDATA_CONTENT, 32},
    {SPACE_PRECEDING_XMLDECL, 45},
    {MALFORMED_DOCTYPE, 35},
    {SUSPECTED_MISSING_QUOTE, 16},
    {DUPLICATE_FRAMESET, 18},
    {UNKNOWN_ELEMENT, 22},
    {PREVIOUS_LOCATION, 88},
};

// The character-encoding reports, whose first argument is an action word.
bool takes_action_word(uint32_t code) {
  // Tested on the cleaner's codes, after the mapping. Code 80, the encoding mismatch, is not among
  // them, so its first argument is passed on as it came.
  return code == 76 || code == 77 || code == 78 || code == 79 || code == 82;
}

int32_t report_level(TidyReportLevel level) {
  // Levels are counted from TidyInfo, which gives 0, and the next one gives 1. This rests on Tidy
  // numbering its levels consecutively; a value outside the range gives -1.
  if (level < TidyInfo || level > TidyFatal) return -1;
  return static_cast<int32_t>(level) - static_cast<int32_t>(TidyInfo);
}

// Length of the longest prefix of `text` within `limit` bytes that does not
// end inside a UTF-8 sequence.
std::size_t utf8_cut(const std::string& text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  // text[cut] is the first byte dropped. While it is a continuation byte (10xxxxxx) the cut would
  // split a character, so it moves back to the lead byte: with a limit of 2047 and a three-byte
  // character starting at 2046, the result is 2046.
  std::size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

// Gathers the arguments in Tidy's order, numbers as decimal text. Tidy clears the iterator after
// the last argument, which ends the loop; a report without arguments gives an empty vector.
std::vector<std::string> report_arguments(TidyMessage message) {
  std::vector<std::string> args;
  TidyIterator it = tidyGetMessageArguments(message);
  while (it) {
    TidyMessageArgument arg = tidyGetNextMessageArgument(message, &it);
    switch (tidyGetArgType(message, &arg)) {
      case tidyFormatType_STRING: {
        const char* value = tidyGetArgValueString(message, &arg);
        // A string must not be built from a null pointer, so a null value becomes an empty
        // argument.
        args.emplace_back(value ? value : "");
        break;
      }
      case tidyFormatType_UINT:
        args.push_back(std::to_string(tidyGetArgValueUInt(message, &arg)));
        break;
      case tidyFormatType_INT:
        args.push_back(std::to_string(tidyGetArgValueInt(message, &arg)));
        break;
      case tidyFormatType_DOUBLE:
        args.push_back(std::to_string(tidyGetArgValueDouble(message, &arg)));
        break;
      default:
        // An argument of another type still takes a slot, so that those behind it stay in line
        // with their placeholders.
        args.emplace_back();
        break;
    }
  }
  return args;
}

}  // namespace

// A linear search in which the first matching row wins. No row maps to 0, so 0 can stand for "not
// found".
uint32_t cleaner_code_for_tidy(uint32_t tidy_code) {
  for (const CodePair& pair : kCodes) {
    if (static_cast<uint32_t>(pair.tidy) == tidy_code) return pair.cleaner;
  }
  return 0;
}

// Works in a single pass over the format, so a percent sign inside an argument is not read again:
// "%s: 5%%" with the argument "a%s" gives "a%s: 5%".
std::string fill_cleaner_format(std::string_view format, std::span<const std::string> args) {
  std::string out;
  std::size_t next = 0;
  // Stops soon after the limit is passed. The last piece added may overshoot it by any length,
  // which the cut at the end takes off.
  for (std::size_t i = 0; i < format.size() && out.size() <= kCleanerMessageLimit; ++i) {
    if (format[i] == '%' && i + 1 < format.size()) {
      if (format[i + 1] == 's') {
        if (next < args.size()) out += args[next];
        ++next;
        ++i;
        continue;
      }
      if (format[i + 1] == '%') {
        out += '%';
        ++i;
        continue;
      }
    }
    // Also reached by a percent sign that ends the format or stands before any character but "s"
    // and "%"; it is copied as it is.
    out += format[i];
  }
  out.resize(utf8_cut(out, kCleanerMessageLimit));
  return out;
}

CleanerReport TidyReportTranslator::translate(TidyMessage message) {
  CleanerReport report;
  report.level = report_level(tidyGetMessageLevel(message));
  const int line = tidyGetMessageLine(message);
  const int column = tidyGetMessageColumn(message);
  // Zero and negative positions become 0 before the cast, which would otherwise turn -1 into
  // 4294967295.
  report.line = line > 0 ? static_cast<uint32_t>(line) : 0;
  report.column = column > 0 ? static_cast<uint32_t>(column) : 0;

  const uint32_t code = cleaner_code_for_tidy(tidyGetMessageCode(message));
  const char* format = code != 0 ? find_cleaner_format(code) : nullptr;
  // Recorded before the text is formatted, as the report's identity.
  last_message_code_ = format ? code : 0;
  report.code = last_message_code_;
  // Taken for a code outside the table and for a mapped code without a format alike; both report
  // code 0.
  if (!format) {
    const char* text = tidyGetMessage(message);
    report.text = text ? text : "";
    report.text.resize(utf8_cut(report.text, kCleanerMessageLimit));
    return report;
  }
  std::vector<std::string> args = report_arguments(message);
  if (takes_action_word(code) && !args.empty()) {
    // Tidy words the action in its own (English) words; ours carry the colon.
    const char* discarding = tidyDefaultString(STRING_DISCARDING);
    // Compared with Tidy's default string, not a localized one. If that string is null, the report
    // counts as not discarded.
    const bool discarded = discarding && args[0] == discarding;
    args[0] = cleaner_action_word(discarded);
  }
  report.text = fill_cleaner_format(format, args);
  return report;
}

uint32_t tidy_last_message_code(const TidyReportTranslator* translator) {
  return translator ? translator->last_message_code() : 0;
}
