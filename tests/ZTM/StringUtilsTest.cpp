// String utilities, the CJK test, path pieces, byte order and the two
// file-system calls.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "ZTM/FoundationInternal/Endianness.h"
#include "ZTM/FoundationInternal/FileSystemUtils.h"
#include "ZTM/FoundationInternal/StringUtilsInternal.h"
#include "support/ScratchFolder.h"

using namespace ZTM::FoundationInternal;
using ZTM::Foundation::UString;

TEST(StringUtils, CopiesAndLengths) {
  char* copy = strDuplicate(nullptr);
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "");
  delete[] copy;
  copy = strDuplicate("abc");
  EXPECT_STREQ(copy, "abc");
  delete[] copy;

  char dst[4] = {'x', 'x', 'x', 'x'};
  copyContent(dst, "abc", 2);
  EXPECT_STREQ(dst, "ab");
  copyContent(dst, nullptr, 0);
  EXPECT_STREQ(dst, "");
  copyContent(nullptr, "abc", 2);  // nothing happens

  EXPECT_EQ(getLength(nullptr), 0u);
  EXPECT_EQ(getLength("abcd"), 4u);
}

TEST(StringUtils, IsEqual) {
  struct Case {
    const char* a;
    const char* b;
    int length;
    bool caseSensitive;
    bool equal;
  };
  const Case cases[] = {
      {"abc", "abd", 2, true, true},     {"ab", "abc", 3, true, false},
      {"ab", "ab", 3, true, false},      {"ABC", "abc", -1, false, true},
      {"ABC", "abc", -1, true, false},   {"ABx", "aby", 2, false, true},
      {"abc", "abc", -2, true, false},   {"abc", "abc", 0, true, true},
      {nullptr, "abc", -1, true, false}, {"abc", nullptr, 2, true, false},
      {"abc", "abcd", -1, true, false},  {"\xC3\x89", "\xC3\xA9", -1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a ? c.a : "(null)") + " / " + (c.b ? c.b : "(null)") + " / " +
                 std::to_string(c.length));
    EXPECT_EQ(isEqual(c.a, c.b, c.length, c.caseSensitive), c.equal);
  }
}

TEST(StringUtils, IdeographicWords) {
  struct Case {
    const char* text;
    bool ideographic;
  };
  const Case cases[] = {
      {"\xE4\xB8\xAD\xE6\x96\x87", true},  // U+4E2D
      {"\xE2\x80\x9C"
       "quoted",
       true},                   // U+201C
      {"\xC2\xAB", true},       // U+00AB
      {"\xE2\x80\x9A", false},  // U+201A
      {"\xE2\x80\x9B", false},  // U+201B
      {"\xEA\xB0\x80", true},   // U+AC00, hangul
      {"\xEF\xBC\xA1", true},   // U+FF21, full-width A
      {"\xEF\xBF\xAF", false},  // U+FFEF, just past the full-width forms
      {"\xE3\x81\x82", true},   // U+3042, hiragana
      {"\xE1\x84\x80", true},   // U+1100
      {"a\xE4\xB8\xAD", false},
      {"\xB8\xAD", false},  // starts inside a character
      {"\xE4\xB8", false},  // cut by the end
      {"\xFE\x80", false},
      {"", false},
      {nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    EXPECT_EQ(isIdeographicWord(c.text), c.ideographic);
  }
}

TEST(StringUtils, PathPieces) {
  struct Case {
    const char* path;
    const char* directoryName;
    const char* parentDirectory;
    const char* fileName;
  };
  const Case cases[] = {
      {"/a/b/", "b", "/a/", ""},
      {"/a/", "a", "/", ""},
      {"b/", "b", "", ""},
      // Directory pieces of a file path: the final character is dropped as
      // if it were the trailing '/'.
      {"/x/archive.tar.gz", "archive.tar.g", "/x/", "archive"},
      {"/x/.hidden", ".hidde", "/x/", ""},
      {"/x/dir/", "dir", "/x/", ""},
      {"file.txt", "", "", "file"},
      {"/", "", "", ""},
      {"a", "", "", ""},
      {"", "", "", ""},
      {"/r\xC3\xA9/\xC3\xA9t\xC3\xA9/", "\xC3\xA9t\xC3\xA9", "/r\xC3\xA9/", ""},
      // The scan steps over whole characters: a final multibyte character is
      // dropped whole.
      {"/d/\xE4\xB8\xAD", "", "/d/", "\xE4\xB8\xAD"},
      {"/d/x\xE4\xB8\xAD", "x", "/d/", "x\xE4\xB8\xAD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_STREQ(extractDirectoryName(c.path).getData(), c.directoryName);
    EXPECT_STREQ(extractParentDirectory(c.path).getData(), c.parentDirectory);
    EXPECT_STREQ(extractFileName(c.path).getData(), c.fileName);
  }
}

TEST(Endianness, FixedByteOrderAtUnalignedAddresses) {
  unsigned char bytes[12] = {};
  unsigned char* odd = bytes + 1;
  Endianness::storeLUnaligned32(odd, 0x01020304u);
  EXPECT_EQ(std::memcmp(odd, "\x04\x03\x02\x01", 4), 0);
  EXPECT_EQ(Endianness::getBUnaligned32(reinterpret_cast<const unsigned int*>(odd)), 0x04030201u);
  Endianness::storeLUnaligned32(reinterpret_cast<int*>(odd), -2);
  EXPECT_EQ(Endianness::getLUnaligned32(reinterpret_cast<const int*>(odd)), -2);

  Endianness::storeLUnaligned64(reinterpret_cast<long long*>(odd), 0x0102030405060708LL);
  EXPECT_EQ(std::memcmp(odd, "\x08\x07\x06\x05\x04\x03\x02\x01", 8), 0);
  EXPECT_EQ(Endianness::getBUnaligned64(reinterpret_cast<const long long*>(odd)),
            0x0807060504030201LL);
  EXPECT_EQ(Endianness::getLUnaligned64(reinterpret_cast<const long long*>(odd)),
            0x0102030405060708LL);

  auto* units = reinterpret_cast<unsigned short*>(odd);
  Endianness::storeLUnaligned16(units, 0xABCD);
  EXPECT_EQ(std::memcmp(odd, "\xCD\xAB", 2), 0);
  EXPECT_EQ(Endianness::getLUnaligned16(units), 0xABCD);
  Endianness::storeBUnaligned16(units, 0xABCD);
  EXPECT_EQ(std::memcmp(odd, "\xAB\xCD", 2), 0);
  EXPECT_EQ(Endianness::getBUnaligned16(units), 0xABCD);

  Endianness::storeFloat(reinterpret_cast<unsigned int*>(odd), 1.0f);
  EXPECT_EQ(std::memcmp(odd, "\x00\x00\x80\x3F", 4), 0);
  EXPECT_EQ(Endianness::getFloat(reinterpret_cast<const unsigned int*>(odd)), 1.0f);
}

TEST(FileSystemUtils, MakesOwnerOnlyDirectories) {
  testsupport::ScratchFolder folder("ztm-fs");
  const std::string dir = folder.file("cache");
  EXPECT_FALSE(FileSystemUtils::fileExist(dir.c_str()));
  ASSERT_TRUE(FileSystemUtils::makeDirectory(dir.c_str()));
  EXPECT_TRUE(FileSystemUtils::fileExist(dir.c_str()));
  struct stat info {};
  ASSERT_EQ(stat(dir.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_FALSE(FileSystemUtils::makeDirectory(dir.c_str())) << "it exists already";
  EXPECT_FALSE(FileSystemUtils::makeDirectory(folder.file("no/parent").c_str()));
  EXPECT_FALSE(FileSystemUtils::makeDirectory(nullptr));
  EXPECT_FALSE(FileSystemUtils::fileExist(nullptr));
}
