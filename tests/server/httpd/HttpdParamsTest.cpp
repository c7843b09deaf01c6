// The command's numbers as the server reads them (whole value, type and
// range), and the debug key file's switches with their defaults.
#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "server/httpd/FolioLensParams.h"
#include "server/settings/FolioLensSettings.h"

namespace {

// One row of the integer table. The bounds min and max are both inclusive, and value is compared
// only where ok is true, so the 0 in the failing rows is a filler.
struct IntCase {
  const char* text;
  long min, max;
  bool ok;
  int value;
};

TEST(HttpdParams, IntegersAreWholeAndInRange) {
  // The pair 8192 and 8193 fixes the upper bound. The hexadecimal and exponent texts get the
  // widest bounds, so only their form can refuse them. 2147483648 is INT_MAX + 1, which a 64-bit
  // long still holds, so there the range has to catch it; the long run of nines overflows even
  // that long.
  const IntCase cases[] = {
      {"600", 0, 8192, true, 600},
      {"0", 0, 8192, true, 0},
      {"8192", 0, 8192, true, 8192},
      {"8193", 0, 8192, false, 0},
      {"-1", 0, 8192, false, 0},
      {"", 0, 8192, false, 0},
      {" 5", 0, 8192, false, 0},
      {"5 ", 0, 8192, false, 0},
      {"12px", 0, 8192, false, 0},
      {"0x10", INT_MIN, INT_MAX, false, 0},
      {"1e3", INT_MIN, INT_MAX, false, 0},
      {"2147483647", INT_MIN, INT_MAX, true, INT_MAX},
      {"2147483648", INT_MIN, INT_MAX, false, 0},
      {"-2147483648", INT_MIN, INT_MAX, true, INT_MIN},
      {"99999999999999999999999", INT_MIN, INT_MAX, false, 0},
  };
  for (const IntCase& c : cases) {
    int value = 0;
    EXPECT_EQ(folioLensParam_parseInt(c.text, c.min, c.max, value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
  // 7 lies outside the range 0 to 1, so a value stored by the failing call would show.
  int untouched = 7;
  EXPECT_FALSE(folioLensParam_parseInt(nullptr, 0, 1, untouched));
  EXPECT_EQ(untouched, 7);
}

TEST(HttpdParams, FontSizeLiesInItsRange) {
  // 200 passes and 200.0001 does not, a difference a float can still hold. The text nan needs care
  // because it compares false with both bounds, and 1e308 fits a double but not a float.
  const struct {
    const char* text;
    bool ok;
  } cases[] = {{"24", true},     {"0.5", true},   {"200", true},  {"200.0001", false},
               {"0", false},     {"-3", false},   {"nan", false}, {"inf", false},
               {"1e308", false}, {"12pt", false}, {"", false}};
  for (const auto& c : cases) {
    float size = 0;
    EXPECT_EQ(folioLensParam_parseFontSize(c.text, size), c.ok) << c.text;
  }
}

TEST(HttpdParams, FirstInvalidParameterOfAQuery) {
  // The table has no destroy functions and keeps the pointers it is given, so the string literals
  // are neither copied nor freed.
  GHashTable* query = g_hash_table_new(g_str_hash, g_str_equal);
  EXPECT_EQ(folioLensParams_firstInvalid(nullptr, false), nullptr);
  g_hash_table_insert(query, const_cast<char*>("width"), const_cast<char*>("600"));
  g_hash_table_insert(query, const_cast<char*>("font_family"), const_cast<char*>("serif"));
  g_hash_table_insert(query, const_cast<char*>("position"), const_cast<char*>("go_to_srl"));
  EXPECT_EQ(folioLensParams_firstInvalid(query, true), nullptr);
  EXPECT_STREQ(folioLensParams_firstInvalid(query, false), "position");
  // Inserting an existing key replaces its value. Each step mends the last bad parameter before
  // adding another, so only one is wrong at a time and the order of checking does not matter.
  g_hash_table_insert(query, const_cast<char*>("position"), const_cast<char*>("12"));
  g_hash_table_insert(query, const_cast<char*>("left_margin"), const_cast<char*>("-4"));
  EXPECT_STREQ(folioLensParams_firstInvalid(query, false), "left_margin");
  g_hash_table_insert(query, const_cast<char*>("left_margin"), const_cast<char*>("4"));
  g_hash_table_insert(query, const_cast<char*>("font_size"), const_cast<char*>("500"));
  EXPECT_STREQ(folioLensParams_firstInvalid(query, false), "font_size");
  EXPECT_EQ(folioLensParam_int(query, "width", 1), 600);
  // height is absent from the query, so the fallback comes back.
  EXPECT_EQ(folioLensParam_int(query, "height", 740), 740);
  g_hash_table_destroy(query);
}

// A key file in a private folder; the settings point at it.
class KeyFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array.
    char pattern[] = "/tmp/foliolens-keyfile-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    folder_ = pattern;
    folioLensSettings().debugKeyFile = folder_ + "/TAVO8_DEBUG";
    globalTavo8Config() = Tavo8Config();
  }
  void TearDown() override {
    // The file goes first because rmdir removes only an empty folder. In a test that wrote no
    // file, unlink merely fails.
    unlink(folioLensSettings().debugKeyFile.c_str());
    rmdir(folder_.c_str());
    globalTavo8Config() = Tavo8Config();
  }
  void write(const char* text) {
    ASSERT_TRUE(g_file_set_contents(folioLensSettings().debugKeyFile.c_str(), text, -1, nullptr));
  }
  std::string folder_;
};

TEST_F(KeyFile, MissingFileKeepsTheDefaults) {
  readTavo8Config();
  const Tavo8Config& c = globalTavo8Config();
  EXPECT_FALSE(c.sharpen);
  EXPECT_DOUBLE_EQ(c.sharpenStrength, 1.0);
  EXPECT_TRUE(c.darker);
  EXPECT_TRUE(c.dither);
  EXPECT_TRUE(c.resourceReplace.empty());
}

TEST_F(KeyFile, OnlyPresentKeysChange) {
  write("[fixed]\ndarker=false\n[viewer]\ndebug=true\n");
  readTavo8Config();
  const Tavo8Config& c = globalTavo8Config();
  EXPECT_FALSE(c.darker);
  EXPECT_TRUE(c.dither);
  EXPECT_DOUBLE_EQ(c.sharpenStrength, 1.0);
  EXPECT_FALSE(c.sharpen);
}

TEST_F(KeyFile, EveryKeyAndValuesOfTheWrongType) {
  // One value that cannot be read must not cost the others: dither, on by default, still turns
  // off.
  write(
      "[fixed]\nsharpen=true\nsharpen_strength=2.5\ndarker=maybe\ndither=false\n"
      "[debug]\nresource_replace=brevel:flow:0001 /tmp/x.css\n");
  readTavo8Config();
  const Tavo8Config& c = globalTavo8Config();
  EXPECT_TRUE(c.sharpen);
  EXPECT_DOUBLE_EQ(c.sharpenStrength, 2.5);
  EXPECT_TRUE(c.darker);  // not a boolean: the default stays
  EXPECT_FALSE(c.dither);
  EXPECT_EQ(c.resourceReplace, "brevel:flow:0001 /tmp/x.css");
  cleanTavo8Config();
  EXPECT_TRUE(globalTavo8Config().resourceReplace.empty());
}

TEST_F(KeyFile, NotAKeyFile) {
  // The space after \x02 ends the hex escape.
  write("\x01\x02 this is [not a key file\n=\n");
  readTavo8Config();
  EXPECT_TRUE(globalTavo8Config().darker);
}

}  // namespace
