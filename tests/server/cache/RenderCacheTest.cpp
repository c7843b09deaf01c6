// The render cache: files the server writes are read by
// tests/oracles/zq8cache.py and equal the oracle's own, the oracle's files
// are read by readCache, and damaged, cut, hostile and oversized files
// are misses with the reader's message.
#include <glib.h>
#include <gtest/gtest.h>
#include <lzo/lzo1x.h>

#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "server/cache/CacheFile.h"
#include "server/cache/RenderCache.h"
#include "server/messages/FolioLensMessage.h"
#include "server/settings/FolioLensSettings.h"
#include "support/CapturedStdout.h"
#include "support/RunCommand.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

namespace {

using Bytes = std::string;

// Thirty-two hex digits, copied as the book hash of each slot and used by cachePath as the name of
// the cache file.
const char kHash[] = "0123456789abcdef0123456789abcdef";
const char kSettings[] = "p=1200;w=600;h=800;ml=10;mr=10;fs=1.00000;ff=serif;lh=1";
// Differs from kSettings only in fs, 1.25000 against 1.00000, which is enough to change the MD5 in
// the file's head and turn a hit into a miss.
const char kZoomed[] = "p=1200;w=600;h=800;ml=10;mr=10;fs=1.25000;ff=serif;lh=1";

// A path that cannot be opened gives an empty string, not an error, so a caller that indexes into
// the result has to check its size first.
Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The temporary stream is closed at the end of the statement, so the bytes are on file before the
// next call opens the path. An existing file is replaced.
void writeFile(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The length -1 tells GLib to stop at the terminating NUL. The returned string belongs to the
// caller, so it is copied before it is freed.
std::string md5(const std::string& text) {
  char* d = g_compute_checksum_for_string(G_CHECKSUM_MD5, text.c_str(), -1);
  std::string out = d;
  g_free(d);
  return out;
}

// Forty elements with positions that run on without gaps: i = 0 gives "0 4 10 0 30 12 0 word0
// 1|" and i = 1 gives "5 9 10 1 30 12 0 word1   1|".
Bytes elementList() {
  Bytes text = "Version 1\n";
  for (int i = 0; i < 40; ++i)
    text += std::to_string(i * 5) + " " + std::to_string(i * 5 + 4) + " 10 " + std::to_string(i) +
            " 30 12 0 word" + std::to_string(i) + "   1|";
  return text + "\nPrePage True NextPage True\n";
}

// A page image: a BMP head, then rows with structure and some noise.
Bytes pageImage(uint32_t seed, size_t size) {
  // A fixed seed gives the same bytes on each call, so a test can build the image again to compare
  // it instead of keeping a copy.
  std::mt19937 random(seed);
  Bytes image(size, '\0');
  image[0] = 'B';
  image[1] = 'M';
  // Bytes 2 to 53 stay zero. After them about one byte in seven is noise; the others hold (i / 37)
  // & 0xF0, which stays the same for 592 bytes at a time: 0x00 below offset 592, 0x10 from there
  // to 1183. The long runs compress and the noise keeps the packed data from being trivial.
  for (size_t i = 54; i < size; ++i)
    image[i] = static_cast<char>(random() % 7 == 0 ? random() : (i / 37) & 0xF0);
  return image;
}

// Reads a little-endian number: the bytes 00 00 10 00 give 0x100000. The cast to uint8_t comes
// before the widening, as a negative char would otherwise fill the upper bits with ones. The file
// must hold four bytes from offset on.
uint32_t u32At(const Bytes& file, size_t offset) {
  uint32_t v = 0;
  for (int b = 0; b < 4; ++b) v |= uint32_t{static_cast<uint8_t>(file[offset + b])} << (8 * b);
  return v;
}

// Each byte is the low eight bits of its own draw, so there are no repeats for LZO to use and the
// packed form is no smaller than the raw one.
Bytes noise(uint32_t seed, size_t size) {
  std::mt19937 random(seed);
  Bytes out(size, '\0');
  for (char& c : out) c = static_cast<char>(random());
  return out;
}

// Points the process-wide settings at a scratch folder for one test and puts them back afterwards.
// save and read go through the same cachePath, so a test can save a file, change its bytes and
// have readCache judge the result.
class RenderCache : public testing::Test {
 protected:
  void SetUp() override {
    // The old folder has to be kept before the next line overwrites it, because the settings
    // object is shared by the whole process.
    saved_ = folioLensSettings().cacheFolder;
    folioLensSettings().cacheFolder = scratch_.file("var/cache/zq8");
    savedLevel_ = foliolens_message_get_level();
    // At level 3 a successful save prints nothing, which save relies on when it expects an empty
    // log; the debug lines appear at level 4.
    foliolens_message_set_level(3);
  }
  // Runs after failed assertions too, so a test may change the folder or the level without
  // restoring them. Other settings, such as the digest tag, are not covered.
  void TearDown() override {
    folioLensSettings().cacheFolder = saved_;
    foliolens_message_set_level(savedLevel_);
  }

  // Worked out from the current setting on each call, so the path moves when a test changes
  // cacheFolder. The name holds the book hash but not the render settings; those are told apart by
  // the checksum in the file's head.
  std::string cachePath() const { return folioLensSettings().cacheFolder + "/" + kHash; }

  // The slot gets heap copies of its own, since saveCache and releaseCacheBuffers take the buffers
  // away from it. For an empty string g_memdup2 returns null, so an empty part arrives as a null
  // pointer with length 0.
  static void fill(cache_info& slot, const Bytes& element, const Bytes& image) {
    strcpy(slot.bookHash, kHash);
    slot.element = static_cast<char*>(g_memdup2(element.data(), element.size()));
    slot.elementLength = static_cast<int>(element.size());
    slot.image = static_cast<uint8_t*>(g_memdup2(image.data(), image.size()));
    slot.imageLength = static_cast<int>(image.size());
  }

  // Saves element and image under kSettings and returns the file.
  Bytes save(const Bytes& element, const Bytes& image) {
    cache_info slot;
    fill(slot, element, image);
    const std::string log = testsupport::captured_stdout([&] { saveCache(&slot, kSettings); });
    EXPECT_EQ(log, "") << log;
    // saveCache empties the slot even when it succeeds, so there is nothing left to release here.
    EXPECT_EQ(slot.element, nullptr);
    EXPECT_EQ(slot.imageLength, 0);
    return readFile(cachePath());
  }

  // readCache of the file holding bytes: its result and what it printed.
  std::pair<int, std::string> read(const Bytes& bytes, const char* settings = kSettings) {
    // Some tests call read without a save before it, and then the cache folder does not exist yet.
    g_mkdir_with_parents(folioLensSettings().cacheFolder.c_str(), 0700);
    writeFile(cachePath(), bytes);
    cache_info slot;
    strcpy(slot.bookHash, kHash);
    // Neither a hit (1) nor a miss (0), so a result that was never assigned cannot pass for one of
    // them.
    int result = -1;
    const std::string log =
        testsupport::captured_stdout([&] { result = readCache(&slot, settings); });
    // The last_ members change on a hit alone. After a miss they still hold the data of an earlier
    // hit, so a test has to check the result before it looks at them.
    if (result == 1) {
      // The lengths are passed on because the buffers are plain bytes: an image may contain zeros,
      // and the text is not taken to end in one.
      last_element_.assign(slot.element, slot.elementLength);
      last_image_.assign(reinterpret_cast<char*>(slot.image), slot.imageLength);
    } else {
      EXPECT_EQ(slot.element, nullptr);
      EXPECT_EQ(slot.image, nullptr);
    }
    releaseCacheBuffers(&slot);
    return {result, log};
  }

  // Callers quote their own arguments; only the interpreter and the script are quoted here. A
  // non-zero exit fails the test but still returns what was printed.
  std::string oracle(const std::string& arguments) {
    const auto run = testsupport::run_command(
        testsupport::quoted(PYTHON3_EXECUTABLE) + " " +
        testsupport::quoted(std::string(ORACLES_DIR) + "/zq8cache.py") + " " + arguments);
    EXPECT_EQ(run.status, 0) << arguments;
    return run.out;
  }

  testsupport::ScratchFolder scratch_{"render-cache"};
  Bytes last_element_, last_image_;

 private:
  std::string saved_;
  int savedLevel_ = 3;
};

TEST_F(RenderCache, ServerAndOracleReadAndWriteTheSameFiles) {
  const Bytes element = elementList();
  const Bytes image = pageImage(1, 30000);
  const Bytes file = save(element, image);
  // Stops the test if the save failed, since the u32At calls below would read past the end of an
  // empty string.
  ASSERT_GT(file.size(), kCacheHeadLength);
  // The first 37 bytes are the four of "ZQ8 ", 32 hex digits of the settings' MD5 and a space.
  EXPECT_EQ(file.compare(0, 37, "ZQ8 " + md5(kSettings) + " "), 0);

  // The oracle reads the server's file and writes the same bytes.
  writeFile(scratch_.file("element"), element);
  writeFile(scratch_.file("image"), image);
  const std::string q = testsupport::quoted(cachePath());
  // The raw sizes are known from the input; the packed ones are taken from the file's own size
  // fields, at offset 74 for the element list and 82 for the image.
  EXPECT_EQ(oracle("read " + q + " " + testsupport::quoted(kSettings) + " " +
                   testsupport::quoted(scratch_.file("e.out")) + " " +
                   testsupport::quoted(scratch_.file("i.out"))),
            "settings ok\nintegrity ok\nelement " + std::to_string(element.size()) + " " +
                std::to_string(u32At(file, 74)) + "\nimage " + std::to_string(image.size()) + " " +
                std::to_string(u32At(file, 82)) + "\nresult hit\n");
  EXPECT_EQ(readFile(scratch_.file("e.out")), element);
  EXPECT_EQ(readFile(scratch_.file("i.out")), image);
  oracle("write " + testsupport::quoted(kSettings) + " " +
         testsupport::quoted(scratch_.file("element")) + " " +
         testsupport::quoted(scratch_.file("image")) + " " +
         testsupport::quoted(scratch_.file("oracle.zq8")));
  // Equality of the whole file covers the compressed streams and the digest as well as the layout,
  // so a change of compressor on one side shows up here.
  EXPECT_EQ(readFile(scratch_.file("oracle.zq8")), file);

  // readCache reads the server's file and the oracle's file of other data.
  auto [hit, log] = read(file);
  EXPECT_EQ(hit, 1) << log;
  EXPECT_EQ(last_element_, element);
  EXPECT_EQ(last_image_, image);
  // The other end of the range: a list without elements and an image of two bytes, stored under
  // other settings than the first file.
  const Bytes small = "Version 1\n\nPrePage False NextPage False\n";
  const Bytes tiny = "BM";
  writeFile(scratch_.file("element2"), small);
  writeFile(scratch_.file("image2"), tiny);
  oracle("write " + testsupport::quoted(kZoomed) + " " +
         testsupport::quoted(scratch_.file("element2")) + " " +
         testsupport::quoted(scratch_.file("image2")) + " " +
         testsupport::quoted(scratch_.file("oracle2.zq8")));
  std::tie(hit, log) = read(readFile(scratch_.file("oracle2.zq8")), kZoomed);
  EXPECT_EQ(hit, 1) << log;
  EXPECT_EQ(last_element_, small);
  EXPECT_EQ(last_image_, tiny);
}

// The file with the u32 at offset replaced.
Bytes withU32(Bytes file, size_t offset, uint32_t value) {
  // The counterpart of u32At, low byte first. The file is taken by value, so the caller's copy
  // stays intact for the next case.
  for (int b = 0; b < 4; ++b) file[offset + b] = static_cast<char>(value >> (8 * b));
  return file;
}

// The mask is not zero, so the byte is sure to change: a space, 0x20, becomes 0x7A.
Bytes flipped(Bytes file, size_t offset) {
  file[offset] = static_cast<char>(file[offset] ^ 0x5A);
  return file;
}

TEST_F(RenderCache, ReaderRefusalsAsATable) {
  const Bytes file = save(elementList(), pageImage(2, 5000));
  const size_t elementStart = kCacheHeadLength;
  // The packed image follows the packed element list directly, so its start is the head length
  // plus the packed size stored at offset 74.
  const size_t imageStart = elementStart + u32At(file, 74);
  const std::string d1 = md5(kSettings), d2 = md5(kZoomed);
  // The real message goes on after the bracket, so the cases compare the start of the output and
  // not the whole.
  const std::string suspicious =
      "readCache: \33[31mSuspecious Data Read. User might changed the "
      "cache file. Cache Skipped. [";
  struct Case {
    const char* what;
    Bytes bytes;
    const char* settings;
    std::string message;  // the start of what readCache prints
  };
  // The cases follow the reader's checks in order: 70 bytes of header, the settings checksum, 16
  // bytes of sizes, the data, the digest. So 69 bytes are a cut header, 80 are cut sizes, and 86
  // have valid sizes but no data. The largest size allowed is 0xFFFFF, which makes 0x100000 the
  // first refused value. A raw size raised by one is still in range, so it is the digest that
  // notices it.
  const Case cases[] = {
      {"another zoom", file, kZoomed,
       "readCache: \33[32mCache Miss: Compare Render Setting checksum failed [ZQ8 " + d1 +
           " ]:[ZQ8 " + d2 + " ]\33[0m\n"},
      {"separator at 69", flipped(file, 69), kSettings, "readCache: \33[32mCache Miss: Compare"},
      {"magic", flipped(file, 1), kSettings, "readCache: \33[32mCache Miss: Compare"},
      {"header and sizes only", file.substr(0, 86), kSettings,
       "readCache: \33[31mCache Read Result: Read Data Failed\33[0m\n"},
      {"cut header", file.substr(0, 69), kSettings,
       "readCache: \33[31mCache Read Result: Can't read header\33[0m\n"},
      {"cut sizes", file.substr(0, 80), kSettings,
       "readCache: \33[31mCache Read Result: Invalid size data from cache file\33[0m\n"},
      {"element raw 0x100000", withU32(file, 70, 0x100000), kSettings,
       "readCache: \33[31mCache Read Result: Invalid size data from cache file\33[0m\n"},
      {"element packed 0", withU32(file, 74, 0), kSettings,
       "readCache: \33[31mCache Read Result: Invalid size data from cache file\33[0m\n"},
      {"image raw 0x100000", withU32(file, 78, 0x100000), kSettings,
       "readCache: \33[31mCache Read Result: Invalid size data"},
      {"image packed 0xFFFFFFFF", withU32(file, 82, 0xFFFFFFFF), kSettings,
       "readCache: \33[31mCache Read Result: Invalid size data"},
      {"a size changed", withU32(file, 70, u32At(file, 70) + 1), kSettings, suspicious},
      {"first bytes of the element", flipped(file, elementStart), kSettings, suspicious},
      {"last bytes of the element", flipped(file, imageStart - 1), kSettings, suspicious},
      {"first bytes of the image", flipped(file, imageStart + 2), kSettings, suspicious},
      {"last bytes of the image", flipped(file, file.size() - 1), kSettings, suspicious},
      {"stored digest", flipped(file, 40), kSettings, suspicious},
      {"cut data", file.substr(0, file.size() - 1), kSettings,
       "readCache: \33[31mCache Read Result: Read Data Failed\33[0m\n"},
  };
  for (const Case& c : cases) {
    const auto [result, log] = read(c.bytes, c.settings);
    EXPECT_EQ(result, 0) << c.what;
    EXPECT_EQ(log.compare(0, c.message.size(), c.message), 0) << c.what << ": " << log;
  }
  // A trailing byte is not read at all.
  EXPECT_EQ(read(file + "x").first, 1);

  // No file, and no folder.
  std::remove(cachePath().c_str());
  // readCache is called directly from here on, because read would create the folder and the file
  // whose absence is being tested.
  cache_info slot;
  strcpy(slot.bookHash, kHash);
  EXPECT_EQ(testsupport::captured_stdout([&] { EXPECT_EQ(readCache(&slot, kSettings), 0); }),
            "readCache: \33[31mCache Read Result: Can't access cache file\33[0m\n");
  folioLensSettings().cacheFolder = scratch_.file("nowhere");
  EXPECT_EQ(testsupport::captured_stdout([&] { EXPECT_EQ(readCache(&slot, kSettings), 0); }),
            "readCache: \33[31mCache Read Result: Can't access cache folder\33[0m\n");
}

TEST_F(RenderCache, DamageInsideTheImagePassesTheDigest) {
  const Bytes file = save(elementList(), pageImage(3, 5000));
  const size_t imageStart = kCacheHeadLength + u32At(file, 74);
  // Hits the middle of the packed image, away from both ends, where the table above shows that a
  // flipped byte changes the digest.
  const Bytes damaged = flipped(file, imageStart + (file.size() - imageStart) / 2);
  writeFile(cachePath(), damaged);
  FILE* f = std::fopen(cachePath().c_str(), "rb");
  ASSERT_NE(f, nullptr);
  CacheFileContents contents;
  // Uses the lower-level reader because its status and both digests can be inspected, while
  // readCache gives just a result and a message.
  const CacheReadStatus status = readCacheFile(f, md5(kSettings).c_str(), contents);
  std::fclose(f);
  // Decompression may fail on the damaged byte or may yield other pixels, so the test fixes no
  // more than that the digest is not what refuses it.
  EXPECT_NE(status, CacheReadStatus::integrityMismatch);
  EXPECT_EQ(contents.computedIntegrity, contents.head.integrityDigest);
}

TEST_F(RenderCache, EveryCutAndEveryFlippedByteIsCleanlyRefused) {
  // Small parts keep the loops short, as each offset costs a full write and read. The list may be
  // cut in the middle of an element because the cache treats it as plain bytes.
  const Bytes file = save(elementList().substr(0, 120), pageImage(4, 300));
  // Starts with the empty file and stops one byte short of the whole one, which would be a hit.
  for (size_t n = 0; n < file.size(); ++n) EXPECT_EQ(read(file.substr(0, n)).first, 0) << n;
  for (size_t at = 0; at < file.size(); ++at) {
    // A flip may only pass where the digest does not look.
    const auto [result, log] = read(flipped(file, at));
    if (result == 1) {
      // A flip that still gives a hit must have changed the data. A hit with the original data
      // would mean that a byte of the file is ignored by the reader.
      EXPECT_TRUE(last_element_ != elementList().substr(0, 120) || last_image_ != pageImage(4, 300))
          << at;
    }
  }
}

// A file of the given sizes and packed parts with a valid header.
Bytes compose(uint32_t elementRaw, const Bytes& packedElement, uint32_t imageRaw,
              const Bytes& packedImage) {
  // The raw sizes are taken as stated and not checked against the packed parts, which lets a test
  // build a file whose digest is right but whose lengths are false.
  const uint32_t sizes[4] = {elementRaw, static_cast<uint32_t>(packedElement.size()), imageRaw,
                             static_cast<uint32_t>(packedImage.size())};
  char* digest = getCacheSecretHash(sizes[0], sizes[1], sizes[2], sizes[3],
                                    reinterpret_cast<const uint8_t*>(packedElement.data()),
                                    reinterpret_cast<const uint8_t*>(packedImage.data()));
  // The same layout as a saved file: 4 + 32 + 1 + 32 + 1 = 70 bytes up to the second separator,
  // then the encoded sizes and the two packed parts.
  Bytes file = "ZQ8 " + md5(kSettings) + " " + digest + " ";
  g_free(digest);
  uint8_t encoded[kCacheSizesLength];
  encodeCacheSizes(sizes, encoded);
  file.append(reinterpret_cast<char*>(encoded), sizeof encoded);
  return file + packedElement + packedImage;
}

Bytes lzo1x1(const Bytes& raw) {
  // LZO requires a successful lzo_init before other calls; repeating it for each buffer does no
  // harm.
  EXPECT_EQ(lzo_init(), LZO_E_OK);
  std::vector<uint8_t> work(LZO1X_1_MEM_COMPRESS);
  // Room for data that grows when packed: LZO may need the raw size plus a sixteenth and a few
  // dozen bytes. For "BM" that is 2 + 0 + 68 = 70.
  Bytes out(raw.size() + raw.size() / 16 + 68, '\0');
  lzo_uint length = 0;
  lzo1x_1_compress(reinterpret_cast<const uint8_t*>(raw.data()), raw.size(),
                   reinterpret_cast<uint8_t*>(out.data()), &length, work.data());
  out.resize(length);
  return out;
}

TEST_F(RenderCache, BombsAreMissesWithoutOverrun) {
  // Sizes at the limit over a few bytes.
  Bytes bomb = "ZQ8 " + md5(kSettings) + " " + std::string(32, '0') + " ";
  // Each size is the largest that passes the range check, so about 2 MiB are promised and six
  // bytes follow. The message shows that the missing data is noticed before the made-up digest is
  // compared.
  const uint32_t big[4] = {0xFFFFF, 0xFFFFF, 0xFFFFF, 0xFFFFF};
  uint8_t encoded[kCacheSizesLength];
  encodeCacheSizes(big, encoded);
  bomb.append(reinterpret_cast<char*>(encoded), sizeof encoded);
  bomb += "abcdef";
  auto [result, log] = read(bomb);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(log, "readCache: \33[31mCache Read Result: Read Data Failed\33[0m\n");

  // A valid digest over data that expands beyond its stated length, and
  // over data that is no LZO stream at all.
  const Bytes zeros(0xFFFFF, '\0');
  const Bytes packedZeros = lzo1x1(zeros);
  // Makes sure that the stream really is a bomb: 1048575 zeros in less than 5000 bytes.
  ASSERT_LT(packedZeros.size(), 5000u);
  const Bytes image = lzo1x1("BM");
  // The head claims 1000 bytes while the stream yields 1048575. The digest matches, so the output
  // limit of the decompressor is what has to stop it.
  std::tie(result, log) = read(compose(1000, packedZeros, 2, image));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(log, "readCache: \33[31mCache Read Result: LZO Decompression Failed\33[0m\n");
  std::tie(result, log) = read(compose(50, Bytes(40, '\xee'), 2, image));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(log, "readCache: \33[31mCache Read Result: LZO Decompression Failed\33[0m\n");
  // The same stream with its true length is a hit.
  std::tie(result, log) = read(compose(0xFFFFF, packedZeros, 2, image));
  EXPECT_EQ(result, 1) << log;
  // Also shows that a raw size of exactly 0xFFFFF is accepted.
  EXPECT_EQ(last_element_, zeros);
}

TEST_F(RenderCache, ShortPartsGiveZerosToTheDigest) {
  // The two arrays differ at each position, so equal digests mean that the bytes were not used.
  const uint8_t a[8] = {1, 2, 3, 4, 5, 6, 7, 8}, b[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  // Gives both parts the packed length n and keeps the raw sizes at 10 and 20. A null digest
  // becomes an empty string.
  auto digest = [](uint32_t n, const uint8_t* element, const uint8_t* image) {
    char* d = getCacheSecretHash(10, n, 20, n, element, image);
    std::string out = d ? d : "";
    g_free(d);
    return out;
  };
  // With 7 bytes a part is too short to be sampled and counts as zeros, so its content, or a null
  // pointer, makes no difference. From 8 bytes on each part changes the digest by itself, and a
  // null pointer gives no digest.
  EXPECT_EQ(digest(7, a, a), digest(7, b, b));
  EXPECT_EQ(digest(7, nullptr, nullptr), digest(7, a, b));
  EXPECT_NE(digest(8, a, a), digest(8, b, a));
  EXPECT_NE(digest(8, a, a), digest(8, a, b));
  EXPECT_EQ(digest(8, nullptr, a), "");
  EXPECT_EQ(digest(8, a, a).size(), 32u);
  // The tag is part of the digest.
  const std::string before = digest(8, a, a);
  // Restored by hand below, as TearDown does not know about the tag. The check in between is an
  // EXPECT, which does not leave the test early.
  const std::string saved = folioLensSettings().cacheDigestTag;
  folioLensSettings().cacheDigestTag = "OTHERTAG";
  EXPECT_NE(digest(8, a, a), before);
  folioLensSettings().cacheDigestTag = saved;
}

TEST_F(RenderCache, SaveRefusalsWriteNoFile) {
  const std::string empty =
      "saveCache: \33[31mCache Save Err: Book not opened or data to cache "
      "is empty. [OR no need to save for open book page]\33[0m\n";
  const std::string large =
      "saveCache: \33[31mCache Save Err: Data too large for the cache file\33[0m\n";
  struct Case {
    const char* what;
    Bytes element, image;
    std::string message;
  };
  // The limit applies twice: to the raw size, where 0x100000 is one too many, and to the packed
  // size, which noise of 0xFFFFF bytes exceeds once LZO has added its own overhead.
  const Case cases[] = {
      {"empty element list", "", "BM", empty},
      {"no image", "Version 1\n", "", empty},
      {"element list over the limit", Bytes(0x100000, 'a'), "BM", large},
      // Raw within the limit, but noise does not compress below it.
      {"packed image over the limit", "Version 1\n", noise(5, 0xFFFFF), large},
  };
  for (const Case& c : cases) {
    cache_info slot;
    fill(slot, c.element, c.image);
    if (c.element.empty()) {
      g_free(slot.element);
      slot.element = nullptr;
    }
    EXPECT_EQ(testsupport::captured_stdout([&] { saveCache(&slot, kSettings); }), c.message)
        << c.what;
    EXPECT_FALSE(g_file_test(cachePath().c_str(), G_FILE_TEST_EXISTS)) << c.what;
    // A refused save releases the buffers just as a successful one does, so callers need not tell
    // the two apart.
    EXPECT_EQ(slot.element, nullptr);
    EXPECT_EQ(slot.image, nullptr);
  }
  // A file where the folder should be.
  folioLensSettings().cacheFolder = scratch_.file("plain");
  writeFile(folioLensSettings().cacheFolder, "x");
  cache_info slot;
  // Valid data, so the folder is the one thing left that can stop this save.
  fill(slot, "Version 1\n", "BM");
  EXPECT_EQ(testsupport::captured_stdout([&] { saveCache(&slot, kSettings); }),
            "saveCache: \33[31mCache Save Err: Can't access cache folder\33[0m\n");
}

TEST_F(RenderCache, DebugMessagesOfASave) {
  // Has to come before the save. It also stays in force for the read at the end, whose own debug
  // line is checked.
  foliolens_message_set_level(4);
  cache_info slot;
  fill(slot, Bytes(1000, 'a'), Bytes(2000, 'b'));
  const std::string log = testsupport::captured_stdout([&] { saveCache(&slot, kSettings); });
  EXPECT_NE(log.find("Save Cache Info: [" + std::string(kSettings) + "][" + md5(kSettings) + "]"),
            std::string::npos)
      << log;
  // The packed size after the arrow is left open, so the test does not depend on how well LZO
  // compresses.
  EXPECT_NE(log.find("E: 1000->"), std::string::npos) << log;
  EXPECT_NE(log.find("Cache Saved to " + cachePath()), std::string::npos) << log;
  const auto [result, readLog] = read(readFile(cachePath()));
  EXPECT_EQ(result, 1);
  EXPECT_NE(readLog.find("Cache Read OK from " + cachePath()), std::string::npos) << readLog;
}

}  // namespace
