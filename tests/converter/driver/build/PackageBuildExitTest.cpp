// The package build's exit codes on small fixture packages, the -western
// code page, and the three version settings of the sample book.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PackageBuildSupport.h"
#include "Unicode/FilenameString.h"
#include "converter/driver/PackageBuild.h"
#include "converter/startup/ConversionOptions.h"
#include "support/ImageSamples.h"

namespace {

using namespace buildtest;

const char* kChapter =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>One</title></head>"
    "<body><p>Plain words of the only chapter.</p></body></html>\n";

// A package with a cover large enough to raise no warning.
struct Package {
  std::string metadata =
      "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
      "<dc:title>Fixture</dc:title><dc:language>en</dc:language>"
      "<meta name=\"cover\" content=\"cover\"/></metadata>";
  std::string manifest =
      "<manifest><item id=\"c1\" href=\"c1.xhtml\" media-type=\"application/xhtml+xml\"/>"
      "<item id=\"cover\" href=\"cover.png\" media-type=\"image/png\"/></manifest>";
  std::string spine = "<spine><itemref idref=\"c1\"/></spine>";
  std::string chapter = kChapter;
};

// Writes the package (padded with a comment to size bytes when size is
// given) and its chapter into folder; the package's path.
std::string write_package(const std::string& folder, const Package& p, size_t size = 0) {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package version=\"2.0\">" +
                     p.metadata + p.manifest + p.spine + "</package>\n";
  if (size > 0) {
    const std::string open = "<!--";
    const std::string close = "-->\n";
    text += open + std::string(size - text.size() - open.size() - close.size(), 'x') + close;
  }
  write_file(folder + "/c1.xhtml", p.chapter);
  const std::vector<uint8_t> png = imagetest::png_bytes(imagetest::drawing(600, 800, 4), false);
  write_file(folder + "/cover.png", std::string(png.begin(), png.end()));
  write_file(folder + "/book.opf", text);
  return folder + "/book.opf";
}

struct ExitCase {
  const char* name;
  Package package;
  size_t size;
  int status;
  const char* message;  // in the output; "" none
};

TEST(PackageBuildExit, ExitCodesFollowTheFailingStep) {
  Package no_manifest;
  no_manifest.manifest = "";
  Package no_spine;
  no_spine.spine = "";
  Package no_title;
  no_title.metadata =
      "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
      "<dc:language>en</dc:language></metadata>";
  Package no_language;
  no_language.metadata =
      "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>T</dc:title></metadata>";
  // Generation warns about a book without a cover (W14016).
  Package with_warning;
  with_warning.metadata =
      "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
      "<dc:title>Fixture</dc:title><dc:language>en</dc:language></metadata>";
  const std::vector<ExitCase> cases = {
      {"plain", Package(), 0, 0, "I1036:"},
      {"exactly the limit", Package(), kMaxPackageSize, 0, "I1036:"},
      {"one byte over", Package(), kMaxPackageSize + 1, 2, "E21020:"},
      {"no manifest", no_manifest, 0, 2, "E20001:"},
      {"no spine", no_spine, 0, 2, "E20002:"},
      {"no title", no_title, 0, 2, ""},
      {"no language", no_language, 0, 2, "E23005:"},
      {"generation warnings", with_warning, 0, 1, "W14016:"},
  };
  for (const ExitCase& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch scratch;
    const std::string opf = write_package(scratch.path(), c.package, c.size);
    if (c.size > 0) {
      ASSERT_EQ(std::filesystem::file_size(opf), c.size);
    }
    const Conversion run = convert(opf, "out.tavo");
    EXPECT_EQ(run.status, c.status) << run.out;
    if (*c.message) {
      EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
    }
    EXPECT_EQ(std::filesystem::exists(run.book), c.status != 2);
    if (c.size > kMaxPackageSize) {
      // Refused before the package is read: nothing else is said.
      EXPECT_EQ(run.out.find("I1002:"), std::string::npos) << run.out;
    }
  }
}

// A folder named like a package has no size to compare: it is refused as
// unreadable (exit 2, no book, no crash).
TEST(PackageBuildExit, FolderAsPackageFailsCleanly) {
  Scratch scratch;
  std::filesystem::create_directories(scratch.path() + "/folder.opf");
  const Conversion run = convert(scratch.path() + "/folder.opf", "out.tavo");
  EXPECT_EQ(run.status, 2) << run.out;
  EXPECT_EQ(run.out.find("E2001:"), std::string::npos) << run.out;
  EXPECT_FALSE(std::filesystem::exists(scratch.path() + "/out.tavo"));
}

// With -western, sources without dictionary index markup still give a
// UTF-8 book (record 0's code page at offset 28).
TEST(PackageBuildExit, WesternWithoutIndexMarkupStaysUtf8) {
  Scratch scratch;
  const std::string opf = write_package(scratch.path(), Package());
  const Conversion run = convert(opf, "out.tavo", "-western");
  ASSERT_EQ(run.status, 0) << run.out;
  const std::string header = oracle("record0.py", quoted(run.book));
  EXPECT_NE(header.find("\nfield 28 65001\n"), std::string::npos) << header;
}

// Record types of a record database: the first four bytes of each record.
std::vector<std::string> record_tags(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> tags;
  if (bytes.size() < 78) return tags;
  auto u16 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at]) << 8 |
                                 static_cast<uint8_t>(bytes[at + 1]));
  };
  auto u32 = [&](size_t at) { return u16(at) << 16 | u16(at + 2); };
  const uint32_t count = u16(76);
  for (uint32_t i = 0; i < count && 78 + 8 * i + 8 <= bytes.size(); ++i) {
    const uint32_t offset = u32(78 + 8 * i);
    if (offset + 4 <= bytes.size()) tags.push_back(bytes.substr(offset, 4));
  }
  return tags;
}

// Versions 0 (version 7 only), 1 (version 8 only) and 2 (both) of the
// sample book, built in this process: the spine resource's EXTH items and
// the position map record.
TEST(PackageBuildVersions, SpineResourceItemsAndPositionMapFollowTheVersions) {
  struct VersionCase {
    int32_t versions;
    bool item131;
    bool item129;
    bool posi;
  };
  const VersionCase cases[] = {
      {0, true, false, false}, {1, false, true, false}, {2, true, true, true}};
  const std::filesystem::path sample =
      std::filesystem::path(TEST_DATA_DIR).parent_path().parent_path() / "samples" /
      "lantern-keeper";
  for (const VersionCase& c : cases) {
    SCOPED_TRACE(c.versions);
    Scratch scratch;
    std::filesystem::copy(sample, scratch.path() + "/book",
                          std::filesystem::copy_options::recursive);
    const std::string opf = scratch.path() + "/book/lantern-keeper.opf";
    const std::string out = scratch.path() + "/book/out.tavo";
    ConversionOptions options;
    options.output_versions = c.versions;
    options.output_path = FilenameString(out.c_str(), String::ENC_UTF8);
    const int result = f_build_package(String(opf.c_str(), String::ENC_UTF8), &options, String());
    ASSERT_TRUE(result == 0 || result == 1) << result;
    const auto items = exth_items(out);
    EXPECT_EQ(items.count(131) > 0, c.item131);
    EXPECT_EQ(items.count(129) > 0, c.item129);
    const std::vector<std::string> tags = record_tags(out);
    EXPECT_EQ(std::count(tags.begin(), tags.end(), "POSI") > 0, c.posi);
  }
}

TEST(PackageBuildAudioTour, ScriptEscapesForMarkupThenForJavaScript) {
  EXPECT_EQ(f_audio_tour_script({{"/b/a.mp3", "One"}, {"/b/c d.mp3", "Two & \"3\"\n"}}),
            "audio.show('$eo=/b/a.mp3|One;$eo=/b/c d.mp3|Two &amp; &quot;3&quot;\\n')");
  EXPECT_EQ(f_audio_tour_script({{"/b/it's.mp3", "a\\b<c>"}}),
            "audio.show('$eo=/b/it\\'s.mp3|a\\\\b&lt;c&gt;')");
  EXPECT_EQ(f_audio_tour_script({}), "audio.show('')");
}

}  // namespace

// Hrefs that leave the book's folder are refused with warning 14211 and
// never read: each outside file is malformed, so reading it would fail the
// build.
TEST(PackageBuildOutsideBook, HrefsLeavingTheBookAreSkipped) {
  struct OutsideCase {
    const char* name;
    std::string manifest;     // extra items
    std::string spine_attrs;  // attributes of the spine element
  };
  const std::vector<OutsideCase> cases = {
      {"ncx", "<item id=\"ncx\" href=\"../outside.ncx\" media-type=\"application/x-dtbncx+xml\"/>",
       " toc=\"ncx\""},
      {"navigation document",
       "<item id=\"nav\" properties=\"nav\" href=\"../outside.xhtml\" "
       "media-type=\"application/xhtml+xml\"/>",
       ""},
      {"page map",
       "<item id=\"pm\" href=\"../outside.xml\" media-type=\"application/oebps-page-map+xml\"/>",
       " page-map=\"pm\""},
      {"media", "<item id=\"a\" href=\"../outside.mp3\" media-type=\"audio/mpeg\"/>", ""},
      {"server page", "<item id=\"s\" href=\"../outside.asp\" media-type=\"text/asp\"/>", ""},
      {"drug databases",
       "<item id=\"d\" type=\"qlv-special-medicinteract-definitions\" href=\"../outside.xml\" "
       "media-type=\"text/xml\"/>"
       "<item id=\"i\" type=\"qlv-special-medicinteract-interactions\" href=\"i.xml\" "
       "media-type=\"text/xml\"/>",
       ""},
  };
  for (const OutsideCase& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch scratch;
    for (const char* name :
         {"outside.ncx", "outside.xhtml", "outside.xml", "outside.mp3", "outside.asp"})
      write_file(scratch.path() + "/" + name, "<<< not markup");
    write_file(scratch.path() + "/book/i.xml", "<<< not markup");
    Package p;
    p.manifest.insert(p.manifest.size() - std::string("</manifest>").size(), c.manifest);
    p.spine = "<spine" + c.spine_attrs + "><itemref idref=\"c1\"/></spine>";
    const std::string opf = write_package(scratch.path() + "/book", p);
    const Conversion run = convert(opf, "out.tavo");
    EXPECT_TRUE(run.status == 0 || run.status == 1) << run.out;
    EXPECT_NE(run.out.find("W14211:"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Error"), std::string::npos) << run.out;
  }
}

// Faults found converting real books, each with the smallest package that
// showed it: a table of contents in a subfolder whose links point at a
// body's id, text that a style sheet hides in version 7 (the version-8
// parse must see the same engine, or the two texts do not align), and form
// controls that a style sheet hides (version 7 leaves a placeholder of
// removed content where version 8 drops the control whole), and pictures
// in SVG that the package lacks (version 7 leaves them out, version 8 shows
// the missing image's picture).
TEST(PackageBuildCorpusFaults, SmallPackagesThatFailedBefore) {
  struct FaultCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // path, text
    std::string manifest;
    std::string spine;
    const char* absent;  // message that must not be printed
  };
  const std::string chapter =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>One</title>"
      "<link href=\"../hide.css\" rel=\"stylesheet\" type=\"text/css\"/></head>"
      "<body id=\"top\"><p>Seen words <span class=\"hidden\">hidden words</span> and more.</p>"
      "</body></html>\n";
  const std::string ncx =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\"><head/>"
      "<docTitle><text>T</text></docTitle><navMap>"
      "<navPoint id=\"p1\" playOrder=\"1\"><navLabel><text>One</text></navLabel>"
      "<content src=\"c1.xhtml#top\"/></navPoint></navMap></ncx>\n";
  const std::string controls =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>One</title>"
      "<link href=\"../hide.css\" rel=\"stylesheet\" type=\"text/css\"/></head>"
      "<body><input type=\"checkbox\" id=\"toggle\" class=\"hidden\"/>"
      "<p>Seen words<input type=\"text\" name=\"q\" class=\"hidden\"/> and more.</p>"
      "<select class=\"hidden\"><option>one</option></select><p>Last words.</p>"
      "<input class=\"hidden\"/></body></html>\n";
  const std::string pictures =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>One</title></head>"
      "<body><h1>One</h1><p><img src=\"https://example.com/badge.svg\" alt=\"badge\"/></p>"
      "<h2>Summary</h2><p>Words <img src=\"missing.svg\" alt=\"\"/> and more.</p>"
      "</body></html>\n";
  const std::vector<FaultCase> cases = {
      {"toc in a subfolder links a body id",
       {{"text/c1.xhtml", chapter}, {"text/toc.ncx", ncx}, {"hide.css", "p { margin: 0 }"}},
       "<item id=\"c1\" href=\"text/c1.xhtml\" media-type=\"application/xhtml+xml\"/>"
       "<item id=\"ncx\" href=\"text/toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>",
       "<spine toc=\"ncx\"><itemref idref=\"c1\"/></spine>",
       "E24010:"},
      {"text hidden by a style sheet",
       {{"text/c1.xhtml", chapter}, {"hide.css", "span.hidden { display: none }"}},
       "<item id=\"c1\" href=\"text/c1.xhtml\" media-type=\"application/xhtml+xml\"/>",
       "<spine><itemref idref=\"c1\"/></spine>",
       "E21018:"},
      {"pictures in SVG that the package lacks",
       {{"text/c1.xhtml", pictures}},
       "<item id=\"c1\" href=\"text/c1.xhtml\" media-type=\"application/xhtml+xml\"/>",
       "<spine><itemref idref=\"c1\"/></spine>",
       "E21018:"},
      {"form controls hidden by a style sheet",
       {{"text/c1.xhtml", controls}, {"hide.css", ".hidden { display: none }"}},
       "<item id=\"c1\" href=\"text/c1.xhtml\" media-type=\"application/xhtml+xml\"/>",
       "<spine><itemref idref=\"c1\"/></spine>",
       "E21018:"},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch scratch;
    for (const auto& file : c.files) write_file(scratch.path() + "/" + file.first, file.second);
    const std::string opf = scratch.path() + "/book.opf";
    write_file(opf,
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package version=\"2.0\">"
               "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>T</dc:title>"
               "<dc:language>en</dc:language></metadata><manifest>" +
                   c.manifest + "</manifest>" + c.spine + "</package>\n");
    const Conversion run = convert(opf, "out.tavo");
    EXPECT_TRUE(run.status == 0 || run.status == 1) << run.out;
    EXPECT_EQ(run.out.find(c.absent), std::string::npos) << run.out;
  }
}
