// Text conversions: UTF-8, UTF-16 and UTF-32 against Python's codecs over
// the corpus books' documents, a table of odd inputs, and the number texts.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ZTM/Foundation/UString.h"
#include "ZTM/FoundationInternal/StringConversion.h"
#include "support/BookCorpus.h"
#include "support/RunCommand.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

using namespace ZTM::FoundationInternal;
using ZTM::Foundation::UString;

namespace {

// Checks the converters against encodings that Python makes from real documents, then against
// tables of edge cases, and finally checks number parsing and formatting. unitsOf turns a
// zero-terminated text into a vector without the terminator, and null into an empty vector, so
// results compare with ==. take does the same for a converter's result and frees it. The
// converters stop at the first 0 unit, which is why documents holding a 0 byte are left out. The
// corpus test needs the book folder and a Python interpreter.
template <typename Unit>
std::vector<Unit> unitsOf(const Unit* text) {
  std::vector<Unit> units;
  for (const Unit* p = text; p && *p; ++p) units.push_back(*p);
  return units;
}

// Owns a converted text (array delete) and reads its units up to the 0.
template <typename Unit>
std::vector<Unit> take(Unit* text) {
  std::unique_ptr<Unit[]> owned(text);
  // A null result is recorded as a failure, but the test goes on, since unitsOf accepts null.
  EXPECT_NE(text, nullptr);
  return unitsOf(text);
}

// A file that cannot be opened gives an empty string, not an error. Binary mode keeps line ends
// unchanged.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Little-endian units of a file written by Python, with a 0 unit after them.
template <typename Unit>
std::vector<Unit> unitsFromFile(const std::string& path) {
  const std::string bytes = readFile(path);
  // One unit more than the file holds: 6 bytes of UTF-16 give 3 units and the final 0.
  std::vector<Unit> units(bytes.size() / sizeof(Unit) + 1, 0);
  for (size_t i = 0; i + sizeof(Unit) <= bytes.size(); i += sizeof(Unit)) {
    Unit u = 0;
    // The bytes AC 20 give 0x20AC. The cast to unsigned char matters: where char is signed, 0xAC
    // would be negative and set the upper bits as well.
    for (size_t k = 0; k < sizeof(Unit); ++k)
      u |= static_cast<Unit>(static_cast<unsigned char>(bytes[i + k])) << (8 * k);
    units[i / sizeof(Unit)] = u;
  }
  return units;
}

}  // namespace

TEST(TextConversion, CorpusDocumentsEqualPythonsCodecs) {
  testsupport::ScratchFolder folder("ztm-codecs");
  std::vector<std::string> documents;
  std::string why;
  ASSERT_TRUE(testsupport::unpack_book_documents(testsupport::book_corpus_dir(), folder.path(),
                                                 documents, why))
      << why;
  // Python writes each document's text as UTF-16LE and UTF-32LE beside it;
  // documents that are not strict UTF-8, or hold a 0 byte, are named and
  // left out.
  const std::string script = folder.file("codecs.py");
  // The temporary stream closes at the end of the statement, so the script is complete before
  // Python runs it. The codecs with "-le" in their name write no byte order mark, which would
  // otherwise appear as an extra first unit.
  std::ofstream(script) << "import sys\n"
                           "for path in sys.argv[1:]:\n"
                           "    data = open(path, 'rb').read()\n"
                           "    try:\n"
                           "        text = data.decode('utf-8')\n"
                           "    except UnicodeDecodeError:\n"
                           "        print('skip ' + path); continue\n"
                           "    if '\\0' in text:\n"
                           "        print('skip ' + path); continue\n"
                           "    open(path + '.u16', 'wb').write(text.encode('utf-16-le'))\n"
                           "    open(path + '.u32', 'wb').write(text.encode('utf-32-le'))\n"
                           "    print('ok ' + path)\n";
  std::string command = testsupport::quoted(PYTHON3_EXECUTABLE) + " " + testsupport::quoted(script);
  // All documents go into one command, so the interpreter starts only once.
  for (const std::string& d : documents) command += " " + testsupport::quoted(d);
  const testsupport::CommandRun run = testsupport::run_command(command);
  ASSERT_EQ(run.status, 0) << run.out;

  size_t compared = 0, nonAscii = 0;
  for (const std::string& d : documents) {
    // Python writes the .u16 file only for documents it accepted, so its absence marks a skipped
    // one.
    if (!std::filesystem::exists(d + ".u16")) continue;
    SCOPED_TRACE(d);
    const std::string utf8 = readFile(d);
    const auto utf16 = unitsFromFile<unsigned short>(d + ".u16");
    const auto utf32 = unitsFromFile<unsigned int>(d + ".u32");
    // Pure ASCII has one UTF-16 unit per byte; any other character takes more bytes than units, as
    // é does with 2 against 1. The - 1 leaves out the added terminator.
    nonAscii += utf16.size() - 1 != utf8.size();

    EXPECT_EQ(take(utf8ToUtf16(utf8.c_str())), unitsOf(utf16.data()));
    EXPECT_EQ(take(utfCharToUtf16(utf8.c_str())), unitsOf(utf16.data()));
    EXPECT_EQ(take(utf16ToUtf8(utf16.data())), unitsOf(utf8.c_str()));
    EXPECT_EQ(take(utf32ToUtf8(utf32.data())), unitsOf(utf8.c_str()));
    EXPECT_EQ(take(utf32ToUtf16(utf32.data())), unitsOf(utf16.data()));
    ++compared;
  }
  // Keeps the test from passing when most documents were skipped; with 25 documents at least 22
  // must be compared. run.out then names the skipped ones.
  EXPECT_GE(compared, documents.size() * 9 / 10) << run.out;
  EXPECT_GT(nonAscii, 0u) << "the corpus holds documents beyond ASCII";
}

TEST(TextConversion, OddInputs) {
  struct Utf32Case {
    const char* name;
    std::vector<unsigned int> units;
    std::string utf8;
  };
  // This encoder covers 31-bit values in up to six bytes, beyond the range of Unicode. 0x7FFFFFFF
  // has 31 bits: 1 in the lead byte and 6 in each of the five bytes after it.
  const Utf32Case utf32Cases[] = {
      {"U+1F600", {0x1F600}, "\xF0\x9F\x98\x80"},
      {"highest six-byte value", {0x7FFFFFFF}, "\xFD\xBF\xBF\xBF\xBF\xBF"},
      {"five bytes", {0x3FFFFFF}, "\xFB\xBF\xBF\xBF\xBF"},
      {"a unit above 0x7FFFFFFF ends the text", {'A', 0x80000000u, 'B'}, "A"},
      {"surrogates are encoded like any value", {0xD800}, "\xED\xA0\x80"},
      {"each row's limit", {0x7F, 0x7FF, 0xFFFF}, "\x7F\xDF\xBF\xEF\xBF\xBF"},
  };
  for (const Utf32Case& c : utf32Cases) {
    SCOPED_TRACE(c.name);
    std::vector<unsigned int> units = c.units;
    units.push_back(0);
    // Without a destination the function only counts: U+1F600 gives 4, the terminator not
    // included.
    EXPECT_EQ(utf32ToUtf8Internal(units.data(), nullptr), c.utf8.size());
    EXPECT_EQ(take(utf32ToUtf8(units.data())), unitsOf(c.utf8.c_str()));
  }

  // ICU's lenient reader does not validate: a continuation byte in lead
  // position stands for itself, and a character cut by the end of the text
  // becomes U+FFFD and ends it. Nothing is read past the terminator.
  struct Utf8Case {
    const char* name;
    std::string utf8;
    std::vector<unsigned short> utf16;
  };
  // The supplementary character becomes a surrogate pair: 0x1F600 - 0x10000 = 0xF600, whose upper
  // ten bits, 0x3D, give 0xD83D and whose lower ten, 0x200, give 0xDE00.
  const Utf8Case utf8Cases[] = {
      {"lone continuation byte", "\x80", {0x80}},
      {"two-byte character cut at the end", "a\xC3", {'a', 0xFFFD}},
      {"three-byte character cut at the end", "\xE4\xB8", {0xFFFD}},
      {"four-byte character cut at the end", "\xF0\x9F\x98", {0xFFFD}},
      {"supplementary character", "\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
  };
  for (const Utf8Case& c : utf8Cases) {
    SCOPED_TRACE(c.name);
    // An exact-size copy, so that the sanitizers see any read past its end.
    std::unique_ptr<char[]> text(new char[c.utf8.size() + 1]);
    std::memcpy(text.get(), c.utf8.c_str(), c.utf8.size() + 1);
    EXPECT_EQ(take(utf8ToUtf16(text.get())), c.utf16);
  }

  // One unpaired surrogate costs the whole text, including the 'x' before it, whereas utf32ToUtf8
  // above encodes the same value.
  const unsigned short unpaired[] = {'x', 0xD800, 'y', 0};
  EXPECT_TRUE(take(utf16ToUtf8(unpaired)).empty()) << "an ICU error gives an empty text";
  // 0x110000 is one past the last Unicode code point and has no surrogate pair.
  const unsigned int beyond[] = {'x', 0x110000, 0};
  EXPECT_TRUE(take(utf32ToUtf16(beyond)).empty());

  // Null input must give an allocated empty text and not null, because take fails on a null
  // result.
  EXPECT_TRUE(take(utf8ToUtf16(nullptr)).empty());
  EXPECT_TRUE(take(utf16ToUtf8(nullptr)).empty());
  EXPECT_TRUE(take(utf32ToUtf16(nullptr)).empty());
  EXPECT_TRUE(take(utf32ToUtf8(nullptr)).empty());
  EXPECT_TRUE(take(utfCharToUtf8(nullptr)).empty());
  EXPECT_TRUE(take(utf8ToUtfChar(nullptr)).empty());
  EXPECT_EQ(take(utf8ToUtfChar("same")), unitsOf("same"));
}

TEST(NumberText, ParsingFollowsTheStreamRules) {
  struct IntCase {
    const char* text;
    bool ok;
    long long value;
  };
  // Leading blanks are skipped, but the number must reach the end of the text, so "12 " is
  // refused. A value outside int is refused too, not clamped.
  const IntCase intCases[] = {
      {"12", true, 12},
      {"12 ", false, 0},
      {"12a", false, 0},
      {"", false, 0},
      {" \t12", true, 12},
      {"+7", true, 7},
      {"-5", true, -5},
      {"+-5", false, 0},
      {"-", false, 0},
      {"1e3", false, 0},
      {"2147483647", true, 2147483647},
      {"2147483648", false, 0},
      {"-2147483648", true, -2147483648LL},
  };
  for (const IntCase& c : intCases) {
    SCOPED_TRACE(c.text);
    // No case expects -99, so a success that stores nothing is noticed. What a failure leaves in
    // the value is not checked.
    int value = -99;
    EXPECT_EQ(utfCharToInt(c.text, value), c.ok);
    if (c.ok) {
      EXPECT_EQ(value, c.value);
    }
  }
  long long big = 0;
  EXPECT_TRUE(utfCharToInt64("9223372036854775807", big));
  EXPECT_EQ(big, 9223372036854775807LL);
  // One more than the largest 64-bit value.
  EXPECT_FALSE(utfCharToInt64("9223372036854775808", big));
  EXPECT_FALSE(utfCharToInt64(nullptr, big));
  int unused = 0;
  EXPECT_FALSE(utfCharToInt(nullptr, unused));

  struct FloatCase {
    const char* text;
    bool ok;
    float value;
  };
  // 1e39 is above the largest float, about 3.4e38. The words inf and nan and hexadecimal are
  // refused, and "1e" lacks the digits of its exponent.
  const FloatCase floatCases[] = {
      {"1e3", true, 1000.0f}, {"1.5", true, 1.5f},   {"-0.25", true, -0.25f}, {".5", true, 0.5f},
      {"+2.", true, 2.0f},    {"1E-2", true, 0.01f}, {"1.5 ", false, 0},      {"abc", false, 0},
      {"", false, 0},         {"1e39", false, 0},    {"inf", false, 0},       {"nan", false, 0},
      {"0x10", false, 0},     {"1e", false, 0},      {".", false, 0},
  };
  for (const FloatCase& c : floatCases) {
    SCOPED_TRACE(c.text);
    float value = -99;
    EXPECT_EQ(utfCharToFloat(c.text, value), c.ok);
    if (c.ok) {
      EXPECT_EQ(value, c.value);
    }
  }
}

TEST(NumberText, WritingUsesDecimalsAndSixSignificantDigits) {
  struct Case {
    float value;
    const char* text;
  };
  // The form follows printf's %g: an exponent appears from 1e6 upwards and below 0.0001. 1234567
  // is rounded to six digits, 1.23457e+06.
  const Case cases[] = {
      {1234567.0f, "1.23457e+06"},
      {20.0f, "20"},
      {0.5f, "0.5"},
      {100000.0f, "100000"},
      {1e6f, "1e+06"},
      {0.0001f, "0.0001"},
      {1e-5f, "1e-05"},
      {-3.25f, "-3.25"},
      {0.0f, "0"},
  };
  // One string serves all the cases, so each call must replace the earlier text and not append to
  // it.
  UString text("old");
  for (const Case& c : cases) {
    floatToUString(c.value, text);
    EXPECT_STREQ(text.getData(), c.text);
  }
  intToUString(-42, text);
  EXPECT_STREQ(text.getData(), "-42");
  // Written as a subtraction because 9223372036854775808 does not fit long long before the minus
  // sign applies.
  int64ToUString(-9223372036854775807LL - 1, text);
  EXPECT_STREQ(text.getData(), "-9223372036854775808");
}
