/*
 * Holds every translated message catalogue against the English one and against a data file of
 * exact wordings. Each test builds catalogues through make() and reads them either by kind and
 * code, or by walking the name-to-table maps, whose entries carry a slot count and a pointer to
 * the lookup method. An empty slot reads as null, so most walks compare or test for null before
 * they touch a text. The English catalogue built by the fixture sets the shape: filled slots,
 * categories, blanks and line ends. Known departures of a language are written out as exact sets
 * or counts, so a changed text usually means changing the expectation with it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "CatalogueTestSupport.h"
#include "messages/TranslatedErrorMessages.h"
#include "support/TestPaths.h"

namespace {

using catalogue_test::Catalogue;
using catalogue_test::record_tables;
using catalogue_test::text_tables;
using catalogue_test::unescape;

// The languages besides English, by the locale code the reference uses.
// Indices 6 ("cn") and 8 ("jp") are checked against the rows of 5 and 7.
const std::map<std::string, LanguageIndex> kLanguageOfCode = {
    {"de", kLanguageGerman},     {"fr", kLanguageFrench},  {"it", kLanguageItalian},
    {"es", kLanguageSpanish},    {"zh", kLanguageChinese}, {"ja", kLanguageJapanese},
    {"pt", kLanguagePortuguese}, {"ru", kLanguageRussian},
};
// The two alternative indices 6 and 8 are included, so loops over this list check them as
// languages of their own.
const LanguageIndex kTranslated[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

// A null result is reported here but still returned, because ASSERT macros work only in functions
// that return void. Tests that want to stop at that point assert again.
std::unique_ptr<Catalogue> make(LanguageIndex language) {
  auto catalogue = create_catalogue(language);
  EXPECT_NE(catalogue, nullptr) << language;
  return catalogue;
}

// A record of a kind ('E', 'W' or 'I') and code, or null.
const MessageRecord* record(const Catalogue& c, char kind, int32_t code) {
  // Any letter other than 'E' and 'W' reads the information table.
  return kind == 'E'   ? c.error_record(code)
         : kind == 'W' ? c.warning_record(code)
                       : c.info_record(code);
}

// Returns a copy, so the text stays valid when the catalogue was a temporary, as in
// text_of(*make(kLanguageSpanish), 'E', 30001). A missing record is reported and gives an empty
// string, which lets the caller's own checks go on.
std::string text_of(const Catalogue& c, char kind, int32_t code) {
  const MessageRecord* r = record(c, kind, code);
  EXPECT_NE(r, nullptr) << kind << code;
  return r ? r->text : "";
}

// Calls f(kind, code, translated, english) for every record English has.
void for_each_record(
    const Catalogue& translated, const Catalogue& english,
    const std::function<void(char, int32_t, const MessageRecord&, const MessageRecord&)>& f) {
  const struct {
    char kind;
    int32_t slots;
  } kTables[] = {
      {'E', Catalogue::kErrorSlots}, {'W', Catalogue::kWarningSlots}, {'I', Catalogue::kInfoSlots}};
  for (const auto& t : kTables) {
    for (int32_t code = 0; code < t.slots; ++code) {
      const MessageRecord* e = record(english, t.kind, code);
      const MessageRecord* r = record(translated, t.kind, code);
      // A code that is empty on either side is passed over without a failure.
      // SameSlotsAndCategoriesAsEnglish is the test that notices a record present in only one of
      // the two.
      if (e != nullptr && r != nullptr) f(t.kind, code, *r, *e);
    }
  }
}

// Decodes strict UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF); false on any ill-formed sequence.
bool decode_utf8(const std::string& s, std::vector<uint32_t>& out) {
  out.clear();
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte tells how many continuation bytes follow. A stray continuation byte such as
    // 0x80, or a byte such as 0xFF, fits no pattern and gives -1.
    const int extra = b < 0x80             ? 0
                      : (b & 0xE0) == 0xC0 ? 1
                      : (b & 0xF0) == 0xE0 ? 2
                      : (b & 0xF8) == 0xF0 ? 3
                                           : -1;
    // Refuses a sequence cut off by the end of the string: for "\xE2\x82" two more bytes are
    // needed, but only two are left counting the lead byte itself, and 2 <= 2 fails it.
    if (extra < 0 || s.size() - i <= static_cast<std::size_t>(extra)) return false;
    // The shift narrows the mask to the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one,
    // two or three extra bytes. For C2 A9 that leaves 2, and the loop makes (2 << 6) | 0x29 =
    // 0xA9, the © sign.
    uint32_t cp = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // The smallest value for each length rules out overlong forms: C0 AF decodes to 0x2F, below
    // 0x80. ED A0 80 gives the surrogate 0xD800, and F4 90 80 80 gives 0x110000, just past the end
    // of Unicode.
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    out.push_back(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

// Counts characters where size() would count bytes; a full-width colon is one here but three bytes
// long.
std::size_t code_points(const std::string& s) {
  std::vector<uint32_t> cps;
  EXPECT_TRUE(decode_utf8(s, cps));
  return cps.size();
}

// The search resumes one byte after each hit, so overlapping hits count too. Searching bytes for a
// multi-byte character is sound in valid UTF-8, because a match cannot begin in the middle of
// another character.
std::size_t count(const std::string& s, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

bool ends_with(const std::string& s, const std::string& end) {
  // The length test comes first, since the unsigned subtraction would wrap around for a text
  // shorter than the ending.
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Every text of every table of a catalogue.
std::vector<std::string> all_texts(const Catalogue& c) {
  std::vector<std::string> texts;
  for (const auto& [name, table] : record_tables()) {
    for (int32_t i = 0; i < table.slots; ++i) {
      if (const MessageRecord* r = (c.*table.lookup)(i)) texts.emplace_back(r->text);
    }
  }
  for (const auto& [name, table] : text_tables()) {
    for (int32_t i = 0; i < table.slots; ++i) {
      if (const char* t = (c.*table.lookup)(i)) texts.emplace_back(t);
    }
  }
  return texts;
}

// Both constants are searched for as bytes, so they rely on narrow strings being compiled as
// UTF-8, where the no-break space is C2 A0.
const char* const kNbsp = "\u00A0";
const char* const kIdeographicSpace = "\u3000";

class TranslatedCatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    english_ = make(kLanguageEnglish);
    // A fatal failure in SetUp keeps the test body from running, so the tests may dereference
    // english_ without a check.
    ASSERT_NE(english_, nullptr);
  }
  std::unique_ptr<Catalogue> english_;
};

TEST_F(TranslatedCatalogueTest, EachLanguageIndexMakesItsClass) {
  const struct {
    LanguageIndex index;
    const std::type_info& type;
  } kCases[] = {
      {0, typeid(EnglishErrorMessages)},  {1, typeid(GermanErrorMessages)},
      {2, typeid(FrenchErrorMessages)},   {3, typeid(ItalianErrorMessages)},
      {4, typeid(SpanishErrorMessages)},  {5, typeid(ChineseErrorMessages)},
      {6, typeid(ChineseErrorMessages)},  {7, typeid(JapaneseErrorMessages)},
      {8, typeid(JapaneseErrorMessages)}, {9, typeid(PortugueseErrorMessages)},
      {10, typeid(RussianErrorMessages)},
  };
  for (const auto& c : kCases) {
    auto catalogue = make(c.index);
    ASSERT_NE(catalogue, nullptr);
    // typeid on the dereferenced pointer gives the class of the object actually created, not the
    // base class the factory returns.
    EXPECT_EQ(typeid(*catalogue), c.type) << c.index;
  }
}

// "cn" and "jp" read exactly the texts of "zh" and "ja".
TEST_F(TranslatedCatalogueTest, AlternativeCodesShareTheTexts) {
  for (auto [main, alt] : {std::pair{kLanguageChinese, kLanguageChineseAlt},
                           std::pair{kLanguageJapanese, kLanguageJapaneseAlt}}) {
    auto a = make(main);
    auto b = make(alt);
    ASSERT_TRUE(a && b);
    for (const auto& [name, table] : record_tables()) {
      for (int32_t i = 0; i < table.slots; ++i) {
        // Unary * binds tighter than .*, so this dereferences the unique_ptr first and then calls
        // the method that table.lookup points to.
        const MessageRecord* ra = (*a.*table.lookup)(i);
        const MessageRecord* rb = (*b.*table.lookup)(i);
        ASSERT_EQ(ra == nullptr, rb == nullptr) << name << i;
        if (ra) {
          // The texts are char pointers, and EXPECT_EQ compares their addresses. The alternative
          // code must therefore hand out the very same stored string, not an equal copy.
          EXPECT_EQ(ra->text, rb->text) << name << i;
        }
      }
    }
    for (const auto& [name, table] : text_tables()) {
      for (int32_t i = 0; i < table.slots; ++i) {
        EXPECT_EQ((*a.*table.lookup)(i), (*b.*table.lookup)(i)) << name << i;
      }
    }
  }
}

// Every language fills exactly the English slots, records with the English
// categories and layouts (a translated line keeps its shape).
TEST_F(TranslatedCatalogueTest, SameSlotsAndCategoriesAsEnglish) {
  for (LanguageIndex language : kTranslated) {
    SCOPED_TRACE(locale_code(language));
    auto c = make(language);
    ASSERT_NE(c, nullptr);
    for (const auto& [name, table] : record_tables()) {
      for (int32_t i = 0; i < table.slots; ++i) {
        const MessageRecord* e = (*english_.*table.lookup)(i);
        const MessageRecord* r = (*c.*table.lookup)(i);
        // Once this holds, a non-null e means a non-null r, which the lines below depend on.
        ASSERT_EQ(e == nullptr, r == nullptr) << name << " " << i;
        if (e) {
          EXPECT_EQ(r->category, e->category) << name << " " << i;
          EXPECT_EQ(r->layout, e->layout) << name << " " << i;
          ASSERT_NE(r->text, nullptr) << name << " " << i;
        }
      }
    }
    for (const auto& [name, table] : text_tables()) {
      for (int32_t i = 0; i < table.slots; ++i) {
        EXPECT_EQ((*english_.*table.lookup)(i) == nullptr, (*c.*table.lookup)(i) == nullptr)
            << name << " " << i;
      }
    }
  }
}

// One row of the data file: a language code as in kLanguageOfCode, a table name from
// record_tables() or text_tables(), the slot in that table and the expected wording.
struct Quoted {
  std::string language;
  std::string table;
  int32_t index;
  std::string text;
};

std::vector<Quoted> load_quoted() {
  // Binary mode keeps the bytes as they are on every platform, which matters for a comparison byte
  // for byte.
  std::ifstream in(std::string(TEST_DATA_DIR) + "/converter/translated_catalogues.tsv",
                   std::ios::binary);
  EXPECT_TRUE(in.good());
  std::vector<Quoted> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::size_t t1 = line.find('\t'), t2 = line.find('\t', t1 + 1), t3 = line.find('\t', t2 + 1);
    EXPECT_NE(t3, std::string::npos) << line;
    if (t3 == std::string::npos) continue;
    // The text is everything after the third tab and is unescaped only after the split, so escapes
    // in it cannot disturb the columns.
    std::string text = unescape(line.substr(t3 + 1));
    const std::string host = "@MANUAL_HOST@";
    // The host in the file is a placeholder that is filled from a build-time macro, so the rows do
    // not depend on the configured value. Only the first occurrence in a text is replaced.
    if (std::size_t at = text.find(host); at != std::string::npos)
      text.replace(at, host.size(), TOMEFORGE_MANUAL_HOST);
    rows.push_back({line.substr(0, t1), line.substr(t1 + 1, t2 - t1 - 1),
                    std::stoi(line.substr(t2 + 1, t3 - t2 - 1)), text});
  }
  return rows;
}

// The texts each language fixes word for word: prefixes, fragments,
// banner, release-notes and first usage lines, sample rows and the rows
// kept in English.
TEST_F(TranslatedCatalogueTest, QuotedTextsByteForByte) {
  const std::vector<Quoted> rows = load_quoted();
  std::map<std::string, int> per_language;
  for (const Quoted& row : rows) {
    SCOPED_TRACE(row.language + " " + row.table + " " + std::to_string(row.index));
    auto language = kLanguageOfCode.find(row.language);
    ASSERT_NE(language, kLanguageOfCode.end());
    std::vector<LanguageIndex> indices = {language->second};
    // Chinese and Japanese rows are checked a second time through the alternative index, so the
    // file needs no rows of its own for "cn" and "jp".
    if (language->second == kLanguageChinese) indices.push_back(kLanguageChineseAlt);
    if (language->second == kLanguageJapanese) indices.push_back(kLanguageJapaneseAlt);
    for (LanguageIndex index : indices) {
      auto c = make(index);
      ASSERT_NE(c, nullptr);
      std::string expected = row.text;
      // A row marked this way expects the English rights line, read from the catalogue instead of
      // being repeated in the file.
      if (expected == "@RIGHTS@") expected = english_->banner_line(kBannerRights);
      // The name is looked up among the record tables first and then among the plain text tables;
      // a name found in neither fails the test.
      if (auto r = record_tables().find(row.table); r != record_tables().end()) {
        const MessageRecord* got = (*c.*r->second.lookup)(row.index);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(std::string(got->text), expected);
        continue;
      }
      auto t = text_tables().find(row.table);
      ASSERT_NE(t, text_tables().end());
      const char* got = (*c.*t->second.lookup)(row.index);
      ASSERT_NE(got, nullptr);
      EXPECT_EQ(std::string(got), expected);
    }
    // Counted once per row, outside the index loop, so the alternative codes do not inflate the
    // figures.
    ++per_language[row.language];
  }
  EXPECT_EQ(per_language.size(), 8u);
  // The lower bound makes a truncated or nearly empty data file fail instead of passing with
  // little compared.
  for (const auto& [code, n] : per_language) EXPECT_GE(n, 130) << code;  // the tables, at least
}

TEST_F(TranslatedCatalogueTest, EveryTextIsValidUtf8WithoutByteOrderMark) {
  for (LanguageIndex language : kTranslated) {
    SCOPED_TRACE(locale_code(language));
    auto c = make(language);
    std::vector<uint32_t> cps;
    for (const std::string& text : all_texts(*c)) {
      EXPECT_TRUE(decode_utf8(text, cps)) << text;
      // A byte order mark decodes to U+FEFF. The decoder accepts it as well-formed, so it needs
      // this check of its own.
      EXPECT_TRUE(cps.empty() || cps[0] != 0xFEFF) << text;
    }
  }
  std::vector<uint32_t> cps;
  // The decoder is tested as well, since a lax one would make the loop above meaningless. The
  // samples are cut off, wrongly continued, overlong, a surrogate, past U+10FFFF, a lone
  // continuation byte and a byte that UTF-8 never uses.
  for (const char* bad : {"\xC3", "\xC3\x28", "\xE2\x82", "\xC0\xAF", "\xED\xA0\x80",
                          "\xF4\x90\x80\x80", "\x80", "a\xFF"}) {
    EXPECT_FALSE(decode_utf8(bad, cps)) << "decoder accepts a bad sequence";
  }
  EXPECT_TRUE(decode_utf8("\xF0\x9F\x98\x80", cps));
}

// Characters beyond ASCII that each language may use.
bool allowed(LanguageIndex language, uint32_t cp) {
  auto in = [cp](std::initializer_list<uint32_t> set) {
    return std::find(set.begin(), set.end(), cp) != set.end();
  };
  const bool cjk = cp >= 0x4E00 && cp <= 0x9FFF;
  const bool kana = cp >= 0x3041 && cp <= 0x30FF;
  switch (language) {
    case kLanguageGerman:  // ä ö ü ß Ö Ü, no-break space
      return in({0xE4, 0xF6, 0xFC, 0xDF, 0xD6, 0xDC, 0xA0});
    case kLanguageFrench:  // accented Latin letters, œ, ’, no-break space
      // 0xD7 and 0xF7 are the signs × and ÷, the two in this range that are not letters.
      return (cp >= 0xC0 && cp <= 0xFF && cp != 0xD7 && cp != 0xF7) ||
             in({0x152, 0x153, 0x2019, 0xA0});
    case kLanguageItalian:  // à è é ì ò ù È
      return in({0xE0, 0xE8, 0xE9, 0xEC, 0xF2, 0xF9, 0xC8});
    case kLanguageSpanish:  // á é í ó ú Á Í ñ ¿, no-break space
      return in({0xE1, 0xE9, 0xED, 0xF3, 0xFA, 0xC1, 0xCD, 0xF1, 0xBF, 0xA0});
    case kLanguagePortuguese:  // á à â ã ç é ê í ó ô õ ú É Í Ú
      return in({0xE1, 0xE0, 0xE2, 0xE3, 0xE7, 0xE9, 0xEA, 0xED, 0xF3, 0xF4, 0xF5, 0xFA, 0xC9, 0xCD,
                 0xDA});
    case kLanguageRussian:  // Cyrillic, « », ©
      return (cp >= 0x400 && cp <= 0x4FF) || in({0xAB, 0xBB, 0xA9});
    case kLanguageChinese:
    case kLanguageChineseAlt:  // 。，：；！？（）、“”
      return cjk || in({0x3002, 0xFF0C, 0xFF1A, 0xFF1B, 0xFF01, 0xFF1F, 0xFF08, 0xFF09, 0x3001,
                        0x201C, 0x201D});
    case kLanguageJapanese:
    case kLanguageJapaneseAlt:  // 、。（）：＝！？％「」× 〜 •, ideographic and no-break space
      return cjk || kana ||
             in({0x3001, 0x3002, 0xFF08, 0xFF09, 0xFF1A, 0xFF1D, 0xFF01, 0xFF1F, 0xFF05, 0x300C,
                 0x300D, 0xD7, 0x301C, 0x2022, 0x3000, 0xA0});
    // An index without a case may use nothing beyond ASCII, so a new language has to be given its
    // set here before its texts can pass.
    default:
      return false;
  }
}

TEST_F(TranslatedCatalogueTest, EachLanguageWritesOnlyItsOwnCharacters) {
  std::vector<uint32_t> cps;
  for (LanguageIndex language : kTranslated) {
    SCOPED_TRACE(locale_code(language));
    auto c = make(language);
    // Counts each non-ASCII character over the whole catalogue, for the checks below that expect
    // one to occur exactly once.
    std::map<uint32_t, int> seen;
    for (const std::string& text : all_texts(*c)) {
      ASSERT_TRUE(decode_utf8(text, cps));
      for (uint32_t cp : cps) {
        if (cp >= 0x80) ++seen[cp];
        // Below 0x20 only line feed and carriage return pass, so a tab in a text fails.
        EXPECT_TRUE(cp >= 0x80 ? allowed(language, cp) : cp >= 0x20 || cp == '\n' || cp == '\r')
            << "U+" << std::hex << cp << " in " << text;
      }
    }
    if (language == kLanguageFrench) {
      EXPECT_EQ(seen[0x2019], 1);
    }
    if (language == kLanguageJapanese) {
      for (uint32_t once : {0xD7u, 0x301Cu, 0x2022u}) EXPECT_EQ(seen[once], 1) << once;
    }
    if (language == kLanguageRussian) {
      EXPECT_NE(std::string(c->banner_line(kBannerRights)).find("©"), std::string::npos);
    }
  }
}

// Leading blanks, line ends, "%" and the single-blank texts as in English,
// apart from the departures each language is known for.
TEST_F(TranslatedCatalogueTest, TextsKeepBlanksLineEndsAndPercent) {
  // Keys are the kind letter followed by the code. These sets list the records where the English
  // text has a blank at that end and the translation does not.
  const std::set<std::string> kRussianNoLead = {"E10003", "E12003", "E21029", "E23001",
                                                "E30017", "E36004", "W3002",  "W14016",
                                                "W14017", "W32003", "I8003"};
  const std::set<std::string> kRussianNoTrail = {"E21029", "W30001", "I8003"};
  const std::set<std::string> kJapaneseNoLead = {"E30017", "W32003", "I8003"};
  for (LanguageIndex language : kTranslated) {
    SCOPED_TRACE(locale_code(language));
    auto c = make(language);
    int chinese_no_lead = 0;
    std::set<std::string> no_lead, no_trail;
    for_each_record(*c, *english_,
                    [&](char kind, int32_t code, const MessageRecord& r, const MessageRecord& e) {
                      const std::string t = r.text, en = e.text, key = kind + std::to_string(code);
                      // A text of one blank must stay exactly that in every language. The return
                      // leaves only this callback, and the walk goes on with the next record.
                      if (en == " ") {
                        EXPECT_EQ(t, " ") << key;
                        return;
                      }
                      EXPECT_EQ(count(t, "\n"), count(en, "\n")) << key;
                      EXPECT_EQ(count(t, "\r"), count(en, "\r")) << key;
                      EXPECT_EQ(ends_with(t, "\r\n"), ends_with(en, "\r\n")) << key;
                      std::size_t percent = count(t, "%");
                      // Japanese may write the percent sign in full width, so both forms count
                      // towards the English number.
                      if (language == kLanguageJapanese || language == kLanguageJapaneseAlt)
                        percent += count(t, "％");
                      EXPECT_EQ(percent, count(en, "%")) << key;
                      if (en[0] == ' ' && t[0] != ' ') no_lead.insert(key);
                      // Losing a leading blank is collected and judged by language below, but
                      // gaining one is an error in every language.
                      EXPECT_FALSE(en[0] != ' ' && t[0] == ' ') << key << " gained a leading blank";
                      if (ends_with(en, " ") && !ends_with(t, " ")) no_trail.insert(key);
                    });
    switch (language) {
      case kLanguageRussian:
        // Set equality works both ways: a record that newly loses its blank fails, and so does a
        // listed one that gets it back.
        EXPECT_EQ(no_lead, kRussianNoLead);
        EXPECT_EQ(no_trail, kRussianNoTrail);
        break;
      case kLanguageJapanese:
      case kLanguageJapaneseAlt:
        EXPECT_EQ(no_lead, kJapaneseNoLead);
        EXPECT_TRUE(no_trail.empty());
        break;
      case kLanguageChinese:
      case kLanguageChineseAlt:
        chinese_no_lead = static_cast<int>(no_lead.size());
        EXPECT_EQ(chinese_no_lead, 38);
        EXPECT_EQ(no_lead.count("E21017"), 1u);
        // Chinese may drop the trailing blank only where the text ends in a full-width colon. The
        // key is taken apart again for the lookup: "W30001" gives kind 'W' and code 30001.
        for (const std::string& key : no_trail) {
          const char kind = key[0];
          EXPECT_TRUE(ends_with(text_of(*c, kind, std::stoi(key.substr(1))), "："))
              << key << " dropped a blank without a full-width colon";
        }
        break;
      default:
        EXPECT_TRUE(no_lead.empty());
        EXPECT_TRUE(no_trail.empty());
    }
  }
}

// Of the Chinese texts that end in a full-width colon, most carry no blank.
TEST_F(TranslatedCatalogueTest, ChineseColonEndings) {
  auto c = make(kLanguageChinese);
  int bare = 0, with_blank = 0;
  for_each_record(*c, *english_, [&](char, int32_t, const MessageRecord& r, const MessageRecord&) {
    // No text can satisfy both tests, because the second ending finishes in a blank. The sum of 82
    // therefore counts each text once: 67 bare and 15 with a blank.
    if (ends_with(r.text, "：")) ++bare;
    if (ends_with(r.text, "： ")) ++with_blank;
  });
  EXPECT_EQ(bare + with_blank, 82);
  EXPECT_EQ(bare, 67);
}

// Where each language puts its no-break and ideographic spaces.
TEST_F(TranslatedCatalogueTest, SpecialSpacesWhereTheLanguageWantsThem) {
  struct Where {
    LanguageIndex language;
    const char* space;
    std::map<std::string, std::size_t> records;  // "W30007" -> occurrences
  };
  const Where kCases[] = {
      {kLanguageGerman, kNbsp, {{"W30007", 1}}},
      {kLanguageSpanish, kNbsp, {{"E30001", 2}}},
      {kLanguageJapanese, kIdeographicSpace, {{"E24008", 1}, {"W30001", 1}}},
      {kLanguageJapanese, kNbsp, {{"W30011", 1}, {"W30013", 1}}},
      {kLanguageItalian, kNbsp, {}},
      {kLanguagePortuguese, kNbsp, {}},
      {kLanguageRussian, kNbsp, {}},
      {kLanguageChinese, kNbsp, {}},
  };
  for (const Where& w : kCases) {
    SCOPED_TRACE(locale_code(w.language));
    auto c = make(w.language);
    std::map<std::string, std::size_t> found;
    for_each_record(*c, *english_,
                    [&](char kind, int32_t code, const MessageRecord& r, const MessageRecord&) {
                      // Only records that contain the space are entered, so the comparison with
                      // w.records also fails for an unexpected extra record, and an empty map
                      // demands that there be none.
                      if (std::size_t n = count(r.text, w.space))
                        found[kind + std::to_string(code)] = n;
                    });
    EXPECT_EQ(found, w.records);
  }
  const std::string spanish_e30001 = text_of(*make(kLanguageSpanish), 'E', 30001);
  EXPECT_NE(spanish_e30001.find(std::string(kNbsp) + " " + kNbsp + ".opf/"), std::string::npos);
  EXPECT_EQ(count(make(kLanguageSpanish)->usage_line(0), kNbsp), 1u);

  // French: a no-break space before the colon in fifteen messages.
  auto french = make(kLanguageFrench);
  int before_colon = 0;
  for_each_record(*french, *english_,
                  [&](char, int32_t, const MessageRecord& r, const MessageRecord&) {
                    if (count(r.text, std::string(kNbsp) + ":")) ++before_colon;
                    // Equal counts mean that every no-break space in a French record stands
                    // directly before a colon.
                    EXPECT_EQ(count(r.text, kNbsp), count(r.text, std::string(kNbsp) + ":"));
                  });
  // The figure counts messages, not spaces; a message with two such colons would add one.
  EXPECT_EQ(before_colon, 15);
}

// The final-statistics labels (information 2001 to 2007).
TEST_F(TranslatedCatalogueTest, FinalStatisticsLabels) {
  auto german = make(kLanguageGerman);
  auto chinese = make(kLanguageChinese);
  auto japanese = make(kLanguageJapanese);
  auto portuguese = make(kLanguagePortuguese);
  for (int32_t code = 2001; code <= 2007; ++code) {
    SCOPED_TRACE(code);
    EXPECT_EQ(code_points(text_of(*german, 'I', code)), 29u);
    const std::string zh = text_of(*chinese, 'I', code);
    // The common start " 最终统计 - " takes eight characters and the colon one, which leaves two for
    // each label.
    EXPECT_EQ(code_points(zh), 11u);
    EXPECT_EQ(zh.rfind(" 最终统计 - ", 0), 0u);
    EXPECT_TRUE(ends_with(zh, "："));
    const std::string en = text_of(*english_, 'I', code);
    const std::string ja = text_of(*japanese, 'I', code);
    // Each side is the number of trailing blanks plus one: "ab  " gives 4 - 1 = 3 for two blanks.
    // The Japanese label must end in as many blanks as the English one.
    EXPECT_EQ(ja.size() - ja.find_last_not_of(' '), en.size() - en.find_last_not_of(' '));
    EXPECT_FALSE(ends_with(text_of(*portuguese, 'I', code), "  "));
  }
}

// Texts a language keeps in English, and the tables it shares with English.
TEST_F(TranslatedCatalogueTest, TextsLeftInEnglish) {
  const std::map<LanguageIndex, std::set<std::string>> kLeft = {
      {kLanguageGerman, {"E20005"}},
      {kLanguageFrench, {"E20005"}},
      {kLanguagePortuguese, {"E15011"}},
      {kLanguageJapanese,
       {"E21028", "E21029", "E36002", "E36003", "E36004", "W14225", "W24004", "W24005", "W32002",
        "I9027"}},
      {kLanguageJapaneseAlt,
       {"E21028", "E21029", "E36002", "E36003", "E36004", "W14225", "W24004", "W24005", "W32002",
        "I9027"}},
  };
  for (LanguageIndex language : kTranslated) {
    auto c = make(language);
    std::set<std::string> same;
    for_each_record(*c, *english_,
                    [&](char kind, int32_t code, const MessageRecord& r, const MessageRecord& e) {
                      // Texts of a single blank are equal in every language by design and would
                      // otherwise fill the set.
                      if (std::strcmp(e.text, " ") != 0 && std::strcmp(r.text, e.text) == 0)
                        same.insert(kind + std::to_string(code));
                    });
    auto left = kLeft.find(language);
    // A language without an entry in kLeft must have no text identical to the English one.
    EXPECT_EQ(same, left == kLeft.end() ? std::set<std::string>{} : left->second)
        << locale_code(language);
  }
  // Three Japanese messages are English without their leading blank.
  auto japanese = make(kLanguageJapanese);
  // These three do not show up in the set above, because the missing leading blank already makes
  // them differ from English. They are the codes listed in kJapaneseNoLead.
  EXPECT_EQ(text_of(*japanese, 'E', 30017), "Resolution values not specified");
  EXPECT_EQ(text_of(*japanese, 'W', 32003),
            "Invalid base64 Image reference. Binary id could not be found ");
  EXPECT_EQ(text_of(*japanese, 'I', 8003), "Page map built from NCX file ");

  for (LanguageIndex language : {kLanguageFrench, kLanguageItalian}) {
    auto c = make(language);
    for (int32_t category = 0; category < 17; ++category) {
      EXPECT_STREQ(c->info_prefix(category), english_->info_prefix(category));
    }
  }
  auto german = make(kLanguageGerman);
  EXPECT_STREQ(german->fragment(kFragBy), " by ");
  EXPECT_STREQ(german->fragment(kFragWith), " with ");
  EXPECT_STREQ(german->release_notes_line(0), " Release Notes:\n");
  // A Spanish internet error keeps the English fragment before its text.
  auto spanish = make(kLanguageSpanish);
  EXPECT_STREQ(spanish->fragment(kFragInternetError), "Error(internet): ");
  EXPECT_EQ(std::string(spanish->fragment(kFragInternetError)) + text_of(*spanish, 'E', 15009),
            "Error(internet): Servidor no encontrado.");

  // Every language but Russian keeps the English banner apart from line 4.
  for (LanguageIndex language : kTranslated) {
    auto c = make(language);
    for (int32_t line : {0, 1, 2, 3, 5, 6}) {
      if (language == kLanguageRussian && line >= 1 && line <= 5 && line != 4) continue;
      EXPECT_STREQ(c->banner_line(line), english_->banner_line(line))
          << locale_code(language) << " banner " << line;
    }
    EXPECT_STRNE(c->banner_line(kBannerTitle), english_->banner_line(kBannerTitle));
  }
}

TEST_F(TranslatedCatalogueTest, BannerVersionLinesKeepTheirFormats) {
  for (LanguageIndex language : kTranslated) {
    auto c = make(language);
    char out[160];
    // The arguments are the same for every language, so a translated line must keep the
    // conversions in the same order and of the same types: 8 and 5 become "V8.5" and the string
    // becomes the build.
    std::snprintf(out, sizeof out, c->banner_line(kBannerVersionMac), 8u, 5u, "0042");
    const char* expected = language == kLanguageRussian
                               ? " Norvan tomeforge(MAC OSX) V8.5, сборка 0042 \n"
                               : " Norvan tomeforge(MAC OSX) V8.5 build 0042 \n";
    EXPECT_STREQ(out, expected) << locale_code(language);
    // These lines carry no conversions, so a stray percent sign in a translation would be wrong in
    // any of them.
    for (int32_t line : {0, 4, 5, 6}) {
      EXPECT_EQ(std::string(c->banner_line(line)).find('%'), std::string::npos);
    }
  }
  auto russian = make(kLanguageRussian);
  const std::string rights = russian->banner_line(kBannerRights);
  EXPECT_EQ(rights.front(), ' ');
  EXPECT_TRUE(ends_with(rights, " \n"));
  EXPECT_NE(rights.find("20"), std::string::npos);  // the year
}

// The usage text of every language: nineteen lines, the eight listed codes
// in the English order, no alias codes.
TEST_F(TranslatedCatalogueTest, UsageListsTheEightCodes) {
  for (LanguageIndex language : kTranslated) {
    SCOPED_TRACE(locale_code(language));
    auto c = make(language);
    std::string usage;
    for (int32_t line = 0; line < Catalogue::kUsageSlots; ++line) {
      if (const char* text = c->usage_line(line)) usage += text;
    }
    EXPECT_EQ(c->usage_line(19), nullptr);
    std::size_t at = 0;
    for (const char* code : {"en", "de", "fr", "it", "es", "zh", "ja", "pt"}) {
      // Each search starts behind the previous hit, which is what enforces the order of the codes.
      // Starting at next + 1 steps over the line feed that opened the match.
      const std::size_t next = usage.find(std::string("\n      ") + code + ": ", at);
      ASSERT_NE(next, std::string::npos) << code;
      at = next + 1;
    }
    // After the loop, at is the start of the "pt" line. The inner find gives the end of that line,
    // and the outer one must find no further line feed.
    EXPECT_EQ(usage.find('\n', usage.find('\n', at) + 1), std::string::npos);  // last line
    for (const char* alias : {" cn:", " jp:", " ru:"}) {
      EXPECT_EQ(usage.find(alias), std::string::npos) << alias;
    }
    EXPECT_TRUE(ends_with(usage, "\n"));
  }
  // Russian usage line 2 ends with a blank, so line 3 prints four blanks in.
  auto russian = make(kLanguageRussian);
  EXPECT_TRUE(ends_with(russian->usage_line(1), "\n "));
  EXPECT_STREQ(russian->usage_line(2), "   -c0: без сжатия \n");
  // Portuguese indents by four blanks where English indents by three.
  auto portuguese = make(kLanguagePortuguese);
  for (int32_t line = 1; line <= 10; ++line) {
    // Together the two checks mean exactly four blanks: the first asks for at least four, the
    // second for something else in the fifth place.
    EXPECT_EQ(std::string(portuguese->usage_line(line)).rfind("    ", 0), 0u) << line;
    EXPECT_NE(portuguese->usage_line(line)[4], ' ') << line;
  }
}

// Message lines laid end to end as the handler writes them.
TEST_F(TranslatedCatalogueTest, ComposesMessageLines) {
  // Builds prefix, kind, code, colon, text and line end, with the prefix chosen by the record's
  // category. For German E21016 that is "Fehler(tavogen):", "E21016:", the text with its own
  // leading blank, and "\r\n".
  auto line = [](const Catalogue& c, char kind, int32_t code) {
    const MessageRecord* r = record(c, kind, code);
    const char* prefix = kind == 'E'   ? c.error_prefix(r->category)
                         : kind == 'W' ? c.warning_prefix(r->category)
                                       : c.info_prefix(r->category);
    // The prefix becomes a std::string first; adding the kind letter to a bare char pointer would
    // move the pointer instead of appending.
    return std::string(prefix) + kind + std::to_string(code) + ":" + r->text +
           c.fragment(kFragLineEnd);
  };
  // No blank follows the code here, because W14016 is one of the Russian texts without a leading
  // blank; the German line below has one that comes from the text itself.
  EXPECT_EQ(line(*make(kLanguageRussian), 'W', 14016),
            "Предупреждение (tavogen):W14016:Не указана обложка\r\n");
  EXPECT_EQ(line(*make(kLanguageGerman), 'E', 21016),
            "Fehler(tavogen):E21016: Die Quelldatei ist kein gültiges UTF8-Format.\r\n");
  EXPECT_EQ(line(*make(kLanguageFrench), 'I', 1037),
            "Info(tavogen):I1037: fichier Tavo construit avec des AVERTISSEMENTS!\r\n");
  EXPECT_EQ(line(*make(kLanguageChineseAlt), 'E', 21017),
            "错误(tavogen):E21017:解压 EPUB 文件时出现问题。\r\n");
  EXPECT_EQ(line(*make(kLanguageJapaneseAlt), 'I', 1032),
            "情報(tavogen):I1032: TAVO が正常に構築されました\r\n");
  EXPECT_EQ(line(*make(kLanguagePortuguese), 'I', 15000).rfind("Info(tavogen):I15000:  ", 0), 0u);
  // One-blank texts print prefix, label and a blank in every language.
  for (LanguageIndex language : kTranslated) {
    auto c = make(language);
    EXPECT_EQ(line(*c, 'E', 27018), std::string(c->error_prefix(20)) + "E27018: \r\n");
  }
  EXPECT_STREQ(make(kLanguageRussian)->warning_prefix(1), "Предупреждение (core):");
  EXPECT_STREQ(make(kLanguageFrench)->warning_prefix(1), "Avertissement(core):");
  EXPECT_STREQ(make(kLanguageItalian)->info_prefix(1), "Info(tavogen):");
  for (LanguageIndex language : kTranslated) {
    auto c = make(language);
    // These neighbouring categories carry the same prefix wording within a language, as do warning
    // categories 6 and 7.
    EXPECT_STREQ(c->error_prefix(18), c->error_prefix(19));
    EXPECT_STREQ(c->warning_prefix(6), c->warning_prefix(7));
    std::string digits;
    // The digit fragments must stay consecutive and in order, since they are addressed by adding
    // the digit to the first one.
    for (int d = 0; d <= 9; ++d) digits += c->fragment(kFragDigit0 + d);
    EXPECT_EQ(digits, "0123456789");
  }
  EXPECT_STREQ(make(kLanguageChinese)->warning_prefix(5),
               make(kLanguageJapanese)->warning_prefix(5));
}

}  // namespace
