// bookdump mkindex (the converter's index builder) read back three ways:
// by bookdump index (the framework's reader), by an independent decoder of
// the index records (tests/oracles/index_records.py) and against the LIST
// it was built from. For the indexes with wildcard lookup, the oracle also
// recomputes every key of the sub-index from the labels.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/RunCommand.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

namespace {

using testsupport::quoted;
using testsupport::run_command;

// Builds index files from tab-separated listings with bookdump mkindex or mkdict, then checks that
// bookdump index and the Python oracle print the same text for them. Each OracleCase carries its
// listing as Line pairs; the parameterised test writes them out, builds the index, reads it twice
// and compares the result with expected_line. Links between entries can be resolved only after
// reading, because entry numbers come from the printed order. The plain tests cover string
// indexes, the naming index of a dictionary, and the messages and exit codes of builds that warn
// or fail.
struct Line {
  std::string label;    // as printed (UTF-8)
  std::string listing;  // the LIST line (label in the index code page, then tags)
};

// The options go into the shell command unquoted, so they may hold several arguments or none. When
// wild is set, the oracle makes a second pass with --wild.
struct OracleCase {
  const char* name;
  std::string options;
  std::vector<Line> lines;
  bool wild;
};

// Returns the bare path, which callers must quote; oracle() is two words and comes back already
// quoted.
std::string bookdump() {
  return std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump";
}

std::string oracle() {
  return quoted(PYTHON3_EXECUTABLE) + " " + quoted(std::string(ORACLES_DIR) + "/index_records.py");
}

// The line bookdump index prints for a LIST line: the label, then the tags
// ascending with their values in LIST order; "#K" becomes the entry number
// of line K's label.
std::string expected_line(const Line& line, const std::vector<Line>& all,
                          const std::map<std::string, uint32_t>& rank) {
  // The map puts the tags in ascending order whatever their order in the listing, and a repeated
  // tag adds to the same list. The "delta" line of TwoBitTags thus becomes "delta 1=1
  // 11=7,8,9,10,11,12".
  std::map<uint32_t, std::vector<std::string>> tags;
  std::istringstream fields(line.listing);
  std::string field;
  std::getline(fields, field, '\t');  // the label
  while (std::getline(fields, field, '\t')) {
    const size_t eq = field.find('=');
    // The printed tag is the low byte; the bits above it hold the number of values per group. So
    // 519 = 2 * 256 + 7 is printed as tag 7, and 257 as tag 1.
    const uint32_t tag = static_cast<uint32_t>(std::stoul(field.substr(0, eq))) & 0xFF;
    std::istringstream values(field.substr(eq + 1));
    for (std::string v; std::getline(values, v, ',');) {
      // Line numbers after '#' count from 1. In SelfLinks "#3" picks all[2], the label "three",
      // and is replaced by that label's position in the printed index. rank.at throws for an
      // unknown label, so the caller checks the labels first.
      if (v[0] == '#') v = std::to_string(rank.at(all[std::stoul(v.substr(1)) - 1].label));
      tags[tag].push_back(v);
    }
  }
  std::string out = line.label;
  for (const auto& [tag, values] : tags) {
    out += " " + std::to_string(tag) + "=";
    // The comma goes before each value but the first; a line without tags skips this loop and
    // stays a bare label.
    for (size_t i = 0; i < values.size(); ++i) out += (i ? "," : "") + values[i];
  }
  return out;
}

std::vector<Line> many_lines() {
  std::vector<Line> lines;
  for (int i = 0; i < 4000; ++i) {
    // 37 and 4001 have no common factor, so the 4000 labels are distinct, and they arrive out of
    // order: i = 1 gives 37, i = 108 gives 3996 and i = 109 gives 32.
    const std::string label = "entry number " + std::to_string(i * 37 % 4001) + " of many";
    const std::string tags = "\t519=" + std::to_string(i) + "," + std::to_string(i * 1000);
    lines.push_back({label, label + tags});
  }
  return lines;
}

// Literals such as "Stra\xDF" "e" are split because a hex escape takes in each hex digit that
// follows, and 'e' is one. Under -cp 1252 the listing bytes differ from the UTF-8 label wherever a
// letter is not ASCII; in the UTF-8 cases both columns start with the same bytes.
std::vector<OracleCase> cases() {
  // Several values sit on size edges: 127 is the largest that fits 7 bits and 128 the first that
  // does not, 16383 fills 14 bits and 4294967295 fills 32.
  return {
      {"Western",
       "-cp 1252",
       {{"Straße",
         "Stra\xDF"
         "e\t257=1"},
        {"Œuvre", "\x8Cuvre\t257=2"},
        {"æther", "\xE6ther\t258=3"},
        {"naïve", "na\xEFve"},
        {"Zebra", "Zebra\t261=4\t261=5"},
        {"apple", "apple\t257=300"}},
       false},
      {"Utf8OneByte",
       "-cp 65001",
       {{"café", "café\t257=1"}, {"Zürich", "Zürich\t257=2"}, {"apple pie", "apple pie"}},
       false},
      {"Utf8TwoByteHangul",
       "",
       {{"한국어", "한국어\t257=1"}, {"서울", "서울\t257=2"}, {"apple", "apple\t257=3"}},
       false},
      {"Exact",
       "-cp 1252 -exact",
       {{"Straße",
         "Stra\xDF"
         "e\t257=1"},
        {"strasse", "strasse\t257=2"},
        {"STRASSE", "STRASSE"},
        {"co-op", "co-op"},
        {"coop", "coop"}},
       false},
      {"TwoBitTags",
       "-cp 1252",
       {{"alpha", "alpha\t519=1,2,3,4,5,6"},
        {"beta", "beta\t257=127,128,4294967295"},
        {"gamma", "gamma\t257=16383\t770=1,2,3"},
        {"delta", "delta\t779=7,8,9\t257=1\t779=10,11,12"}},
       false},
      {"SelfLinks",
       "-cp 65001",
       {{"one", "one\t277=#3"}, {"two", "two\t277=#1\t278=#2"}, {"three", "three\t277=#2"}},
       false},
      {"Named", "-cp 65002 -name dictionary", {{"x", "x\t257=9"}, {"y", "y"}}, false},
      {"ManyDataRecords", "-cp 65001", many_lines(), false},
      {"WildWestern",
       "-cp 1252 -wild",
       {{"Café", "Caf\xE9"},
        {"x", "x"},
        {"co-op", "co-op"},
        {"Straße",
         "Stra\xDF"
         "e"}},
       true},
      {"WildUtf8OneByte", "-wild", {{"café", "café"}, {"été", "été"}, {"a", "a"}}, true},
      {"WildHangul", "-wild", {{"한국어", "한국어"}, {"apple", "apple"}}, true},
  };
}

// Empty, since a case takes all it needs from GetParam. The plain tests below reuse the name
// without this fixture; gtest keeps them apart because the parameterised suite runs as
// Mkindex/IndexRecordsOracle.
class IndexRecordsOracle : public ::testing::TestWithParam<OracleCase> {};

TEST_P(IndexRecordsOracle, ReaderOracleAndInputAgree) {
  const OracleCase& c = GetParam();
  testsupport::ScratchFolder folder("index-oracle");
  const std::string listing = folder.file("listing.txt"), out = folder.file("index.pdb");
  {
    // The inner block closes the stream, so the whole listing is on disk before mkindex opens it.
    std::ofstream f(listing, std::ios::binary);
    for (const Line& line : c.lines) f << line.listing << "\n";
  }
  const testsupport::CommandRun made = run_command(quoted(bookdump()) + " mkindex " + c.options +
                                                   " " + quoted(listing) + " " + quoted(out));
  ASSERT_EQ(made.status, 0) << made.out;
  // The builder must report its header at record 0, because that is the record number handed to
  // both readers below.
  EXPECT_NE(made.out.find("header 0\n"), std::string::npos) << made.out;
  const testsupport::CommandRun reader =
      run_command(quoted(bookdump()) + " index " + quoted(out) + " 0");
  ASSERT_EQ(reader.status, 0);
  const testsupport::CommandRun decoded = run_command(oracle() + " " + quoted(out) + " 0");
  ASSERT_EQ(decoded.status, 0);
  // Entry order is covered here, as the two outputs must match line by line; the later comparison
  // with the input ignores order.
  EXPECT_EQ(decoded.out, reader.out);

  const std::vector<std::string> printed = testsupport::split_lines(reader.out);
  ASSERT_EQ(printed.size(), c.lines.size());
  // An entry's number is its position in the printed index. The key stops at the first space,
  // which also cuts labels that contain one: "apple pie" is stored as "apple", and the labels of
  // many_lines all share the key "entry". Links may therefore point only to labels without spaces.
  std::map<std::string, uint32_t> rank;
  for (uint32_t i = 0; i < printed.size(); ++i)
    rank[printed[i].substr(0, printed[i].find(' '))] = i;
  // Reports a label that was not printed by name, before expected_line would throw on it. Labels
  // with spaces are skipped because their keys are cut short.
  for (const Line& line : c.lines) {
    if (line.label.find(' ') == std::string::npos) {
      ASSERT_TRUE(rank.count(line.label)) << line.label;
    }
  }
  std::vector<std::string> expected;
  for (const Line& line : c.lines) expected.push_back(expected_line(line, c.lines, rank));
  std::vector<std::string> sorted_printed = printed;
  // The listing order and the index order differ, so both sides are sorted to compare contents
  // alone.
  std::sort(expected.begin(), expected.end());
  std::sort(sorted_printed.begin(), sorted_printed.end());
  EXPECT_EQ(sorted_printed, expected);

  if (c.wild) {
    const testsupport::CommandRun wild = run_command(oracle() + " --wild " + quoted(out) + " 0");
    EXPECT_EQ(wild.status, 0) << wild.out.substr(0, 2000);
    EXPECT_EQ(wild.out.rfind("wild keys ok: ", 0), 0u) << wild.out.substr(0, 2000);
  }
}

// The case name becomes the end of the test name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Mkindex, IndexRecordsOracle, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IndexRecordsOracle, StringIndexReadsBackWhole) {
  testsupport::ScratchFolder folder("index-oracle");
  const std::string listing = folder.file("listing.txt"), out = folder.file("index.pdb");
  // Sorts between "alpha string" and "zeta string". The listing holds the three in reverse, so
  // output in listing order would not match.
  const std::string long_line(3000, 'm');
  {
    std::ofstream f(listing, std::ios::binary);
    f << "zeta string\n" << long_line << "\nalpha string\n";
  }
  const testsupport::CommandRun made =
      run_command(quoted(bookdump()) + " mkindex -strings " + quoted(listing) + " " + quoted(out));
  ASSERT_EQ(made.status, 0) << made.out;
  const testsupport::CommandRun reader =
      run_command(quoted(bookdump()) + " index " + quoted(out) + " 0");
  const testsupport::CommandRun decoded = run_command(oracle() + " " + quoted(out) + " 0");
  ASSERT_EQ(decoded.status, 0);
  EXPECT_EQ(decoded.out, "alpha string\n" + long_line + "\nzeta string\n");
  EXPECT_EQ(reader.status, 0);
  EXPECT_EQ(reader.out, decoded.out);
}

TEST(IndexRecordsOracle, NamingEntriesOfADictionary) {
  testsupport::ScratchFolder folder("index-oracle");
  const std::string listing = folder.file("dict.txt"), out = folder.file("dict.pdb");
  {
    std::ofstream f(listing, std::ios::binary);
    // Two indexes, with the keyref lines of the first adding a third, "colour"; the naming index
    // read back below has an entry for each of them and one for "gloss".
    f << "index dictionary\nentry walk\nprop gloss 0 on foot\ninfl walked past\n"
         "keyref colour red\nentry run\nkeyref colour blue\nindex other\nentry thing\n";
  }
  const testsupport::CommandRun made =
      run_command(quoted(bookdump()) + " mkdict " + quoted(listing) + " " + quoted(out));
  ASSERT_EQ(made.status, 0) << made.out;
  // dictionary: records 0 to 2 (with its strings); other: 3 and 4; colour: 5 and 6.
  EXPECT_NE(made.out.find("field 52 5\n"), std::string::npos) << made.out;
  const size_t at = made.out.find("field 48 ");
  ASSERT_NE(at, std::string::npos) << made.out;
  // "field 48 " is nine characters long, so the number starts at at + 9 and runs to the end of
  // that line. It is the record where the naming index has its header.
  const std::string naming = made.out.substr(at + 9, made.out.find('\n', at) - at - 9);
  const testsupport::CommandRun reader =
      run_command(quoted(bookdump()) + " index " + quoted(out) + " " + naming);
  const testsupport::CommandRun decoded = run_command(oracle() + " " + quoted(out) + " " + naming);
  ASSERT_EQ(decoded.status, 0);
  EXPECT_EQ(decoded.out, reader.out);
  // The fixed text catches a mistake that both readers might share. The first value of dictionary,
  // other and colour is that index's first record: 0, 3 and 5.
  EXPECT_EQ(decoded.out,
            "colour 2=5 6=0,37\n"
            "dictionary 1=0 7=5,53\n"
            "gloss 11=0,0,69\n"
            "other 1=3\n");
}

TEST(IndexRecordsOracle, FailuresAndMessagesAreReported) {
  testsupport::ScratchFolder folder("index-oracle");
  const std::string listing = folder.file("listing.txt"), out = folder.file("index.pdb");
  {
    std::ofstream f(listing, std::ios::binary);
    f << "word\t257=1\n";
  }
  const testsupport::CommandRun western =
      run_command(quoted(bookdump()) + " mkindex -cp 1252 " + quoted(listing) + " " + quoted(out));
  EXPECT_EQ(western.status, 0);
  EXPECT_NE(western.out.find("1027"), std::string::npos) << western.out;
  EXPECT_NE(western.out.find("Index uses western (windows-1252) encoding"), std::string::npos);
  const testsupport::CommandRun japanese =
      run_command(quoted(bookdump()) + " mkindex -cp 932 " + quoted(listing) + " " + quoted(out));
  EXPECT_NE(japanese.out.find("15006"), std::string::npos) << japanese.out;
  // Asking for spelling support in this language still builds the index: the status stays 0 and
  // only a message is added.
  const testsupport::CommandRun language =
      run_command(quoted(bookdump()) + " mkindex -cp 1252 -lang 1043 -spell " + quoted(listing) +
                  " " + quoted(out));
  EXPECT_EQ(language.status, 0);
  EXPECT_NE(language.out.find("15008"), std::string::npos) << language.out;
  {
    // Opening the stream again empties the file, so the new line replaces the old listing.
    std::ofstream f(listing, std::ios::binary);
    f << "word\t257=#9\n";
  }
  const testsupport::CommandRun bad = run_command(
      quoted(bookdump()) + " mkindex " + quoted(listing) + " " + quoted(out) + " 2>/dev/null");
  EXPECT_EQ(bad.status, 2);
  {
    std::ofstream f(listing, std::ios::binary);
    f << "word\t109=1\n";   // tag 109 with no values per group: nothing stored
    f << "other\t365=1\n";  // tag 109 with one value: refused when written
  }
  const testsupport::CommandRun refused =
      run_command(quoted(bookdump()) + " mkindex " + quoted(listing) + " " + quoted(out));
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.out.find("25007"), std::string::npos) << refused.out;
  // A refused build prints -1 in the place where a successful one prints its header's record
  // number.
  EXPECT_NE(refused.out.find("header -1\n"), std::string::npos) << refused.out;
}

}  // namespace
