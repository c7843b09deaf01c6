// The default file resolver and the NCX test of spine items.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "Unicode/FilenameString.h"
#include "Unicode/String.h"
#include "converter/importers/FileResolver.h"
#include "converter/importers/NcxItem.h"

namespace {

// Checks that the default resolver hands over a file's bytes as stored, that it reports a missing
// file by its return code, and which spine items count as NCX files. Contents are compared through
// the string's own byte count, so a NUL inside them does not cut the comparison short.
std::string bytes_of(const String& text) {
  return std::string(reinterpret_cast<const char*>(text.get_buffer()), text.nb_bytes());
}

}  // namespace

TEST(FileResolverTest, DefaultResolverLoadsTheBytesUnchanged) {
  char name[] = "/tmp/resolver-test-XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  // Not UTF-8, with a NUL: the resolver converts nothing.
  const std::string content("caf\xE9\r\n\0<p>", 9);
  // The bytes must be written completely before the resolver opens the file by name.
  ASSERT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
  close(fd);
  DefaultFileResolver resolver;
  String text;
  EXPECT_EQ(resolver.load(FilenameString(String(name, String::ENC_UTF8)), text), 0);
  EXPECT_EQ(bytes_of(text), content);
  resolver.set_base_dir(String("/elsewhere", String::ENC_UTF8));  // ignored
  unlink(name);
}

TEST(FileResolverTest, DefaultResolverAnswersTheReadErrorForAMissingFile) {
  DefaultFileResolver resolver;
  String text;
  EXPECT_EQ(
      resolver.load(FilenameString(String("/nonexistent/dir/x.html", String::ENC_UTF8)), text),
      3011);
}

TEST(FileResolverTest, NcxItemByMediaTypeOrExtension) {
  // Either sign is enough, and both ignore case: the exact media type, or a path ending in ".ncx".
  // So "dir/TOC.NCX" passes with an empty type, while "ncx" without a dot and a folder called
  // "dir.ncx" do not.
  const struct {
    const char* type;
    const char* href;
    bool ncx;
  } cases[] = {
      {"application/x-dtbncx+xml", "toc.xml", true},
      {"APPLICATION/X-DTBNCX+XML", "toc", true},
      {"text/xml", "toc.ncx", true},
      {"", "dir/TOC.NCX", true},
      {"text/xml", "toc.ncx.xml", false},
      {"text/xml", "ncx", false},
      {"text/xml", "dir.ncx/toc.xml", false},
      {"application/xhtml+xml", "c1.xhtml", false},
      {"application/x-dtbncx", "toc.xml", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(f_is_ncx_item(String(c.type, String::ENC_UTF8), String(c.href, String::ENC_UTF8)),
              c.ncx)
        << c.type << " " << c.href;
}
