// GenBase: generated books written, opened as documents and read back;
// record layout of full records and their multibyte trailing entries;
// templates, links and escaping.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "Foundation/Memory.h"
#include "TavoFormat/EBookPDB.h"
#include "TavoFormat/EBookPDBDocument.h"
#include "TavoFormat/GenBase.h"
#include "TextBookSupport.h"

namespace {

// Copies a record out while it is locked, then unlocks and releases it, so callers hold no pointer
// into the database. A record that does not exist gives "<missing>", which fails a comparison with
// readable text.
std::string record_bytes(PalmDatabase& database, uint16_t number) {
  PalmRecord* record = database.GetRecord(number);
  if (record == nullptr) return "<missing>";
  std::string bytes(reinterpret_cast<const char*>(record->Lock()), record->GetSize());
  record->Unlock();
  database.ReleaseRecord(record, false);
  return bytes;
}

const unsigned char* u(const std::string& text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

// Each byte goes through uint8_t first, since a signed char such as 0xFF would widen to 0xFFFFFFFF
// and swamp the other bytes. The caller must make sure that offset + 3 lies inside the string.
uint32_t be32_at(const std::string& bytes, size_t offset) {
  return static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + 1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + 2])) << 8 |
         static_cast<uint8_t>(bytes[offset + 3]);
}

// Eight characters that stand for the link target of anchor id.
std::string marker(uint32_t id) {
  // Ids up to 999999 give exactly eight characters, the width of a written link target: marker(5)
  // is "@000005@". The zero padding and the closing sign keep id 1 from matching inside id 10.
  char text[16];
  std::snprintf(text, sizeof text, "@%06u@", id);
  return text;
}

std::string eight_digits(uint32_t value) {
  // Link targets are decimal text positions padded with zeros, so 1234 becomes "00001234".
  char text[16];
  std::snprintf(text, sizeof text, "%08u", value);
  return text;
}

// The book's text as the reader gives it.
std::string read_text(EBookPDB& book) {
  return textbook::read_flow(book, 0, true);
}

TEST(GenBaseTest, LargeUtf8BookWithLinksReadsBackAsDocument) {
  GenBase gen;
  ASSERT_EQ(gen.generate_begin("generated", 16, String::ENC_UTF8), 0);
  std::string expected;
  // Links to anchors 1..20 are written before their anchors; anchor 0 is
  // written first and linked after. Characters of 1 to 4 bytes cross record
  // boundaries at every alignment.
  const char* pieces[] = {"a", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9D\x84\x9E", " text "};
  gen.template_write_anchor(0);
  uint32_t positions[21] = {};
  // Anchor 0 stands at the very start, so the link to it is expected as eight zeros.
  positions[0] = 0;
  uint32_t next_piece = 0;
  for (uint32_t id = 1; id <= 20; ++id) {
    const std::string link = "<a href=\"###HREF###\">";
    gen.template_write(link.data(), static_cast<uint32_t>(link.size()), nullptr, id);
    // The marker is as wide as the digits that will replace it, so expected.size() equals the
    // generated position even while the targets are unknown.
    expected += "<a href=\"" + marker(id) + "\">";
    // One round of pieces is 16 bytes, which divides 4096, so by themselves they would meet each
    // record boundary at the same point. The 19-byte links shift the rounds and let boundaries
    // fall inside characters.
    while (expected.size() < id * 3000) {
      const std::string piece = pieces[next_piece++ % 5];
      gen.write_to_rec(u(piece), static_cast<uint32_t>(piece.size()));
      expected += piece;
    }
  }
  for (uint32_t id = 1; id <= 20; ++id) {
    positions[id] = gen.get_current_generation_pos();
    // The position counts text bytes alone; the trailing entries of full records are not part of
    // it.
    EXPECT_EQ(positions[id], expected.size());
    gen.template_write_anchor(id);
    // With a null value the last argument is written as a decimal number, so ###N### becomes the
    // id.
    gen.template_write1("<p>###N###</p>", 14, nullptr, id);
    expected += "<p>" + std::to_string(id) + "</p>";
  }
  gen.template_write1("<a href=\"###HREF###\">top</a>", 28, nullptr, 0);
  expected += "<a href=\"" + marker(0) + "\">top</a>";
  ASSERT_GT(expected.size(), 60000u);
  ASSERT_FALSE(gen.has_failed());
  ASSERT_EQ(gen.generate_end(2, 0, 1234, "Generated", 9), 0);

  for (uint32_t id = 0; id <= 20; ++id) {
    const size_t at = expected.find(marker(id));
    ASSERT_NE(at, std::string::npos);
    // Eight characters replace eight, so the positions already taken stay true.
    expected.replace(at, 8, eight_digits(positions[id]));
  }

  std::unique_ptr<PalmDatabase> database = gen.detach();
  ASSERT_TRUE(database);
  const uint16_t records = database->RecordsCount();
  // One header record plus the text divided by 4096 and rounded up: 60000 bytes would give 1 + 15.
  // A text length that is a multiple of 4096 would not fit this formula, because a full record
  // opens the next one.
  ASSERT_EQ(records, 1 + (expected.size() + 4095) / 4096);
  // The last record ends with an empty overlap count.
  const std::string last = record_bytes(*database, records - 1);
  EXPECT_EQ(last.size(), expected.size() % 4096 + 1);
  EXPECT_EQ(last.back(), '\0');
  EBookPDBDocument* document = nullptr;
  // release() hands the database over to the document, so the test must not use or free it
  // afterwards.
  ASSERT_EQ(EBookPDBDocument::open_document(database.release(), document, 65001), OPEN_OK);
  ASSERT_NE(document, nullptr);
  EBookPDB* book = document->get_pdb_book();
  EXPECT_EQ(book->get_encoding(), 65001);
  EXPECT_EQ(book->get_random_id(), 1234u);
  EXPECT_EQ(book->get_text_record_count(), records - 1);
  const std::string text = read_text(*book);
  EXPECT_EQ(text.size(), expected.size());
  // Compared as a bool so that a failure does not print two texts of 60000 bytes; the loop below
  // reports where they part.
  EXPECT_TRUE(text == expected);
  for (size_t i = 0; i < text.size() && i < expected.size(); ++i) {
    if (text[i] != expected[i]) {
      ADD_FAILURE() << "first difference at " << i;
      break;
    }
  }
  const String& title = book->get_full_title();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(title.to_bytes()), title.nb_bytes()),
            "Generated");
  // Comes last because book and title are reached through the document.
  document->release();
}

// A UTF-8 record holds exactly 4096 text bytes even when that cuts a character. The missing bytes
// are then added behind the text, followed by a byte with their number: a two-byte character cut
// after its first byte adds A9 01. Between characters only the 0 is added.
TEST(GenBaseTest, FullRecordsCarryMultibyteTrailingEntry) {
  struct Case {
    const char* what;
    // The letter after each escaped character is z, which is not a hex digit; a letter from a to f
    // would be read as part of the escape.
    std::string text;        // written in one call
    std::string record_end;  // expected bytes after the 4096 text bytes
  } cases[] = {
      {"between characters", std::string(4096, 'x') + "yz", std::string(1, '\0')},
      {"two-byte character cut", std::string(4095, 'x') + "\xC3\xA9z", "\xA9\x01"},
      {"four-byte character cut after one", std::string(4095, 'x') + "\xF0\x9D\x84\x9Ez",
       std::string("\x9D\x84\x9E\x03")},
      {"three-byte character cut after two", std::string(4094, 'x') + "\xE2\x82\xACz",
       std::string("\xAC\x01")},
  };
  for (const Case& c : cases) {
    GenBase gen;
    ASSERT_EQ(gen.generate_begin("cut", 0, String::ENC_UTF8), 0);
    gen.write_to_rec(u(c.text), static_cast<uint32_t>(c.text.size()));
    ASSERT_EQ(gen.generate_end(2, 0, 1, nullptr, 0), 0) << c.what;
    PalmDatabase* database = gen.get_database();
    const std::string first = record_bytes(*database, 1);
    EXPECT_EQ(first.size(), 4096 + c.record_end.size()) << c.what;
    EXPECT_TRUE(first.substr(0, 4096) == c.text.substr(0, 4096)) << c.what;
    EXPECT_TRUE(first.substr(4096) == c.record_end) << c.what;
    // The next record starts with the same leftover bytes again, so they stand in both records and
    // text positions are not disturbed. Being last and not full, it ends with a count of 0.
    EXPECT_TRUE(record_bytes(*database, 2) == c.text.substr(4096) + '\0') << c.what;
  }
}

// The Western encoding has one byte per character, so no character can be cut and records hold
// text alone.
TEST(GenBaseTest, OtherEncodingsHaveNoTrailingEntryAndFullRecordOpensNext) {
  GenBase gen;
  ASSERT_EQ(gen.generate_begin("western", 0, String::ENC_WESTERN), 0);
  const std::string text(4096, 'w');
  gen.write_to_rec(u(text), 4096);
  EXPECT_EQ(gen.get_current_generation_pos(), 4096u);
  ASSERT_EQ(gen.generate_end(2, 0, 1, nullptr, 0), 0);
  PalmDatabase* database = gen.get_database();
  // Header, full record and the empty record opened when the first reached 4096 bytes.
  ASSERT_EQ(database->RecordsCount(), 3);
  EXPECT_EQ(record_bytes(*database, 1).size(), 4096u);
  EXPECT_EQ(record_bytes(*database, 2).size(), 0u);
  // No space was set aside for a title, which leaves the bare 224-byte header.
  EXPECT_EQ(record_bytes(*database, 0).size(), 224u);

  // A title longer than the space set aside fails cleanly.
  GenBase small;
  ASSERT_EQ(small.generate_begin("small", 2, String::ENC_WESTERN), 0);
  // Two bytes were set aside in generate_begin and the title needs ten. The failure shows in the
  // result, in has_failed and in the missing database.
  EXPECT_EQ(small.generate_end(2, 0, 1, "Long title", 10), 1);
  EXPECT_TRUE(small.has_failed());
  EXPECT_EQ(small.get_database(), nullptr);
}

TEST(GenBaseTest, HeaderRecordLayout) {
  GenBase gen;
  ASSERT_EQ(gen.generate_begin("header", 8, String::ENC_UTF8), 0);
  gen.write_to_rec(u(std::string("hello")), 5);
  ASSERT_EQ(gen.generate_end(0x1234, 0, 0xCAFE, "Title", 5), 0);
  const std::string h = record_bytes(*gen.get_database(), 0);
  // 224 bytes of header plus the 8 set aside for the title in generate_begin.
  ASSERT_EQ(h.size(), 232u);
  // The length is given because the literal starts with a zero byte, where a plain C string would
  // end.
  EXPECT_EQ(h.substr(0, 2), std::string("\x00\x01", 2));
  EXPECT_EQ(be32_at(h, 4), 5u);
  // Two 16-bit numbers: 1 text record, and 4096 (0x1000) as the record size.
  EXPECT_EQ(h.substr(8, 4), std::string("\x00\x01\x10\x00", 4));
  EXPECT_EQ(h.substr(16, 4), "TAVO");
  // Counted from offset 16, so 16 + 208 = 224, which is also where the title begins.
  EXPECT_EQ(be32_at(h, 20), 208u);
  // The first and third numbers passed to generate_end come back at 24 and 32.
  EXPECT_EQ(be32_at(h, 24), 0x1234u);
  EXPECT_EQ(be32_at(h, 28), 65001u);
  EXPECT_EQ(be32_at(h, 32), 0xCAFEu);
  EXPECT_EQ(be32_at(h, 36), 4u);
  for (size_t offset = 40; offset <= 76; offset += 4) EXPECT_EQ(be32_at(h, offset), 0xFFFFFFFFu);
  EXPECT_EQ(be32_at(h, 84), 224u);
  EXPECT_EQ(be32_at(h, 88), 5u);
  EXPECT_EQ(be32_at(h, 104), 1u);
  EXPECT_EQ(be32_at(h, 164), 0xFFFFFFFFu);
  EXPECT_EQ(be32_at(h, 192), 0xFFFFFFFFu);
  EXPECT_EQ(be32_at(h, 196), 1u);
  // The five title bytes are followed by zeros up to the 8 set aside, while the length at 88 stays
  // 5.
  EXPECT_EQ(h.substr(224), std::string("Title\0\0\0", 8));
  EXPECT_EQ(h.substr(224, 5), "Title");
}

// A placeholder is a name between two runs of three # signs, and the name may be empty. A null
// value writes the length as a number, or nothing when the length is 0xFFFFFFFF. A value left
// without a placeholder makes the generator fail.
TEST(GenBaseTest, TemplatesFillPlaceholdersInOrder) {
  struct Case {
    const char* what;
    const char* text;
    const char* value;
    uint32_t length;
    const char* written;
    bool failed;
  } cases[] = {
      {"value", "a###X###b", "42", 2, "a42b", false},
      {"more values than placeholders", "ab", "42", 2, "ab", true},
      {"number from length", "<###N###>", nullptr, 7, "<7>", false},
      {"nothing", "<###N###>", nullptr, 0xFFFFFFFF, "<>", false},
      {"empty name", "x####y", "v", 1, "xvy", false},
  };
  for (const Case& c : cases) {
    GenBase gen;
    ASSERT_EQ(gen.generate_begin("t", 0, String::ENC_WESTERN), 0);
    gen.template_write1(c.text, static_cast<uint32_t>(std::strlen(c.text)), c.value, c.length);
    EXPECT_EQ(gen.has_failed(), c.failed) << c.what;
    const bool ended = gen.generate_end(2, 0, 1, nullptr, 0) == 0;
    // A failure during writing sticks, so generate_end reports it too, and the text is compared
    // only for cases that ended well.
    EXPECT_EQ(ended, !c.failed) << c.what;
    if (ended) {
      EXPECT_EQ(record_bytes(*gen.get_database(), 1), c.written) << c.what;
    }
  }
}

TEST(GenBaseTest, LinksBeforeAndAfterAnchorArePatched) {
  GenBase gen;
  ASSERT_EQ(gen.generate_begin("links", 0, String::ENC_WESTERN), 0);
  const std::string pad(100, '.');
  gen.write_to_rec(u(pad), 100);
  gen.template_write("###HREF###", 10, nullptr, 5);  // placeholder at 100
  // The link takes 8 bytes after the 100 of padding, so 1234 - 108 = 1126 bytes of filler bring
  // the anchor to 1234.
  const std::string more(1234 - 108, '-');
  gen.write_to_rec(u(more), static_cast<uint32_t>(more.size()));
  gen.template_write_anchor(5);                      // anchor at 1234
  gen.template_write("###HREF###", 10, nullptr, 5);  // second link: no free entry
  ASSERT_EQ(gen.generate_end(2, 0, 1, nullptr, 0), 0);
  const std::string text = record_bytes(*gen.get_database(), 1);
  EXPECT_EQ(text.substr(100, 8), "00001234");
  // The second link found no entry without a link: its target stays
  // unknown and its placeholder is left as it is.
  EXPECT_EQ(text.substr(1234, 8), "00000000");
}

TEST(GenBaseTest, UnresolvedLinkKeepsPlaceholderAndTextBeforeIt) {
  GenBase gen;
  ASSERT_EQ(gen.generate_begin("dangling", 0, String::ENC_UTF8), 0);
  gen.template_write1("before ###HREF### after", 23, nullptr, 99);
  // A link whose anchor is never written does not fail the book.
  ASSERT_EQ(gen.generate_end(2, 0, 1, nullptr, 0), 0);
  // 7 + 8 + 6 = 21 text bytes, and as 22nd the zero overlap count that ends a UTF-8 record.
  EXPECT_EQ(record_bytes(*gen.get_database(), 1), std::string("before 00000000 after\0", 22));
}

TEST(GenBaseTest, LinkAcrossRecordBoundaryIsPatchedInBothRecords) {
  GenBase gen;
  ASSERT_EQ(gen.generate_begin("cross", 0, String::ENC_WESTERN), 0);
  const std::string pad(4092, 'p');
  gen.write_to_rec(u(pad), 4092);
  gen.template_write("###HREF###", 10, nullptr, 1);  // 4092..4099
  // 12345678 % 3000 is 678, so the anchor lies at 4092 + 8 + 678 = 4778 and the link reads
  // "00004778".
  const std::string more(12345678 % 3000, 'm');
  gen.write_to_rec(u(more), static_cast<uint32_t>(more.size()));
  const uint32_t target = gen.get_current_generation_pos();
  gen.template_write_anchor(1);
  ASSERT_EQ(gen.generate_end(2, 0, 1, nullptr, 0), 0);
  const std::string digits = eight_digits(target);
  EXPECT_EQ(record_bytes(*gen.get_database(), 1).substr(4092), digits.substr(0, 4));
  // The digits that differ from the zero placeholder, 4778, all fall into the second record, so
  // this comparison shows that the patch went on past the boundary.
  EXPECT_EQ(record_bytes(*gen.get_database(), 2).substr(0, 4), digits.substr(4));
}

TEST(GenBaseTest, AnchorWrittenTwiceFails) {
  GenBase gen;
  ASSERT_EQ(gen.generate_begin("twice", 0, String::ENC_WESTERN), 0);
  gen.template_write_anchor(3);
  // An id can name one position only, so the second write marks the whole generation as failed and
  // no database is left.
  gen.template_write_anchor(3);
  EXPECT_TRUE(gen.has_failed());
  EXPECT_EQ(gen.generate_end(2, 0, 1, nullptr, 0), 1);
  EXPECT_EQ(gen.get_database(), nullptr);
}

TEST(GenBaseTest, RandomUniqueIdAndFailures) {
  GenBase gen;
  // A null name is refused, and the calls after it must fail in an orderly way although nothing
  // was begun.
  EXPECT_EQ(gen.generate_begin(nullptr, 0, String::ENC_UTF8), 1);
  EXPECT_EQ(gen.generate_end(2, 0, 1, nullptr, 0), 1);  // nothing begun
  gen.write_to_rec(u(std::string("x")), 1);
  EXPECT_TRUE(gen.has_failed());

  GenBase random;
  ASSERT_EQ(random.generate_begin("r", 0, String::ENC_UTF8), 0);
  // 0xFFFFFFFF as the id is not stored as given; the header must hold another number at 32.
  ASSERT_EQ(random.generate_end(2, 0, 0xFFFFFFFF, nullptr, 0), 0);
  const std::string h = record_bytes(*random.get_database(), 0);
  EXPECT_NE(be32_at(h, 32), 0xFFFFFFFFu);
}

// Failing each allocation in turn: generation either completes with the
// exact text or reports failure; it never crashes or writes a wrong book.
TEST(GenBaseTest, AllocationFailureFailsCleanly) {
  // 5002 bytes, enough to need a second text record; built outside the failure scope so that its
  // allocations are not counted.
  const std::string text = std::string(5000, 'a') + "\xC3\xA9";
  bool completed = false;
  // Stops at the first n that lets the whole generation succeed; 400 only bounds the search.
  for (long n = 0; n < 400 && !completed; ++n) {
    GenBase gen;
    // Stays 1 when generate_begin fails, so that case is checked as a failure too.
    int result = 1;
    {
      // Ends with its block, so the checks below can allocate freely.
      AllocationFailureScope scope(n);
      if (gen.generate_begin("faults", 4, String::ENC_UTF8) == 0) {
        gen.template_write1("<a href=\"###HREF###\">", 21, nullptr, 1);
        gen.write_to_rec(u(text), static_cast<uint32_t>(text.size()));
        gen.template_write_anchor(1);
        result = gen.generate_end(2, 0, 1, "T", 1);
      }
    }
    if (result != 0) {
      EXPECT_EQ(gen.get_database(), nullptr) << n;
      continue;
    }
    completed = true;
    ASSERT_FALSE(gen.has_failed());
    const std::string first = record_bytes(*gen.get_database(), 1);
    // The link shrinks to 19 bytes when its digits are filled in, so the anchor lies at 19 + 5002
    // = 5021.
    EXPECT_EQ(first.substr(0, 19), "<a href=\"00005021\">") << n;
  }
  // Without this the test would pass even if each of the 400 attempts had failed.
  EXPECT_TRUE(completed);
}

// A double quote becomes a backslash and the entity for it, while an apostrophe or a backslash
// gets a backslash before it. The percent sign becomes %25 only when the last argument is true.
TEST(GenBaseTest, JavaHtmlEncodeEscapesQuotesBackslashesAndPercent) {
  String in("say \"hi\" 5% it's a\\b", String::ENC_UTF8);
  String out;
  GenBase::java_html_encode(in, out, true);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.to_bytes()), out.nb_bytes()),
            "say \\&quot;hi\\&quot; 5%25 it\\'s a\\\\b");
  // The same output string is used again, so its old content must be replaced and not added to.
  GenBase::java_html_encode(in, out, false);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.to_bytes()), out.nb_bytes()),
            "say \\&quot;hi\\&quot; 5% it\\'s a\\\\b");
  EXPECT_EQ(out.get_encoding(), String::ENC_UTF8);
}

}  // namespace
