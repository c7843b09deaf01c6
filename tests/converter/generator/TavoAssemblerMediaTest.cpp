// The media records, the build-information record, the font outline test
// and the frameset records of an assembled book, read back from the book.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Foundation/BookBytes.h"
#include "Foundation/ZlibCompression.h"
#include "GeneratorTestSupport.h"
#include "TavoFormat/ExtraHeaderData.h"
#include "converter/generator/AuxiliaryRecords.h"
#include "converter/generator/EBookFramesetBuilder.h"
#include "converter/generator/TavoAssembler.h"
#include "converter/startup/BuildInfo.h"
#include "converter/startup/TomeforgeErrorHandler.h"
#include "platform/imagekit/Image.h"
#include "support/ImageSamples.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

using gentest::be32;
using gentest::record_bytes;
using gentest::ScratchDir;

// Stands in record 0's number fields for "no such record", so a field is compared with it before
// it is used to read a record.
constexpr uint32_t kNone = 0xFFFFFFFFu;

// Collects the messages the assembler raises.
class RecordingHandler : public TomeforgeErrorHandler {
 public:
  // A test just constructs one before it calls write_book and keeps it alive during the call;
  // nothing passes it to the assembler.
  RecordingHandler() : TomeforgeErrorHandler(kLanguageEnglish, null_sink()) {}
  // Notes the code first and then lets the base class handle the message as usual, its output
  // going to the null sink.
  void write_error(int32_t code, uint32_t p1, uint32_t p2, uint32_t p3) override {
    codes.push_back(code);
    TomeforgeErrorHandler::write_error(code, p1, p2, p3);
  }
  void write_warning(int32_t code, uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4) override {
    codes.push_back(code);
    TomeforgeErrorHandler::write_warning(code, p1, p2, p3, p4);
  }
  // Looks through errors and warnings alike, since both overrides append to the same list.
  bool has(int32_t code) const {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
  }
  // Codes in the order raised, repeats included. An empty list proves that no message came at all.
  std::vector<int32_t> codes;

 private:
  // One sink for every handler of the run, never closed.
  static std::FILE* null_sink() {
    // Opened at the first call and shared from then on. The function is static because the
    // constructor calls it for the base class, before this object's own members exist.
    static std::FILE* const sink = std::fopen("/dev/null", "w");
    return sink;
  }
};

// What write_book read back. If the book failed, media and record0 stay empty.
struct MediaBook {
  bool ok = false;
  std::string path;
  std::vector<std::string> media;  // the media records in order
  std::string record0;
};

// Writes a small book; fill adds media and other records after open.
MediaBook write_book(const ScratchDir& dir, const std::function<void(TavoAssembler&)>& fill,
                     bool fixed_layout = false) {
  MediaBook book;
  book.path = dir.file("book.pdb");
  {
    TavoAssembler a;
    a.set_fixed_layout(fixed_layout);
    if (!a.open(String(book.path.c_str(), String::ENC_UTF8), 2)) return book;
    a.set_book_format(2, 65001, 9);
    // fill runs while the assembler is open and before the text, so it can add records and query
    // errors. The assembler is gone once write_book returns.
    fill(a);
    const std::string text = "<html><body>media book</body></html>";
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    a.write_text_records(bytes, static_cast<uint32_t>(text.size()));
    book.ok = a.assemble(bytes, static_cast<uint32_t>(text.size()));
    // A failed assemble does not skip save(), because the call comes before the test of book.ok.
    book.ok = a.save() && book.ok;
  }
  // Without a finished book there is no record 0 to take the media range from.
  if (!book.ok) return book;
  book.record0 = record_bytes(book.path, 0);
  // Field 108 is the number of the first media record; the count comes from the extra header
  // below, as record 0's field gives no end.
  const uint32_t first = be32(book.record0, 108);
  uint32_t length = 0;
  const uint8_t* count = ExtraHeaderData::get_dataitem(
      EXTH_COUNT_125, reinterpret_cast<const uint8_t*>(book.record0.data()),
      static_cast<uint32_t>(book.record0.size()), length);
  // An absent or oddly sized count item is taken as 0, so a test then sees an empty media list
  // rather than stray records.
  const uint32_t n = count && length == 4 ? BookBytes::get32(count) : 0;
  for (uint32_t i = 0; i < n; ++i)
    book.media.push_back(record_bytes(book.path, static_cast<uint16_t>(first + i)));
  return book;
}

// Sets just the kind, path and MIME type. An empty MIME type leaves the choice to the other
// properties of the item, and tests change further fields on the result.
SMediaReference media_item(int32_t kind, const std::string& path, const char* mime = "") {
  SMediaReference item;
  item.desc.kind = static_cast<uint32_t>(kind);
  item.path = String(path.c_str(), String::ENC_UTF8);
  item.mime_type = String(mime, String::ENC_UTF8);
  return item;
}

// A repeatable pattern, not random data: each byte is 7 more than the one before, wrapping at 256.
// Seed 'a' gives 97, 104, 111 and so on, so shifted or cut content shows up in a comparison.
std::string bytes_of(size_t n, char seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + i * 7);
  return s;
}

// Builds the expected start of a record: four tag bytes, then the words. The tag must have at
// least four characters, as exactly four are copied.
std::string header(const char* tag, std::initializer_list<uint32_t> words) {
  std::string out(tag, 4);
  for (uint32_t w : words) {
    // Most significant byte first, whatever the machine's own order: 40 becomes 00 00 00 28.
    const char b[4] = {static_cast<char>(w >> 24), static_cast<char>(w >> 16),
                       static_cast<char>(w >> 8), static_cast<char>(w)};
    // The length is given because the bytes contain zeros, which would end a C string early.
    out.append(b, 4);
  }
  return out;
}

// A font file whose only table is tag.
std::string font_with_table(const char* tag) {
  // The explicit 12 keeps the zero bytes. Bytes 4 and 5 hold the table count, here 1.
  std::string font("\x00\x01\x00\x00\x00\x01\x00\x10\x00\x00\x00\x00", 12);
  // The table entry takes 16 bytes, four of tag and twelve of filler, so the whole font is 12 + 16
  // + 400 = 428 bytes.
  font += std::string(tag, 4) + std::string(12, '\x01');
  font += bytes_of(400, 'f');
  return font;
}

// Each case writes a book with one media item and compares the record byte for byte with a header
// built by hand. The first header word is the header's own length: 12 with two words, 16 with
// three.
TEST(TavoAssemblerMediaTest, RecordLayoutsByKind) {
  ScratchDir dir;
  const std::string payload = bytes_of(100, 'a');
  for (const char* name : {"a.mp3", "b.mp4", "c.m4v", "d.xyz", "e.txt", "f.bin"})
    gentest::write_file(dir.file(name), payload);
  // Opening a FIFO to read would block until a writer came, so the test would hang if the
  // assembler opened it instead of looking at the file type first.
  ASSERT_EQ(mkfifo(dir.file("g.mp3").c_str(), 0600), 0);
  struct Case {
    const char* what;
    SMediaReference item;
    std::string expected;  // empty: no record
    int32_t warning;
  };
  // This item has both a text and a file. The record carries the text's length, 5, in its header,
  // then the text, then the file's bytes.
  SMediaReference text = media_item(kMediaTextResource, dir.file("e.txt"));
  text.resource_text = String("hello", String::ENC_UTF8);
  const Case cases[] = {
      {"audio by MIME type", media_item(kMediaAudio, dir.file("a.mp3"), "audio/mpeg"),
       header("AUDI", {12, 40}) + payload, 0},
      {"video by MIME type", media_item(kMediaVideo, dir.file("b.mp4"), "video/mp4"),
       header("VIDE", {12, 41}) + payload, 0},
      {"video by extension", media_item(kMediaVideo, dir.file("c.m4v"), "video/unknown"),
       header("VIDE", {12, 42}) + payload, 0},
      {"unknown video", media_item(kMediaVideo, dir.file("d.xyz"), "video/unknown"), "", 14012},
      {"audio of a video type", media_item(kMediaAudio, dir.file("b.mp4"), ""), "", 14012},
      {"resource text", text, header("RESC", {16, 1, 5}) + "hello" + payload, 0},
      {"other media", media_item(257, dir.file("f.bin")), payload, 0},
      {"missing file", media_item(kMediaAudio, dir.file("none.mp3"), "audio/mpeg"), "", 0},
      {"size that cannot be read", media_item(kMediaAudio, dir.path(), "audio/mpeg"), "", 14014},
      {"a FIFO, never opened", media_item(kMediaAudio, dir.file("g.mp3"), "audio/mpeg"), "", 14014},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingHandler handler;
    // A copy is needed because the cases are const, while add_media_record writes results back
    // into the item it gets.
    SMediaReference item = c.item;
    const MediaBook book = write_book(dir, [&](TavoAssembler& a) { a.add_media_record(item, 0); });
    ASSERT_TRUE(book.ok);
    if (c.expected.empty()) {
      EXPECT_TRUE(book.media.empty());
    } else {
      // The merge pads every media record with zeros to a multiple of 4.
      ASSERT_EQ(book.media.size(), 1u);
      // Rounds up to the next multiple of 4: the 112 bytes of an audio record stay 112, while 121
      // become 124.
      const size_t padded = (c.expected.size() + 3) & ~size_t{3};
      EXPECT_EQ(book.media[0], c.expected + std::string(padded - c.expected.size(), '\0'));
    }
    // A case without a warning code demands silence, so the missing file must give neither a
    // record nor a message.
    if (c.warning)
      EXPECT_TRUE(handler.has(c.warning));
    else
      EXPECT_TRUE(handler.codes.empty());
  }
  // The resource text record of 5 text bytes and a 100-byte file: 121
  // bytes (124 once padded in the book).
  EXPECT_EQ((header("RESC", {16, 1, 5}) + "hello" + payload).size(), 121u);
}

// The expected sizes are those of the unpadded images. In the book 1989 becomes 1992, 1999 becomes
// 2000 and 2111 becomes 2112.
TEST(TavoAssemblerMediaTest, PlaceholdersAreTheBuiltInImages) {
  ScratchDir dir;
  const struct {
    int32_t kind;
    uint32_t size;
  } cases[] = {{33, 1989}, {35, 1999}, {36, 2111}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    SMediaReference item = media_item(kMediaImage, dir.file("missing.jpg"));
    // The path names a file that was never written, so the record's bytes cannot come from there.
    item.placeholder = true;
    item.placeholder_kind = c.kind;
    const MediaBook book = write_book(dir, [&](TavoAssembler& a) { a.add_media_record(item, 0); });
    ASSERT_EQ(book.media.size(), 1u);
    // Merged records are padded to a multiple of 4.
    EXPECT_EQ(book.media[0].size(), (c.size + 3) & ~3u);
    uint32_t size = 0;
    const uint8_t* image = f_get_placeholder_image(c.kind, size);
    ASSERT_EQ(size, c.size);
    // The comparison stops at the image's own size and so leaves out the padding of the merge.
    EXPECT_EQ(book.media[0].substr(0, size),
              std::string(reinterpret_cast<const char*>(image), size));
    platform::Image decoded;
    EXPECT_TRUE(decoded.Decode(image, size, 0));
    EXPECT_EQ(decoded.GetType(), platform::kImageJpeg);
  }
  // Starts at a value other than 0, so the check below proves that the call resets the size for a
  // kind without an image.
  uint32_t size = 7;
  EXPECT_EQ(f_get_placeholder_image(34, size), nullptr);
  EXPECT_EQ(size, 0u);
}

// t.ttf and w.woff hold the same bytes, so the different flags come from the file name alone: the
// .ttf is compressed, the .woff is stored as it is.
TEST(TavoAssemblerMediaTest, FontRecords) {
  ScratchDir dir;
  const std::string truetype = font_with_table("glyf");
  const std::string postscript = font_with_table("CFF ");
  gentest::write_file(dir.file("t.ttf"), truetype);
  gentest::write_file(dir.file("p.otf"), postscript);
  gentest::write_file(dir.file("w.woff"), truetype);
  struct Case {
    const char* file;
    uint32_t flags;
    int32_t status;
    bool cff_warning;
  };
  const Case cases[] = {{"t.ttf", 1, 2, false}, {"p.otf", 1, 1, true}, {"w.woff", 0, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    RecordingHandler handler;
    SMediaReference item = media_item(kMediaFont, dir.file(c.file));
    const MediaBook book = write_book(dir, [&](TavoAssembler& a) { a.add_media_record(item, 0); });
    ASSERT_EQ(book.media.size(), 1u);
    const std::string& r = book.media[0];
    const std::string& source = c.cff_warning ? postscript : truetype;
    EXPECT_EQ(r.substr(0, 4), "FONT");
    // Gives the size before compression, which a reader needs to size its output buffer.
    EXPECT_EQ(be32(r, 4), source.size());
    EXPECT_EQ(be32(r, 8), c.flags);
    // The offset of the font data, right behind the tag and the five header words: 4 + 5 * 4 = 24.
    EXPECT_EQ(be32(r, 12), 24u);
    EXPECT_EQ(be32(r, 16), 0u);
    EXPECT_EQ(be32(r, 20), 0u);
    // With flag 1 the bytes from offset 24 on form a zlib stream, which must unpack to the source
    // file; with flag 0 the source stands there unchanged.
    if (c.flags == 1) {
      ZlibBuffer out;
      ASSERT_TRUE(zlibuncompress2(out, static_cast<uint32_t>(source.size()),
                                  reinterpret_cast<const unsigned char*>(r.data()) + 24,
                                  static_cast<uint32_t>(r.size() - 24)));
      EXPECT_EQ(std::string(reinterpret_cast<char*>(out.get()), source.size()), source);
    } else {
      EXPECT_EQ(r.substr(24, source.size()), source);
    }
    // The assembler leaves its finding in the item: 1 for the CFF font, together with warning
    // 14029, and 2 for both glyf fonts.
    EXPECT_EQ(item.font_status, c.status);
    EXPECT_EQ(handler.has(14029), c.cff_warning);
    EXPECT_TRUE(be32(book.record0, 128) & 0x1000) << "fonts mark the header flags";
  }
}

// The result is 1 for a CFF tag in either case, 0 for a glyf tag, and 2 where the bytes do not
// settle it. Malformed counts and short data must end in 2 as well.
TEST(TavoAssemblerMediaTest, FontOutlineTest) {
  struct Case {
    const char* what;
    std::string bytes;
    int32_t expected;
  };
  // The table count is 2 here, so the search has to go on past the first entry, "head" at offset
  // 12, to the second at offset 28.
  std::string second_cff("\x00\x01\x00\x00\x00\x02\x00\x20\x00\x00\x00\x00", 12);
  second_cff += std::string("head", 4) + std::string(12, '\0') + std::string("cff ", 4) +
                std::string(12, '\0') + std::string(8, '\0');
  std::string beyond_count = second_cff;
  beyond_count[5] = 1;  // the CFF table lies past the table count
  // The 16-byte case keeps the header and the whole "CFF " tag but loses the rest of the entry,
  // and that is already too short for an answer.
  const Case cases[] = {
      {"CFF first", font_with_table("CFF "), 1},
      {"glyf first", font_with_table("glyf"), 0},
      {"GLYF in capitals", font_with_table("GLYF"), 0},
      {"CFF second, lower case", second_cff, 1},
      {"CFF past the count", beyond_count, 2},
      {"16 bytes", font_with_table("CFF ").substr(0, 16), 2},
      {"6 bytes", std::string("\x00\x01\x00\x00\x00\x01", 6), 2},
      {"no tables", std::string("\x00\x01\x00\x00\x00\x00", 6) + std::string(40, 'x'), 2},
      {"64 tables", std::string("\x00\x01\x00\x00\x00\x40", 6) + std::string(40, 'x'), 2},
      {"tag cut by the end", font_with_table("head").substr(0, 28), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(f_sniff_font_outlines(reinterpret_cast<const uint8_t*>(c.bytes.data()),
                                    static_cast<uint32_t>(c.bytes.size())),
              c.expected);
  }
  // A null pointer gives 2 even though the size claims 100 bytes, so the pointer must be tested
  // before any byte is read.
  EXPECT_EQ(f_sniff_font_outlines(nullptr, 100), 2);
}

// A JPEG file of noise whose size lies in [low, high].
bool noise_jpeg_between(uint32_t low, uint32_t high, std::vector<uint8_t>& out) {
  // JPEG grows by whole 16-row blocks, so a narrow image grows in small
  // steps: the first block count whose file reaches low.
  auto encode = [&out](uint32_t blocks) {
    // The image is 16 pixels wide and a multiple of 16 high, so one more block adds one 16 by 16
    // square of noise. The fixed seed makes every run encode the same picture.
    platform::Image image = imagetest::to_image(imagetest::noise(16, blocks * 16, 5));
    image.SetJpegQuality(90);
    // A failed encode counts as size 0, which the search below treats as too small.
    return image.Encode(out, platform::kImageJpeg) ? out.size() : size_t{0};
  };
  // During the search below is taken as too small and above is known to reach low. Each round
  // keeps this while it halves the gap, so 511 shrinks to 1 in nine rounds.
  uint32_t below = 1;
  uint32_t above = 512;
  if (encode(above) < low) return false;
  while (above - below > 1) {
    const uint32_t middle = (below + above) / 2;
    (encode(middle) < low ? below : above) = middle;
  }
  // Encodes once more because out holds the last size tried, which may have been a count that was
  // too small.
  const size_t size = encode(above);
  // False if one block's step jumped over the whole window, so a caller never works with a file of
  // the wrong size.
  return size >= low && size <= high;
}

// A limit of 64 given to add_media_record means 64,512 bytes, which is 63 * 1024, and not 65,536.
TEST(TavoAssemblerMediaTest, ImageLimitOf64KilobytesIs64512Bytes) {
  ScratchDir dir;
  std::vector<uint8_t> fits, over;
  ASSERT_TRUE(noise_jpeg_between(60000, 64512, fits));
  // These files lie above 64,512 but not above 65,536, so they would be kept unchanged if the
  // limit were counted as 64 * 1024.
  ASSERT_TRUE(noise_jpeg_between(64513, 65536, over));
  imagetest::write_file(dir.file("fits.jpg"), fits);
  imagetest::write_file(dir.file("over.jpg"), over);
  // A fixed-layout book keeps a JPEG that fits the limit as it is.
  for (const char* name : {"fits.jpg", "over.jpg"}) {
    SCOPED_TRACE(name);
    SMediaReference item = media_item(kMediaImage, dir.file(name));
    const MediaBook book = write_book(
        dir, [&](TavoAssembler& a) { a.add_media_record(item, 64); }, true);
    ASSERT_EQ(book.media.size(), 1u);
    const std::vector<uint8_t>& source = std::string(name) == "fits.jpg" ? fits : over;
    // The extra 3 allows for the zeros that the merge may add behind an image of the full
    // permitted size.
    EXPECT_LE(book.media[0].size(), 64512u + 3);
    if (source == fits)
      EXPECT_EQ(book.media[0].substr(0, fits.size()), std::string(fits.begin(), fits.end()));
    else
      EXPECT_LT(book.media[0].size(), over.size()) << "recompressed under 64,512 bytes";
    // Both the kept and the recompressed JPEG report kind 38 through the item.
    EXPECT_EQ(item.desc.kind, 38u);
  }
}

TEST(TavoAssemblerMediaTest, ImageKindsAndFailures) {
  ScratchDir dir;
  const imagetest::Rgba drawing = imagetest::drawing(40, 30, 12);
  imagetest::write_file(dir.file("small.png"), imagetest::png_bytes(drawing, false));
  std::vector<uint8_t> jpeg;
  ASSERT_TRUE(imagetest::to_image(imagetest::photo(64, 48)).Encode(jpeg, platform::kImageJpeg));
  imagetest::write_file(dir.file("photo.jpg"), jpeg);
  // Begins with the two bytes that open a JPEG file, so a look at the start accepts it and the
  // failure comes from decoding. The 17 bytes include the closing zero.
  gentest::write_file(dir.file("broken.jpg"), std::string("\xFF\xD8 not a picture", 17));

  // The first two items share one PNG file; keep_small_png or a false jpeg flag alone decides
  // between kind 51 and kind 37.
  SMediaReference png = media_item(kMediaImage, dir.file("small.png"));
  png.keep_small_png = true;
  SMediaReference gif = media_item(kMediaImage, dir.file("small.png"));
  gif.jpeg = false;
  SMediaReference scaled = media_item(kMediaImage, dir.file("photo.jpg"));
  // Half of the photo's 64 by 48, so the bounds keep its proportions and both can be met exactly.
  scaled.width = 32;
  scaled.height = 24;
  struct Case {
    const char* what;
    SMediaReference item;
    uint32_t kind;
  };
  const Case cases[] = {
      {"kept PNG", png, 51},
      {"PNG to GIF", gif, 37},
      {"JPEG", media_item(kMediaImage, dir.file("photo.jpg")), 38},
      {"scaled to its bounds", scaled, 38},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SMediaReference item = c.item;
    const MediaBook book = write_book(dir, [&](TavoAssembler& a) { a.add_media_record(item, 0); });
    ASSERT_EQ(book.media.size(), 1u);
    EXPECT_EQ(item.desc.kind, c.kind);
    platform::Image decoded;
    // Decodes the record with its padding still attached, as a reader of the book would find it.
    ASSERT_TRUE(decoded.Decode(reinterpret_cast<const uint8_t*>(book.media[0].data()),
                               book.media[0].size(), 0));
    if (c.item.width) {
      EXPECT_EQ(decoded.GetWidth(), 32u);
      EXPECT_EQ(decoded.GetHeight(), 24u);
    }
  }
  // An image that cannot be converted: 4 zero bytes and warning 14015; in
  // a fixed-layout book error 21019 and no record.
  {
    RecordingHandler handler;
    SMediaReference item = media_item(kMediaImage, dir.file("broken.jpg"));
    const MediaBook book = write_book(dir, [&](TavoAssembler& a) { a.add_media_record(item, 0); });
    ASSERT_TRUE(book.ok);
    ASSERT_EQ(book.media.size(), 1u);
    EXPECT_EQ(book.media[0], std::string(4, '\0'));
    EXPECT_TRUE(handler.has(14015));
    // After a failed conversion the kind stays as it was given; no output kind is written back.
    EXPECT_EQ(item.desc.kind, static_cast<uint32_t>(kMediaImage));
  }
  {
    RecordingHandler handler;
    SMediaReference item = media_item(kMediaImage, dir.file("broken.jpg"));
    bool failed = false;
    write_book(
        dir,
        [&](TavoAssembler& a) {
          a.add_media_record(item, 0);
          // Has to be read inside fill, since the assembler no longer exists when write_book
          // returns.
          failed = a.get_error() == 21019;
        },
        true);
    EXPECT_TRUE(failed);
    EXPECT_TRUE(handler.has(21019));
  }
}

TEST(TavoAssemblerMediaTest, BuildInformationRecord) {
  // The sizes fit 12 header bytes plus two per text byte, rounded up to a multiple of 4: 10 gives
  // 32, while 11 gives 34 and so 36.
  EXPECT_EQ(f_comment_record_size(10), 32u);
  EXPECT_EQ(f_comment_record_size(11), 36u);
  EXPECT_EQ(f_comment_record_size(0), 12u);
  ScratchDir dir;
  RecordingHandler handler;
  // A reference to shared state, so what is set here also feeds the record that write_comment
  // makes further down.
  BuildInfo& info = f_get_build_info();
  const char* argv[] = {"tomeforge", "book.opf", "-verbose"};
  ASSERT_TRUE(info.set_command_line(argv, 3, 1));
  ASSERT_TRUE(info.set_version(2, 9));
  info.set_start_time();
  info.set_record_wanted(true);
  String text;
  ASSERT_TRUE(f_build_comment_text(text, 0));
  // The program and book names do not show up at the start of the text. Just this head is
  // compared; what follows it is left open.
  const std::string expected_head = "-verbose|\nV2.9\n";
  ASSERT_GE(text.nb_bytes(), expected_head.size());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.to_bytes()), expected_head.size()),
            expected_head);
  const MediaBook book =
      write_book(dir, [&](TavoAssembler& a) { EXPECT_TRUE(a.write_comment(true)); });
  ASSERT_TRUE(book.ok);
  const uint32_t first = be32(book.record0, 224);
  ASSERT_NE(first, kNone);
  const std::string cmet = record_bytes(book.path, static_cast<uint16_t>(first));
  EXPECT_EQ(cmet.substr(0, 4), "CMET");
  EXPECT_EQ(be32(cmet, 4), 12u);
  // The length word counts the text alone, without the 12 header bytes and without the zeros
  // behind it.
  const uint32_t length = be32(cmet, 8);
  EXPECT_EQ(cmet.size(), f_comment_record_size(length));
  EXPECT_EQ(cmet.substr(12, expected_head.size()), expected_head);
  // The record is larger than its text needs, and the rest must be zero rather than leftover
  // memory.
  EXPECT_EQ(cmet.substr(12 + length), std::string(cmet.size() - 12 - length, '\0'));
  EXPECT_TRUE(info.is_record_wanted());
  // Without it, no build information record and no auxiliary record.
  const MediaBook plain =
      write_book(dir, [&](TavoAssembler& a) { EXPECT_TRUE(a.write_comment(false)); });
  // The information is still marked as wanted in the shared state, so it is the false argument
  // that suppresses the record.
  EXPECT_EQ(be32(plain.record0, 224), kNone);
  EXPECT_EQ(be32(plain.record0, 228), 0u);
  // The process-wide record range goes back for the tests after this one.
  info.set_record_range(0, 0);
}

TEST(TavoAssemblerMediaTest, FillingACommentRecordCutsTheText) {
  ScratchDir dir;
  std::unique_ptr<PalmDatabase> db =
      PalmDatabase::access_database(dir.file("c").c_str(), OPEN_NEW_FILE, f_four_char_code("TAVO"),
                                    f_four_char_code("TEMP"), nullptr);
  ASSERT_TRUE(db);
  // Room for the 12-byte header and 8 of the 16 characters.
  PalmRecord* r = db->NewRecord(0xFFFF, 20);
  const String text("0123456789abcdef", String::ENC_UTF8);
  ASSERT_TRUE(f_fill_comment_record(*r, text, 20));
  // Copies the bytes while the record is locked, since the pointer is not to be used after Unlock
  // and ReleaseRecord.
  const std::string bytes(reinterpret_cast<const char*>(r->Lock()), r->GetSize());
  r->Unlock();
  db->ReleaseRecord(r, true);
  // The length word says 8, the part that was kept, and not the 16 of the full text.
  EXPECT_EQ(bytes, header("CMET", {12, 8}) + "01234567");
  // Eight bytes cannot even hold the header, so filling must refuse instead of writing past the
  // end.
  PalmRecord* small = db->NewRecord(0xFFFF, 8);
  EXPECT_FALSE(f_fill_comment_record(*small, text, 8));
  db->ReleaseRecord(small, false);
}

TEST(TavoAssemblerMediaTest, FramesetRecordsReachRecordZero) {
  ScratchDir dir;
  // Returns the function that write_book will call, so that the valid and the refused book differ
  // in nothing but one flow number.
  auto fill = [](bool valid) {
    return [valid](TavoAssembler& a) {
      EBookFramesetBuilder b;
      // The two flows join without a gap: 0 to 30 is the main text and 30 to 36 the second, which
      // agrees with the lengths set below.
      EXPECT_TRUE(b.set_flow(0, 0, 30));
      EXPECT_TRUE(b.set_flow(1, 30, 36));
      EBookFramesetBuilder::FramesetDesc top;
      top.breadth_unit = 3;
      EXPECT_TRUE(top.make_frameset());
      EBookFramesetBuilder::FramesetDesc f;
      f.breadth_unit = 3;
      f.breadth = 1;
      // Flow 7 was never set. The builder calls still return true with it, so the layout is
      // refused only when the records are written.
      f.flow = valid ? 1 : 7;
      EXPECT_TRUE(top.add_child(f));
      EXPECT_TRUE(b.add_index_entry(top, 0));
      b.set_main_text_length(30);
      b.set_text_length(36);
      a.write_frameset_records(b);
    };
  };
  const MediaBook book = write_book(dir, fill(true));
  ASSERT_TRUE(book.ok);
  // Record 0 keeps a record number and a count side by side: 192 and 196 for FDST, 200 and 204 for
  // FCIS, 208 and 212 for FLIS. The FDST count of 2 matches the two flows.
  const uint32_t fdst = be32(book.record0, 192);
  ASSERT_NE(fdst, kNone);
  EXPECT_EQ(be32(book.record0, 196), 2u);
  EXPECT_EQ(record_bytes(book.path, static_cast<uint16_t>(fdst)).substr(0, 4), "FDST");
  EXPECT_EQ(record_bytes(book.path, static_cast<uint16_t>(be32(book.record0, 200))).substr(0, 4),
            "FCIS");
  EXPECT_EQ(record_bytes(book.path, static_cast<uint16_t>(be32(book.record0, 208))).substr(0, 4),
            "FLIS");
  EXPECT_EQ(be32(book.record0, 204), 1u);
  EXPECT_EQ(be32(book.record0, 212), 1u);
  // A refused layout leaves no frameset records at all.
  const MediaBook refused = write_book(dir, fill(false));
  // Refusing the frameset does not fail the book; the rest is assembled and saved.
  ASSERT_TRUE(refused.ok);
  // Walks the records until one reads back empty, which marks the end of the book here.
  for (uint32_t i = 0;; ++i) {
    const std::string r = record_bytes(refused.path, static_cast<uint16_t>(i));
    if (r.empty()) break;
    EXPECT_NE(r.substr(0, 4), "FDST");
    EXPECT_NE(r.substr(0, 4), "FLIS");
    EXPECT_NE(r.substr(0, 4), "FCIS");
  }
}

// The same records through "bookdump writebook -media".
TEST(TavoAssemblerMediaTest, WritebookMediaItems) {
  ScratchDir dir;
  gentest::write_file(dir.file("text"), "<p>text</p>");
  gentest::write_file(dir.file("a.mp3"), bytes_of(10, 'x'));
  gentest::write_file(dir.file("broken.jpg"), "not an image");
  // Runs the built command-line tool, so that binary must exist under TOOLS_BIN_DIR before this
  // test starts.
  const std::string bookdump = std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump";
  // An item is written as kind:MIME type:path, and the last two may be empty. Paths are quoted
  // because the command is one string.
  const testsupport::CommandRun run = testsupport::run_command(
      testsupport::quoted(bookdump) +
      " writebook -media 35:audio/mpeg:" + testsupport::quoted(dir.file("a.mp3")) +
      " -media 34::" + testsupport::quoted(dir.file("broken.jpg")) +
      " -media 36:: -media 36:video/ogg:" + testsupport::quoted(dir.file("a.mp3")) + " " +
      testsupport::quoted(dir.file("text")) + " " + testsupport::quoted(dir.file("book")));
  EXPECT_EQ(run.status, 0);
  for (const char* line : {"media 0 kind 35\n", "media 1 kind 34\n", "media 2 kind 36\n", "W14015",
                           "W14012", "result 0\n"})
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
  const std::string r0 = record_bytes(dir.file("book"), 0);
  // The media records follow the order of the options. The audio record is 12 + 10 = 22 bytes and
  // gets two zeros to reach 24.
  const uint32_t first = be32(r0, 108);
  EXPECT_EQ(record_bytes(dir.file("book"), static_cast<uint16_t>(first)),
            header("AUDI", {12, 40}) + bytes_of(10, 'x') + std::string(2, '\0'));
  EXPECT_EQ(record_bytes(dir.file("book"), static_cast<uint16_t>(first + 1)), std::string(4, '\0'));
  // The item without a path turns into the built-in image of kind 36, whose 2111 bytes are padded
  // to 2112.
  EXPECT_EQ(record_bytes(dir.file("book"), static_cast<uint16_t>(first + 2)).size(), 2112u);
}

}  // namespace
