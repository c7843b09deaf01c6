/*
 * Checks the lookups between language tags and numeric language ids over the table kgLang, the
 * choice of a writing mode, and the search for a language-dependent file. Most tests walk a local
 * table of inputs and expected results. tag_of() and text_of() turn results into std::string, so
 * comparisons go by content. Output arguments are preset to a marker, which shows whether a
 * failing call left them alone or cleared them. The filename tests need real files, which
 * FileFolder creates and removes around each case.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Foundation/Language.h"
#include "Unicode/String.h"

namespace {

// Presetting length to 99 proves that a failed lookup sets it to 0 itself. The returned string is
// built from the reported length, so a wrong length shows up as a wrong tag.
std::string tag_of(uint32_t lcid) {
  uint32_t length = 99;
  const char* tag = f_get_iso639_language_string(lcid, length);
  if (!tag) {
    EXPECT_EQ(length, 0u);
    return "<null>";
  }
  return std::string(tag, length);
}

// to_bytes() is called before the pointer and byte count are read, and a false result gives an
// empty string.
std::string text_of(const String& s) {
  return s.to_bytes() ? std::string(s.to_charnz(), s.nb_bytes()) : std::string();
}

TEST(LanguageTest, TableShape) {
  EXPECT_STREQ(kgLang[0].tag, "neutral");
  EXPECT_EQ(kgLang[0].lcid, 0u);
  EXPECT_STREQ(kgLang[kLangRows - 1].tag, "zu");
  EXPECT_EQ(kgLang[kLangRows - 1].lcid, 0x0035u);
  for (const SLangEntry& row : kgLang) {
    EXPECT_EQ(row.length, std::strlen(row.tag)) << row.tag;
    // Lookup by tag is case-sensitive ("EN" finds nothing in FindLid), so a row with a capital
    // letter could not be reached by lower-case input.
    for (const char* p = row.tag; *p; ++p) EXPECT_FALSE(*p >= 'A' && *p <= 'Z') << row.tag;
  }
}

TEST(LanguageTest, FindLid) {
  const struct {
    const char* tag;
    uint16_t lcid;
  } cases[] = {
      {"en", 0x0009},    {"zh-hans", 0x0804}, {"EN", 0},      {"en-us", 0x0409}, {"x-kok", 0x0057},
      {"ar-eg", 0x0C01}, {"ar-lb", 0x3001},   {"az", 0x082C}, {"ms", 0x083E},    {"no", 0x0414},
      {"sr", 0x0C1A},    {"uz", 0x0843},      {"neutral", 0}, {"e", 0},          {"en-u", 0},
      {"es-es", 0x540A}, {"zu", 0x0035},      {"", 0},
  };
  // A result of 0 means either "not found" or the neutral row. "en-u" gives 0 although "en-us"
  // exists, so a mere prefix of a row must not match.
  for (const auto& t : cases) EXPECT_EQ(f_find_lid(t.tag, std::strlen(t.tag)), t.lcid) << t.tag;
  EXPECT_EQ(f_find_lid(nullptr, 2), 0u);
  EXPECT_EQ(f_find_lid("en-us", 2), 0x0009u);  // only the given bytes count
}

// An id holds the language in its low 10 bits and the sub-language above them: 0x0407 is language
// 7 with sub-language 1. Several ids may share a tag, as 0x0801 and 0x0C01 do for "ar-eg", so
// going from id to tag and back need not return the same id.
TEST(LanguageTest, TagByLcid) {
  const struct {
    uint32_t lcid;
    const char* tag;
  } cases[] = {
      {0x0009, "en"},     {0x0804, "zh-hans"}, {0x0404, "zh-hant"}, {0x0407, "de"},
      {0x0018, "ro-mo"},  {0x0019, "ru-mo"},   {0x0801, "ar-eg"},   {0x0C01, "ar-eg"},
      {0x1001, "ar-lb"},  {0x3001, "ar-lb"},   {0x0000, "neutral"}, {0x0035, "zu"},
      {0x0007, "de"},                           // retried as 0x0407
      {0x0410, "it"},     {0x0411, "ja"},       // 0x0411 retried as 0x0011
      {0x0C0A, "<null>"},                       // sub-language 3: no retry
      {0x03FF, "<null>"}, {0x10009, "<null>"},  // beyond 16 bits: never cut down
  };
  for (const auto& t : cases) EXPECT_EQ(tag_of(t.lcid), t.tag) << std::hex << t.lcid;
}

TEST(LanguageTest, LcidOfTag) {
  const struct {
    const char* tag;
    uint16_t lcid;
  } cases[] = {
      {"zh-Hant-TW", 0x0404},
      {"en_US", 0x0009},
      {"xx", 0},
      {"EN-GB", 0x0809},
      {"en-XX", 0x0009},
      {" fr ", 0x040C},
      {"de-CH-1901", 0x0807},
      {"fr-xx-yy", 0x040C},
      {"abc", 0},
      {"ja", 0x0011},
      {"", 0},
      {"x-kok", 0x0057},
      {"en-", 0x0009},
      {"e", 0},
  };
  // Unlike f_find_lid(), this lookup ignores case and surrounding spaces and falls back to a
  // shorter tag: "de-CH-1901" ends at "de-ch" (0x0807) and "en-XX" at "en" (0x0009).
  for (const auto& t : cases) EXPECT_EQ(f_get_lcid(String(t.tag)), t.lcid) << t.tag;
  // Any encoding: the tag is converted first.
  const char16_t wide[] = u"pt-BR";
  EXPECT_EQ(f_get_lcid(String(wide)), 0x0416u);
}

TEST(LanguageTest, PrimaryWritingMode) {
  const struct {
    const char* direction;
    const char* language;
    bool found;
    const char* mode;
  } cases[] = {
      {"rtl", "ja-JP", true, "vertical-rl"}, {"", "ja", true, "horizontal-lr"},
      {"rtl", "ar", true, "horizontal-rl"},  {"ttb", "ja", false, "unchanged"},
      {"RTL", "ZH", true, "vertical-rl"},    {"rtl", "ko-kr", true, "vertical-rl"},
      {"ltr", "ja", true, "horizontal-lr"},  {"default", "en-us", true, "horizontal-lr"},
      {"rtl", "", false, "unchanged"},       {"rtl", "jap", true, "horizontal-rl"},
  };
  // Right-to-left gives a vertical mode just for the ja, zh and ko cases. "jap" stays horizontal,
  // so comparing the first two letters alone would not do. When the result is false, mode must
  // keep its old value.
  for (const auto& t : cases) {
    String mode("unchanged");
    EXPECT_EQ(f_determine_primary_writing_mode(String(t.direction), String(t.language), mode),
              t.found)
        << t.direction << " " << t.language;
    EXPECT_EQ(text_of(mode), t.mode) << t.direction << " " << t.language;
  }
}

// A temporary folder holding empty files with the given names.
class FileFolder {
 public:
  explicit FileFolder(const std::vector<std::string>& names) {
    // mkdtemp() overwrites the X's in place, so this must be a writable array and not a pointer to
    // a literal.
    char templ[] = "/tmp/langtestXXXXXX";
    const char* made = mkdtemp(templ);
    EXPECT_NE(made, nullptr);
    dir_ = made ? made : "";
    for (const std::string& name : names) {
      files_.push_back(dir_ + "/" + name);
      std::FILE* f = std::fopen(files_.back().c_str(), "wb");
      EXPECT_NE(f, nullptr);
      if (f) std::fclose(f);
    }
  }
  ~FileFolder() {
    // The files go first because rmdir() removes only an empty directory.
    for (const std::string& f : files_) std::remove(f.c_str());
    rmdir(dir_.c_str());
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

 private:
  std::string dir_;
  std::vector<std::string> files_;
};

TEST(LanguageTest, LanguageDependentFilename) {
  const struct {
    uint32_t base, sub;
    std::vector<std::string> files;
    const char* expected;  // null: none found
  } cases[] = {
      // Full id, then base alone, then neutral.
      {0x09, 2, {"res-en-gb.txt", "res-en.txt", "res-neutral.txt"}, "res-en-gb.txt"},
      {0x09, 2, {"res-en.txt", "res-neutral.txt"}, "res-en.txt"},
      {0x09, 2, {"res-neutral.txt", "res-en-us.txt"}, "res-neutral.txt"},
      // Sub-language 0: the base itself, then base + 1024, then neutral.
      {0x09, 0, {"res-en-us.txt", "res-neutral.txt"}, "res-en-us.txt"},
      {0x09, 0, {"res-neutral.txt"}, "res-neutral.txt"},
      // Sub-language 1: step 2 looks at the base alone only.
      {0x07, 1, {"res-de.txt"}, "res-de.txt"},
      // No tag anywhere: straight to neutral.
      {0x3FF, 0, {"res-neutral.txt"}, "res-neutral.txt"},
      {0x3FF, 5, {"res-neutral.txt"}, "res-neutral.txt"},
      {0x09, 2, {"res-fr.txt"}, nullptr},
      {0x09, 2, {}, nullptr},
  };
  for (const auto& t : cases) {
    // A fresh folder for each case keeps the files of one case from satisfying the next.
    FileFolder folder(t.files);
    String out("unchanged");
    // The id tried first is base + 1024 * sub: base 0x09 with sub 2 is 0x0809, whose tag is
    // "en-gb".
    const bool found = f_compute_language_dependent_filename(
        String(folder.path("res-%L.txt").c_str()), String("%L"), t.base, t.sub, out);
    EXPECT_EQ(found, t.expected != nullptr) << t.base << "/" << t.sub;
    EXPECT_EQ(text_of(out), t.expected ? folder.path(t.expected) : std::string("unchanged"));
  }
}

TEST(LanguageTest, EveryPlaceholderIsReplaced) {
  FileFolder folder({"ja-ja.txt"});
  String out;
  const std::string pattern = folder.path("%L-%L.txt");
  // A UTF-16 pattern works as well as a UTF-8 one.
  std::u16string wide(pattern.begin(), pattern.end());
  // Copying char by char into UTF-16 is right here because the path is plain ASCII. Only
  // "ja-ja.txt" exists, so replacing just one of the two placeholders would find no file.
  ASSERT_TRUE(
      f_compute_language_dependent_filename(String(wide.c_str()), String("%L"), 0x11, 0, out));
  EXPECT_EQ(text_of(out), folder.path("ja-ja.txt"));
}

}  // namespace
