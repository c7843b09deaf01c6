// Images, audio and video in the version-7 text stream: placeholders in
// place of the references, the items of the media collection behind them,
// data URIs, svg images, source selection and placeholder posters.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Foundation/ParsedString.h"
#include "MediaBuild.h"
#include "V7MessageLog.h"
#include "converter/importers/PositionMap.h"
#include "converter/pipeline/MediaCollection.h"

namespace {

using v7check::MediaBuild;
using v7check::MessageLog;

constexpr char kRedPixel[] =
    "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ"
    "/pLvAAAAAElFTkSuQmCC";
// Differs from the red one in its data, so the sharing test can tell equal URIs from unequal ones.
constexpr char kBluePixel[] =
    "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGNgYPgPAAEDAQAI"
    "icLsAAAAAElFTkSuQmCC";

std::string body(const std::string& content) {
  return "<html><head><title>t</title></head><body>" + content + "</body></html>";
}

std::string item_path(MediaCollection& media, uint32_t n) {
  return v7check::utf8(media.get_item(n).path);
}

class MediaStream : public ::testing::Test {
 protected:
  // Files that the cases expect to be missing, such as gone.png and missing.mp4, are left out on
  // purpose of this list. The contents are just a recognisable start followed by a word.
  void SetUp() override {
    build.put("figure.png", "\x89PNG\r\n\x1a\n figure");
    build.put("lo.png", "\x89PNG\r\n\x1a\n lo");
    build.put("hi.png", "\x89PNG\r\n\x1a\n hi");
    build.put("poster.png", "\x89PNG\r\n\x1a\n poster");
    // The length is given because the text begins with zero bytes; without it the string would end
    // at once. It counts 4 bytes plus the 8 of "ftypmp42". The literal is split because "\x18f"
    // would be read as one longer escape.
    build.put("clip.mp4", std::string("\0\0\0\x18"
                                      "ftypmp42",
                                      12) +
                              "clip");
    build.put("song.mp3", "ID3 song");
    // Present but without content, for the case where a source exists and still cannot be used.
    build.put("empty.mp4", "");
  }
  MessageLog log;
  MediaBuild build;
};

// What one markup writes and which files become items, in order.
struct StreamCase {
  const char* name;
  std::string content;
  std::string written;                // expected in the stream
  std::string absent;                 // expected not in the stream ("" for none)
  // An empty entry still counts as an item, one whose path is empty. A list with no entries means
  // that no item was made.
  std::vector<std::string> items;     // item paths relative to the folder ("" for none)
  std::vector<std::string> warnings;  // codes with their parameter, in order
};

class MediaStreamCases : public MediaStream, public ::testing::WithParamInterface<StreamCase> {};

// The stream is read before patching, so a reference still shows as XXXXX. The items and warnings
// are compared in order and in full, not just searched.
TEST_P(MediaStreamCases, WritesPlaceholdersAndItems) {
  const StreamCase& c = GetParam();
  const v7test::Result result = build.run(body(c.content));
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_NE(result.stream.find(c.written), std::string::npos) << result.stream;
  // An empty text is found at position 0 of any string, so this check has to be skipped when
  // nothing is named.
  if (!c.absent.empty()) {
    EXPECT_EQ(result.stream.find(c.absent), std::string::npos) << result.stream;
  }
  // Stops the test on a wrong count, since the loop below uses the same index for both lists.
  ASSERT_EQ(build.media->get_item_count(), c.items.size());
  for (uint32_t i = 0; i < c.items.size(); ++i)
    EXPECT_EQ(item_path(*build.media, i), c.items[i].empty() ? "" : build.path(c.items[i]));
  std::vector<std::string> warnings;
  // Keeps the warnings whose code begins with 14 and cuts the 8 characters of "warning "; other
  // messages do not matter here.
  for (const std::string& line : log.lines())
    if (line.rfind("warning 14", 0) == 0) warnings.push_back(line.substr(8));
  // Takes the scratch folder and its slash out, as its name is not known to the table: the line
  // for gone.png ends up as 14010 "gone.png".
  for (std::string& w : warnings) {
    const size_t at = w.find(build.folder + "/");
    if (at != std::string::npos) w.erase(at, build.folder.size() + 1);
  }
  EXPECT_EQ(warnings, c.warnings);
}

// The failures differ in what they leave behind. A missing file keeps its path in the item
// (14010), while one outside the book (14211) or an image without a source (14009) gets an item
// with an empty path. All three still write a placeholder. An svg image goes by its file ending:
// the whole tag disappears, with no item and no warning. With two src attributes the first one
// wins and the second is reported as 14013.
INSTANTIATE_TEST_SUITE_P(
    Images, MediaStreamCases,
    ::testing::Values(
        StreamCase{"src",
                   "<img src=\"figure.png\" alt=\"f\"/>",
                   "<img recindex=\"XXXXX\" alt=\"f\"/>",
                   "figure.png",
                   {"figure.png"},
                   {}},
        StreamCase{"lo_and_hi",
                   "<img losrc=\"lo.png\" hisrc=\"hi.png\"/>",
                   "<img lorecindex=\"XXXXX\" hirecindex=\"XXXXX\"/>",
                   "src=",
                   {"lo.png", "hi.png"},
                   {}},
        StreamCase{"escaped_reference",
                   "<img src=\"fig%75re.png\"/>",
                   "recindex=\"XXXXX\"",
                   "",
                   {"figure.png"},
                   {}},
        StreamCase{"svg_dropped",
                   "<p>a<img src=\"drawing.svg\" alt=\"x\"/>b</p>",
                   "<p>ab</p>",
                   "img",
                   {},
                   {}},
        StreamCase{"svgz_any_case_dropped",
                   "<p>a<img src=\"DRAWING.SVGZ\"/>b</p>",
                   "<p>ab</p>",
                   "img",
                   {},
                   {}},
        StreamCase{
            "no_source", "<img alt=\"none\"/>", "recindex=\"XXXXX\"", "src", {""}, {"14009"}},
        StreamCase{"oeb_kept",
                   "<img src=\"oeb:figure1\"/>",
                   "<img src=\"oeb:figure1\"/>",
                   "recindex",
                   {},
                   {}},
        StreamCase{"second_src",
                   "<img src=\"figure.png\" src=\"lo.png\"/>",
                   "<img recindex=\"XXXXX\" />",
                   "lo.png",
                   {"figure.png"},
                   {"14013 \"lo.png\""}},
        StreamCase{"old_recindex_dropped",
                   "<img recindex=\"00007\" src=\"figure.png\"/>",
                   "recindex=\"XXXXX\"",
                   "00007",
                   {"figure.png"},
                   {}},
        StreamCase{"missing_file",
                   "<img src=\"gone.png\"/>",
                   "recindex=\"XXXXX\"",
                   "gone",
                   {"gone.png"},
                   {"14010 \"gone.png\""}},
        StreamCase{"outside_the_book",
                   "<img src=\"../../etc/passwd\"/>",
                   "recindex=\"XXXXX\"",
                   "passwd",
                   {""},
                   {"14211 \"/etc/passwd\""}}),
    [](const ::testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

// Source elements are tried in order: the missing file is passed over without a warning, the next
// one is taken, and the elements themselves are not written. A media file uses mediarecindex and a
// poster recindex, with the media item first. An audio element loses its poster. A video whose src
// is refused still writes a poster reference, backed by an item with an empty path.
INSTANTIATE_TEST_SUITE_P(
    AudioVideo, MediaStreamCases,
    ::testing::Values(
        StreamCase{"mp4_source_after_a_missing_one",
                   "<video id=\"v1\"><source src=\"missing.mp4\"/><source src=\"clip.mp4\"/>"
                   "</video>",
                   " mediarecindex=\"XXXXX\"></video>",
                   "source",
                   {"clip.mp4"},
                   {}},
        StreamCase{"audio_file_as_video_src",
                   "<video src=\"song.mp3\"></video>",
                   // The collection gives the src no item: only the poster is written.
                   "<video   recindex=\"XXXXX\"></video>",
                   "mediarecindex",
                   {""},
                   {"14012 \"song.mp3\""}},
        StreamCase{"video_poster",
                   "<video src=\"clip.mp4\" poster=\"poster.png\"></video>",
                   "<video  mediarecindex=\"XXXXX\"  recindex=\"XXXXX\"></video>",
                   "poster.png",
                   {"clip.mp4", "poster.png"},
                   {}},
        StreamCase{"audio_poster_dropped",
                   "<audio src=\"song.mp3\" poster=\"poster.png\"></audio>",
                   "<audio  mediarecindex=\"XXXXX\" ></audio>",
                   " recindex=",
                   {"song.mp3"},
                   {}},
        StreamCase{"empty_file_not_usable",
                   "<audio><source src=\"empty.mp4\"/></audio>",
                   "recindex=\"XXXXX\"",
                   "empty.mp4",
                   {""},
                   {"14009"}},
        StreamCase{"second_poster",
                   "<video src=\"clip.mp4\" poster=\"poster.png\" "
                   "poster=\"figure.png\"></video>",
                   "recindex=\"XXXXX\"",
                   "figure.png",
                   {"clip.mp4", "poster.png"},
                   {"14013 \"figure.png\""}}),
    [](const ::testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

// The repeated figure.png gets its first number again, so the clip is item 2 and is written as
// 00003, not 00004.
TEST_F(MediaStream, PatchedPlaceholdersHoldTheItemPlusOne) {
  const std::string out = build.run_and_patch(
      body("<img src=\"figure.png\"/><img src=\"lo.png\"/><img src=\"figure.png\"/>"
           "<video src=\"clip.mp4\"></video>"));
  EXPECT_NE(out.find("<img recindex=\"00001\"/><img recindex=\"00002\"/>"
                     "<img recindex=\"00001\"/><video  mediarecindex=\"00003\"></video>"),
            std::string::npos)
      << out;
}

// The first two references get the same number and the blue one the next. The equal data therefore
// has to be recognised by its content, as there is no file name to compare.
TEST_F(MediaStream, EqualDataUrisShareOneFile) {
  const std::string out =
      build.run_and_patch(body(std::string("<img src=\"") + kRedPixel + "\"/><img src=\"" +
                               kRedPixel + "\"/><img src=\"" + kBluePixel + "\"/>"));
  EXPECT_NE(out.find("<img recindex=\"00001\"/><img recindex=\"00001\"/>"
                     "<img recindex=\"00002\"/>"),
            std::string::npos)
      << out;
  ASSERT_EQ(build.media->get_item_count(), 2u);
  const std::string red = item_path(*build.media, 0);
  const std::string blue = item_path(*build.media, 1);
  EXPECT_NE(red, blue);
  // The ending fits the type named in the URI, and the file really lies on disk once the build is
  // done.
  EXPECT_EQ(std::filesystem::path(red).extension(), ".png");
  EXPECT_TRUE(std::filesystem::exists(red));
  EXPECT_TRUE(log.with_code(14211).empty());  // the collection's own files are not the book's
}

// Two warnings for one image: 14224 for the data URI itself, then 14009 because no source is left.
// The result is the same empty item as for an image without any src.
TEST_F(MediaStream, UndecodableDataUriLeavesAnEmptySource) {
  build.run(body("<img src=\"data:image/../../x;base64,QUJD\"/>"));
  EXPECT_EQ(log.with_code(14224).size(), 1u);
  EXPECT_EQ(log.with_code(14009).size(), 1u);
  ASSERT_EQ(build.media->get_item_count(), 1u);
  EXPECT_EQ(item_path(*build.media, 0), "");
}

TEST_F(MediaStream, ThumbnailGivesTheItemItsBounds) {
  // The size attributes are carried over as numbers to the item, here 20 and 30, instead of being
  // taken from the file.
  build.run(body("<img src=\"figure.png\" thumbnail=\"yes\" width=\"20\" height=\"30\"/>"));
  ASSERT_EQ(build.media->get_item_count(), 1u);
  EXPECT_EQ(build.media->get_item(0).width, 20u);
  EXPECT_EQ(build.media->get_item(0).height, 30u);
}

TEST_F(MediaStream, AudioAndVideoIdsBecomeMediaAnchors) {
  build.run(body("<audio id=\"a1\" src=\"song.mp3\"></audio>"));
  // Read after the build, so the flag has to survive the end of run().
  EXPECT_TRUE(build.generator->media_anchor_flag_a);
}

TEST_F(MediaStream, SourceOutsideTheBookIsNotUsed) {
  // The name extends the folder's own path: for a folder /tmp/x it is /tmp/x-outside.mp4. A test
  // for "inside the book" that merely compared the start of the path would let it through.
  const std::string outside = build.folder + "-outside.mp4";
  // The stream is a temporary, so it is closed at the end of this statement and the file is
  // complete before the build looks for it.
  std::ofstream(outside, std::ios::binary) << "outside";
  build.run(body("<video><source src=\"../" + std::filesystem::path(outside).filename().string() +
                 "\"/></video>"));
  // The file lies beside the scratch folder, not in it, so the test has to delete it by itself.
  std::filesystem::remove(outside);
  EXPECT_EQ(log.with_code(14211).size(), 1u);
  // An item with an empty path may be present; what counts is that none names the outside file.
  for (uint32_t i = 0; i < build.media->get_item_count(); ++i)
    EXPECT_EQ(item_path(*build.media, i).find("outside"), std::string::npos);
}

// Drives the parser directly instead of through run(). Placeholders and records belong to the
// book's text stream, so text written into a string must keep its src and href as they were and
// leave both collections empty, even though figure.png exists.
TEST_F(MediaStream, WritingIntoAStringKeepsTheReferences) {
  HtmlParser& parser = *build.parser;
  // State from an earlier parse has to be gone before the source file is set, and the file has to
  // be known before the text is parsed.
  parser.reset();
  parser.set_source_file(v7check::u8(build.path("doc.html")), 0);
  ParsedString text(v7check::u8("<p><img src=\"figure.png\"/><a href=\"#x\">l</a></p>"));
  text.select_all();
  parser.parse(text);
  String out;
  parser.write_string(out, XmlParser::WRITE_SKIP_ERASED, String::ENC_UTF8, String());
  const std::string written = v7check::utf8(out);
  EXPECT_NE(written.find("src=\"figure.png\""), std::string::npos) << written;
  EXPECT_NE(written.find("href=\"#x\""), std::string::npos) << written;
  EXPECT_EQ(build.media->get_item_count(), 0u);
  EXPECT_EQ(build.links.get_hyperlinks().get_count(), 0u);
}

// Two builders on two threads share one media collection: one data URI
// gives one file (run under ThreadSanitizer by the tsan preset).
TEST(MediaStreamThreads, TwoBuildersShareOneCollection) {
  // Declared before second, so it is destroyed after it: the parser of second holds a plain
  // pointer to the media collection of first.
  MediaBuild first;
  MediaBuild second;
  // The position map is one per process, fed by one version-7 builder per
  // build: two builders must not share it (each build restarts it on).
  PositionMap::instance().set_enabled(false);
  // Replaces the parser with one that writes to the second generator and link list but shares the
  // media collection, which leaves that collection as the object both threads work on.
  second.parser =
      std::make_unique<HtmlParser>(second.generator.get(), first.media.get(), &second.links);
  // Both threads read this string without changing it, so it needs no lock.
  const std::string markup = body(std::string("<img src=\"") + kRedPixel + "\"/>");
  // The captures are references to locals, which is why both threads are joined before the test
  // reads anything or ends.
  std::thread a([&] {
    for (int i = 0; i < 10; ++i) first.run(markup);
  });
  std::thread b([&] {
    for (int i = 0; i < 10; ++i) second.run(markup);
  });
  a.join();
  b.join();
  // Switched on again after the joins, since the setting is process-wide and later tests would
  // otherwise run without the map.
  PositionMap::instance().set_enabled(true);
  // Twenty runs in all, ten per thread, must still end in one item and one entry in the tree of
  // data URIs. A lookup and insert that were not one step could leave two.
  EXPECT_EQ(first.media->get_item_count(), 1u);
  EXPECT_EQ(first.media->data_uri_tree.get_count(), 1u);
}

}  // namespace
