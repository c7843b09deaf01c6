/*
 * Pins message texts, looked up by numeric code, against expectations written out here by hand.
 * The error, warning and info tables are walked code by code: a null entry means the code has no
 * text, and tables() records which codes those are. Further tests check how the texts open, where
 * line feeds may stand, and the exact bytes of a sample from the three tables. The fragment table
 * is compared whole, by index. The tests only read the tables and share no changing state, so they
 * can run in any order.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Unicode/ErrorMessages.h"

namespace {

// What one table is expected to hold. The gaps, the count and the highest code describe the same
// table in three ways, so giving a code its first text means changing the ranges and the count
// here, and the highest code too if the new one lies above it.
struct TableInfo {
  // Used only in failure messages, to tell which table a code belongs to.
  const char* name;
  // Indexed directly by code; a null pointer marks a code without a text.
  const char* const* texts;
  // Number of slots, empty ones included, so valid codes run from 0 to size - 1.
  int size;
  int count;    // codes with a text
  int highest;  // highest code with a text
  // Codes without a text, as inclusive ranges.
  std::vector<std::pair<int, int>> empty;
};

// The vector is built on the first call and lives until the program ends, so the returned
// reference stays valid. The numbers can be checked by hand: the error ranges cover 84 of the
// codes 0 to 305, which leaves 306 - 84 = 222 texts. For warnings it is 161 - 58 = 103, for infos
// 118 - 25 = 93.
const std::vector<TableInfo>& tables() {
  static const std::vector<TableInfo> kTables = {
      {"error",
       kgErrorTexts,
       kErrorTextCount,
       222,
       283,
       {{0, 0},     {2, 2},     {12, 13},   {17, 18},   {31, 32},   {38, 39},   {46, 47},
        {49, 50},   {53, 54},   {59, 60},   {64, 65},   {70, 70},   {82, 83},   {97, 99},
        {108, 109}, {116, 117}, {131, 132}, {137, 140}, {143, 144}, {146, 146}, {153, 154},
        {163, 165}, {167, 168}, {173, 174}, {180, 180}, {192, 193}, {207, 207}, {236, 236},
        {244, 245}, {250, 251}, {264, 264}, {272, 273}, {277, 278}, {284, 305}}},
      {"warning",
       kgWarningTexts,
       kWarningTextCount,
       103,
       158,
       {{0, 1},     {4, 4},     {7, 7},     {16, 17},   {20, 21},   {25, 26},
        {28, 29},   {38, 39},   {43, 44},   {46, 47},   {49, 50},   {53, 54},
        {56, 57},   {60, 65},   {67, 68},   {88, 88},   {92, 92},   {105, 105},
        {116, 117}, {129, 130}, {133, 134}, {136, 137}, {139, 140}, {143, 143},
        {145, 148}, {150, 150}, {152, 153}, {155, 157}, {159, 160}}},
      {"info",
       kgInfoTexts,
       kInfoTextCount,
       93,
       115,
       {{0, 2},
        {25, 25},
        {43, 44},
        {52, 53},
        {58, 59},
        {62, 62},
        {67, 68},
        {74, 75},
        {79, 80},
        {83, 83},
        {87, 87},
        {105, 106},
        {113, 114},
        {116, 117}}},
  };
  return kTables;
}

// Compares presence of a text with the listed gaps in both directions, then counts the texts
// independently of the list, so a slip in the ranges shows up as well as one in the table.
TEST(ErrorMessagesTest, TextsSitExactlyAtTheCodesThatHaveOne) {
  for (const TableInfo& t : tables()) {
    std::set<int> empty;
    // Both ends of a range belong to it, hence the <= below: {12, 13} adds 12 and 13, and {2, 2}
    // adds just 2.
    for (auto [low, high] : t.empty)
      for (int code = low; code <= high; ++code) empty.insert(code);
    // Starting at -1 keeps a table without any text distinguishable from one whose only text is at
    // code 0.
    int count = 0, highest = -1;
    for (int code = 0; code < t.size; ++code) {
      const bool has_text = t.texts[code] != nullptr;
      // With two booleans, "not equal" means exactly one is true. It fails both for a text at a
      // code listed as empty and for a null at a code that is not listed. A table that grows past
      // its last range therefore fails until the ranges are extended.
      EXPECT_NE(has_text, empty.count(code) == 1) << t.name << " " << code;
      if (has_text) {
        ++count;
        highest = code;
        // A pointer to an empty string counts as a text above, so it has to be ruled out
        // separately.
        EXPECT_GT(std::string(t.texts[code]).size(), 0u) << t.name << " " << code;
      }
    }
    EXPECT_EQ(count, t.count) << t.name;
    EXPECT_EQ(highest, t.highest) << t.name;
    // In all three tables the first range starts at 0, so code 0 can stand for "no message"
    // without clashing with a text.
    EXPECT_EQ(t.texts[0], nullptr) << t.name;
  }
}

// Every text opens with its kind and area, except the network errors
// (prefixed by the writer) and the command-line option notes.
TEST(ErrorMessagesTest, TextsOpenWithTheirKind) {
  // Searching backwards from position 0 can match only at the very start, which makes this a plain
  // prefix test that does not scan the rest of the text.
  auto starts = [](const char* text, const char* prefix) {
    return std::string(text).rfind(prefix, 0) == 0;
  };
  for (int code = 0; code < kErrorTextCount; ++code) {
    const char* text = kgErrorTexts[code];
    // The null check must come first, because starts() builds a std::string from the pointer.
    if (!text) continue;
    // The network errors, such as 118, "Invalid URL syntax.", must not bring a prefix of their
    // own, or the message would carry two once the writer has added its one.
    if (code >= 118 && code <= 130)
      EXPECT_FALSE(starts(text, "Error")) << code;
    else
      EXPECT_TRUE(starts(text, "Error(") || starts(text, "Internal Error(")) << code;
  }
  for (int code = 0; code < kWarningTextCount; ++code) {
    const char* text = kgWarningTexts[code];
    if (!text) continue;
    // The only option note among the warnings; it tells of conflicting options instead of naming
    // an area.
    if (code == 149)
      EXPECT_TRUE(starts(text, "option: -"));
    else
      EXPECT_TRUE(starts(text, "Warning(") || starts(text, "Warning-serious(")) << code;
  }
  for (int code = 0; code < kInfoTextCount; ++code) {
    const char* text = kgInfoTexts[code];
    if (!text) continue;
    // The conditional picks the expected prefix before the call: code 98 must open with "option:
    // -", code 109 with "Info(".
    EXPECT_TRUE(starts(text, code >= 88 && code <= 104 ? "option: -" : "Info(")) << code;
  }
}

// One expected text. The code is used as an index without a range check, so it must lie below the
// size of the table that the kind selects.
struct TextCase {
  char kind;  // 'e', 'w', 'i'
  int code;
  // The complete text, blanks and line feed at the end included, since the comparison is exact.
  const char* text;
};

// Spot checks over every area, with the texts whose bytes are easy to get
// wrong: trailing blanks, embedded quotes, line feeds, long texts.
const TextCase kTextCases[] = {
    {'e', 1, "Error(core): User canceled action."},
    {'e', 3, "Error(core): Failed memory allocation in class String."},
    {'e', 14, "Error(core): Failed memory allocation in class Storage."},
    {'e', 19, "Error(parsing): Requested XML node does not exist in memory."},
    {'e', 27, "Error(parsing): End of <![CDATA[ tag not found."},
    {'e', 33, "Error(DTD): Closing an unmatched tag which is not end tag optional in the DTD."},
    {'e', 42, "Error(rendering): Expected an identifier after # sign in XSL request sbscript."},
    {'e', 71, "Error(extraction): URL parameter not found (and needed)"},
    {'e', 74,
     "Error(extraction): This action cannot be executed before an HTML page has been "
     "loaded with a \"follow\" action."},
    {'e', 80, "Error(extraction): Nodes owning an action=\"section\" cannot be nested."},
    {'e', 96, "Error(extraction): Unknown error in class Extractor"},
    {'e', 110,
     "Error(numbered block parser): unmatched '{', end of string reached before '{' "
     "was closed."},
    {'e', 118, "Invalid URL syntax."},
    {'e', 129, "Server not available (425)."},
    {'e', 130, "File not downloaded because it was not modified."},
    {'e', 147, "Error(Rez parser): resource pictures or binaries can be 65635 bytes max."},
    {'e', 156, "Error(Rez parser): \"big\" or \"little\" keyword expected here."},
    {'e', 172, "Error(opfparser): the id in the spine does not match any item in the manifest: "},
    {'e', 183, "Error(tavogen): could not open file:"},
    {'e', 203, "Error(aspparser): ASP ending tag '%>' is missing, opened at"},
    {'e', 204,
     "Error(aspparser): ASP first line should be like <%@ Language=JavaScript "
     "Codepage=charset %>"},
    {'e', 224,
     "Error(tavogen): Too much text in book (limited to 3 993 600 000 uncompressed "
     "bytes)."},
    {'e', 242,
     "Error(index build): overflowing character table in UNICODE: in indexes, you can "
     "use a total of 256 different characters from the following unicode ranges: "
     "U+0000-U+02FF(latin), U+3000-U+30FF(kana), U+FF00-U+FF9F(alt. width "
     "latin+kana)."},
    {'e', 247,
     "Error(tavogen/compress): Dictionary with too many recursions (input too "
     "redundant with \"ab...yz\" patterns with sliding cut probably)."},
    {'e', 253, "Internal Error(xmlmake): bad text request returns several text nodes."},
    {'e', 254, "Error(xmlmake): could not build item "},
    {'e', 269, "Error(xmlmake plugin): "},
    {'e', 271, "Error(xmlmake): xmlmake unsupported on this platform "},
    {'e', 283, "Error(javascript): function argument list is not closed"},
    {'w', 2, "Warning(core): Cannot read past end of string (or before empty string)."},
    {'w', 6, "Warning(Storage): Storage trying to allocate "},
    {'w', 14, "Warning(parsing): Expected > after </name but did not get it."},
    {'w', 30,
     "Warning(extraction): action=\"iterate\" did not iterate because there was "
     "nothing to iterate on."},
    {'w', 32,
     "Warning-serious(extraction): empty section. The part of the eNews corresponding "
     "to this section will not be built."},
    {'w', 40, "Warning(extraction): Failed HTTP request."},
    {'w', 81, "Warning(tavogen): Image invalid and was not built with the book : "},
    {'w', 90,
     "Warning(tavogen): A space has been found between an identifier and the "
     "separator character\n"},
    {'w', 97,
     "Warning(tavogen): only scripts with <script type=\"text/javascript\"> are "
     "supported\n"},
    {'w', 111, "Warning(tavogen): </FORM> found without any previously opened <FORM> tag\n"},
    {'w', 112,
     "Warning(tavogen): External anchor redefinition. The second external anchor "
     "will be ignored. External anchor names must be unique across the OPF "
     "publication. Name of the anchor: "},
    {'w', 126,
     "Warning(index build): The entry referenced in the \"extends\" attribute does "
     "not exist:"},
    {'w', 135, "Warning(xmlmake plugin): "},
    {'w', 141, "Warning(brevel): Found UNICODE range is not supported on the Brevel: "},
    {'w', 149, "option: -onlydeps & -nodeps conflict, building normally"},
    {'w', 158, "Warning(svgparser): SVG Parser could not find the referenced file"},
    {'i', 3, "Info(tavogen): Parsing files"},
    {'i', 14, "Info(tavogen): Building TAVO file, record count: "},
    {'i', 32, "Info(tavogen): Final stats - text compressed to (in % of original size):"},
    {'i', 34, "Info(tavogen): The file format version is V"},
    {'i', 45, "Info(tavogen): Final stats - TEXT:    "},
    {'i', 47, "Info(tavogen): Final stats - INDEXES: "},
    {'i', 51, "Info(tavogen): Final stats - TOTAL:   "},
    {'i', 55, "Info(tavogen/inflections): Of which rules used only once or twice:   "},
    {'i', 56, "Info(tavogen/inflections): Number of inflection rule groups:         "},
    {'i', 60,
     "Info(tavogen/compress): Compiling source text for compression (4096 passes "
     "max). Pass"},
    {'i', 76, "Info(officecomp): Exporting count : "},
    {'i', 82, "Info(xmlmake plugin): "},
    {'i', 88, "option: -preserve_img: Original Image size will be preserved"},
    {'i', 98,
     "option: -nodeps: Dependencies won't be built, even if necessary, built book "
     "will probably be bad"},
    {'i', 104, "option: -donotaddsource: Source files will not be added"},
    {'i', 109, "Info(cssparser): Importing css files forms loop, skipping..."},
    {'i', 115, "Info(xslparser): XSL Parser could not find the referenced file"},
};

TEST(ErrorMessagesTest, SpotChecksMatchByteForByte) {
  for (const TextCase& c : kTextCases) {
    // A kind other than 'e' or 'w' falls through to the info table.
    const char* text = c.kind == 'e'   ? kgErrorTexts[c.code]
                       : c.kind == 'w' ? kgWarningTexts[c.code]
                                       : kgInfoTexts[c.code];
    // A null ends the test here, before the next line would build a std::string from it.
    ASSERT_NE(text, nullptr) << c.kind << c.code;
    // Comparing as std::string compares contents; comparing the bare pointers would compare
    // addresses.
    EXPECT_EQ(std::string(text), std::string(c.text)) << c.kind << c.code;
  }
}

// Whoever prints these messages has to know which ones already end their line, so a line feed
// gained or lost matters as much as a changed word.
TEST(ErrorMessagesTest, LineFeedsEndExactlyTheWarningsThatCarryOne) {
  const std::set<int> with_line_feed = {90, 96, 97, 99, 100, 108, 109, 110, 111};
  for (int code = 0; code < kWarningTextCount; ++code) {
    if (!kgWarningTexts[code]) continue;
    const std::string text = kgWarningTexts[code];
    // back() needs a text of at least one character, which the first test checks for.
    EXPECT_EQ(text.back() == '\n', with_line_feed.count(code) == 1) << code;
    // find() returns the first line feed. If that is the last position, there is no earlier one:
    // in "ab\n" it is found at 2, which is 3 - 1. Warnings outside the set must hold none at all.
    EXPECT_EQ(text.find('\n'), with_line_feed.count(code) ? text.size() - 1 : std::string::npos);
  }
  for (const char* const* table : {kgErrorTexts, kgInfoTexts}) {
    // The loop carries only the table pointer, so the matching size is found by comparing that
    // pointer.
    const int size = table == kgErrorTexts ? kErrorTextCount : kInfoTextCount;
    for (int code = 0; code < size; ++code) {
      if (!table[code]) continue;
      // Carriage returns are ruled out here too, at any position and not just at the end.
      EXPECT_EQ(std::string(table[code]).find_first_of("\r\n"), std::string::npos) << code;
    }
  }
}

TEST(ErrorMessagesTest, FragmentTexts) {
  // The array takes its size from the constant, so an initializer too many does not compile, and
  // one too few leaves a null that fails against a real text.
  const char* const expected[kFragmentTextCount] = {
      "\r\n",        "line: ",     "0",
      "1",           "2",          "3",
      "4",           "5",          "6",
      "7",           "8",          "9",
      "       ",     "     ",      "  ",
      " ",           " in file: ", " Index name: ",
      " Key type: ", "URL: ",      "Error(internet): ",
      "%",           ".",          " bytes ",
      " entries ",   " records ",  "\"",
      "KB",          "MB",         " in pattern: ",
      " plugin: ",   "<",          ">"};
  for (int i = 0; i < kFragmentTextCount; ++i) EXPECT_STREQ(kgFragmentTexts[i], expected[i]) << i;
  // These three tie the named indexes to their positions, so reordering the table without the
  // names, or the names without the table, is caught.
  EXPECT_STREQ(kgFragmentTexts[kFragInternet], "Error(internet): ");
  EXPECT_STREQ(kgFragmentTexts[kFragGreater], ">");
  // The digits sit next to each other in ascending order, so the text of digit d is found at
  // kFragDigit0 + d.
  EXPECT_STREQ(kgFragmentTexts[kFragDigit0 + 9], "9");
}

}  // namespace
