// The build's flows (slave streams), its generation context and its source
// paths.
#include <gtest/gtest.h>

#include <string>

#include "GeneratorTestSupport.h"
#include "TavoGenTestSupport.h"
#include "converter/generator/ResourceContainerBuilder.h"
#include "converter/generator/TavoGenInfoProvider.h"
#include "converter/pipeline/MediaCollection.h"

namespace {

using gentest::BuildFixture;
using gentest::MessageLog;
using gentest::u8;
using gentest::utf8;

// Reads one flow back from the file that all slave streams share, taking the half-open byte range
// from start to end. The string gets its full size first, so a short read would leave zero bytes
// at its tail and the comparison would fail. The last seek puts the file position back at the end,
// so it isn't left in the middle of a flow.
std::string slave_bytes(TavoGen& build, const SlaveStream& stream) {
  RawFile& file = build.get_slave_stream();
  std::string out(stream.end - stream.start, '\0');
  file.Seek(static_cast<int32_t>(stream.start), RAWFILE_SEEK_SET);
  file.Read(out.data(), static_cast<uint32_t>(out.size()));
  file.Seek(0, RAWFILE_SEEK_END);
  return out;
}

TEST(TavoGenStreams, BlankTextGivesNoStream) {
  BuildFixture f(1);
  for (const char* text : {"", " \t\r\n  ", "\n"})
    EXPECT_EQ(f.build.add_stream_record(u8(text), String(), 65001), -1) << "[" << text << "]";
  EXPECT_FALSE(f.build.add_stream(u8("  "), String(), 65001));
  // Descriptor 0 is there before any text is added, so a count of 1 means that nothing was stored.
  EXPECT_EQ(f.build.get_slave_streams().size(), 1u);
}

TEST(TavoGenStreams, UnnamedTextsGetStreamsOfTheirOwnOneAfterAnother) {
  BuildFixture f(1);
  const int32_t a = f.build.add_stream_record(u8("p{color:red}"), String(), 65001);
  const int32_t b = f.build.add_stream_record(u8("p{color:red}"), String(), 65001);
  // The two index checks are ASSERTs because streams[1] and streams[2] are read below.
  ASSERT_EQ(a, 1);
  ASSERT_EQ(b, 2);
  const auto& streams = f.build.get_slave_streams();
  // Equal text isn't merged when it has no name: each call makes a name of its own.
  EXPECT_NE(utf8(streams[1].name), utf8(streams[2].name));
  // Offsets count from the start of the slave file. The text is 12 bytes, so the first flow covers
  // 0 to 12 and the second 12 to 24, with end exclusive.
  EXPECT_EQ(streams[1].start, 0u);
  EXPECT_EQ(streams[1].end, 12u);
  EXPECT_EQ(streams[2].start, 12u);
  EXPECT_EQ(streams[2].end, 24u);
  EXPECT_EQ(slave_bytes(f.build, streams[2]), "p{color:red}");
  // The random names are found again; descriptor 0 never is.
  EXPECT_EQ(f.build.find_stream(streams[2].name), 2);
  EXPECT_EQ(f.build.find_stream(String()), -1);
}

TEST(TavoGenStreams, NamedStreamsAreStoredOnceAndNamesCompareExactly) {
  gentest::ScratchDir dir;
  const std::string lower = dir.file("style.css");
  const std::string upper = dir.file("STYLE.css");
  // Both files have to exist on disk, because a name that can't be read as a file is refused, as
  // the next test shows.
  gentest::write_file(lower, "a{}");
  gentest::write_file(upper, "b{}");
  BuildFixture f(1);
  // Flows added through the context land in the build's own list, which is why f.build can be
  // asked about them below.
  TavoGenProvider* context = f.build.get_info_provider();
  const int32_t first = context->add_stream_record(u8("a{}"), u8(lower), 65001);
  EXPECT_EQ(first, 1);
  // Linked twice: the same flow, nothing written again.
  EXPECT_EQ(context->add_stream_record(u8("other"), u8(lower), 65001), first);
  // The name alone decides: the 5-byte text "other" is dropped, and the flow still ends at 3, the
  // length of "a{}".
  EXPECT_EQ(f.build.get_slave_streams()[1].end, 3u);
  // Two sheets whose names differ only in case are two flows.
  EXPECT_EQ(context->add_stream_record(u8("b{}"), u8(upper), 65001), 2);
  EXPECT_EQ(context->find_stream(u8(lower)), 1);
  EXPECT_EQ(context->find_stream(u8(upper)), 2);
  // This third spelling was never added, and the lookup doesn't fold case to reach one of the
  // other two.
  EXPECT_EQ(context->find_stream(u8(dir.file("Style.css"))), -1);
}

TEST(TavoGenStreams, NameThatIsNoReadableFileGivesNoStream) {
  gentest::ScratchDir dir;
  BuildFixture f(1);
  // A folder exists but has no content to read, so it is refused just like the missing file below.
  EXPECT_EQ(f.build.add_stream_record(u8("a{}"), u8(dir.path()), 65001), -1);
  EXPECT_EQ(f.build.add_stream_record(u8("a{}"), u8(dir.file("missing.css")), 65001), -1);
  EXPECT_EQ(f.build.get_slave_streams().size(), 1u);
}

TEST(TavoGenStreams, Western1252TextGetsReferencesForWhatItCannotHold) {
  MessageLog log;
  BuildFixture f(0, 1252);
  // The text comes in as UTF-8, and the code page argument says how it is stored.
  ASSERT_EQ(f.build.add_stream_record(u8("caf\xC3\xA9 \xE2\x82\xAC \xE2\x98\x83"), String(), 1252),
            1);
  // é and € are Windows-1252 bytes; the snowman becomes a reference.
  EXPECT_EQ(slave_bytes(f.build, f.build.get_slave_streams()[1]), "caf\xE9 \x80 &#9731;");
  // The snowman, U+2603 or 9731 in decimal, is the single character without a Windows-1252 byte
  // here, and it gives one info message.
  EXPECT_EQ(log.with("info 1004").size(), 1u);
}

TEST(TavoGenStreams, ContextAnswersForItsBuild) {
  LinkResolver links;
  // The first argument picks the version: index 0 isn't version 8, index 1 is.
  TavoGen v7(0, &links, nullptr);
  TavoGen v8(1, &links, nullptr);
  EXPECT_FALSE(v7.get_info_provider()->is_version8());
  EXPECT_TRUE(v8.get_info_provider()->is_version8());
  // Without a package the book is never fixed-layout.
  EXPECT_FALSE(v8.get_info_provider()->is_fixed_layout());
  EXPECT_FALSE(v8.get_info_provider()->get_build_flag());
  // A short-lived context shares the build, not the media collection.
  TavoGenInfoProvider other(&v8);
  EXPECT_EQ(other.get_build(), &v8);
  // A new context has no media collection until a caller sets one, as the font test does before it
  // asks for an item.
  EXPECT_EQ(other.get_media_collection(), nullptr);
}

// Fonts are accepted only above 1040 bytes; an accepted one marks the
// build as embedding fonts. The refusal is printed but is no warning of
// the build.
TEST(TavoGenStreams, FontSizeCheck) {
  gentest::ScratchDir dir;
  struct Case {
    uint32_t size;
    bool accepted;
  };
  // The two sizes sit on either side of the limit: 1040 is still refused and 1041 is the first to
  // pass.
  for (const Case c : {Case{1040, false}, Case{1041, true}}) {
    // A type stored as it is: its size on disk counts.
    const std::string path = dir.file("font" + std::to_string(c.size) + ".woff");
    // The content is just the letter F repeated, so the outcome depends on the size and not on
    // valid font data.
    gentest::write_file(path, std::string(c.size, 'F'));
    // A new log for each size keeps the message counts separate.
    MessageLog log;
    BuildFixture f(1);
    MediaCollection media(&f.build, true, nullptr, true, false, false);
    media.book_folder = u8(dir.path());
    TavoGenProvider* context = f.build.get_info_provider();
    // This must come before the item is requested, since the context looks the font up in the
    // collection it was given.
    context->set_media_collection(&media);
    bool rejected = !c.accepted;
    const uint16_t item = context->get_checked_media_index(u8(path), String(), 0, rejected);
    EXPECT_EQ(rejected, !c.accepted) << c.size;
    // 0xFFFF is the index that stands for no item.
    EXPECT_EQ(item != 0xFFFF, c.accepted) << c.size;
    EXPECT_EQ(f.build.has_embedded_fonts(), c.accepted) << c.size;
    EXPECT_EQ(log.with("warning 14030").size(), c.accepted ? 0u : 1u) << c.size;
    EXPECT_TRUE(f.build.is_warning_ok());
  }
}

TEST(TavoGenStreams, SourcePathsStayInsideThePackageFolder) {
  gentest::ScratchDir dir;
  BuildFixture f(1);
  // The folder of the package file is the root for all paths below. None of these files is
  // created, so the answers don't depend on what is on disk.
  f.build.source_path = u8(dir.file("book.opf"));
  struct Case {
    std::string path;
    const char* expected;  // nullptr: refused
  };
  // Absolute and relative paths both come out relative to the package folder. Dot segments are
  // folded before the check: text/../ch3.html ends up inside and is accepted, while
  // ../outside.html climbs out and is refused.
  const Case cases[] = {
      {dir.file("text/ch1.html"), "text/ch1.html"},
      {"text/ch2.html", "text/ch2.html"},
      {dir.file("text/../ch3.html"), "ch3.html"},
      {dir.file("../outside.html"), nullptr},
      {"../../etc/passwd", nullptr},
      {"/etc/passwd", nullptr},
  };
  for (const Case& c : cases) {
    MessageLog log;
    String out;
    const bool ok = f.build.resolve_source_path(u8(c.path), out);
    EXPECT_EQ(ok, c.expected != nullptr) << c.path;
    if (c.expected) {
      EXPECT_EQ(utf8(out), c.expected);
      EXPECT_TRUE(log.lines.empty());
    } else {
      // ASSERT guards the [0] on the next line, which would be out of range on an empty list.
      ASSERT_EQ(log.with("warning 14211").size(), 1u) << c.path;
      // The message quotes the path as the caller gave it, not a folded form.
      EXPECT_EQ(log.with("warning 14211")[0], "warning 14211 " + c.path);
    }
  }
}

TEST(TavoGenStreams, ResolutionsSwitchTheResourceContainerOnOnlyWhenAllParse) {
  struct Case {
    const char* list;
    bool on;
  };
  // Parts are separated by colons, and each needs exactly two numbers around one x. A wrong
  // separator, a third number or a missing width in one part keeps the container off.
  for (const Case c : {Case{"600x800:1200x1600", true}, Case{"600x800:1200-1600", false},
                       Case{"600x800x2", false}, Case{"x800", false}, Case{"600x800", true}}) {
    LinkResolver links;
    TavoGen build(1, &links, nullptr);
    build.add_resolutions(u8(c.list));
    EXPECT_EQ(build.is_resource_container_on(), c.on) << c.list;
  }
  // The parts before a bad one stay added.
  LinkResolver partial_links;
  TavoGen partial(1, &partial_links, nullptr);
  // 600x800 is added, 1200-1600 stops the parsing, and 300x400 behind it is never reached, which
  // leaves a count of 1.
  partial.add_resolutions(u8("600x800:1200-1600:300x400"));
  // The container can exist without being switched on, so callers need both questions.
  ASSERT_NE(partial.get_resource_container(), nullptr);
  EXPECT_EQ(partial.get_resource_container()->get_resolution_count(), 1u);
  LinkResolver links;
  TavoGen build(1, &links, nullptr);
  build.add_resolutions(String());
  EXPECT_FALSE(build.is_resource_container_on());
  // An empty list doesn't even create the container, unlike a list that fails halfway.
  EXPECT_EQ(build.get_resource_container(), nullptr);
}

}  // namespace
