// The media collection: item numbering, placeholders, the item limit, the
// cover, package audio and video, the version-7 patch, emitting, and the
// book-folder test.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "Foundation/Memory.h"
#include "Foundation/OpenFlags.h"
#include "SystemUnix/RawFile.h"
#include "converter/generator/TavoAssembler.h"
#include "converter/pipeline/MediaCollection.h"
#include "converter/pipeline/MediaTag.h"
#include "converter/pipeline/PipelineTestSupport.h"
#include "converter/pipeline/media/MediaTestSupport.h"
#include "support/ImageSamples.h"

using media_test::ScratchFolder;
using media_test::u8;
using pipeline_test::MessageLog;

namespace {

// The font-record writer's part that the collection relies on: a font
// whose file holds a "CFF " table tag gets status 1, any other font 2.
std::vector<std::string> gWrittenRecords;

}  // namespace

// Defined in this test program so that emitting runs without the real writer. It stands between
// two unnamed namespaces because a member of a global class cannot be defined inside one. Every
// path is noted, while the status is set for fonts alone, by searching the whole file for the tag.
void TavoAssembler::add_media_record(SMediaReference& item, int32_t) {
  const std::string path = media_test::utf8(item.path);
  gWrittenRecords.push_back(path);
  if (item.desc.kind == kMediaFont)
    item.font_status = media_test::read_file(path).find("CFF ") != std::string::npos ? 1 : 2;
}

namespace {

// Filled by position, so the order of the fields matters: in {"a.png", 34, 33, 0, 240} the 0 is
// the width and the 240 the height. Zero in both asks for no bounds.
struct Request {
  std::string path;  // relative to the scratch folder unless empty or absolute
  int32_t kind;
  int32_t placeholder;
  uint32_t width = 0;
  uint32_t height = 0;
  bool jpeg = true;
  std::string mime = "";
};

// Holds a scratch folder, the message log and one collection. Tests that need a clean numbering or
// other constructor flags build a collection of their own on the same target.
class MediaCollectionTest : public ::testing::Test {
 protected:
  MediaCollectionTest() : media(&target, true, nullptr, true, false, false) {}

  std::string full(const std::string& path) const {
    return path.empty() || path[0] == '/' ? path : folder / path;
  }
  // Asks for one item and returns its number. The start value -7 is neither an item number nor the
  // -1 of a missing file, so it shows up if add_media leaves the number unset.
  int32_t add(const Request& r, bool* ok = nullptr) {
    int32_t record = -7;
    // Fonts are asked for without the unsupported-format warning.
    const bool result =
        media.add_media(u8(full(r.path)), u8(r.mime), record, String(), r.kind != kMediaFont,
                        r.jpeg, r.width, r.height, r.kind, r.placeholder);
    if (ok != nullptr) *ok = result;
    return record;
  }
  // Returns all logged lines, not just warnings, with the scratch folder's path replaced by F,
  // because that path is not known when the expected texts are written.
  std::vector<std::string> warnings() const {
    std::vector<std::string> out;
    for (const std::string& line : log.lines) {
      std::string l = line;
      const size_t at = l.find(folder.path());
      if (at != std::string::npos) l.replace(at, folder.path().size(), "F");
      out.push_back(l);
    }
    return out;
  }

  // The order matters: media gets the address of target, so target has to be built first. At the
  // end media goes first, while target, the log and the folder with its files still exist.
  ScratchFolder folder;
  MessageLog log;
  Error target;
  MediaCollection media;
};

TEST_F(MediaCollectionTest, NumbersItemsAndSharesPlaceholders) {
  folder.write("a.png", imagetest::png_bytes(imagetest::photo(20, 10), false));
  folder.write("notes.txt", "text");
  folder.write("song.mp3", "ID3");
  struct Case {
    const char* name;
    std::vector<Request> requests;
    std::vector<int32_t> records;
    uint32_t items;
    std::vector<std::string> messages;
  };
  // Path, bounds and JPEG flag together tell items apart, so a height of 240 makes a second item
  // of a.png. A.PNG gets number 0 with no warning, so names are matched without regard to case.
  // Missing pictures each get a warning but share one placeholder item for each placeholder kind,
  // which is why y.jpg in the last case returns to 0. Missing audio has no placeholder and gets
  // -1.
  const std::vector<Case> cases = {
      {"one item for both versions, two with bounds",
       {{"a.png", 34, 33}, {"a.png", 34, 33}, {"a.png", 34, 33, 0, 240}, {"A.PNG", 34, 33}},
       {0, 0, 1, 0},
       2,
       {}},
      {"JPEG flag tells items apart",
       {{"a.png", 34, 33}, {"a.png", 34, 33, 0, 0, false}},
       {0, 1},
       2,
       {}},
      {"three missing images, one placeholder",
       {{"x.jpg", 34, 33}, {"y.jpg", 34, 33}, {"z.gif", 34, 33}},
       {0, 0, 0},
       1,
       {"warning 14010 F/x.jpg", "warning 14010 F/y.jpg", "warning 14010 F/z.gif"}},
      {"missing audio gets no item", {{"gone.mp3", 35, 33}}, {-1}, 0, {"warning 14010 F/gone.mp3"}},
      {"existing audio", {{"song.mp3", 35, 33}, {"song.mp3", 35, 33}}, {0, 0}, 1, {}},
      {"the built-in audio icon", {{"", 34, 35}, {"", 34, 35}}, {0, 0}, 1, {}},
      {"unsupported file once, then the placeholder",
       {{"notes.txt", 34, 33}, {"notes.txt", 34, 33}, {"missing.png", 34, 33}},
       {0, 0, 0},
       1,
       {"warning 14012 F/notes.txt", "warning 14010 F/missing.png"}},
      {"an empty path", {{"", 34, 33}}, {0}, 1, {"warning 14009"}},
      {"placeholder kinds are kept apart",
       {{"x.jpg", 34, 33}, {"", 34, 35}, {"", 34, 36}, {"y.jpg", 34, 33}},
       {0, 1, 2, 0},
       3,
       {"warning 14010 F/x.jpg", "warning 14010 F/y.jpg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.lines.clear();
    // A new collection for each case, because both the numbers and the warnings already given
    // depend on earlier requests.
    MediaCollection fresh(&target, true, nullptr, true, false, false);
    std::vector<int32_t> records;
    for (const Request& r : c.requests) {
      int32_t record = -7;
      // True even for missing and unsupported files: those are reported by a warning and the
      // number, not by the result.
      EXPECT_TRUE(fresh.add_media(u8(full(r.path)), u8(r.mime), record, String(), true, r.jpeg,
                                  r.width, r.height, r.kind, r.placeholder));
      records.push_back(record);
    }
    EXPECT_EQ(records, c.records);
    EXPECT_EQ(fresh.get_item_count(), c.items);
    EXPECT_EQ(warnings(), c.messages);
  }
}

TEST_F(MediaCollectionTest, KindsFromMimeTypesAndRequests) {
  folder.write("clip.bin", "data");
  folder.write("font.otf", std::string(2000, 'f'));
  // The first two ask for the same file as kind 34 with different MIME types. The video type
  // overrides the requested kind, and the two become separate items.
  const Request requests[] = {
      {"clip.bin", 34, 33, 0, 0, true, "video/mp4"},
      {"clip.bin", 34, 33, 0, 0, true, "image/png"},
      {"font.otf", 200, 200},
  };
  for (const Request& r : requests) add(r);
  ASSERT_EQ(media.get_item_count(), 3u);
  EXPECT_EQ(media.get_item(0).desc.kind, 36u);
  EXPECT_EQ(media_test::utf8(media.get_item(0).mime_type), "video/mp4");
  EXPECT_EQ(media.get_item(1).desc.kind, 34u);
  EXPECT_EQ(media.get_item(2).desc.kind, 200u);
  // The status a font has until it is emitted; the record writer then turns it into 1 or 2.
  EXPECT_EQ(media.get_item(2).font_status, 3);
  // The stored number counts from one, so item 1 holds 2.
  EXPECT_EQ(media.get_item(1).desc.record_plus_one, 2u);
  // Past the end: an empty item.
  EXPECT_TRUE(media.get_item(99).path.is_empty());
}

TEST_F(MediaCollectionTest, TextResourceKeepsItsText) {
  int32_t record = -1;
  EXPECT_TRUE(media.add_media(u8(folder / "spine.bin"), u8("text/plain"), record,
                              u8("size=V8&version=1&type=1"), true, true, 0, 0, 231, 33));
  // The call succeeds all the same, and it uses up no number: the file gets 0 once it exists.
  EXPECT_EQ(record, -1) << "a missing resource file gets no item";
  folder.write("spine.bin", "x");
  EXPECT_TRUE(media.add_media(u8(folder / "spine.bin"), u8("text/plain"), record,
                              u8("size=V8&version=1&type=1"), true, true, 0, 0, 231, 33));
  EXPECT_EQ(record, 0);
  const SMediaReference item = media.get_item(0);
  EXPECT_EQ(item.desc.kind, 231u);
  EXPECT_EQ(media_test::utf8(item.resource_text), "size=V8&version=1&type=1");
}

TEST_F(MediaCollectionTest, StopsAtTheItemLimit) {
  // Fonts are not checked for existence: no files needed.
  bool ok = false;
  // The assertions stop at the first wrong number; expectations would go on and report up to 99999
  // failures.
  for (uint32_t i = 0; i < MediaCollection::kMaxItems; ++i) {
    const int32_t record = add({"/f/" + std::to_string(i) + ".ttf", 200, 200}, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(record, static_cast<int32_t>(i));
  }
  // Numbers are written into the text with five digits and count from one, so 99999 is also the
  // highest that fits there.
  EXPECT_EQ(media.get_item_count(), 99999u);
  EXPECT_TRUE(log.lines.empty());
  // Past the limit the call itself fails, unlike for a missing file, and the error names the path
  // that found no place.
  add({"/f/last.ttf", 200, 200}, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(log.lines, std::vector<std::string>{"error 21005 /f/last.ttf"});
  // A file already registered still gets its number.
  EXPECT_EQ(add({"/f/17.ttf", 200, 200}, &ok), 17);
  EXPECT_TRUE(ok);
}

TEST_F(MediaCollectionTest, CoverAndThumbnail) {
  folder.write("cover.png", imagetest::png_bytes(imagetest::photo(400, 800), false));
  media.cover_path = u8(folder / "cover.png");
  int32_t cover = -1, thumbnail = -1;
  // Starts as true so that add_cover is seen to clear it.
  bool fake = true;
  EXPECT_TRUE(media.add_cover(cover, thumbnail, fake));
  EXPECT_EQ(cover, 0);
  // The same picture gives two items: the full size first, then a thumbnail bounded to a height of
  // 240, with the width left open.
  EXPECT_EQ(thumbnail, 1);
  EXPECT_FALSE(fake);
  EXPECT_EQ(warnings(), std::vector<std::string>{"warning 14019 F/cover.png"});
  const SMediaReference thumb = media.get_item(1);
  EXPECT_EQ(thumb.width, 0u);
  EXPECT_EQ(thumb.height, 240u);
  EXPECT_TRUE(thumb.jpeg);

  struct Case {
    std::string name;
    std::string content;
    std::vector<std::string> messages;
    bool fake;
  };
  const std::vector<Case> cases = {
      {"", "", {"warning 14016"}, false},
      // Full size and thumbnail are asked for apart: 14010 for each.
      {"gone.jpg",
       "",
       {"warning 14017 F/gone.jpg", "warning 14010 F/gone.jpg", "warning 14010 F/gone.jpg"},
       false},
      {"bad.jpg", "not an image", {"warning 14018 F/bad.jpg"}, false},
      {"big.fake.png", std::string(), {}, true},
  };
  folder.write("bad.jpg", "not an image");
  folder.write("big.fake.png", imagetest::png_bytes(imagetest::photo(600, 800), false));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.lines.clear();
    MediaCollection fresh(&target, true, nullptr, true, false, false);
    fresh.cover_path = c.name.empty() ? String() : u8(folder / c.name);
    bool made_up = false;
    // The call fails just for an empty path. A missing or unreadable cover gives warnings and
    // still returns true.
    EXPECT_EQ(fresh.add_cover(cover, thumbnail, made_up), !c.name.empty());
    EXPECT_EQ(made_up, c.fake);
    EXPECT_EQ(warnings(), c.messages);
  }
}

// Both versions of a build ask for the cover: the second call gives the
// same items and warnings, and a cover named anew is checked anew.
TEST_F(MediaCollectionTest, CoverAskedAgain) {
  folder.write("small.png", imagetest::png_bytes(imagetest::photo(40, 60), false));
  folder.write("large.png", imagetest::png_bytes(imagetest::photo(500, 520), false));
  folder.write("bad.png", "not an image");
  const struct {
    std::string name;
    std::string message;
  } cases[] = {
      {"small.png", "warning 14019 F/small.png"},
      {"large.png", ""},
      {"bad.png", "warning 14018 F/bad.png"},
      {"small.png", "warning 14019 F/small.png"},
  };
  // Kept across all four covers, so small.png comes back after two others and has to warn again,
  // although its items exist already.
  MediaCollection same(&target, true, nullptr, true, false, false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    same.cover_path = u8(folder / c.name);
    int32_t first[2] = {-1, -1};
    int32_t again[2] = {-1, -1};
    bool fake = true;
    for (int32_t* numbers : {first, again}) {
      // Emptied before both calls, so the second has to give the warning itself and not merely
      // leave the first one standing.
      log.lines.clear();
      ASSERT_TRUE(same.add_cover(numbers[0], numbers[1], fake));
      EXPECT_FALSE(fake);
      EXPECT_EQ(warnings(), c.message.empty() ? std::vector<std::string>{}
                                              : std::vector<std::string>{c.message});
    }
    // Without this, two failed calls that both leave -1 would pass as equal.
    EXPECT_GE(first[0], 0);
    EXPECT_EQ(first[0], again[0]);
    EXPECT_EQ(first[1], again[1]);
  }
}

TEST_F(MediaCollectionTest, PackageAudioAndVideo) {
  folder.write("a.mp3", "ID3");
  folder.write("v.mp4", "mp4");
  folder.write("p.svg", "<svg/>");
  EXPECT_TRUE(media.add_audio_video(u8(folder / "a.mp3"), u8("audio/mpeg"), true));
  // The MIME type is matched whatever its case.
  EXPECT_TRUE(media.add_audio_video(u8(folder / "v.mp4"), u8("VIDEO/MP4"), true));
  // A picture is turned down without a message, whereas the missing sound file below is turned
  // down with warning 14010.
  EXPECT_FALSE(media.add_audio_video(u8(folder / "p.svg"), u8("image/svg+xml"), true));
  EXPECT_FALSE(media.add_audio_video(u8(folder / "none.mp3"), u8("audio/mpeg"), true));
  ASSERT_EQ(media.get_item_count(), 2u);
  EXPECT_EQ(media.get_item(0).desc.kind, 35u);
  EXPECT_EQ(media.get_item(1).desc.kind, 36u);
  EXPECT_EQ(warnings(), std::vector<std::string>{"warning 14010 F/none.mp3"});

  // The fourth argument is false here. The call then reports success without adding an item or
  // complaining, even for a file that does not exist.
  MediaCollection off(&target, true, nullptr, false, false, false);
  EXPECT_TRUE(off.add_audio_video(u8(folder / "none.mp3"), u8("audio/mpeg"), true));
  EXPECT_EQ(off.get_item_count(), 0u);
}

// A path that leaves the book folder gives a placeholder and a warning when it comes from a tag,
// and a plain refusal when it comes from the package.
TEST_F(MediaCollectionTest, RefusesPathsOutsideTheBook) {
  ScratchFolder other;
  const std::string outside =
      other.write("secret.png", imagetest::png_bytes(imagetest::photo(8, 8), false));
  folder.write("in.png", imagetest::png_bytes(imagetest::photo(8, 8), false));
  media.book_folder = u8(folder.path());
  MediaTag tag;
  // The path starts with the book folder's own name, then climbs: sub and the first dot-dot cancel
  // out, and the second leads to the parent. The other folder's path follows without its first
  // five characters, the length of "/tmp/", so both folders are expected directly below /tmp.
  tag.file = u8(folder.path() + "/sub/../../" + other.path().substr(5) + "/secret.png");
  tag.kind = 34;
  ASSERT_TRUE(media.resolve_media_tag(nullptr, tag, u8(folder / "c.html"), 33, false));
  EXPECT_EQ(tag.item, 0);
  SMediaReference item = media.get_item(0);
  EXPECT_TRUE(item.placeholder);
  EXPECT_TRUE(item.path.is_empty()) << "the refused path is not kept";
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].rfind("warning 14211 ", 0), 0u);

  MediaTag inside;
  inside.file = u8(folder / "in.png");
  ASSERT_TRUE(media.resolve_media_tag(nullptr, inside, u8(folder / "c.html"), 33, false));
  // The placeholder took number 0, so the accepted picture is the next item.
  EXPECT_EQ(inside.item, 1);
  EXPECT_FALSE(media.get_item(1).placeholder);

  EXPECT_FALSE(media.add_audio_video(u8(outside), u8("audio/mpeg"), true));
  EXPECT_EQ(media.get_item_count(), 2u);
}

TEST_F(MediaCollectionTest, PatchesVersion7References) {
  folder.write("a.png", imagetest::png_bytes(imagetest::photo(8, 8), false));
  folder.write("b.png", imagetest::png_bytes(imagetest::photo(9, 9), false));
  const std::string text_path = folder / "text";
  folder.write("text", std::string(40, '.'));
  struct Placed {
    const char* file;
    uint32_t position;
    bool absolute;
    bool skip;
  };
  // Offsets into 40 dots. Item 0 becomes 00001 at 2, since the written number counts from one.
  // b.png is relative, so its 10 is added to the base of 100 and 00002 lands at 110. The third is
  // marked to be skipped, and the missing sound file has no item, so the dots at 20 and 30 stay.
  const Placed placed[] = {{"a.png", 2, true, false},
                           {"b.png", 10, false, false},
                           {"a.png", 20, true, true},
                           {"gone.mp3", 30, true, false}};
  for (const Placed& p : placed) {
    MediaTag tag;
    tag.file = u8(folder / p.file);
    tag.kind = std::string(p.file).find(".mp3") != std::string::npos ? 35 : 34;
    tag.position.offset = p.position;
    tag.absolute = p.absolute;
    tag.skip = p.skip;
    // This has to come before the patch: resolving notes each tag's position and item, and
    // write_recindexes works from those.
    ASSERT_TRUE(media.resolve_media_tag(nullptr, tag, u8(folder / "c.html"), 33, true));
  }
  RawFile text;
  ASSERT_TRUE(text.Open(text_path.c_str(), OPEN_READ_WRITE, 0));
  media.write_recindexes(text, 7, 100);
  text.Close();
  // b.png is not absolute: base offset 100 puts it past the text's end.
  const std::string written = media_test::read_file(text_path);
  EXPECT_EQ(written.substr(0, 20), "..00001.............");
  EXPECT_EQ(written.substr(20, 20), "....................");
  EXPECT_EQ(written.substr(110, 5), "00002");
}

TEST_F(MediaCollectionTest, EmitsEveryItemAndTellsFontStatus) {
  folder.write("plain.ttf", std::string(2000, 'x'));
  folder.write("cff.otf", "OTTO....CFF " + std::string(2000, 'x'));
  folder.write("a.png", imagetest::png_bytes(imagetest::photo(8, 8), false));
  add({"a.png", 34, 33});
  add({"plain.ttf", 200, 200});
  // Before emitting, the font still has status 3, so the answer is false. It turns true when the
  // record writer has seen the font.
  EXPECT_FALSE(media.has_status_at_most_2());
  // The list is shared by the whole program, so it is emptied before its entries are counted.
  gWrittenRecords.clear();
  TavoAssembler assembler;
  for (uint32_t n = 0; n < media.get_item_count(); ++n)
    media.emit_media(assembler, n, 0, true, false, false);
  EXPECT_EQ(gWrittenRecords.size(), 2u);
  // plain.ttf has no CFF table tag and gets status 2: at most 2, but not 1.
  EXPECT_TRUE(media.has_status_at_most_2());
  EXPECT_FALSE(media.has_status(1)) << "EXTH 528 is written";
  EXPECT_EQ(media.get_item(1).item, 1u);
  EXPECT_EQ(media.get_item(1).desc.emitted, 1u);

  // One CFF font among the items is enough to change the answer of has_status(1).
  add({"cff.otf", 200, 200});
  media.emit_media(assembler, 2, 0, true, false, false);
  EXPECT_TRUE(media.has_status(1)) << "a CFF font: EXTH 528 is not written";
  // Both build flags set: the record is not written here.
  gWrittenRecords.clear();
  media.emit_media(assembler, 0, 0, true, true, true);
  EXPECT_TRUE(gWrittenRecords.empty());
  // The log also tells which kind was emitted: 1013 for the picture, 1014 for the font.
  const std::vector<std::string> infos(log.lines.begin(), log.lines.end());
  EXPECT_NE(std::find(infos.begin(), infos.end(), "info 1013 " + (folder / "a.png")), infos.end());
  EXPECT_NE(std::find(infos.begin(), infos.end(), "info 1014 " + (folder / "plain.ttf")),
            infos.end());
}

// Failing allocation N while an item is emitted: the item's entry is kept,
// or the assembler holds the memory error; never a silent loss.
TEST_F(MediaCollectionTest, EmittedEntryIsKeptOrTheFailureRecorded) {
  folder.write("a.png", imagetest::png_bytes(imagetest::photo(8, 8), false));
  add({"a.png", 34, 33});
  // Fails the first allocation, then the second and so on, with a new assembler each time. The
  // loop ends with the first run that needs no more than n allocations, so no failure was injected
  // and every one before has been tried.
  for (long n = 0;; ++n) {
    TavoAssembler assembler;
    // The counter keeps running from pass to pass, so the difference tells whether this one had a
    // failure.
    const long before = f_injected_failures();
    {
      // The scope closes before the checks, so that reading the result and building its messages
      // do not run into the failing allocation.
      AllocationFailureScope fail(n);
      media.emit_media(assembler, 0, 0, true, true, true);
    }
    const long injected = f_injected_failures() - before;
    EXPECT_TRUE(assembler.get_media_entry_count() == 1 ||
                assembler.get_error() == Error::kErrContainerMemory)
        << "allocation " << n;
    if (injected == 0) break;
  }
}

TEST_F(MediaCollectionTest, DeletesTemporaryFilesWhenDestroyed) {
  const std::string a = folder.write("t1.tmp", "x");
  const std::string b = folder.write("t2.tmp", "y");
  {
    // Lives in a block of its own, because its destructor does the deleting and the files are
    // checked afterwards.
    MediaCollection scoped(&target, true, nullptr, true, false, false);
    scoped.add_temp_file(u8(a));
    // An empty path must neither fail nor keep the file added after it from being deleted.
    scoped.add_temp_file(String());
    scoped.add_temp_file(u8(b));
  }
  EXPECT_FALSE(std::filesystem::exists(a));
  EXPECT_FALSE(std::filesystem::exists(b));
}

// Two threads ask for the same 20 files at once, five rounds each. If looking up and adding were
// not one step, both could add the same file and the count would exceed 20.
TEST_F(MediaCollectionTest, TwoThreadsShareItems) {
  std::vector<std::string> files;
  for (int i = 0; i < 20; ++i)
    files.push_back(folder.write("i" + std::to_string(i) + ".png",
                                 imagetest::png_bytes(imagetest::photo(4, 4), false)));
  // One list for each thread, so the lists need no lock of their own; they are read after both
  // threads have been joined.
  std::vector<int32_t> seen[2];
  auto work = [&](int which) {
    for (int round = 0; round < 5; ++round)
      for (const std::string& file : files) {
        MediaTag tag;
        tag.file = u8(file);
        EXPECT_TRUE(media.resolve_media_tag(nullptr, tag, u8(folder / "c.html"), 33, which == 0));
        seen[which].push_back(tag.item);
      }
  };
  std::thread first(work, 0), second(work, 1);
  first.join();
  second.join();
  EXPECT_EQ(media.get_item_count(), files.size());
  // Which number a file gets depends on timing, so the test compares the two lists with each other
  // and not with fixed numbers.
  EXPECT_EQ(seen[0], seen[1]);
}

}  // namespace
