/*
 * Checks the English catalogue in two ways: slot by slot against a tab-separated reference file,
 * and by rules written out in the tests, such as blanks, line ends and percent signs. The fixture
 * builds a new catalogue for each test. load_reference turns the file into rows, and a row's kind
 * then picks a pointer to the matching lookup method from the name tables in catalogue_test. The
 * remaining tests join prefixes, texts and fragments into a line, format the banner and compare
 * addresses with the static tables.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CatalogueTestSupport.h"
#include "messages/EnglishErrorMessages.h"
#include "support/TestPaths.h"

namespace {

using catalogue_test::Catalogue;
using catalogue_test::unescape;

// One row of the reference table: kind, index, category ("-" for text
// slots, "set" for lines whose wording the build chooses), text.
struct Expected {
  std::string kind;
  int32_t index;
  // Kept as text because "-" and "set" are not numbers; only rows of a record table are converted
  // with std::stoi.
  std::string category;
  std::string text;
};

std::vector<Expected> load_reference() {
  // Binary mode keeps the bytes as they are on every platform; line ends that belong to a text are
  // written as escapes in the file.
  std::ifstream in(std::string(TEST_DATA_DIR) + "/converter/english_catalogue.tsv",
                   std::ios::binary);
  EXPECT_TRUE(in.good());
  std::vector<Expected> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    // For a row "error", "23005", "11", text, the tabs stand at 5, 11 and 14, so the index is
    // substr(6, 5) and the category substr(12, 2). The text runs from 15 to the end of the line,
    // so a further tab would stay in it.
    std::size_t t1 = line.find('\t'), t2 = line.find('\t', t1 + 1), t3 = line.find('\t', t2 + 1);
    EXPECT_NE(t3, std::string::npos) << line;
    if (t3 == std::string::npos) continue;
    rows.push_back({line.substr(0, t1), std::stoi(line.substr(t1 + 1, t2 - t1 - 1)),
                    line.substr(t2 + 1, t3 - t2 - 1), unescape(line.substr(t3 + 1))});
  }
  return rows;
}

const std::map<std::string, catalogue_test::RecordTable>& kRecordTables =
    catalogue_test::record_tables();
const std::map<std::string, catalogue_test::TextTable>& kTextTables = catalogue_test::text_tables();

class EnglishCatalogueTest : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, so the tests may dereference catalogue_
  // without a check of their own.
  void SetUp() override {
    catalogue_ = create_catalogue(kLanguageEnglish);
    ASSERT_NE(catalogue_, nullptr);
  }
  std::unique_ptr<LanguageErrorMessages> catalogue_;
};

// Every slot of every table against the reference table, and every slot
// the reference does not name must be empty.
TEST_F(EnglishCatalogueTest, EverySlotMatchesReference) {
  const std::vector<Expected> reference = load_reference();
  // Indexes seen so far, by kind. The set finds duplicates now, and gives the counts and the slots
  // expected to be empty further down.
  std::map<std::string, std::set<int32_t>> named;
  for (const Expected& row : reference) {
    SCOPED_TRACE(row.kind + " " + std::to_string(row.index));
    EXPECT_TRUE(named[row.kind].insert(row.index).second) << "listed twice";
    // A kind is looked up among the record tables first; one found in neither map ends the test at
    // the ASSERT below.
    if (auto r = kRecordTables.find(row.kind); r != kRecordTables.end()) {
      const MessageRecord* record = (*catalogue_.*r->second.lookup)(row.index);
      ASSERT_NE(record, nullptr);
      EXPECT_EQ(std::string(record->text), row.text);
      EXPECT_EQ(record->category, std::stoi(row.category));
      continue;
    }
    auto t = kTextTables.find(row.kind);
    ASSERT_NE(t, kTextTables.end());
    const char* text = (*catalogue_.*t->second.lookup)(row.index);
    ASSERT_NE(text, nullptr);
    // For "set" rows only the presence of a text is checked, since its wording differs between
    // builds.
    if (row.category != "set") {
      EXPECT_EQ(std::string(text), row.text);
    }
  }

  // Fixed totals, so that a row lost from both the reference and the catalogue is still noticed. A
  // kind with no rows at all gets an empty set from named[kind] and fails with 0.
  const std::map<std::string, std::size_t> counts = {
      {"error", 291},         {"warning", 160},    {"info", 126},    {"error_prefix", 30},
      {"warning_prefix", 30}, {"info_prefix", 17}, {"fragment", 41}, {"release_notes", 2},
      {"banner", 7},          {"usage", 19}};
  for (const auto& [kind, count] : counts) EXPECT_EQ(named[kind].size(), count) << kind;

  for (const auto& [kind, table] : kRecordTables) {
    for (int32_t i = 0; i < table.slots; ++i) {
      if (!named[kind].count(i)) {
        EXPECT_EQ((*catalogue_.*table.lookup)(i), nullptr) << kind << " " << i;
      }
    }
  }
  for (const auto& [kind, table] : kTextTables) {
    for (int32_t i = 0; i < table.slots; ++i) {
      if (!named[kind].count(i)) {
        EXPECT_EQ((*catalogue_.*table.lookup)(i), nullptr) << kind << " " << i;
      }
    }
  }
}

// A record's category always selects a prefix of its kind.
TEST_F(EnglishCatalogueTest, EveryRecordCategoryHasAPrefix) {
  // The category is used directly as the index into the prefix table of the same kind. Codes
  // without a record are passed over.
  for (int32_t c = 0; c < Catalogue::kErrorSlots; ++c) {
    if (const MessageRecord* r = catalogue_->error_record(c)) {
      EXPECT_NE(catalogue_->error_prefix(r->category), nullptr) << "E" << c;
    }
  }
  for (int32_t c = 0; c < Catalogue::kWarningSlots; ++c) {
    if (const MessageRecord* r = catalogue_->warning_record(c)) {
      EXPECT_NE(catalogue_->warning_prefix(r->category), nullptr) << "W" << c;
    }
  }
  for (int32_t c = 0; c < Catalogue::kInfoSlots; ++c) {
    if (const MessageRecord* r = catalogue_->info_record(c)) {
      EXPECT_NE(catalogue_->info_prefix(r->category), nullptr) << "I" << c;
    }
  }
}

TEST_F(EnglishCatalogueTest, TextsKeepBlanksLineEndsAndPercent) {
  struct Case {
    char kind;
    int32_t code;
  };
  // A text of one blank is a real record and must not be confused with an empty slot, which gives
  // null.
  for (Case one_blank : {Case{'E', 27018}, {'W', 17001}, {'W', 29001}, {'I', 7002}, {'I', 13001}}) {
    const MessageRecord* r = one_blank.kind == 'E'   ? catalogue_->error_record(one_blank.code)
                             : one_blank.kind == 'W' ? catalogue_->warning_record(one_blank.code)
                                                     : catalogue_->info_record(one_blank.code);
    ASSERT_NE(r, nullptr) << one_blank.kind << one_blank.code;
    EXPECT_STREQ(r->text, " ") << one_blank.kind << one_blank.code;
  }
  for (int32_t code : {14025, 14204, 14205, 14207, 14208, 14216, 14217, 14218, 14219}) {
    std::string text = catalogue_->warning_record(code)->text;
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << code;
    // The first '\r' must be the one in the closing pair, so no line break stands earlier: in
    // "ab\r\n" the size is 4 and the find gives 2.
    EXPECT_EQ(text.find('\r'), text.size() - 2) << code;
  }
  // These texts start without the blank that other records, such as 22010 below, have in front.
  for (int32_t code = 15001; code <= 15013; ++code) {
    EXPECT_NE(catalogue_->error_record(code)->text[0], ' ') << code;
    EXPECT_EQ(catalogue_->error_record(code)->category, 0) << code;
  }
  EXPECT_NE(catalogue_->warning_record(14225)->text[0], ' ');
  EXPECT_NE(catalogue_->info_record(10010)->text[0], ' ');
  for (int32_t code = 9001; code <= 9027; ++code) {
    // Not every code in this range needs a record, so gaps are skipped; the 8 compared characters
    // are the length of "option: ".
    if (const MessageRecord* r = catalogue_->info_record(code)) {
      EXPECT_EQ(std::strncmp(r->text, "option: ", 8), 0) << code;
    }
  }
  // Percent signs in these records are plain text and stand single. Passed to printf as a format,
  // such a text would be misread, so it has to be written as data.
  EXPECT_NE(std::strstr(catalogue_->warning_record(28004)->text, "Please use % or"), nullptr);
  EXPECT_STREQ(catalogue_->info_record(1039)->text,
               " Final stats - text compressed to (in % of original size):");
  EXPECT_STREQ(catalogue_->info_record(4006)->text, " Text compressed to (in % of original size):");
  EXPECT_STREQ(catalogue_->error_record(22010)->text, " ASP ending tag '%>' is missing, opened at");
  EXPECT_EQ(catalogue_->info_record(1001), nullptr);
  EXPECT_NE(catalogue_->info_record(8000), nullptr);
  EXPECT_EQ(catalogue_->error_record(36006), nullptr);
}

// The pieces of one message line, laid end to end as the handler writes them.
TEST_F(EnglishCatalogueTest, ComposesAMessageLine) {
  const MessageRecord* r = catalogue_->error_record(23005);
  ASSERT_NE(r, nullptr);
  // The record's own leading blank separates the text from "E23005:", so nothing is added between
  // the two.
  std::string line = std::string(catalogue_->error_prefix(r->category)) + "E23005:" + r->text +
                     catalogue_->fragment(kFragLineEnd);
  EXPECT_EQ(line,
            "Error(tavogen):E23005: Language not specified in metadata. The dc:Language field is "
            "mandatory. Aborting.\r\n");
  std::string digits;
  // The ten digits must lie in consecutive fragment slots, because a digit is found by adding its
  // value to kFragDigit0.
  for (int d = 0; d <= 9; ++d) digits += catalogue_->fragment(kFragDigit0 + d);
  EXPECT_EQ(digits, "0123456789");
  // Two categories may carry the same prefix wording; EXPECT_STREQ compares the characters, not
  // the addresses.
  EXPECT_STREQ(catalogue_->error_prefix(18), catalogue_->error_prefix(19));
  EXPECT_STREQ(catalogue_->warning_prefix(6), catalogue_->warning_prefix(7));
}

TEST_F(EnglishCatalogueTest, BannerVersionLinesAreTheOnlyFormats) {
  const std::string stars(61, '*');
  EXPECT_EQ(std::string(catalogue_->banner_line(kBannerStars)), "\n" + stars + "\n");
  EXPECT_EQ(std::string(catalogue_->banner_line(kBannerClosing)), stars + "\n\n");
  const char* platforms[] = {"Linux", "MAC OSX", "Windows"};
  // The three version lines must follow each other in the order of platforms[], starting at
  // kBannerVersionLinux. Each takes two unsigned numbers and a string: 8, 5 and "0042" give "V8.5
  // build 0042".
  for (int i = 0; i < 3; ++i) {
    char out[128];
    std::snprintf(out, sizeof out, catalogue_->banner_line(kBannerVersionLinux + i), 8u, 5u,
                  "0042");
    EXPECT_EQ(std::string(out),
              std::string(" Norvan tomeforge(") + platforms[i] + ") V8.5 build 0042 \n");
  }
  std::string rights = catalogue_->banner_line(kBannerRights);
  // Guards the substr below, which would throw on a text shorter than two characters. Only the
  // shape of this line is checked, not its wording.
  ASSERT_GE(rights.size(), 4u);
  EXPECT_EQ(rights[0], ' ');
  EXPECT_EQ(rights.substr(rights.size() - 2), " \n");
  EXPECT_EQ(rights.find('%'), std::string::npos);
}

TEST_F(EnglishCatalogueTest, ReleaseNotesNameTheManual) {
  EXPECT_STREQ(catalogue_->release_notes_line(0), " Release Notes:\n");
  // TOMEFORGE_MANUAL_HOST has to expand to a string literal, since it is joined to its neighbours
  // at compile time.
  EXPECT_EQ(std::string(catalogue_->release_notes_line(1)),
            "    Check the latest release notes and known issues at https://" TOMEFORGE_MANUAL_HOST
            "/manual.html\n");
}

TEST_F(EnglishCatalogueTest, UsageEndsWithPortugueseAndNamesNoAlias) {
  std::string usage;
  for (int32_t line = 0; line < 20; ++line) {
    if (const char* text = catalogue_->usage_line(line)) usage += text;
  }
  // 21 is the length of the expected last line: six blanks, "pt:", a blank, ten letters and the
  // newline.
  EXPECT_EQ(usage.substr(usage.size() - 21), "      pt: Portuguese\n");
  for (const char* alias : {" cn:", " jp:", " ru:"}) {
    EXPECT_EQ(usage.find(alias), std::string::npos) << alias;
  }
}

// The shared tables are what the catalogue points at: no copies.
TEST_F(EnglishCatalogueTest, PointsAtTheStaticTables) {
  // Addresses are compared here, also for the fragment, so an equal text stored elsewhere would
  // fail.
  EXPECT_EQ(catalogue_->error_record(kEnglishErrors[0].code), &kEnglishErrors[0].record);
  EXPECT_EQ(catalogue_->fragment(0), kEnglishFragments[0]);
  auto other = create_catalogue(kLanguageEnglish);
  EXPECT_EQ(other->info_record(1002), catalogue_->info_record(1002));
}

}  // namespace
