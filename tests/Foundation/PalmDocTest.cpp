/*
 * Tests the PalmDOC compressor and decoder against each other and against independent references.
 * compress() must give the same bytes as the plain search in compress_reference(), and
 * f_palmdoc_decompress() must restore the input or report the right status and the number of bytes
 * produced. The helpers compressed() and decoded() carry checks of their own, so a call to them is
 * already part of the test. Many buffers are sized exactly, which lets AddressSanitizer see an
 * access past the end. The last test has a separate Python decoder read the compressor's output.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "Foundation/Memory.h"
#include "Foundation/PalmDocCompression.h"
#include "support/TestPaths.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A string literal passed here ends at its first zero byte, so inputs containing 0x00 are written
// as byte lists instead.
Bytes bytes(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

// Compresses into a buffer of exactly 2n bytes (AddressSanitizer sees any
// byte written past it) and returns the output.
Bytes compressed(const Bytes& in, bool reference = false) {
  // Twice the input is really needed: the single byte 0x81 becomes 0x01 0x81.
  Bytes out(2 * in.size());
  const uint32_t n = static_cast<uint32_t>(in.size());
  const uint32_t length =
      reference ? compress_reference(in.data(), out.data(), n) : compress(in.data(), out.data(), n);
  // This must precede resize(), which would otherwise hide an overlong result by growing the
  // vector.
  EXPECT_LE(length, out.size());
  out.resize(length);
  return out;
}

Bytes decoded(const Bytes& in, EPalmDocStatus expected = PALMDOC_OK,
              uint32_t capacity = kPalmDocMaxDecodedSize) {
  Bytes out(capacity);
  uint32_t length = 0xDEAD;
  EXPECT_EQ(f_palmdoc_decompress(in.data(), static_cast<uint32_t>(in.size()), out.data(), capacity,
                                 length),
            expected);
  EXPECT_LE(length, capacity);
  // The check above does not stop the test, so the minimum keeps a wrong length from growing the
  // vector beyond capacity.
  out.resize(std::min<uint32_t>(length, capacity));
  return out;
}

// Book-like text: skewed word frequencies, punctuation, line breaks, a few
// UTF-8 letters, markup and control bytes, so that every token kind occurs.
Bytes make_text(size_t n, uint32_t seed) {
  static const char* const kWords[] = {"the",          "of",           "and",      "a",
                                       "to",           "in",           "is",       "was",
                                       "he",           "for",          "it",       "with",
                                       "as",           "his",          "on",       "be",
                                       "at",           "by",           "I",        "this",
                                       "had",          "not",          "are",      "but",
                                       "from",         "or",           "have",     "an",
                                       "they",         "which",        "one",      "you",
                                       "were",         "her",          "all",      "she",
                                       "there",        "would",        "their",    "we",
                                       "him",          "been",         "has",      "when",
                                       "who",          "will",         "more",     "no",
                                       "if",           "out",          "so",       "said",
                                       "what",         "up",           "its",      "about",
                                       "into",         "than",         "them",     "can",
                                       "only",         "other",        "new",      "some",
                                       "could",        "time",         "these",    "two",
                                       "may",          "then",         "do",       "first",
                                       "any",          "my",           "now",      "such",
                                       "like",         "our",          "over",     "man",
                                       "even",         "most",         "made",     "after",
                                       "also",         "did",          "many",     "before",
                                       "must",         "through",      "back",     "years",
                                       "where",        "much",         "your",     "way",
                                       "well",         "down",         "should",   "because",
                                       "each",         "just",         "those",    "people",
                                       "Mr.",          "how",          "little",   "state",
                                       "good",         "very",         "make",     "world",
                                       "still",        "own",          "see",      "men",
                                       "work",         "long",         "get",      "here",
                                       "between",      "both",         "life",     "being",
                                       "under",        "never",        "day",      "caf\xC3\xA9",
                                       "na\xC3\xAFve", "\xE2\x80\x94", "<i>",      "</i>",
                                       "\x01",         "\x08",         "\t",       "Zephyr",
                                       "quixotic",     "jukebox",      "whizzing", "#42",
                                       "@home",        "[note]",       "{x}",      "~"};
  constexpr size_t kCount = sizeof kWords / sizeof kWords[0];
  std::mt19937 rng(seed);
  std::string text;
  text.reserve(n + 32);
  while (text.size() < n) {
    // One draw sets a bound from 1 to kCount and the other picks below it. Word 0 is possible
    // under every bound, the last word only when the bound is kCount.
    const size_t pick = rng() % (rng() % kCount + 1);  // favours the first words
    text += kWords[pick];
    const uint32_t r = rng() % 100;
    text += r < 80 ? " " : r < 90 ? ", " : r < 97 ? ". " : "\n";
  }
  // The loop may overshoot by part of a word and its separator. Cutting to exactly n bytes can
  // split a UTF-8 letter, which does not matter to a byte-based codec.
  text.resize(n);
  return bytes(text);
}

Bytes make_random(size_t n, uint32_t alphabet, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes out(n);
  // A small alphabet yields values from 0 to alphabet - 1 and so many repeats; from 256 upwards
  // the low byte of each draw is used.
  for (auto& b : out) b = static_cast<unsigned char>(alphabet >= 256 ? rng() : rng() % alphabet);
  return out;
}

// ---- The format's worked examples -------------------------------------------

TEST(PalmDocTest, WorkedExamples) {
  struct SCase {
    Bytes in;
    Bytes out;
  };
  // In the first case 0x80 0x1B is a back-reference: below the top two bits, 0x1B holds distance 3
  // (0x1B >> 3) and length 6 (low three bits plus 3). The copy overlaps its own output. In these
  // cases the last input byte stays outside any reference, so "xyzxyz" is all literals and
  // "abcdabcd" copies three bytes, then writes "d". A space joins a following "A" as 0xC1 (0x41
  // with the top bit set) but not a "1". Bytes from 0x80 up need a run prefix, which covers at
  // most eight of them.
  const SCase cases[] = {
      {bytes("abcabcabcX"), {0x61, 0x62, 0x63, 0x80, 0x1B, 0x58}},
      {bytes("xyzxyz"), {0x78, 0x79, 0x7A, 0x78, 0x79, 0x7A}},
      {bytes("abcdabcd"), {0x61, 0x62, 0x63, 0x64, 0x80, 0x20, 0x64}},
      {bytes(" A"), {0xC1}},
      {bytes(" 1"), {0x20, 0x31}},
      {bytes(" "), {0x20}},
      {bytes("a "), {0x61, 0x20}},
      {{0x61, 0x00, 0x62}, {0x61, 0x00, 0x62}},
      {{0x81, 0x82, 0x83}, {0x03, 0x81, 0x82, 0x83}},
      {{0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89},
       {0x08, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x01, 0x89}},
      {Bytes(9, 0x90), {0x01, 0x90, 0x80, 0x0C, 0x01, 0x90}},
      {{}, {}},
  };
  for (const SCase& c : cases) {
    const std::string name(c.in.begin(), c.in.end());
    EXPECT_EQ(compressed(c.in), c.out) << name;
    EXPECT_EQ(compressed(c.in, true), c.out) << name;
    EXPECT_EQ(decoded(c.out), c.in) << name;
  }
}

// Every back-reference length at distances on both sides of the length
// (source overlapping the copy or not), each ending a stream decoded into
// a buffer of exactly its size, against copying one byte at a time.
TEST(PalmDocTest, BackReferencesOfEveryLengthAndDistance) {
  const Bytes start = bytes("abcdefghijkl");
  for (uint32_t length = 3; length <= 10; ++length) {
    // Distance 12 reaches back to the very first byte of the start text, the farthest a valid
    // reference can go here.
    for (uint32_t distance : {1u, 2u, length - 1, length, length + 1, 12u}) {
      SCOPED_TRACE(std::to_string(length) + " at " + std::to_string(distance));
      Bytes in = start;
      // Distance sits above three bits of length - 3. Length 10 at distance 12 gives 0x8000 | 0x60
      // | 7 = 0x8067, stored high byte first.
      const uint32_t v = 0x8000 | (distance << 3) | (length - 3);
      in.insert(in.end(), {static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)});
      Bytes want = start;
      // The size grows with each step, so the source moves along and may read bytes just appended:
      // distance 1 repeats the final "l".
      for (uint32_t k = 0; k < length; ++k) want.push_back(want[want.size() - distance]);
      EXPECT_EQ(decoded(in, PALMDOC_OK, static_cast<uint32_t>(want.size())), want);
    }
  }
}

TEST(PalmDocTest, IssueAndMemfind) {
  unsigned char out[8];
  uint32_t length = 0;
  int pending = 0;
  // A space is held back in pending, since the next byte decides whether the two can share one
  // output byte.
  issue(out, length, ' ', pending);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(pending, 1);
  issue(out, length, 'A', pending);
  // Values 1 to 8 would be read as run lengths, so 0x05 itself is written as a run of one: 0x01
  // 0x05.
  issue(out, length, 0x05, pending);
  issue(out, length, 'z', pending);
  EXPECT_EQ(Bytes(out, out + length), (Bytes{0xC1, 0x01, 0x05, 0x7A}));
  EXPECT_EQ(pending, 0);

  const Bytes hay = bytes("abcabcabd");
  struct SCase {
    std::string needle;
    int at;  // -1: absent
  };
  // "abc" occurs at 0 and 3, and the first must win. An empty needle matches at the start, and one
  // longer than the text is absent.
  const SCase cases[] = {{"abd", 6},       {"cab", 2},         {"abc", 0}, {"d", 8},
                         {"abcabcabd", 0}, {"abcabcabdx", -1}, {"x", -1},  {"", 0}};
  for (const SCase& c : cases) {
    const Bytes needle = bytes(c.needle);
    const unsigned char* found = memfind(hay.data(), static_cast<uint32_t>(hay.size()),
                                         needle.data(), static_cast<uint32_t>(needle.size()));
    EXPECT_EQ(found ? found - hay.data() : -1, c.at) << c.needle;
  }
}

// ---- Leftmost-longest rule ----------------------------------------------------

TEST(PalmDocTest, FastSearchMatchesPlainSearch) {
  std::vector<Bytes> inputs;
  for (uint32_t alphabet : {2u, 3u, 4u, 16u, 256u}) {
    inputs.push_back(make_random(6000, alphabet, alphabet));
  }
  inputs.push_back(make_text(20000, 1));
  // One repeated byte makes nearly every earlier position a candidate, so the choice among equally
  // long matches matters.
  inputs.push_back(Bytes(5000, 'z'));
  // Repeats at the window's edge: distance 2047 is allowed, 2048 is not.
  for (size_t period : {2046u, 2047u, 2048u, 2049u}) {
    // The distance field has 11 bits, so 2047 is the largest value it can hold. Random bytes make
    // chance matches unlikely, leaving the copy one period back as the main source of long ones.
    const Bytes block = make_random(period, 256, static_cast<uint32_t>(period));
    Bytes repeated;
    for (int k = 0; k < 3; ++k) repeated.insert(repeated.end(), block.begin(), block.end());
    inputs.push_back(repeated);
  }
  // Lengths 0 to 39 over three values cover empty input and matches close to the end of the data.
  for (uint32_t seed = 0; seed < 300; ++seed) inputs.push_back(make_random(seed % 40, 3, seed));
  for (const Bytes& in : inputs) {
    const Bytes fast = compressed(in);
    ASSERT_EQ(fast, compressed(in, true)) << in.size();
    ASSERT_EQ(decoded(fast), in);
  }
}

TEST(PalmDocTest, WithoutMemoryForTheIndexOutputIsTheSame) {
  const Bytes in = make_text(3000, 2);
  // The expected output must be made before the failure scope begins, while the compressor can
  // still get its index.
  const Bytes expected = compressed(in);
  AllocationFailureScope fail(0);
  EXPECT_EQ(compressed(in), expected);
  // Without this the test could pass even if no allocation had failed, and so prove nothing about
  // the fallback.
  EXPECT_GE(f_injected_failures(), 1);
}

TEST(PalmDocTest, RecordsRoundTripAndStayWithinTwiceTheInput) {
  std::vector<Bytes> inputs = {make_text(4096, 3), make_random(4096, 256, 4),
                               make_random(4096, 2, 5)};
  // Worst cases for the output size: escaped bytes and spaces before them.
  Bytes high;
  for (int i = 0; i < 4096; ++i) high.push_back(i % 2 ? 0x80 + (i * 37) % 128 : ' ');
  inputs.push_back(high);
  // The size limit is checked inside compressed(), so only the round trip is compared here.
  for (const Bytes& in : inputs) EXPECT_EQ(decoded(compressed(in)), in);
}

// ---- Decoder faults --------------------------------------------------------------

TEST(PalmDocTest, DecoderRefusesMalformedInput) {
  struct SCase {
    const char* what;
    Bytes in;
    uint32_t capacity;
    EPalmDocStatus status;
    // Counts the output of the tokens completed before the fault. In "back-reference too long"
    // three literals fit into 5 bytes but the copy of six does not, so the count stays 3 and no
    // partial copy is reported.
    uint32_t produced;
  };
  const SCase cases[] = {
      {"literal run past the end", {0x61, 0x03, 0x62, 0x63}, 100, PALMDOC_TRUNCATED, 1},
      {"back-reference cut", {0x61, 0x80}, 100, PALMDOC_TRUNCATED, 1},
      {"distance 0", {0x61, 0x62, 0x63, 0x80, 0x03}, 100, PALMDOC_BAD_DISTANCE, 3},
      {"before the output start", {0x61, 0x62, 0x80, 0x18}, 100, PALMDOC_BAD_DISTANCE, 2},
      {"reference first", {0x80, 0x08}, 100, PALMDOC_BAD_DISTANCE, 0},
      {"back-reference too long", {0x61, 0x62, 0x63, 0x80, 0x1B, 0x58}, 5, PALMDOC_OUTPUT_FULL, 3},
      {"literal run too long", {0x04, 1, 2, 3, 4}, 3, PALMDOC_OUTPUT_FULL, 0},
      {"space pair too long", {0x61, 0xC1}, 2, PALMDOC_OUTPUT_FULL, 1},
      {"one byte too many", {0x61, 0x62}, 1, PALMDOC_OUTPUT_FULL, 1},
      {"nothing to write into", {0x61}, 0, PALMDOC_OUTPUT_FULL, 0},
  };
  for (const SCase& c : cases) {
    // Exactly sized input and output: any access past them is reported.
    Bytes out(c.capacity);
    uint32_t produced = 0xDEAD;
    EXPECT_EQ(f_palmdoc_decompress(c.in.data(), static_cast<uint32_t>(c.in.size()), out.data(),
                                   c.capacity, produced),
              c.status)
        << c.what;
    EXPECT_EQ(produced, c.produced) << c.what;
  }
}

TEST(PalmDocTest, DecoderBombStopsAtTheLimit) {
  // Every two input bytes ask for ten output bytes.
  Bytes bomb = {0x61};
  // 0x80 0x0F means distance 1, length 10, so the full stream would expand to 1 + 50000 * 10 =
  // 500001 bytes.
  for (int i = 0; i < 50000; ++i) bomb.insert(bomb.end(), {0x80, 0x0F});
  // This is larger than the whole expansion, so the stop can come only from the decoder's own
  // limit and not from a full buffer.
  const uint32_t capacity = 1u << 20;
  Bytes out(capacity);
  uint32_t produced = 0;
  EXPECT_EQ(f_palmdoc_decompress(bomb.data(), static_cast<uint32_t>(bomb.size()), out.data(),
                                 capacity, produced),
            PALMDOC_TOO_LARGE);
  EXPECT_LE(produced, kPalmDocMaxDecodedSize);
  // Tokens are written whole. The refused one asks for 10 bytes, so decoding stops fewer than 10
  // bytes short of the limit.
  EXPECT_GT(produced, kPalmDocMaxDecodedSize - 10);
  // Up to the limit the bytes are right.
  EXPECT_EQ(Bytes(out.begin(), out.begin() + produced), Bytes(produced, 0x61));
}

// ---- Independent decoder ------------------------------------------------------

// Token kinds met in a compressed stream: literal byte, literal run,
// back-reference, space pair.
std::vector<size_t> token_kinds(const Bytes& c) {
  std::vector<size_t> kinds(4);
  for (size_t i = 0; i < c.size();) {
    const unsigned char b = c[i];
    if (b >= 1 && b <= 8) {
      ++kinds[1];
      // Skips the run's data together with its prefix; data bytes taken for tokens would spoil the
      // counts. The stream is assumed to be well formed.
      i += 1 + b;
    } else if (b >= 0x80 && b <= 0xBF) {
      ++kinds[2];
      i += 2;
    } else {
      ++kinds[b >= 0xC0 ? 3 : 0];
      ++i;
    }
  }
  return kinds;
}

Bytes read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  // A file that cannot be opened gives an empty result, which the caller notices through its size
  // check.
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

TEST(PalmDocTest, FiveMegabytesDecodeThroughTheOracle) {
  const Bytes text = make_text(5u << 20, 7);
  const Bytes packed = compressed(text);
  EXPECT_LT(packed.size(), text.size() * 3 / 4);
  // Makes sure the text really exercises each token kind, so that the comparison with the other
  // decoder covers the whole format.
  for (size_t count : token_kinds(packed)) EXPECT_GT(count, 1000u);

  char dir[] = "/tmp/palmdoc-oracle-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string in_path = std::string(dir) + "/text.pdc";
  const std::string out_path = std::string(dir) + "/text.out";
  {
    // The inner scope closes the stream, so all bytes are flushed before the command reads the
    // file.
    std::ofstream f(in_path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(packed.data()),
            static_cast<std::streamsize>(packed.size()));
  }
  const std::string command = "python3 '" + std::string(TEST_DATA_DIR) +
                              "/../oracles/palmdoc.py' decode '" + in_path + "' '" + out_path + "'";
  const int status = std::system(command.c_str());
  // The result is read and the temporary files are removed before the assertions, because a
  // failing ASSERT leaves the function at once and would leave them behind.
  const Bytes back = read_file(out_path);
  std::remove(in_path.c_str());
  std::remove(out_path.c_str());
  rmdir(dir);
  ASSERT_EQ(status, 0) << command;
  ASSERT_EQ(back.size(), text.size());
  EXPECT_TRUE(back == text);
}

}  // namespace
