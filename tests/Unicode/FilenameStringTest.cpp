// Paths: selecting their parts, canonizing, joining, relativizing, and
// safe file names.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "StringTestSupport.h"
#include "Unicode/FilenameString.h"

using string_test::bytes;

namespace {

constexpr String::EEncoding kEncodings[] = {String::ENC_UTF8, String::ENC_UTF16,
                                            String::ENC_WESTERN};

// The UTF-8 text as a path in the given encoding, wholly selected.
FilenameString path_in(const std::string& utf8, String::EEncoding enc) {
  FilenameString p(utf8.c_str(), String::ENC_UTF8);
  p.convert(enc);
  p.select_all();
  return p;
}

// The selected text read back as UTF-8, whatever the encoding.
std::string selected_utf8(const String& s) {
  String copy(s);
  copy.convert(String::ENC_UTF8);
  return bytes(copy);
}

// The whole text read back as UTF-8.
std::string text_utf8(const String& s) {
  String copy;
  copy.copy(s.get_buffer(), s.nb_bytes(), s.get_type(), s.get_encoding());
  copy.convert(String::ENC_UTF8);
  return bytes(copy);
}

// CRC-32 with the reflected polynomial, initial value 0 and no inversion,
// bit by bit.
uint32_t reference_crc(const std::u16string& text) {
  uint32_t crc = 0;
  for (char16_t unit : text) {
    for (int shift : {0, 8}) {
      crc ^= (unit >> shift) & 0xFF;
      for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1) ? 0xEDB88320u : 0);
    }
  }
  return crc;
}

std::string hex8(uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof(text), "%08X", value);
  return text;
}

// ---- Selections -------------------------------------------------------------------------

enum class Selection {
  kPath,
  kPathWithSeparator,
  kFilename,
  kFilenameNoSuffix,
  kWholeNoSuffix,
  kSuffix,
  kSuffixWithDot,
  kRoot,
  kAllButTrailing,
};

struct SelectionCase {
  const char* path;
  Selection selection;
  const char* expected;
};

void apply(FilenameString& p, Selection selection) {
  switch (selection) {
    case Selection::kPath:
      p.select_path(false);
      break;
    case Selection::kPathWithSeparator:
      p.select_path(true);
      break;
    case Selection::kFilename:
      p.select_filename(false, true);
      break;
    case Selection::kFilenameNoSuffix:
      p.select_filename(false, false);
      break;
    case Selection::kWholeNoSuffix:
      p.select_filename(true, false);
      break;
    case Selection::kSuffix:
      p.select_suffix(false);
      break;
    case Selection::kSuffixWithDot:
      p.select_suffix(true);
      break;
    case Selection::kRoot:
      p.select_root_path();
      break;
    case Selection::kAllButTrailing:
      p.select_all_but_trailing_separator();
      break;
  }
}

TEST(FilenameStringTest, SelectionsInEveryEncoding) {
  const SelectionCase cases[] = {
      {"a/b/c.txt", Selection::kPath, "a/b"},
      {"a/b/c.txt", Selection::kPathWithSeparator, "a/b/"},
      {"c.txt", Selection::kPathWithSeparator, ""},
      {"a/b/c.txt", Selection::kFilename, "c.txt"},
      {"c.txt", Selection::kFilename, "c.txt"},
      {"a/b/", Selection::kFilename, ""},
      {"a/b/c.tar.gz", Selection::kFilenameNoSuffix, "c.tar"},
      {"dir.d/name", Selection::kFilenameNoSuffix, "name"},
      {"a/b/c.txt", Selection::kWholeNoSuffix, "a/b/c"},
      {"dir.d/name", Selection::kWholeNoSuffix, "dir.d/name"},
      {"a/b/c.tar.gz", Selection::kSuffix, "gz"},
      {"a/b/c.tar.gz", Selection::kSuffixWithDot, ".gz"},
      {"dir.d/name", Selection::kSuffix, ""},
      {"dir.d/name", Selection::kSuffixWithDot, ""},
      {"a/.profile", Selection::kSuffix, "profile"},
      {"name.", Selection::kSuffixWithDot, "."},
      {"/usr/lib", Selection::kRoot, "/usr/"},
      {"usr/lib", Selection::kRoot, "usr/"},
      {"usr", Selection::kRoot, "usr"},
      {"/", Selection::kRoot, "/"},
      {"//a", Selection::kRoot, "//"},
      {"a/b//", Selection::kAllButTrailing, "a/b/"},
      {"a/b", Selection::kAllButTrailing, "a/b"},
      {"d\xC3\xA9/f\xC3\xAF.t\xC3\xA9x", Selection::kSuffix, "t\xC3\xA9x"},
      {"d\xC3\xA9/f\xC3\xAF.t\xC3\xA9x", Selection::kFilenameNoSuffix, "f\xC3\xAF"},
      {"d\xC3\xA9/f\xC3\xAF.t\xC3\xA9x", Selection::kPathWithSeparator, "d\xC3\xA9/"},
  };
  for (String::EEncoding enc : kEncodings) {
    for (const SelectionCase& c : cases) {
      FilenameString p = path_in(c.path, enc);
      p.read_next_char();  // a moved cursor must not matter
      apply(p, c.selection);
      EXPECT_EQ(selected_utf8(p), c.expected)
          << c.path << " selection " << static_cast<int>(c.selection) << " encoding " << enc;
      EXPECT_EQ(text_utf8(p), c.path);  // selecting never changes the text
    }
  }
}

TEST(FilenameStringTest, EmptySuffixSitsAtTheEnd) {
  FilenameString p("dir.d/name");
  p.select_suffix(false);
  EXPECT_EQ(p.get_selection_start(), p.nb_bytes());
  EXPECT_EQ(p.get_selection_end(), p.nb_bytes());
  EXPECT_EQ(p.get_cursor(), -1);
}

TEST(FilenameStringTest, SelectStuffHonoursCursorAndLimit) {
  FilenameString p("a/b/c/d");
  // From the cursor at byte 3 ("/" before "c"), at most 2 characters.
  p.set_cursor(3, 0);
  p.select_stuff('/', '/', false, false, 2);
  EXPECT_EQ(
      bytes(p).substr(p.get_selection_start(), p.get_selection_end() - p.get_selection_start()),
      "a/b");
  EXPECT_EQ(p.get_cursor(), 3);  // the cursor is kept
  EXPECT_EQ(p.get_warning(), 0);

  // Nothing found: the old selection stays, take_after starts at its end.
  FilenameString q("abcdef");
  StringSelector sel = q.get_selector();
  sel.start = 1;
  sel.end = 3;
  q.set_selector(sel);
  q.select_stuff('/', ':', false, true);
  EXPECT_EQ(q.get_selection_start(), 1u);
  EXPECT_EQ(q.get_selection_end(), 3u);
  q.select_stuff('/', ':', true, true);
  EXPECT_EQ(q.get_selection_start(), 3u);
  EXPECT_EQ(q.get_selection_end(), 6u);
}

struct WinRootCase {
  const char* path;
  uint32_t start;  // selection start before the call
  const char* expected;
};

TEST(FilenameStringTest, DriveAndNetworkRoots) {
  const WinRootCase cases[] = {
      {"c:/dir/x", 0, "c:/"},
      {"c:", 0, "c:"},
      {"c:x", 0, ""},
      {"c", 0, ""},
      {"/dir", 0, ""},
      {"//srv/share/dir/x", 0, "//srv/share"},
      {"//srv/share", 0, "//srv/share"},
      {"//srv/", 0, ""},
      {"//srv", 0, ""},
      {"x//srv/share/y", 1, "//srv/share"},
      {"xxd:/y", 2, "d:/"},
  };
  for (String::EEncoding enc : kEncodings) {
    for (const WinRootCase& c : cases) {
      FilenameString p = path_in(c.path, enc);
      const uint32_t unit = enc == String::ENC_UTF16 ? 2 : 1;
      StringSelector sel = p.get_selector();
      sel.start = c.start * unit;
      p.set_selector(sel);
      p.select_win_root_path();
      EXPECT_EQ(selected_utf8(p), c.expected) << c.path << " encoding " << enc;
      EXPECT_EQ(p.get_selection_start(), c.start * unit) << c.path;
    }
  }
}

// ---- Editing ----------------------------------------------------------------------------

TEST(FilenameStringTest, CropTrailingSeparatorRemovesOne) {
  for (String::EEncoding enc : kEncodings) {
    FilenameString p = path_in("a/b//", enc);
    p.crop_trailing_separator();
    EXPECT_EQ(text_utf8(p), "a/b/");
    EXPECT_EQ(p.get_selection_start(), 0u);
    EXPECT_EQ(p.get_selection_end(), p.nb_bytes());
    p.crop_trailing_separator();
    p.crop_trailing_separator();
    EXPECT_EQ(text_utf8(p), "a/b");
  }
}

TEST(FilenameStringTest, ReplaceSuffix) {
  const struct {
    const char* path;
    const char* expected;
  } cases[] = {
      {"a/b.txt", "a/b.html"},        {"a/b", "a/b"},       {"a.d/b", "a.d/b"},
      {"a/b.tar.gz", "a/b.tar.html"}, {"a/b.", "a/b.html"}, {"b.txt", "b.html"},
  };
  for (String::EEncoding enc : kEncodings) {
    for (const auto& c : cases) {
      FilenameString p = path_in(c.path, enc);
      p.replace_suffix(String("html"));
      EXPECT_EQ(text_utf8(p), c.expected) << c.path << " encoding " << enc;
      EXPECT_EQ(p.get_encoding(), enc);
      EXPECT_EQ(p.get_selection_end(), p.nb_bytes());
      EXPECT_EQ(p.get_error(), 0);
    }
  }
  // Only the selected text of the new suffix is used.
  FilenameString p("x.txt");
  String suffix("xhtmlx");
  suffix.select(1, 5);
  p.replace_suffix(suffix);
  EXPECT_EQ(bytes(p), "x.html");
}

struct PathCase {
  const char* path;
  const char* expected;
};

TEST(FilenameStringTest, CanonizePath) {
  const PathCase cases[] = {
      {"a/./b//c/../d", "a/b/d"},
      {"a/../b", "b"},
      {"/a/b/../../c", "/c"},
      {"../a/../b", "../b"},
      // Leading steps that nothing absorbs are kept.
      {"../../b", "../../b"},
      {"a/../../b", "../b"},
      {"..", ".."},
      {"../..", "../.."},
      {"./..", ".."},
      {"./a/../..", ".."},
      // An absolute path never goes above its root.
      {"/..", "/"},
      {"/../a", "/a"},
      {"/a/../../b", "/b"},
      {"/./a//b/.", "/a/b/"},
      // Names that merely begin or end with dots are names.
      {"a/..x/b", "a/..x/b"},
      {"a/..x/..", "a/"},
      {"a/x../..", "a/"},
      {"..x/y", "..x/y"},
      {"..x/../y", "y"},
      {"a/.../b", "a/.../b"},
      {"a/.b/../c", "a/c"},
      // The first component of a relative path is kept as it is.
      {"./a", "./a"},
      {"a/b/", "a/b/"},
      {"a/b/..", "a/"},
      {"", ""},
      {"/", "/"},
      {"//a", "/a"},
      {"d\xC3\xA9j\xC3\xA0/./\xE2\x82\xAC/../f", "d\xC3\xA9j\xC3\xA0/f"},
  };
  for (String::EEncoding enc : {String::ENC_UTF8, String::ENC_UTF16}) {
    for (const PathCase& c : cases) {
      FilenameString p = path_in(c.path, enc);
      p.canonize_path();
      EXPECT_EQ(text_utf8(p), c.expected) << c.path << " encoding " << enc;
      EXPECT_EQ(p.get_selection_start(), 0u);
      EXPECT_EQ(p.get_selection_end(), p.nb_bytes());
      EXPECT_EQ(p.get_encoding(), enc);
    }
  }
}

TEST(FilenameStringTest, CanonizeDoubleByteText) {
  // Shift JIS: 0x83 0x5C and 0x83 0x41 are one character each.
  FilenameString p;
  const char text[] = "\x83\x5C/./x/../\x83\x41";
  p.copy(text, sizeof(text) - 1, String::ENC_SHIFT_JIS);
  p.canonize_path();
  EXPECT_EQ(bytes(p), "\x83\x5C/\x83\x41");
}

struct ComposeCase {
  const char* base;
  bool base_is_file;
  const char* relative;
  const char* expected;
};

TEST(FilenameStringTest, Compose) {
  const ComposeCase cases[] = {
      {"dir/book.html", true, "../img/p.png", "img/p.png"},
      {"dir/book.html", true, "./p.png", "dir/p.png"},
      {"dir/book.html", true, "././p.png", "dir/p.png"},
      {"dir/sub/", false, "../p.png", "dir/p.png"},
      {"dir/sub", false, "p.png", "dir/sub/p.png"},
      {"book.html", true, "p.png", "p.png"},
      {"", false, "p.png", "p.png"},
      {"dir/book.html", true, "..", ""},
      // Steps that the base cannot absorb are kept.
      {"dir/book.html", true, "../../p.png", "../p.png"},
      {"book.html", true, "../../b", "../../b"},
      {"../a.html", true, "../b", "../../b"},
      {"./a.html", true, "../b", "../b"},
      {"x/./a.html", true, "../b", "b"},
      // An absolute base never goes above its root.
      {"/dir/book.html", true, "../../p.png", "/p.png"},
      {"/book.html", true, "p.png", "/p.png"},
      {"/", false, "p.png", "/p.png"},
      // Only a whole ".." component goes up.
      {"dir/a.html", true, "..x/p.png", "dir/..x/p.png"},
      {"dir/a.html", true, "...", "dir/..."},
  };
  for (String::EEncoding enc : {String::ENC_UTF8, String::ENC_UTF16}) {
    for (const ComposeCase& c : cases) {
      FilenameString base = path_in(c.base, enc);
      EXPECT_EQ(base.compose(path_in(c.relative, enc), c.base_is_file), 0);
      EXPECT_EQ(text_utf8(base), c.expected)
          << c.base << " + " << c.relative << " encoding " << enc;
      EXPECT_EQ(base.get_selection_end(), base.nb_bytes());
    }
  }
}

TEST(FilenameStringTest, ComposeConvertsAndInheritsSecurity) {
  FilenameString base("dir/\xC3\xA9t\xC3\xA9.html");
  base.convert(String::ENC_UTF16);
  String relative("../\xE2\x82\xAC.png", String::ENC_UTF8);
  relative.set_secure(true);
  base.compose(relative, true);
  EXPECT_EQ(base.get_encoding(), String::ENC_UTF16);
  EXPECT_EQ(text_utf8(base), "\xE2\x82\xAC.png");
  EXPECT_TRUE(base.is_secure());

  // Only the selected text of the relative path is joined.
  FilenameString dir("d");
  String rel("xx/p.png");
  StringSelector sel = rel.get_selector();
  sel.start = 3;
  rel.set_selector(sel);
  dir.compose(rel, false);
  EXPECT_EQ(bytes(dir), "d/p.png");
}

TEST(FilenameStringTest, Absolutize) {
  const struct {
    const char* path;
    const char* base;
    bool base_is_file;
    const char* expected;
    bool result;
  } cases[] = {
      {"img/p.png", "/books/a/index.html", true, "/books/a/img/p.png", false},
      {"../x/./y", "/books/a/index.html", true, "/books/x/y", false},
      {"../../../../y", "/books/a/", false, "/y", false},
      {"p.png", "books/a", false, "books/a/p.png", false},
      {"/abs/p.png", "/books/", false, "/abs/p.png", false},
      {"http://host/p.png", "/books/", false, "http://host/p.png", false},
      {"HTTP://host/p.png", "/books/", false, "HTTP://host/p.png", false},
      {"", "/books/a.html", true, "/books/a.html", false},
  };
  for (const auto& c : cases) {
    String path(c.path);
    EXPECT_EQ(FilenameString::absolutize(path, String(c.base), c.base_is_file), c.result) << c.path;
    EXPECT_EQ(bytes(path), c.expected) << c.path;
  }
  // An error already set on the path is the result.
  String path("p");
  path.set_error(String::kErrUnknown);
  EXPECT_TRUE(FilenameString::absolutize(path, String("/b/"), false));
  EXPECT_EQ(bytes(path), "/b/p");
}

TEST(FilenameStringTest, Relativize) {
  const struct {
    const char* path;
    const char* base;
    bool base_is_file;
    bool case_sensitive;
    const char* expected;
    bool result;
  } cases[] = {
      {"/a/b/c.html", "/a/d/e.html", true, true, "../b/c.html", false},
      {"/a/b/c.html", "/a/d", false, true, "../b/c.html", false},
      {"/a/b/c.html", "/a/d/", false, true, "../b/c.html", false},
      {"/a/b/c.html", "/a/", false, true, "b/c.html", false},
      {"/a/bc", "/a/b/", false, true, "../bc", false},
      {"/a/b/c", "/a/x/y/z.html", true, true, "../../b/c", false},
      {"/x", "/x/", false, true, "../x", false},
      // Not absolute: left alone, true.
      {"rel/p", "/a/", false, true, "rel/p", true},
      // No common first component: left alone, false.
      {"/usr/x", "/home/y/", false, true, "/usr/x", false},
      {"/A/b", "/a/c/", false, false, "../b", false},
      {"/A/b", "/a/c/", false, true, "/A/b", false},
  };
  for (String::EEncoding enc : {String::ENC_UTF8, String::ENC_UTF16}) {
    for (const auto& c : cases) {
      FilenameString path = path_in(c.path, enc);
      EXPECT_EQ(
          FilenameString::relativize(path, path_in(c.base, enc), c.base_is_file, c.case_sensitive),
          c.result)
          << c.path << " from " << c.base;
      EXPECT_EQ(text_utf8(path), c.expected) << c.path << " from " << c.base << " enc " << enc;
      EXPECT_EQ(path.get_encoding(), enc);
    }
  }
}

// ---- Safe file names --------------------------------------------------------------------

TEST(FilenameStringTest, MakeFilename) {
  const struct {
    const char* source;  // UTF-8
    bool keep_spaces;
    const char* kept;  // the part before the checksum
    bool changed;
  } cases[] = {
      {"My Book!", false, "My_Book", true},
      {"book-1.txt", false, "book-1.txt", false},
      {"a b", true, "a b", false},
      {"  lead", true, "lead", true},
      {"Caf\xC3\xA9 au lait", false, "Cafe_au_lait", true},
      {"\xE2\x82\xAC\xE2\x82\xAC", false, "", true},
      {"x\xF0\x9F\x93\x96y", false, "xy", true},
      {"under_score", false, "under_score", false},
  };
  for (String::EEncoding enc : {String::ENC_UTF8, String::ENC_UTF16}) {
    for (const auto& c : cases) {
      String source(c.source, String::ENC_UTF8);
      const std::u16string wide = [&] {
        String w(source);
        w.convert(String::ENC_UTF16);
        return string_test::units(w);
      }();
      source.convert(enc);
      String out("stale");
      EXPECT_EQ(FilenameString::make_filename(source, out, c.keep_spaces), c.changed) << c.source;
      std::string expected = c.kept;
      if (c.changed) expected += (expected.empty() ? "" : "_") + hex8(reference_crc(wide));
      EXPECT_EQ(text_utf8(out), expected) << c.source << " encoding " << enc;
      EXPECT_EQ(out.get_encoding(), enc);
      EXPECT_EQ(out.get_selection_end(), out.nb_bytes());
    }
  }
}

}  // namespace
