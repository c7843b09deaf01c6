// TavoGen::generate: a build turned into a container, read back.
#include <dirent.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "GeneratorTestSupport.h"
#include "TavoGenTestSupport.h"
#include "converter/generator/HeaderCollection.h"
#include "converter/pipeline/MediaCollection.h"

namespace {

using gentest::BuildFixture;
using gentest::MessageLog;
using gentest::u8;

// EXTH items of record 0: type → values in order.
std::multimap<uint32_t, std::string> exth_items(const std::string& record0) {
  std::multimap<uint32_t, std::string> items;
  const uint32_t header = gentest::be32(record0, 20);
  // The length read at offset 20 counts from offset 16, where the header starts, so the items
  // begin directly behind it. A record without the "EXTH" mark there gives an empty result.
  const uint32_t at = 16 + header;
  if (record0.compare(at, 4, "EXTH") != 0) return items;
  const uint32_t count = gentest::be32(record0, at + 8);
  uint32_t p = at + 12;
  for (uint32_t i = 0; i < count && p + 8 <= record0.size(); ++i) {
    const uint32_t type = gentest::be32(record0, p);
    const uint32_t length = gentest::be32(record0, p + 4);
    // The stored length includes the 8 bytes of type and length, so a 4-byte value is stored with
    // 12. A length below 8 would make the subtraction below wrap around, and a length of 0 would
    // keep the loop on the same item.
    if (length < 8 || p + length > record0.size()) break;
    items.emplace(type, record0.substr(p + 8, length - 8));
    p += length;
  }
  return items;
}

struct Book {
  explicit Book(int32_t version) : f(version) {
    // Gives every book a title, because generate stops without one. The test for the missing title
    // clears it again.
    header.set_title(u8("A Title"));
    f.build.source_path = u8(dir.file("book.opf"));
  }
  // The tests see 0 for a clean build, 1 for a build with warnings, whose file is still written,
  // and 2 for a failed one.
  int32_t generate(int32_t document_type = 2, uint16_t language = 9) {
    return f.build.generate(u8(output()), &header, &media, nullptr, nullptr, 2, document_type,
                            language, 65001, 128, f.build.get_version_index() == 1, false, false,
                            false);
  }
  std::string output() const { return dir.file("out.book"); }
  // Reads the file from disk, so it has something to return only after generate has written it.
  std::string record0() const { return gentest::record_bytes(output(), 0); }

  // Declared first and therefore destroyed last: the folder outlives the build whose paths point
  // into it.
  gentest::ScratchDir dir;
  BuildFixture f;
  HeaderCollection header;
  MediaCollection media{nullptr, true, nullptr, true, false, false};
};

TEST(TavoGenGenerate, MissingTitleStopsBeforeAnythingIsWritten) {
  MessageLog log;
  Book book(0);
  book.header.set_title(String());
  book.f.write("<p>text</p>");
  EXPECT_EQ(book.generate(), 2);
  EXPECT_EQ(log.with("error"), std::vector<std::string>{"error 21011"});
  EXPECT_FALSE(gentest::file_exists(book.output()));
}

TEST(TavoGenGenerate, Version7TextIsClosedOnceUnlessPlainText) {
  struct Case {
    int32_t document_type;
    const char* tail;
  };
  // The text is written with html and body left open. Type 2 gets the closing tags appended once,
  // while type 517 comes back exactly as written.
  for (const Case c : {Case{2, "</body></html>"}, Case{517, ""}}) {
    MessageLog log;
    Book book(0);
    book.f.build.begin_source_file(u8(book.dir.file("ch1.html")), false);
    book.f.write("<html><body><p>Hello</p>");
    ASSERT_EQ(book.generate(c.document_type), 0) << c.document_type;
    std::string text;
    ASSERT_TRUE(gentest::read_book_text(book.output(), text));
    EXPECT_EQ(text, std::string("<html><body><p>Hello</p>") + c.tail);
    EXPECT_EQ(log.with("info 1032").size(), 1u);
    EXPECT_TRUE(log.with("error").empty());
  }
}

TEST(TavoGenGenerate, SlaveFlowsFollowTheMainText) {
  Book book(1);
  book.f.build.begin_source_file(u8(book.dir.file("ch1.html")), false);
  book.f.write("<p>main</p>");
  // The result is the number of the new flow. Flow 0 is the main text, so the first style sheet
  // becomes 1.
  ASSERT_EQ(book.f.build.add_stream_record(u8("p{margin:0}"), String(), 65001), 1);
  ASSERT_EQ(book.generate(), 0);
  // Record 0 counts the main text only; the flow table places the style
  // sheet behind it.
  EXPECT_EQ(gentest::be32(book.record0(), 4), 11u);
  std::string fdst;
  // The position of the flow table is not fixed, so the records after 0 are searched for its mark,
  // up to a limit that ends the loop if there is none.
  for (uint16_t n = 1; n < 64 && fdst.empty(); ++n) {
    const std::string record = gentest::record_bytes(book.output(), n);
    if (record.compare(0, 4, "FDST") == 0) fdst = record;
  }
  ASSERT_FALSE(fdst.empty());
  // Two flows, followed by their start and end pairs. "<p>main</p>" and "p{margin:0}" have 11
  // bytes each, which gives 0 to 11 and 11 to 22.
  ASSERT_EQ(gentest::be32(fdst, 8), 2u);
  EXPECT_EQ(gentest::be32(fdst, 12), 0u);
  EXPECT_EQ(gentest::be32(fdst, 16), 11u);
  EXPECT_EQ(gentest::be32(fdst, 20), 11u);
  EXPECT_EQ(gentest::be32(fdst, 24), 22u);
}

TEST(TavoGenGenerate, StartReadingLocation) {
  struct Case {
    const char* anchor;
    bool found;
  };
  for (const Case c : {Case{"ch2.html", true}, Case{"missing.html#nowhere", false}}) {
    MessageLog log;
    Book book(0);
    book.f.build.begin_source_file(u8(book.dir.file("ch1.html")), false);
    book.f.write("<p>front matter</p>");
    book.f.build.begin_source_file(u8(book.dir.file("ch2.html")), false);
    book.f.write("<p>chapter</p>");
    book.f.build.start_reading_anchor = u8(c.anchor);
    EXPECT_EQ(book.generate(), c.found ? 0 : 1) << c.anchor;
    const auto items = exth_items(book.record0());
    // Must stop the test on a mismatch, since the value is read through find below.
    ASSERT_EQ(items.count(116), c.found ? 1u : 0u) << c.anchor;
    if (c.found) {
      // "<p>front matter</p>" has 19 bytes, so the text of ch2.html starts at 19.
      EXPECT_EQ(gentest::be32(items.find(116)->second, 0), 19u);
    }
    EXPECT_EQ(log.with("warning 14003").size(), c.found ? 0u : 1u);
    EXPECT_EQ(log.with("info 1008").size(), 1u);
  }
}

TEST(TavoGenGenerate, WarningsOfTheBuildGiveResultOne) {
  MessageLog log;
  Book book(0);
  book.f.build.begin_source_file(u8(book.dir.file("ch1.html")), false);
  book.f.write("<p>x</p>");
  // The empty title is reported here, before generate runs, and still turns the result of generate
  // into 1.
  book.f.build.add_guide_item(String(), u8("toc"), u8("toc.html"), String(), 65001);
  EXPECT_EQ(book.generate(), 1);
  EXPECT_EQ(log.with("info 1033").size(), 1u);
}

TEST(TavoGenGenerate, Version8GuideGoesToTheGuideIndex) {
  MessageLog log;
  Book book(1);
  book.f.build.begin_source_file(u8(book.dir.file("ch1.html")), false);
  book.f.write("<p>x</p>");
  book.f.build.add_guide_item(u8("Start"), u8("text"), u8("ch1.html"), String(), 65001);
  book.f.build.add_guide_item(u8("Again"), u8("text"), u8("ch1.html"), String(), 65001);
  book.f.build.add_guide_item(u8("Lost"), u8("toc"), u8("nowhere.html"), String(), 65001);
  // The result is left unchecked, as the refused second item already logs a warning.
  book.generate();
  // The second item of a type is refused; one that resolves nowhere is
  // skipped without a word.
  EXPECT_EQ(log.with("warning 14023"), std::vector<std::string>{"warning 14023 text"});
  EXPECT_EQ(log.with("info 1009").size(), 1u);
}

// Item 528 marks a book whose embedded fonts were all written as TrueType:
// not with a font of CFF outlines, and not twice.
TEST(TavoGenGenerate, FontsMarkedOnlyForTrueTypeOutlines) {
  // An sfnt with one table record: the outline table names the kind.
  auto font_bytes = [](const char* table) {
    // The length is given because the bytes contain zeros, at which a plain literal would end. Six
    // more zeros fill the 12-byte header, so the table name lands where the first table record
    // begins.
    std::string bytes("\x00\x01\x00\x00\x00\x01", 6);
    bytes += std::string(6, '\0');
    bytes += table;
    return bytes + std::string(2000, '\0');
  };
  struct Case {
    const char* name;
    std::string magic;
    bool given;
    size_t items;
  };
  const Case cases[] = {
      {"truetype", font_bytes("glyf"), false, 1},
      {"cff", font_bytes("CFF "), false, 0},
      {"truetype, item given", font_bytes("glyf"), true, 1},
  };
  for (const Case& c : cases) {
    Book book(1);
    book.f.build.begin_source_file(u8(book.dir.file("ch1.html")), false);
    book.f.write("<p>x</p>");
    const std::string font = book.dir.file("font.ttf");
    gentest::write_file(font, c.magic);
    book.media.book_folder = u8(book.dir.path());
    int32_t item = -1;
    ASSERT_TRUE(book.media.add_media(u8(font), String(), item, String(), false, false, 0, 0,
                                     kMediaFont, kMediaFont));
    if (c.given)
      book.header.add_text_item(u8("true"), static_cast<EExtraHeaderDataType>(528), 65001);
    // Warnings are accepted here; the test needs just a written file to read the items from.
    EXPECT_NE(book.generate(), 2) << c.name;
    const auto items = exth_items(book.record0());
    ASSERT_EQ(items.count(528), c.items) << c.name;
    if (c.items) {
      EXPECT_EQ(items.find(528)->second, "true") << c.name;
    }
  }
}

// The text stream file removed under the build: the build fails instead of
// claiming success without text.
TEST(TavoGenGenerate, TextThatCannotBeReadAgainFailsTheBuild) {
  MessageLog log;
  Book book(0);
  const std::string marker = "<p>unique-marker-text</p>";
  book.f.write(marker);
  // Brings the text to disk, since the search below recognises the stream's file by its content.
  book.f.build.get_text_stream().Flush();
  const std::string base = gentest::TemporaryBaseEnvironment::base();
  DIR* folder = opendir(base.c_str());
  ASSERT_NE(folder, nullptr);
  bool removed = false;
  while (dirent* entry = readdir(folder)) {
    const std::string path = base + "/" + entry->d_name;
    // The name prefix alone is not enough: other temporary files may lie in the same folder, and
    // removing one of those would leave the text readable.
    if (std::string(entry->d_name).rfind("TAVO_TMP-", 0) == 0 && gentest::read_file(path) == marker)
      removed = std::remove(path.c_str()) == 0;
  }
  closedir(folder);
  // Without this check a search that found nothing would leave the build intact and the failure
  // below unexplained.
  ASSERT_TRUE(removed);
  EXPECT_EQ(book.generate(), 2);
  EXPECT_EQ(log.with("error 21009").size(), 1u);
  EXPECT_TRUE(log.with("info 1032").empty());
  EXPECT_EQ(log.with("info 1034").size(), 1u);
}

// Two builds generated at once over one media collection (as the two
// build threads of a conversion run them).
TEST(TavoGenGenerate, TwoBuildsAtOnceShareTheMediaCollection) {
  gentest::ScratchDir dir;
  MediaCollection media(nullptr, true, nullptr, true, false, false);
  // Each build gets its own header collection; the media collection is the one object that both
  // threads are handed.
  HeaderCollection header7;
  HeaderCollection header8;
  header7.set_title(u8("Shared"));
  header8.set_title(u8("Shared"));
  BuildFixture v7(0);
  BuildFixture v8(1);
  for (BuildFixture* f : {&v7, &v8}) {
    f->build.begin_source_file(u8(dir.file("ch1.html")), false);
    f->write("<p>both versions</p>");
  }
  // Starts at -1, which is none of the expected results, so a slot left unwritten fails the test.
  // Each thread writes its own element, and both are read after the joins.
  int32_t results[2] = {-1, -1};
  std::thread t7([&] {
    results[0] = v7.build.generate(u8(dir.file("v7.book")), &header7, &media, nullptr, nullptr, 2,
                                   2, 9, 65001, 128, false, true, true, true);
  });
  std::thread t8([&] {
    results[1] = v8.build.generate(u8(dir.file("v8.book")), &header8, &media, nullptr, nullptr, 2,
                                   2, 9, 65001, 128, true, false, false, true);
  });
  t7.join();
  t8.join();
  EXPECT_EQ(results[0], 0);
  EXPECT_EQ(results[1], 0);
}

}  // namespace
