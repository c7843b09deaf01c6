// The layout column of the catalogue's record tables: what follows a
// record's text when a message line is composed (MessageComposer reads it).
//
// The layout belongs to the code, not to the language: every catalogue
// gives a code the layout the English catalogue gives it. Value 0 of each
// kind is the bare line end. p1 to p4 are the message's values in order;
// "name" is the registered text of a value.
#pragma once

#include <cstdint>

using MessageLayout = uint8_t;

enum ErrorLayout : MessageLayout {
  kErrorPlain = 0,
  kErrorNodeLineFile,    // second line: <p3>, line p1, in file p2
  kErrorInFile,          // second line: in file p1
  kErrorInternet,        // internet prefix; second line: URL p1
  kErrorNameFirst,       // name p1 on the text's line; p2, p3 move up
  kErrorNameInPattern,   // as kErrorNameFirst; second line: in pattern p2
  kErrorNamePattern,     // as kErrorNameFirst; second line: p2 without label
  kErrorNames,           // the names of p1, p2, p3, two blanks before each
  kErrorNameInFile,      // name p2, in file p3
  kErrorTagInFileLine,   // <p1>, in file p2, line p3
  kErrorNameInFileLine,  // p1, in file p2, line p3
  kErrorSizeInFile,      // size p1; in file p2 on a line of its own
  kErrorSizeFile,        // size p1; second line: in file p1
  kErrorLineNumber,      // second line: line name p1, seven digits p2
  kErrorSourcePlace,     // second line: p3, line p2, in file p1
  kErrorNameLine,        // second line: name p1
};

enum WarningLayout : MessageLayout {
  kWarningPlain = 0,
  kWarningQuotedName,      // 'p1', in file p2
  kWarningQuotedPair,      // 'p1' with 'p2', in file p3
  kWarningQuotedKeyValue,  // 'p1: p2', in file p3
  kWarningPages,           // page p1/p2, duplicate of page p3/p4
  kWarningInFile,          // in file p1
  kWarningUrl,             // URL p1
  kWarningRequest,         // the network error p2's own text, else URL p1
  kWarningNodeLineFile,    // p3 on a line of its own, line p1, in file p2
  kWarningTagLineFile,     // <p3>, line p1, in file p2
  kWarningAnchorInFile,    // p2 on its line, in file p1 on the next
  kWarningSpacedName,      // two blanks and p1
  kWarningSize,            // size p1, percentage p2
  kWarningLimited,         // name p1; in file p2, line p3 on a second line
  kWarningFileLine,        // in file p1, line p2
  kWarningBareFileLine,    // p1 without label, line p2
  kWarningSourcePlace,     // p3, line p2, in file p1
  kWarningAttribute,       // p2 attribute of p3, in file p1
  kWarningNameDetail,      // name p1; p2 on a second line
  kWarningRange,           // p1 indented under the text
  kWarningName,            // name p1
  kWarningDoubleQuoted,    // "p1"
};

enum InfoLayout : MessageLayout {
  kInfoPlain = 0,
  kInfoUrl,          // URL p1
  kInfoCount,        // seven digits p1
  kInfoQuoted,       // "p1"
  kInfoIndexName,    // seven digits p1, index name p2
  kInfoKeyType,      // seven digits p1, key type p2
  kInfoPercent,      // p1.p2 percent
  kInfoDigit,        // one digit p1
  kInfoRecords,      // nine digits p1 bytes, nine digits p2 records
  kInfoEntries,      // nine digits p1 bytes, nine digits p2 entries
  kInfoSize,         // size p1 in bytes or kilobytes
  kInfoName,         // name p1
  kInfoPlugin,       // p1, plugin p2
  kInfoNameDetail,   // name p1; p2 on a second line
  kInfoLimited,      // name p1; in file p2, line p3 on a second line
  kInfoSourcePlace,  // p3, line p2, in file p1
};
