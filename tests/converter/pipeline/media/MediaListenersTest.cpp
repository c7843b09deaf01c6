// The media listener, the region-magnification listener and the image
// weights, run through the content pipeline over markup in memory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Foundation/XmlOutput.h"
#include "TavoFormat/BrevelUri.h"
#include "converter/pipeline/ContentPipeline.h"
#include "converter/pipeline/ImageUtils.h"
#include "converter/pipeline/ImageWeightMap.h"
#include "converter/pipeline/MediaCollection.h"
#include "converter/pipeline/MediaTransformer.h"
#include "converter/pipeline/PipelineTestSupport.h"
#include "converter/pipeline/RegionMagnificationListener.h"
#include "converter/pipeline/media/MediaTestSupport.h"
#include "converter/startup/Platform.h"
#include "support/ImageSamples.h"
#include "support/fakes/RecordingTavoGenProvider.h"

using media_test::ScratchFolder;
using media_test::u8;
using media_test::utf8;
using pipeline_test::MessageLog;

namespace {

// Takes three bytes at a time as one 24-bit number and writes it as four 6-bit digits, highest
// first. Four input bytes give eight characters: a full group, then a single byte that fills two
// digits and is followed by two padding signs. Empty input gives an empty string.
std::string base64(const std::vector<uint8_t>& bytes) {
  static const char* const kDigits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t v = uint32_t{bytes[i]} << 16;
    if (i + 1 < bytes.size()) v |= uint32_t{bytes[i + 1]} << 8;
    if (i + 2 < bytes.size()) v |= bytes[i + 2];
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    // The third digit joins the low four bits of byte i + 1 with the top two bits of byte i + 2,
    // so it is written as soon as byte i + 1 exists; the fourth needs byte i + 2. Bits of an
    // absent byte stay zero in v.
    out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[v & 63] : '=';
  }
  return out;
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  // The search resumes behind the inserted text, so a replacement that contains the searched
  // string is not replaced again. from must not be empty: an empty string is found at every
  // position and the loop would not end.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// A pipeline with a media collection over a book folder; run() gives the
// chain's output of one file (the body content).
class MediaPipeline {
 public:
  // The folder is kept by reference and must outlive this object. Members are built in the order
  // of their declaration, not of this list: the error target before the collection that takes its
  // address, the call log before the provider, and the pipeline last, so that what it points to
  // exists before it and is destroyed after it.
  explicit MediaPipeline(const ScratchFolder& book)
      : book_(book),
        media_(&target_, true, nullptr, true, false, false),
        context_(calls_),
        pipeline_(nullptr, &context_, nullptr, &media_, nullptr, 1, 0) {
    // References that lead out of this folder are refused with warning 14211, so the folder is set
    // before the first file is processed.
    media_.book_folder = u8(book.path());
    pipeline_.set_chain_tap(&tap_);
  }

  // Wraps the markup in a page, sends it through the pipeline and returns the text that reached
  // the tap; output_ is not read. Runs on one object share the collection, so item numbers go on
  // from run to run. The file name places the page in the book folder, and no file of that name
  // has to exist there.
  std::string run(const std::string& body, const std::string& file = "c.xhtml") {
    // uncut_ keeps the text of earlier runs. Its length in bytes before this run marks where the
    // new text begins.
    const size_t before = utf8(uncut_).size();
    ok = pipeline_.process_file(u8(book_ / file), u8("<html><body>" + body + "</body></html>"),
                                output_, nullptr, nullptr, String::ENC_UTF8, 0, false);
    std::string out = utf8(uncut_).substr(before);
    const size_t start = out.find("<body>");
    const size_t end = out.rfind("</body>");
    // In "<html><body>ab</body></html>" start is 6 and end is 14, so two characters are taken from
    // position 12. If either tag is missing, the whole text of the run comes back and shows up in
    // the failed comparison.
    if (start != std::string::npos && end != std::string::npos)
      out = out.substr(start + 6, end - start - 6);
    return out;
  }

  // The result of the latest run; the next one overwrites it.
  bool ok = false;
  MediaCollection& media() { return media_; }
  ContentPipeline& pipeline() { return pipeline_; }

 private:
  const ScratchFolder& book_;
  Error target_;
  MediaCollection media_;
  fakes::CallLog calls_;
  fakes::RecordingTavoGenProvider context_;
  String stream_;
  String uncut_;
  Writable output_{nullptr, stream_, String::ENC_UTF8, 0};
  Writable tap_{nullptr, uncut_, String::ENC_UTF8, XmlParser::WRITE_SKIP_ERASED};
  ContentPipeline pipeline_;
};

class MediaTransformerTest : public ::testing::Test {
 protected:
  // The PNG files are real images. The JPEG, video and audio files hold filler, which is enough
  // because the tests check the type written into the reference, not the content. The upper-case
  // suffix of pic.PNG must still give image/png.
  MediaTransformerTest() {
    book.write("pic.PNG", imagetest::png_bytes(imagetest::photo(16, 8), false));
    book.write("photo.jpg", std::string("\xFF\xD8\xFF\xE0", 4) + std::string(64, 'j'));
    book.write("clip.mp4", "mp4 data");
    book.write("song.mp3", "ID3 data");
    book.write("poster.png", imagetest::png_bytes(imagetest::photo(8, 8), false));
  }
  // The image cache folder a rewrite makes goes when the test ends, as a
  // conversion removes it once its media are written.
  ~MediaTransformerTest() override { f_remove_image_temp_dir(); }
  // Joins the logged lines with semicolons and writes F for the scratch folder, whose name is
  // random. A path outside the folder stays as it is: ../../etc/x.png climbs from
  // /tmp/media-test-XXXXXX to the root and is logged as /etc/x.png.
  std::string messages() const {
    std::string out;
    for (const std::string& line : log.lines) out += replace_all(line, book.path(), "F") + ";";
    return out;
  }

  MessageLog log;
  ScratchFolder book;
};

TEST_F(MediaTransformerTest, RewritesReferences) {
  struct Case {
    const char* name;
    std::string markup;
    std::string expected;
    std::string messages;
  };
  // Each case gets a collection of its own, so its first item is 0001. A missing image becomes a
  // placeholder item of type image/jpg. Audio or video with an id and a missing source gets its
  // placeholder as a poster instead. An existing source moves up into the src of the audio
  // element, while the source element keeps its own reference.
  const std::vector<Case> cases = {
      {"an image file", "<img src=\"pic.PNG\"/>", "<img src=\"brevel:embed:0001?mime=image/png\"/>",
       ""},
      // The SVG listener reports the missing file; the media listener
      // leaves the reference alone.
      {"an SVG image is the SVG listener's", "<img src=\"x.SVG\"/>", "<img src=\"x.SVG\"/>",
       "warning 25001 F/x.SVG;"},
      {"an img without src", "<img alt=\"a\"/>", "<img alt=\"a\"/>", ""},
      {"a missing image: the placeholder with the JPEG type", "<img src=\"gone.png\"/>",
       "<img src=\"brevel:embed:0001?mime=image/jpg\"/>", "warning 14010 F/gone.png;"},
      {"a link to a local JPEG file", "<a href=\"photo.jpg\">p</a>",
       "<a href=\"brevel:embed:0001?mime=image/jpg\">p</a>", ""},
      {"links that are not image files",
       "<a href=\"photo.jpg#x\">1</a><a href=\"page.html\">2</a><a "
       "href=\"http://e.com/a.jpg\">3</a><a href=\"page.asp?i=a.jpg\">4</a>",
       "<a href=\"photo.jpg#x\">1</a><a href=\"page.html\">2</a><a "
       "href=\"http://e.com/a.jpg\">3</a><a href=\"page.asp?i=a.jpg\">4</a>",
       ""},
      // The "#" test reads the href with its character references decoded.
      {"a link whose reference decodes to a fragment", "<a href=\"photo.jpg&#35;x\">p</a>",
       "<a href=\"photo.jpg&#35;x\">p</a>", ""},
      {"a link to an image file named with a reference", "<a href=\"ph&#111;to.jpg\">p</a>",
       "<a href=\"brevel:embed:0001?mime=image/jpg\">p</a>", ""},
      {"an a with two image hrefs is rewritten once",
       "<a href=\"photo.jpg\" href=\"pic.PNG\">p</a>",
       "<a href=\"brevel:embed:0001?mime=image/jpg\" href=\"pic.PNG\">p</a>", ""},
      {"a reference in a subfolder, decoded", "<img src=\"sub/a%20b.png\"/>",
       "<img src=\"brevel:embed:0001?mime=image/png\"/>", ""},
      {"outside the book folder: refused, the placeholder", "<img src=\"../../etc/x.png\"/>",
       "<img src=\"brevel:embed:0001?mime=image/jpg\"/>", "warning 14211 /etc/x.png;"},
      {"audio without id keeps its src", "<audio src=\"song.mp3\">a</audio>",
       "<audio src=\"song.mp3\">a</audio>", ""},
      {"audio with id and a missing source", "<audio id=\"s\"><source src=\"gone.mp3\"/></audio>",
       "<audio id=\"s\" poster=\"brevel:embed:0001?mime=image/jpg\"><source "
       "src=\"gone.mp3\"/></audio>",
       // The marker is no file of a known format.
       "warning 14012 F/gone.mp3;warning 14012 F/qlv:missing-audio;"},
      {"audio with id and an existing source", "<audio id=\"s\"><source src=\"song.mp3\"/></audio>",
       "<audio id=\"s\" src=\"brevel:embed:0001?mime=audio/mpeg\"><source "
       "src=\"song.mp3\"/></audio>",
       ""},
      {"video with id, src and poster", "<video id=\"v\" src=\"clip.mp4\" poster=\"poster.png\"/>",
       "<video id=\"v\" src=\"brevel:embed:0001?mime=video/mp4\" "
       "poster=\"brevel:embed:0002?mime=image/png\"/>",
       ""},
      {"video with id and a missing src", "<video id=\"v\" src=\"gone.mp4\"/>",
       "<video id=\"v\" src=\"XXXXXXXXXXXXXXXXX\" "
       "poster=\"brevel:embed:0001?mime=image/jpg\"/>",
       "warning 14010 F/gone.mp4;warning 14012 F/qlv:missing-video;"},
  };
  // The name on disk has a real blank. The case writes it as a%20b.png, so without decoding the
  // file would not be found and the result would be the JPEG placeholder with a warning instead of
  // image/png.
  book.write("sub/a b.png", imagetest::png_bytes(imagetest::photo(4, 4), false));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The log belongs to the fixture and lives through the whole loop, so the lines of the
    // previous case are dropped before this one starts.
    log.lines.clear();
    MediaPipeline pipeline(book);
    EXPECT_EQ(pipeline.run(c.markup), c.expected);
    EXPECT_TRUE(pipeline.ok);
    EXPECT_EQ(messages(), c.messages);
  }
}

// Three missing files give three items, in document order: the audio poster of kind 35, the video
// poster of kind 36 and the image of kind 33. The missing audio and video files add no items of
// their own, so a count other than 3 would shift the indexes used below.
TEST_F(MediaTransformerTest, PlaceholderPostersAreThoseOfTheirKind) {
  MediaPipeline pipeline(book);
  pipeline.run(
      "<audio id=\"a\"><source src=\"gone.mp3\"/></audio><video id=\"v\" src=\"gone.mp4\"/>"
      "<img src=\"gone.png\"/>");
  ASSERT_EQ(pipeline.media().get_item_count(), 3u);
  EXPECT_EQ(pipeline.media().get_item(0).placeholder_kind, 35);
  EXPECT_EQ(pipeline.media().get_item(1).placeholder_kind, 36);
  EXPECT_EQ(pipeline.media().get_item(2).placeholder_kind, 33);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_TRUE(pipeline.media().get_item(i).placeholder);
}

// The same URI occurs twice in one page, once nested in a paragraph, and once more in a second
// page. One item and one tree entry must serve all three, and both references in the first page
// must carry the number 0001.
TEST_F(MediaTransformerTest, OneFilePerDataUri) {
  const std::string uri =
      "data:image/png;base64," + base64(imagetest::png_bytes(imagetest::photo(6, 6), false));
  MediaPipeline pipeline(book);
  const std::string out =
      pipeline.run("<img src=\"" + uri + "\"/><p><img src=\"" + uri + "\"/></p>");
  pipeline.run("<img src=\"" + uri + "\"/>", "d.xhtml");
  EXPECT_EQ(out,
            "<img src=\"brevel:embed:0001?mime=image/png\"/><p><img "
            "src=\"brevel:embed:0001?mime=image/png\"/></p>");
  ASSERT_EQ(pipeline.media().get_item_count(), 1u);
  ASSERT_EQ(pipeline.media().data_uri_tree.get_count(), 1u);
  const std::string file = utf8(pipeline.media().get_item(0).path);
  EXPECT_EQ(file.substr(file.size() - 4), ".png");
  // The written file must hold the decoded bytes exactly. The comparison encodes the picture
  // afresh, so it relies on png_bytes and photo giving the same bytes for the same arguments.
  EXPECT_EQ(media_test::read_file(file),
            std::string(reinterpret_cast<const char*>(
                            imagetest::png_bytes(imagetest::photo(6, 6), false).data()),
                        imagetest::png_bytes(imagetest::photo(6, 6), false).size()));
  // A data URI that does not decode stays and resolves like a path.
  log.lines.clear();
  // The pipeline is still the one that holds item 0001, so the placeholder for the undecodable URI
  // becomes 0002. Its type is image/jpg, although the URI says image/png.
  EXPECT_EQ(pipeline.run("<img src=\"data:image/png;base64,\"/>"),
            "<img src=\"brevel:embed:0002?mime=image/jpg\"/>");
}

// A data URI whose subtype is not a plain file suffix writes nothing
// anywhere (warning 14224) and stays as a path; a sound one goes to the
// temporary folder under a fresh name.
TEST_F(MediaTransformerTest, HostileDataUriSuffixWritesNothing) {
  ScratchFolder temp;
  // The base lies two folders below the scratch root. A file name that climbed two steps from a/b
  // would still land inside temp, where the recursive listing finds it.
  const std::string folder = temp.path() + "/a/b";
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(f_set_temporary_base(folder.c_str()));
  // Lists regular files at any depth below temp. Folders do not count, so the existing a/b leaves
  // the list empty.
  const auto files = [&] {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(temp.path()))
      if (entry.is_regular_file()) out.push_back(entry.path().string());
    return out;
  };
  {
    // The pipeline lives in this inner block so that its collection, and with it the temporary
    // file, is gone before the last check looks at the folder.
    MediaPipeline pipeline(book);
    pipeline.run("<img src=\"data:image/../../x;base64,QUJD\"/>");
    EXPECT_TRUE(files().empty());
    // The check looks for the warning anywhere in the log, because the refused URI goes on as a
    // path and may bring further lines with it.
    EXPECT_NE(messages().find("warning 14224"), std::string::npos) << messages();
    // A refused URI must not enter the tree, or a later occurrence of it would find an entry
    // without a file.
    EXPECT_EQ(pipeline.media().data_uri_tree.get_count(), 0u);
    pipeline.run("<img src=\"data:image/gif;base64,R0lGODlhAQABAAAAACw=\"/>");
    const std::vector<std::string> made = files();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(std::filesystem::path(made[0]).parent_path(), std::filesystem::path(folder));
    EXPECT_EQ(std::filesystem::path(made[0]).extension(), ".gif");
  }
  // The base is a setting outside the pipeline. Left in place, it would send the files of later
  // tests to a folder that is removed at the end of this one.
  EXPECT_FALSE(f_set_temporary_base(""));  // forgets the base
  EXPECT_TRUE(files().empty());
}

TEST_F(MediaTransformerTest, DataUriFileIsGoneWithTheCollection) {
  std::string file;
  {
    MediaPipeline pipeline(book);
    pipeline.run("<img src=\"data:image/gif;base64,R0lGODlhAQABAAAAACw=\"/>");
    ASSERT_EQ(pipeline.media().get_item_count(), 1u);
    // The path is copied out while the item still exists, as the file has to be looked for after
    // the collection is destroyed.
    file = utf8(pipeline.media().get_item(0).path);
    EXPECT_TRUE(std::filesystem::exists(file));
  }
  EXPECT_FALSE(std::filesystem::exists(file));
}

// ---- Region magnification ---------------------------------------------------------------

TEST(RegionMagnificationListener, ChecksOrdinals) {
  struct Case {
    const char* name;
    std::string description;
    bool passes;
    std::string messages;
  };
  // The ordinal may be an integer or a string holding one, so 1 and " 7" pass, while 7.5 is not
  // rounded and 18446744073709551615, the largest 64-bit unsigned number, is too large. A
  // description that is not JSON, lacks the ordinal or gives an empty array passes in silence; an
  // empty or blank description is an error with its own number, 34003.
  const std::vector<Case> cases = {
      {"an integer", "{\"ordinal\": 1}", true, ""},
      {"a string with a blank and a digit", "{\"ordinal\": \" 7\"}", true, ""},
      {"quotes written as entities", "{&quot;ordinal&quot;: 3}", true, ""},
      {"letters", "{\"ordinal\": \"abc\"}", false, "error 34004;"},
      {"a real", "{\"ordinal\": 7.5}", false, "error 34004;"},
      {"a boolean", "{\"ordinal\": true}", false, "error 34004;"},
      {"a blank string", "{\"ordinal\": \"  \"}", false, "error 34004;"},
      {"a large unsigned number", "{\"ordinal\": 18446744073709551615}", false, "error 34004;"},
      {"no ordinal", "{\"zoom\": 2}", true, ""},
      {"an empty array", "{\"ordinal\": []}", true, ""},
      {"not JSON", "{ordinal", true, ""},
      {"an empty description", "", false, "error 34003;"},
      {"a blank description", " \t", false, "error 34003;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageLog log;
    XmlParser parser;
    const uint32_t a = parser.hook_new_node(0, String("a"));
    // The class is in mixed case here and in lower case in the next test, and the listener takes
    // both as a region. If it missed this spelling, the bad ordinals would pass without a message.
    parser.set_attribute(a, String("class"), String("App-Nrvn-Magnify"), false);
    parser.set_attribute(a, String("data-app-nrvn-magnify"), u8(c.description), false);
    // A new listener for each case starts without ordinals, so no case can fail because an earlier
    // one used the same number.
    RegionMagnificationListener listener(nullptr);
    listener.begin_file(u8("/b/c.xhtml"));
    EXPECT_EQ(listener.on_node(parser, parser.get_node(a), a, nullptr), c.passes);
    std::string messages;
    for (const std::string& line : log.lines) messages += line + ";";
    EXPECT_EQ(messages, c.messages);
  }
}

TEST(RegionMagnificationListener, OrdinalsAreUniquePerFile) {
  MessageLog log;
  XmlParser parser;
  // Makes an anchor with the given class and ordinal. The ordinal is pasted into the JSON without
  // quotes, so "1" arrives as a number.
  auto region = [&](const char* cls, const char* ordinal) {
    const uint32_t a = parser.hook_new_node(0, String("a"));
    parser.set_attribute(a, String("class"), String(cls), false);
    parser.set_attribute(a, String("data-app-nrvn-magnify"),
                         u8(std::string("{\"ordinal\":") + ordinal + "}"), false);
    return a;
  };
  RegionMagnificationListener listener(nullptr);
  listener.begin_file(u8("/b/one.xhtml"));
  const uint32_t first = region("app-nrvn-magnify", "1");
  const uint32_t second = region("app-nrvn-magnify", "1");
  const uint32_t other_class = region("app-nrvn-magnify other", "1");
  EXPECT_TRUE(listener.on_node(parser, parser.get_node(first), first, nullptr));
  // An accepted region stays pending until flush() handles it.
  EXPECT_TRUE(listener.is_pending());
  // This anchor has ordinal 1 as well, yet it passes: with a second name in the class attribute it
  // does not count as a region, and so its ordinal is not compared.
  EXPECT_TRUE(listener.on_node(parser, parser.get_node(other_class), other_class, nullptr));
  // The second real region with ordinal 1 is refused. The log must hold this one error with the
  // path given to begin_file(), which also shows that the anchor before it caused no message.
  EXPECT_FALSE(listener.on_node(parser, parser.get_node(second), second, nullptr));
  EXPECT_EQ(log.lines, std::vector<std::string>{"error 34001 /b/one.xhtml"});
  listener.flush(parser);
  EXPECT_FALSE(listener.is_pending());
  // The ordinals stay over a flush; the next file starts afresh.
  EXPECT_FALSE(listener.add_ordinal(1));
  listener.begin_file(u8("/b/two.xhtml"));
  EXPECT_TRUE(listener.on_node(parser, parser.get_node(first), first, nullptr));
}

// ---- Image weights ------------------------------------------------------------------------

TEST(ImageWeight, OfBytes) {
  const std::vector<uint8_t> png = imagetest::png_bytes(imagetest::photo(64, 16), false);
  EXPECT_EQ(f_image_weight_of_bytes(nullptr, 0, -1, -1, 600, 800), 937u);
  EXPECT_EQ(f_image_weight_of_bytes(nullptr, 0, -1, 100, 600, 800), 4800u);
  // With bytes the size is read from the image: 64 * 16 = 1024, so 2 with the default divisor and
  // 1024 with the divisor 1. The 5 passed as height in the second call does not replace the height
  // in the image.
  EXPECT_EQ(f_image_weight_of_bytes(png.data(), static_cast<uint32_t>(png.size()), -1, -1, -1, -1),
            2u);
  EXPECT_EQ(f_image_weight_of_bytes(png.data(), static_cast<uint32_t>(png.size()), 4, 1, -1, 5),
            1024u);
  const uint8_t junk[] = {1, 2, 3};
  // Bytes that are no image, with no size given either, weigh 0.
  EXPECT_EQ(f_image_weight_of_bytes(junk, 3, -1, -1, -1, -1), 0u);
}

class ImageWeightMapTest : public ::testing::Test {
 protected:
  ~ImageWeightMapTest() override { f_remove_image_temp_dir(); }
  ScratchFolder book;
  // target is declared before media because the collection takes its address; members are
  // destroyed in reverse, so it also outlives the collection.
  Error target;
  MediaCollection media{&target, true, nullptr, true, false, false};
};

// Follows one large PNG through its first weighing, which converts it to a cached JPEG, and then
// through a second weighing of the same item from a fresh reference.
TEST_F(ImageWeightMapTest, MeasuresConvertsAndCachesOnce) {
  const std::string png =
      book.write("big.png", imagetest::png_bytes(imagetest::photo(800, 600), false));
  int32_t record = -1;
  ASSERT_TRUE(media.add_media(u8(png), String(), record, String(), true, true, 0, 0, 34, 33));
  ImageWeightMap weights(&media, 1024, false);
  String src;
  EXPECT_EQ(URIGenerator::generateEmbedURI(src, static_cast<uint32_t>(record)), 0);
  EXPECT_EQ(URIGenerator::addMimeType(src, String("image/png")), 0);
  // The argument is both input and output. 800 * 600 / 512 gives 937 after rounding down, and the
  // type in the reference changes from image/png to image/jpg, because the cached copy that now
  // stands for the item is a JPEG.
  EXPECT_EQ(weights.weight_of_uri(src), 937u);
  EXPECT_EQ(utf8(src), "brevel:embed:0001?mime=image/jpg");
  const std::string cache = utf8(f_get_image_cache_path(record));
  ASSERT_FALSE(cache.empty());
  EXPECT_NE(cache.find("_Img1.tmp"), std::string::npos);
  // The cache file is the image followed by one extra byte for its type. That byte has to be cut
  // off before another program can read the rest as a plain JPEG, as is done below.
  const std::string bytes = media_test::read_file(cache);
  ASSERT_GT(bytes.size(), 1u);
  EXPECT_EQ(bytes.back(), 3) << "the type byte: JPEG";
  if (imagetest::magick_available()) {
    const std::string image = book.write("cached.jpg", bytes.substr(0, bytes.size() - 1));
    EXPECT_EQ(imagetest::magick_identify(image, "%m %w %h"), "JPEG 800 600");
  }
  // The second reference takes the stored weight, without converting.
  std::filesystem::remove(png);
  String again;
  EXPECT_EQ(URIGenerator::generateEmbedURI(again, static_cast<uint32_t>(record)), 0);
  EXPECT_EQ(URIGenerator::addMimeType(again, String("image/png")), 0);
  EXPECT_EQ(weights.weight_of_uri(again), 937u);
  EXPECT_EQ(utf8(again), "brevel:embed:0001?mime=image/jpg");
}

TEST_F(ImageWeightMapTest, WeighsOnlyInternalImageReferences) {
  book.write("small.png", imagetest::png_bytes(imagetest::photo(32, 32), false));
  int32_t record = -1;
  // The existing file is added first and becomes 0001; the missing one is accepted too, as a
  // placeholder, and becomes 0002. The references in the table below depend on this order.
  ASSERT_TRUE(media.add_media(u8(book / "small.png"), String(), record, String(), true, true, 0, 0,
                              34, 33));
  int32_t missing = -1;
  ASSERT_TRUE(media.add_media(u8(book / "gone.png"), String(), missing, String(), true, true, 0, 0,
                              34, 33));
  ImageWeightMap weights(&media, 0, false);
  const char* const cases[] = {
      "small.png",                          // a path, not an internal reference
      "brevel:embed:0001?mime=audio/mpeg",  // not an image type
      "brevel:embed:0001",                  // no type at all
      "brevel:embed:0009?mime=image/png",   // no such item
      "brevel:embed:0002?mime=image/png",   // a placeholder
      "brevel:flow:0001?mime=image/png",    // not an embed reference
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    String src = u8(text);
    EXPECT_EQ(weights.weight_of_uri(src), 0u);
  }
  XmlParser parser;
  // The tag name is in upper case and still counts as an image. Its weight is 32 * 32 / 512 = 2,
  // whereas the paragraph, which is no image, weighs 0.
  const uint32_t img = parser.hook_new_node(0, String("IMG"));
  parser.set_attribute(img, String("src"), u8("brevel:embed:0001?mime=image/png"), false);
  const uint32_t p = parser.hook_new_node(0, String("p"));
  EXPECT_EQ(weights.weight_of_node(parser, img), 32u * 32 / 512);
  EXPECT_EQ(weights.weight_of_node(parser, p), 0u);
}

}  // namespace

namespace {

// Two threads, one collection: the same images and data URIs give
// one item per file and one file per data URI (run under ThreadSanitizer
// by the tsan preset).
TEST(MediaThreads, TwoParseThreadsShareOneCollection) {
  ScratchFolder book;
  std::string markup;
  for (int i = 0; i < 6; ++i) {
    book.write("i" + std::to_string(i) + ".png",
               imagetest::png_bytes(imagetest::photo(4 + i, 4), false));
    markup += "<img src=\"i" + std::to_string(i) + ".png\"/>";
  }
  for (int i = 0; i < 4; ++i)
    markup += "<img src=\"data:image/png;base64," +
              base64(imagetest::png_bytes(imagetest::photo(3, 3 + i), false)) + "\"/>";
  Error target;
  MediaCollection media(&target, true, nullptr, true, false, false);
  // The folder is set before either thread starts, so both only read it.
  media.book_folder = u8(book.path());
  MessageLog log;
  // The version-8 parse thread runs the pipeline; the other thread uses
  // the collection meanwhile (here through a media listener of its own on
  // a parser that holds the same references).
  auto pipeline_thread = [&] {
    // The provider, the stream and the pipeline are local to this thread. What it shares with the
    // other one is the collection, together with the markup and folder that both only read.
    fakes::CallLog calls;
    fakes::RecordingTavoGenProvider context(calls);
    String stream;
    Writable output(nullptr, stream, String::ENC_UTF8, 0);
    ContentPipeline pipeline(nullptr, &context, nullptr, &media, nullptr, 1, 0);
    // Rounds after the first repeat the same references and must add nothing, so the totals at the
    // end are those of a single round.
    for (int round = 0; round < 3; ++round)
      EXPECT_TRUE(pipeline.process_file(u8(book / "c.xhtml"),
                                        u8("<html><body>" + markup + "</body></html>"), output,
                                        nullptr, nullptr, String::ENC_UTF8, 0, false));
  };
  auto other_thread = [&] {
    for (int round = 0; round < 3; ++round) {
      XmlParser parser;
      MediaTransformer listener(&media, nullptr);
      listener.begin_file(u8(book / "d.xhtml"));
      std::vector<uint32_t> images;
      for (int i = 0; i < 6; ++i) {
        const uint32_t img = parser.hook_new_node(0, String("img"));
        parser.set_attribute(img, String("src"), u8("i" + std::to_string(i) + ".png"), false);
        images.push_back(img);
      }
      for (int i = 0; i < 4; ++i) {
        // The picture sizes, 3 by 3 + i, are those used in the markup above. Equal bytes give
        // equal URIs, and that is what lets both threads meet at the same tree entries.
        const uint32_t img = parser.hook_new_node(0, String("img"));
        parser.set_attribute(img, String("src"),
                             u8("data:image/png;base64," +
                                base64(imagetest::png_bytes(imagetest::photo(3, 3 + i), false))),
                             false);
        images.push_back(img);
      }
      for (const uint32_t img : images)
        listener.on_node(parser, parser.get_node(img), img, nullptr);
      listener.flush(parser);
    }
  };
  std::thread first(pipeline_thread), second(other_thread);
  // Both threads must have ended before the counts are read, and before the locals they hold by
  // reference go out of scope.
  first.join();
  second.join();
  // Six image files and four different data URIs make ten items, though each thread asks for every
  // one of them three times.
  EXPECT_EQ(media.get_item_count(), 10u);
  EXPECT_EQ(media.data_uri_tree.get_count(), 4u);
  // This test has no fixture whose destructor would remove the image folder, so it does so itself.
  f_remove_image_temp_dir();
}

}  // namespace
