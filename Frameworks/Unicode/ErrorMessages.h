// Constant message texts of the error handler.
//
// Three tables indexed by code (errors, warnings, information): each entry
// is the start of that code's message line, or null when the code has no
// text. The fragment table holds the constant pieces that ErrorHandler
// appends after a text (line end, labels, digits, runs of spaces).
//
// Beside each text table, its layout column (same index): how ErrorHandler
// lays out the code's values after the text.
//
// Everything here is read-only static data; safe to read from any thread.
#pragma once

#include <array>
#include <cstdint>

constexpr int kErrorTextCount = 306;    // error codes 0..305
constexpr int kWarningTextCount = 161;  // warning codes 0..160
constexpr int kInfoTextCount = 118;     // information codes 0..117
constexpr int kFragmentTextCount = 33;

extern const char* const kgErrorTexts[kErrorTextCount];
extern const char* const kgWarningTexts[kWarningTextCount];
extern const char* const kgInfoTexts[kInfoTextCount];

// Indices into kgFragmentTexts, in table order.
enum EFragment : int {
  kFragCrlf = 0,        // "\r\n"
  kFragLine = 1,        // "line: "
  kFragDigit0 = 2,      // "0"; digit d is kFragDigit0 + d
  kFragSpaces7 = 12,    // 7 spaces
  kFragSpaces5 = 13,    // 5 spaces
  kFragSpaces2 = 14,    // 2 spaces
  kFragSpace1 = 15,     // 1 space
  kFragInFile = 16,     // " in file: "
  kFragIndexName = 17,  // " Index name: "
  kFragKeyType = 18,    // " Key type: "
  kFragUrl = 19,        // "URL: "
  kFragInternet = 20,   // "Error(internet): "
  kFragPercent = 21,    // "%"
  kFragDot = 22,        // "."
  kFragBytes = 23,      // " bytes "
  kFragEntries = 24,    // " entries "
  kFragRecords = 25,    // " records "
  kFragQuote = 26,      // the double quote
  kFragKB = 27,         // "KB"
  kFragMB = 28,         // "MB"
  kFragInPattern = 29,  // " in pattern: "
  kFragPlugin = 30,     // " plugin: "
  kFragLess = 31,       // "<"
  kFragGreater = 32,    // ">"
};

extern const char* const kgFragmentTexts[kFragmentTextCount];

// The layout columns. a, b and c are the message's values in order; a
// "name" is the registered text of a value. Value 0 of each kind is the
// bare line end.
enum class ErrorLineLayout : uint8_t {
  kPlain = 0,
  kNodeLineFile,   // second line: <c>, line a, in file b
  kInFile,         // second line: in file a
  kInternet,       // internet prefix; second line: URL a
  kNameFirst,      // name a on the text's line; b, c move up
  kNameInPattern,  // as kNameFirst; second line: in pattern b
  kNamePattern,    // as kNameFirst; second line: b without label
  kNames,          // the names of a, b, c, two blanks before each
  kLineNumber,     // second line: line name a, seven digits b
};

enum class WarningLineLayout : uint8_t {
  kPlain = 0,
  kInFile,        // in file a
  kUrl,           // URL a
  kRequest,       // the internet error b's text, else URL a
  kNodeLineFile,  // c on a line of its own, line a, in file b
  kTagLineFile,   // <c>, line a, in file b
  kAnchorInFile,  // b on its line, in file a on the next
  kSpacedName,    // two blanks and a
  kSize,          // size a, percentage b
  kNameDetail,    // name a; b on a second line
  kRange,         // a indented under the text
};

enum class InfoLineLayout : uint8_t {
  kPlain = 0,
  kUrl,         // URL a
  kCount,       // seven digits a
  kQuoted,      // "a"
  kIndexName,   // seven digits a, index name b
  kKeyType,     // seven digits a, key type b
  kPercent,     // a.b percent
  kDigit,       // one digit a
  kRecords,     // nine digits a bytes, nine digits b records
  kEntries,     // nine digits a bytes, nine digits b entries
  kName,        // name a
  kPlugin,      // a, plugin b
  kNameDetail,  // name a; b on a second line
};

extern const std::array<ErrorLineLayout, kErrorTextCount> kgErrorLayouts;
extern const std::array<WarningLineLayout, kWarningTextCount> kgWarningLayouts;
extern const std::array<InfoLineLayout, kInfoTextCount> kgInfoLayouts;
