// Huffdic books: written by "bookdump writebook -c 17480", decoded by the
// independent decoder (tests/oracles/huffdic.py, big-endian tables) and by
// the framework's reader (little-endian tables, "bookdump text"); the
// CDIC and DATP records; and the failures of the assembler's Huffdic step.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Foundation/Memory.h"
#include "Foundation/PalmDatabase.h"
#include "GeneratorTestSupport.h"
#include "converter/generator/GeneratorMessages.h"
#include "converter/generator/TavoAssembler.h"
#include "support/BookCorpus.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"

struct TavoAssemblerTestAccess {
  static PalmDatabase* huff(TavoAssembler& a) { return a.work_[TavoAssembler::kWorkHuff].get(); }
};

namespace {

using gentest::be16;
using gentest::be32;
using gentest::record_bytes;
using gentest::ScratchDir;
using testsupport::quoted;
using testsupport::run_command;

const std::string kBookdump = std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump";
const std::string kDecoder = std::string(ORACLES_DIR) + "/huffdic.py";

struct Written {
  std::string messages;
  std::string path;
  uint32_t compression = 0;
};

Written write_huffdic(const ScratchDir& dir, const std::string& text, int32_t code_page) {
  gentest::write_file(dir.file("text"), text);
  Written w;
  w.path = dir.file("book");
  w.messages =
      run_command("TMPDIR=" + testsupport::quoted(dir.path()) + " " + kBookdump +
                  " writebook -c 17480 -cp " + std::to_string(code_page) + " " +
                  testsupport::quoted(dir.file("text")) + " " + testsupport::quoted(w.path))
          .out;
  w.compression = be16(record_bytes(w.path, 0), 0);
  return w;
}

std::string catalogue(const char* name) {
  return gentest::read_file(std::string(TEST_DATA_DIR) + "/converter/" + name);
}

std::string random_bytes(uint32_t n) {
  std::mt19937 random(99);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(random() & 0xFF);
  return s;
}

// Four-byte characters cut after their first, second and third byte at
// the record boundaries, in text of the catalogue.
std::string boundary_text() {
  std::string s = catalogue("translated_catalogues.tsv").substr(0, 20000);
  for (uint32_t k = 1; k * 4096 + 4 < s.size(); ++k) {
    const uint32_t cut = 1 + (k - 1) % 3;
    s.replace(k * 4096 - cut, 4, "\xF0\x9F\x98\x80");
  }
  return s;
}

// The content documents of one sample book, end to end (the corpus is
// unpacked once).
std::string corpus_book(const std::string& book) {
  static const ScratchDir dir;
  static std::vector<std::string> documents;
  static std::string why;
  static const bool unpacked = testsupport::unpack_book_documents(testsupport::book_corpus_dir(),
                                                                  dir.path(), documents, why);
  EXPECT_TRUE(unpacked) << why;
  std::string text;
  const std::string prefix = dir.file(book) + "/";
  for (const std::string& d : documents)
    if (d.compare(0, prefix.size(), prefix) == 0) text += gentest::read_file(d);
  EXPECT_FALSE(text.empty()) << book;
  return text;
}

struct RoundTrip {
  const char* what;
  std::string text;
  int32_t code_page;
  bool may_fall_back;
};

// The text written with Huffdic comes back through bookdump text and, when
// Huffdic was kept, through the independent decoder.
void expect_round_trips(const std::vector<RoundTrip>& cases) {
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    const Written w = write_huffdic(dir, c.text, c.code_page);
    ASSERT_NE(w.messages.find("result 0\n"), std::string::npos) << w.messages;
    EXPECT_EQ(run_command(kBookdump + " text " + testsupport::quoted(w.path)).out, c.text);
    if (w.compression == 2) {
      EXPECT_TRUE(c.may_fall_back);
      EXPECT_NE(w.messages.find("I4004:"), std::string::npos);
      continue;
    }
    ASSERT_EQ(w.compression, 17480u);
    EXPECT_NE(w.messages.find("I4005: Advanced compression successful (decoded and verified)."),
              std::string::npos);
    const testsupport::CommandRun decoded =
        run_command(testsupport::quoted(PYTHON3_EXECUTABLE) + " " + testsupport::quoted(kDecoder) +
                    " " + testsupport::quoted(w.path));
    EXPECT_EQ(decoded.status, 0);
    EXPECT_EQ(decoded.out, c.text);
  }
}

TEST(HuffdicBookTest, BothDecodersGiveTheTextBack) {
  expect_round_trips({
      {"English catalogue as 1252", catalogue("english_catalogue.tsv"), 1252, false},
      {"English catalogue as UTF-8", catalogue("english_catalogue.tsv"), 65001, false},
      {"translated catalogues as UTF-8", catalogue("translated_catalogues.tsv"), 65001, false},
      {"translated catalogues as 1252", catalogue("translated_catalogues.tsv"), 1252, false},
      {"four-byte characters on record boundaries", boundary_text(), 65001, false},
      {"one repeated byte", std::string(1000, 'a'), 1252, true},
      {"random bytes", random_bytes(20000), 1252, true},
  });
}

// Markup of real books (about 50 and 90 KB).
TEST(HuffdicBookTest, SampleBooksComeBackInBothCodePages) {
  expect_round_trips({
      {"a sample book as UTF-8", corpus_book("wasteland"), 65001, false},
      {"a sample book as 1252", corpus_book("wasteland"), 1252, false},
      {"a Japanese sample book as UTF-8", corpus_book("kusamakura-preview"), 65001, false},
  });
}

TEST(HuffdicBookTest, ATinyTextFallsBackToPalmDoc) {
  ScratchDir dir;
  const Written w = write_huffdic(dir, "A tiny text.", 65001);
  EXPECT_NE(w.messages.find("I4004: Advanced compression impossible because file is too small. "
                            "Performing DOC compression instead."),
            std::string::npos)
      << w.messages;
  EXPECT_NE(w.messages.find("result 0\n"), std::string::npos);
  const std::string r0 = record_bytes(w.path, 0);
  EXPECT_EQ(be16(r0, 0), 2u);
  for (uint32_t offset : {112u, 116u, 120u, 124u}) EXPECT_EQ(be32(r0, offset), 0u) << offset;
  EXPECT_EQ(run_command(kBookdump + " text " + testsupport::quoted(w.path)).out, "A tiny text.");
}

TEST(HuffdicBookTest, TablesAndLengthRecordsFollowTheirLayouts) {
  ScratchDir dir;
  const std::string text =
      catalogue("english_catalogue.tsv") + catalogue("translated_catalogues.tsv");
  const Written w = write_huffdic(dir, text, 65001);
  ASSERT_EQ(w.compression, 17480u) << w.messages;
  const std::string r0 = record_bytes(w.path, 0);
  const uint32_t huff_first = be32(r0, 112);
  const uint32_t huff_count = be32(r0, 116);
  ASSERT_GE(huff_count, 2u);

  // HUFF: the big-endian and little-endian copies hold the same tables.
  const std::string huff = record_bytes(w.path, static_cast<uint16_t>(huff_first));
  ASSERT_EQ(huff.size(), 2584u);
  EXPECT_EQ(huff.substr(0, 4), "HUFF");
  const uint32_t offsets[] = {24, 24, 1048, 1304, 2328};
  for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(be32(huff, 4 + 4 * i), offsets[i]);
  for (uint32_t i = 0; i < 320; ++i) {
    const uint32_t big = be32(huff, 24 + 4 * i);
    const std::string little = huff.substr(1304 + 4 * i, 4);
    const uint32_t value = uint32_t{uint8_t(little[0])} | uint32_t{uint8_t(little[1])} << 8 |
                           uint32_t{uint8_t(little[2])} << 16 | uint32_t{uint8_t(little[3])} << 24;
    ASSERT_EQ(big, value) << i;
  }

  // CDIC: every record keeps 2^k offset slots, the first entry right
  // behind them; spare slots of the last record are zero.
  const std::string first_cdic = record_bytes(w.path, static_cast<uint16_t>(huff_first + 1));
  const uint32_t e = be32(first_cdic, 8);
  const uint32_t k = be32(first_cdic, 12);
  const uint32_t slots = 1u << k;
  EXPECT_EQ(huff_count - 1, (e + slots - 1) / slots);
  for (uint32_t r = 0; r + 1 < huff_count; ++r) {
    const std::string cdic = record_bytes(w.path, static_cast<uint16_t>(huff_first + 1 + r));
    EXPECT_EQ(cdic.substr(0, 4), "CDIC");
    EXPECT_EQ(be32(cdic, 4), 16u);
    EXPECT_EQ(be16(cdic, 16), 2 * slots);
    EXPECT_EQ(cdic.size() % 4, 0u);  // padded in the merge, the last one too
    const uint32_t held = r + 2 < huff_count ? slots : e - r * slots;
    for (uint32_t i = held; i < slots; ++i) EXPECT_EQ(be16(cdic, 16 + 2 * i), 0u) << i;
  }

  // DATP: one length per text record, each at most the record size, adding
  // up to the text.
  const uint32_t records = be16(r0, 8);
  const std::string datp = record_bytes(w.path, static_cast<uint16_t>(be32(r0, 120)));
  ASSERT_EQ(datp.substr(0, 4), "DATP");
  ASSERT_EQ(be32(r0, 124), 1u);
  const uint32_t header = be32(datp, 4);
  const uint32_t shift = uint8_t(datp[9]);
  const uint32_t n = be16(datp, 10);
  ASSERT_EQ(n, records);
  const uint32_t entries = header + 4 * uint8_t(datp[8]) + 4 * ((n + (1u << shift) - 1) >> shift);
  uint64_t sum = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t length = be16(datp, entries + 2 * i);
    EXPECT_LE(length, 4096u);
    sum += length;
  }
  EXPECT_EQ(sum, text.size());
}

TEST(HuffdicBookTest, ADamagedHuffRecordFailsTheCheck) {
  ScratchDir dir;
  const std::string text = catalogue("english_catalogue.tsv");
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const uint32_t n = static_cast<uint32_t>(text.size());
  TavoAssembler a;
  ASSERT_TRUE(a.open(String(dir.file("b.book").c_str(), String::ENC_UTF8), 17480));
  a.set_book_format(2, 1252, 9);
  a.write_text_records(bytes, n);
  ASSERT_TRUE(a.is_ok());
  ASSERT_EQ(a.get_compression(), 17480u);
  // One lookup value of the little-endian table changed.
  PalmRecord* huff = TavoAssemblerTestAccess::huff(a)->GetRecord(0, true);
  ASSERT_NE(huff, nullptr);
  uint8_t* bytes_out = huff->LockWrite(true);
  for (uint32_t i = 1304; i < 1304 + 1024; i += 4) bytes_out[i] ^= 0x01;
  huff->Unlock();
  TavoAssemblerTestAccess::huff(a)->ReleaseRecord(huff, true);
  EXPECT_FALSE(a.assemble(bytes, n));
  EXPECT_EQ(a.get_error(), kErrHuffdicVerification);
  EXPECT_FALSE(a.save());
  EXPECT_FALSE(gentest::file_exists(dir.file("b.book")));
}

TEST(HuffdicBookTest, APieceFileThatCannotBeMadeFailsWithoutFallBack) {
  ScratchDir dir;
  const std::string previous = gentest::TemporaryBaseEnvironment::base();
  std::string gone;
  {
    ScratchDir base;
    gone = base.path();
    ASSERT_TRUE(f_set_temporary_base(base.path().c_str()));
    TavoAssembler a;
    ASSERT_TRUE(a.is_ok());
    ASSERT_TRUE(a.open(String(dir.file("b.book").c_str(), String::ENC_UTF8), 17480));
    a.set_book_format(2, 1252, 9);
    // The temporary folder goes away: the piece file cannot be made.
    ASSERT_EQ(std::system(("rm -rf " + testsupport::quoted(base.path())).c_str()), 0);
    const std::string text = catalogue("english_catalogue.tsv");
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    a.write_text_records(bytes, static_cast<uint32_t>(text.size()));
    EXPECT_EQ(a.get_error(), kErrHuffdicTempFile);
    EXPECT_EQ(a.get_compression(), 17480u);  // no PalmDOC records instead
    EXPECT_FALSE(a.assemble(bytes, static_cast<uint32_t>(text.size())));
    EXPECT_FALSE(a.save());
  }
  (void)f_set_temporary_base(previous.empty() ? nullptr : previous.c_str());  // restores
  EXPECT_FALSE(gentest::file_exists(dir.file("b.book")));
}

// Every allocation of the Huffdic step failing in turn (at growing
// distances, up to past the last one): the run never crashes; it either
// keeps Huffdic records that pass the check, falls back to PalmDOC with
// the cause reported on the assembler, or ends with an error.
TEST(HuffdicBookTest, AllocationFailuresEndTheRunCleanly) {
  const std::string text = catalogue("english_catalogue.tsv").substr(0, 12000);
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const uint32_t n = static_cast<uint32_t>(text.size());
  bool kept = false;
  bool fell_back = false;
  for (long after = 0;; after += 1 + after / 4) {
    SCOPED_TRACE(after);
    ScratchDir dir;
    TavoAssembler a;
    ASSERT_TRUE(a.open(String(dir.file("b.book").c_str(), String::ENC_UTF8), 17480));
    a.set_book_format(2, 1252, 9);
    const long before = f_injected_failures();
    {
      AllocationFailureScope failure(after);
      a.write_text_records(bytes, n);
    }
    const bool injected = f_injected_failures() > before;
    if (!a.is_ok()) continue;
    if (a.get_compression() == 2) {
      EXPECT_TRUE(injected);
      EXPECT_NE(a.get_warning(), 0) << "a fall-back without its cause";
      fell_back = true;
    } else {
      EXPECT_EQ(a.get_compression(), 17480u);
    }
    EXPECT_TRUE(a.assemble(bytes, n)) << a.get_error();
    EXPECT_TRUE(a.save());
    if (!injected) {
      kept = true;
      break;
    }
  }
  EXPECT_TRUE(kept);
  EXPECT_TRUE(fell_back);
}

}  // namespace
