// The single auxiliary records PAGE, POSI and SRCS of an assembled book.
// (Apart from the media tests: the position map's header and the message
// catalogue's both name a FragmentPosition.)
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Foundation/BookBytes.h"
#include "GeneratorTestSupport.h"
#include "converter/generator/TavoAssembler.h"
#include "converter/importers/PageMapBuilder.h"
#include "converter/importers/PositionMap.h"
#include "converter/pipeline/SourceAdder.h"

namespace {

using gentest::be32;
using gentest::record_bytes;
using gentest::ScratchDir;

// Record 0 holds this value in a record-number field when the book has no such record.
constexpr uint32_t kNone = 0xFFFFFFFFu;

struct Book {
  bool ok = false;
  std::string path;
  std::string record0;
};

// Runs fill between the format setup and the text records, then finishes the book. A failed open
// returns at once with ok false and record0 empty.
Book write_book(const ScratchDir& dir, const std::function<void(TavoAssembler&)>& fill) {
  Book book;
  book.path = dir.file("book.pdb");
  {
    TavoAssembler a;
    if (!a.open(String(book.path.c_str(), String::ENC_UTF8), 2)) return book;
    a.set_book_format(2, 65001, 9);
    fill(a);
    const std::string text = "<p>text</p>";
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    a.write_text_records(bytes, static_cast<uint32_t>(text.size()));
    book.ok = a.assemble(bytes, static_cast<uint32_t>(text.size()));
    // save() stands first so that it runs even after a failed assemble; ok needs both to succeed.
    book.ok = a.save() && book.ok;
  }
  // The block above has ended, so the assembler is destroyed before the file is read back.
  if (book.ok) book.record0 = record_bytes(book.path, 0);
  return book;
}

// PAGE, POSI and SRCS: only what there is to write reaches the book.
TEST(TavoAssemblerAuxiliaryTest, OnlyWhatThereIsReachesTheBook) {
  ScratchDir dir;
  struct Case {
    const char* what;
    std::function<void(TavoAssembler&)> fill;
    const char* tag;  // the one auxiliary record expected, or null
    int32_t warning;
  };
  PageMapBuilder empty_map;
  SourceAdder unbuilt(String(dir.file("book.opf").c_str(), String::ENC_UTF8));
  // The two packers differ in the second argument: with 2 the absent archive gives warning 14011,
  // with 5 write_sources stays silent.
  unbuilt.set_mode(true, 2);
  SourceAdder off(String(dir.file("book.opf").c_str(), String::ENC_UTF8));
  off.set_mode(true, 5);
  const Case cases[] = {
      {"no page map", [](TavoAssembler& a) { EXPECT_FALSE(a.write_page_map(nullptr)); }, nullptr,
       0},
      {"a page map without pages",
       [&](TavoAssembler& a) { EXPECT_FALSE(a.write_page_map(&empty_map)); }, nullptr, 0},
      {"positions not wanted", [](TavoAssembler& a) { EXPECT_FALSE(a.write_positions(7, false)); },
       nullptr, 0},
      {"positions",
       [](TavoAssembler& a) {
         // The map is one shared instance, so it is cleared before use and again after writing;
         // otherwise its pairs would still be there for later tests.
         PositionMap& map = PositionMap::instance();
         map.clear();
         map.add_offset_pair(0, 0);
         map.add_offset_pair(150, 170);
         EXPECT_TRUE(a.write_positions(7, true));
         map.clear();
       },
       "POSI", 0},
      {"no source packer", [](TavoAssembler& a) { a.write_sources(nullptr); }, nullptr, 0},
      {"packing switched off", [&](TavoAssembler& a) { a.write_sources(&off); }, nullptr, 0},
      {"no archive", [&](TavoAssembler& a) { a.write_sources(&unbuilt); }, nullptr, 14011},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int32_t warning = 0;
    const Book book = write_book(dir, [&](TavoAssembler& a) {
      c.fill(a);
      // Read right after the case's own call, so a warning from the text records or the assembly
      // is not counted.
      warning = a.get_warning();
    });
    ASSERT_TRUE(book.ok);
    // Field 224 holds the first auxiliary record's number and field 228 how many there are.
    const uint32_t first = be32(book.record0, 224);
    if (!c.tag) {
      EXPECT_EQ(first, kNone);
      EXPECT_EQ(be32(book.record0, 228), 0u);
    } else {
      ASSERT_NE(first, kNone);
      EXPECT_EQ(be32(book.record0, 228), 1u);
      const std::string r = record_bytes(book.path, static_cast<uint16_t>(first));
      EXPECT_EQ(r.substr(0, 4), c.tag);
      // The word after the tag is 8, the offset at which the content starts: its opening brace
      // sits at byte 8.
      EXPECT_EQ(be32(r, 4), 8u);
      EXPECT_EQ(r.substr(8, 1), "{");
    }
    EXPECT_EQ(warning, c.warning);
  }
}

}  // namespace
