// Constant message texts of the error handler.
//
// Three tables indexed by code (errors, warnings, information): each entry
// is the start of that code's message line, or null when the code has no
// text. The fragment table holds the constant pieces that ErrorHandler
// appends after a text (line end, labels, digits, runs of spaces).
//
// Everything here is read-only static data; safe to read from any thread.
#pragma once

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
