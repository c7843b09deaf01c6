/*
 * Checks the decoding of base64 data URIs and the line-break cleaning, by comparing results with
 * bytes and names built here. The fixture's decode() passes one URI to f_decode_data_uri and
 * gathers the result code, bytes, buffer state and extension in a Decoded, while a
 * RecordingHandler keeps the messages raised on the way. Handler and error record are shared by
 * the calls within one test, so tests that count warnings clear the handler's list before each
 * URI. The allocation test calls the decoder directly, because it has to limit the failing
 * allocations to that one call.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Foundation/Memory.h"
#include "converter/startup/DataUri.h"
#include "converter/startup/ErrorHandler.h"

namespace {

// Keeps the codes and the first parameter's name of every message.
class RecordingHandler : public ErrorHandler {
 public:
  RecordingHandler() : ErrorHandler(false, 0) {}
  // The flush runs here because the overrides and both vectors still exist at this point. Once the
  // derived part is destroyed, virtual calls from the base destructor resolve to the base
  // versions.
  ~RecordingHandler() override { flush_all_pipes(); }

  // Holds the name as a copied string and not as its id, since the handler may free or recycle the
  // slot behind an id later.
  struct Message {
    int32_t code;
    std::string name;
  };

  void write_warning(int32_t code, uint32_t p1, uint32_t, uint32_t, uint32_t) override {
    warnings.push_back({code, name_of(p1)});
  }
  void write_error(int32_t code, uint32_t p1, uint32_t, uint32_t) override {
    errors.push_back({code, name_of(p1)});
  }

  std::vector<Message> warnings;
  std::vector<Message> errors;

 private:
  // get_name gives null for an id whose slot is not in use. That becomes an empty string, because
  // std::string must not be built from a null pointer.
  std::string name_of(uint32_t id) const {
    const char* name = get_name(id);
    return name ? name : "";
  }
};

// Base64 written here independently of the decoder under test.
std::string base64(const std::string& bytes, bool pad = true) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  // Takes full groups of three bytes and leaves i at the first byte not encoded. "pay" is 0x70
  // 0x61 0x79, which splits into the six-bit values 28, 6, 5 and 57 and gives "cGF5". The uint8_t
  // casts keep bytes above 0x7F from being sign-extended into the other bits of v.
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v =
        (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out += kAlphabet[(v >> shift) & 63];
  }
  const size_t rest = bytes.size() - i;
  if (rest > 0) {
    // One or two bytes are left, placed at the top of the 24 bits with zeros below. One byte needs
    // two characters and two bytes need three: "a" (0x61) gives the values 24 and 16, so "YQ",
    // then "==" when padding is wanted.
    uint32_t v = uint8_t(bytes[i]) << 16;
    if (rest == 2) v |= uint8_t(bytes[i + 1]) << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    if (rest == 2) out += kAlphabet[(v >> 6) & 63];
    if (pad) out += rest == 1 ? "==" : "=";
  }
  return out;
}

// Makes a repeatable pattern: 11, 48, 85 and so on, modulo 256. As 37 is odd, the values repeat
// only after 256 bytes, so a lost, doubled or swapped byte shows up in a comparison.
std::string sample_bytes(size_t n) {
  std::string bytes(n, '\0');
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 37 + 11) & 0xFF);
  return bytes;
}

// has_buffer is kept apart from bytes, because an empty string alone could not tell a missing
// buffer from a buffer with a count of zero.
struct Decoded {
  int32_t result;
  std::string bytes;
  bool has_buffer;
  std::string extension;
};

class DataUriTest : public ::testing::Test {
 protected:
  Decoded decode(const std::string& uri) {
    report_.reset_ok();
    DataUriBytes bytes;
    // Count and extension start with values the decoder would not produce by itself. A count of 0
    // after a refusal therefore proves that it was written, and "unchanged" proves that the
    // extension was left alone.
    uint32_t count = 12345;
    String extension("unchanged", String::ENC_UTF8);
    const int32_t result =
        f_decode_data_uri(report_, String(uri.c_str(), String::ENC_UTF8),
                          String("book/cover.html", String::ENC_UTF8), bytes, count, extension);
    Decoded d{
        result, {}, bytes != nullptr, std::string(extension.to_charnz(), extension.nb_bytes())};
    // The length comes from count, as the decoded bytes may contain zeros and need no terminator.
    if (bytes) d.bytes.assign(reinterpret_cast<const char*>(bytes.get()), count);
    if (!bytes) {
      EXPECT_EQ(count, 0u) << uri;
    }
    return d;
  }

  // Declared before report_, so the handler is constructed first and destroyed last, and covers
  // the whole life of the error record.
  RecordingHandler handler_;
  Error report_;
};

TEST_F(DataUriTest, Base64RoundTripsEveryLength) {
  // Lengths 1 to 70 pass through each remainder modulo 3 many times, with and without "=". Zero is
  // left out because data that decodes to no byte is refused.
  for (size_t n = 1; n <= 70; ++n) {
    const std::string bytes = sample_bytes(n);
    for (const bool pad : {true, false}) {
      const Decoded d = decode("data:image/png;base64," + base64(bytes, pad));
      ASSERT_EQ(d.result, 0) << n;
      EXPECT_EQ(d.bytes, bytes) << n;
      EXPECT_EQ(d.extension, "png");
    }
  }
  EXPECT_TRUE(handler_.warnings.empty());
}

// Line breaks and their spellings are removed, and every character outside
// the base64 alphabet is skipped ("=" included, wherever it stands).
TEST_F(DataUriTest, CharactersOutsideTheAlphabetAreSkipped) {
  const std::string bytes = sample_bytes(200);
  const std::string text = base64(bytes);
  // The cut after 100 characters lies between two groups of four, after 75 decoded bytes. Entities
  // such as "&#10;" have to be removed before decoding: "1" and "0" belong to the alphabet, so
  // skipping foreign characters alone would leave them in as data.
  const std::string half1 = text.substr(0, 100), half2 = text.substr(100);
  const struct {
    std::string data;
    std::string expected;
  } cases[] = {
      {half1 + "&#10;" + half2, bytes},
      {half1 + "\n" + half2, bytes},
      {half1 + "\r\n" + half2, bytes},
      {half1 + "&#13;&#10;" + half2, bytes},
      {half1 + "&0x0D;&0x0A" + half2, bytes},
      {half1 + "&0x0A;" + half2, bytes},
      {half1 + " \t\f\r" + half2, bytes},
      {"aGV!!sbG8=", "hello"},
      {"aGV\xC3\xA9sbG8", "hello"},
      {"a=GVs=bG8===", "hello"},
      {"aG%56sbG8", "hnz\xB1\xB1\xBC"},  // no percent decoding ("%56" is not "V")
      {"aGVsbG8*", "hello"},
      {"cGF5b", "pay"},  // a lone last character gives no byte
  };
  for (const auto& c : cases) {
    const Decoded d = decode("data:image/jpeg;base64," + c.data);
    ASSERT_EQ(d.result, 0) << c.data;
    EXPECT_EQ(d.bytes, c.expected) << c.data;
    EXPECT_EQ(d.extension, "jpeg");
  }
  EXPECT_TRUE(handler_.warnings.empty());
}

// Only base64 data URIs are decoded: without exactly one ";base64" the URI
// is refused, whatever its data.
TEST_F(DataUriTest, UrisWithoutExactlyOneBase64MarkerAreRefused) {
  for (const char* uri : {"data:text/plain,hello%20world", "data:image/svg+xml,%3Csvg%3E",
                          "data:image/png;base64;base64,cGF5",
                          "data:image/png;BASE64;charset=x;Base64,cGF5", "data:image/png,cGF5"}) {
    // Emptied for each URI, so that the size check below counts the warnings of this one only.
    handler_.warnings.clear();
    const Decoded d = decode(uri);
    EXPECT_EQ(d.result, kWarnBadDataUri) << uri;
    EXPECT_FALSE(d.has_buffer) << uri;
    ASSERT_EQ(handler_.warnings.size(), 1u) << uri;
    EXPECT_EQ(handler_.warnings[0].name, "book/cover.html");
  }
}

// The extension is the text between "/" and the first ";", with its case kept, unless it names a
// font type. "opentype" gives "otf" and also wins when "truetype" is present; "truetype" gives
// "ttf" in either case, but a subtype holding it twice stays as it is.
TEST_F(DataUriTest, ExtensionFollowsTheMediaSubtype) {
  const std::string data = base64("abc");
  const struct {
    std::string head;
    const char* extension;
  } cases[] = {
      {"data:image/png;base64,", "png"},
      {"data:image/PNG;BASE64,", "PNG"},  // the marker in capitals
      {"data:application/x-font-opentype;base64,", "otf"},
      {"data:font/truetype;charset=utf-8;base64,", "ttf"},
      {"data:application/x-font-TrueType;base64,", "ttf"},
      {"data:image/svg+xml;base64,", "svg+xml"},
      {"data:application/octet-stream;base64,", "octet-stream"},
      {"data:font/woff2;base64,", "woff2"},
      {"DATA:image/gif;name=a.b;base64,", "gif"},
      {"data:image/..;base64,", ".."},  // no "/" can reach the extension
      {"data:image/p\xC3\xB1g;base64,", "p\xC3\xB1g"},
      {"data:font/opentype-truetype;base64,", "otf"},
      {"data:font/truetypetruetype;base64,", "truetypetruetype"},
  };
  for (const auto& c : cases) {
    const Decoded d = decode(c.head + data);
    ASSERT_EQ(d.result, 0) << c.head;
    EXPECT_EQ(d.extension, c.extension) << c.head;
    EXPECT_EQ(d.bytes, "abc");
  }
  // Data holding "/" does not disturb the subtype.
  const std::string slashes = base64("\xFF\xFF\xFF\xFB\xEF\xBE");
  ASSERT_NE(slashes.find('/'), std::string::npos);
  const Decoded d = decode("data:image/webp;base64," + slashes);
  ASSERT_EQ(d.result, 0);
  EXPECT_EQ(d.extension, "webp");
}

TEST_F(DataUriTest, BadUrisAreRefusedWithTheWarningNamingTheResource) {
  const char* const refused[] = {
      // ";base64" twice or missing, no ",", empty data, two ",".
      "data:image/png;base64;base64,cGF5",
      "data:image/png,cGF5",
      "data:image/png;base64",
      "data:image/png;base64,",
      "data:image/png;base64,cGF5,bG9h",
      "data:image/png;base64,cGF5,",
      // Data that decodes to no byte.
      "data:image/png;base64,&#10;\n",
      "data:image/png;base64,!!!!",
      "data:image/png;base64,c",
      "data:image/png;base64,====",
      // No subtype up to a ";" between the first two "/", or one that
      // cannot end a file name.
      "data:image/../x;base64,cGF5",
      "data:;base64,cG/5",
      "data:png;base64,cG/5",
      "data:image/;base64,cGF5",
      "data:image/p\\g;base64,cGF5",
      "data:image/p\tg;base64,cGF5",
      "data:image/p\x7Fg;base64,cGF5",
  };
  for (const char* uri : refused) {
    handler_.warnings.clear();
    const Decoded d = decode(uri);
    EXPECT_EQ(d.result, kWarnBadDataUri) << uri;
    EXPECT_FALSE(d.has_buffer) << uri;
    // A refusal leaves the caller's extension as it was, although it sets the count to 0 (checked
    // in decode).
    EXPECT_EQ(d.extension, "unchanged") << uri;
    EXPECT_EQ(report_.get_warning(), kWarnBadDataUri) << uri;
    ASSERT_EQ(handler_.warnings.size(), 1u) << uri;
    EXPECT_EQ(handler_.warnings[0].code, kWarnBadDataUri);
    EXPECT_EQ(handler_.warnings[0].name, "book/cover.html");
  }
  // A bad URI is reported as a warning only, so no error may accompany it.
  EXPECT_TRUE(handler_.errors.empty());
}

TEST_F(DataUriTest, AllocationFailureStopsTheWorkWithItsError) {
  const std::string bytes = sample_bytes(40);
  // The 40 bytes encode to 56 characters, and the entity placed after the first 20 makes the
  // line-break cleaning part of the work whose allocations fail.
  const std::string text = "data:image/png;base64," + base64(bytes).insert(20, "&#10;");
  const String uri(text.c_str(), String::ENC_UTF8);
  const String name("book/cover.html", String::ENC_UTF8);
  bool completed = false;
  int failures = 0;
  // Each pass lets a later allocation fail, until n lies beyond the last one and the call
  // succeeds. The bound of 200 ends the loop if success never comes, and the check of completed
  // then fails.
  for (long n = 0; n < 200 && !completed; ++n) {
    handler_.errors.clear();
    report_.reset_ok();
    DataUriBytes decoded;
    uint32_t count = 0;
    String extension;
    int32_t result;
    {
      // The scope covers the call alone. The strings were built before it, and it ends before the
      // assertions, whose own allocations must not fail.
      AllocationFailureScope failure(n);
      result = f_decode_data_uri(report_, uri, name, decoded, count, extension);
    }
    if (result == 0) {
      completed = true;
      ASSERT_TRUE(decoded != nullptr);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(decoded.get()), count), bytes);
      EXPECT_TRUE(extension == "png");
      continue;
    }
    // Never taken for a bad URI, never a buffer, and error 23015 raised.
    ++failures;
    ASSERT_EQ(result, kErrDataUriMemory) << "failing allocation " << n;
    EXPECT_TRUE(decoded == nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(report_.get_error(), kErrDataUriMemory);
    bool raised = false;
    // Searches the whole list, since the failing step may have raised an error of its own besides
    // this one.
    for (const auto& e : handler_.errors) raised = raised || e.code == kErrDataUriMemory;
    EXPECT_TRUE(raised) << "failing allocation " << n;
  }
  EXPECT_TRUE(completed);
  EXPECT_GE(failures, 5);  // every allocation of the work was made to fail once
}

// ---- Line-break cleaning ----------------------------------------------------------

TEST(RemoveLineBreakEntitiesTest, RemovesEachSpellingInOrder) {
  // A carriage return goes only together with a line feed, so "\r" and "&#13;" stay when alone. In
  // "ab&0x0D;&0x0A;cd" the pair is matched without its last ";", which leaves "ab;cd", whereas a
  // single "&0X0a;" is removed with its ";".
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"ab&0x0D;&0x0Acd", "abcd"},
      {"ab&0x0D;&0x0A;cd", "ab;cd"},  // only the final ";" survives
      {"ab&#13;&#10;cd&#10;ef", "abcdef"},
      {"ab\r\ncd\nef", "abcdef"},
      {"ab\rcd", "ab\rcd"},  // a lone carriage return stays
      {"ab&0X0a;cd", "abcd"},
      {"&#13;", "&#13;"},
      {"", ""},
  };
  for (const auto& c : cases) {
    String text(c.in, String::ENC_UTF8);
    EXPECT_TRUE(f_remove_line_break_entities(text));
    EXPECT_EQ(std::string(text.to_charnz() ? text.to_charnz() : "", text.nb_bytes()), c.out)
        << c.in;
  }
}

TEST(RemoveLineBreakEntitiesTest, WorksInTheTextsCodePage) {
  String text(u"a&#10;b\nc");
  // Confirms that the text really is UTF-16, so that the cleaning is tested on two-byte units and
  // not on a converted text.
  ASSERT_EQ(text.get_encoding(), String::ENC_UTF16);
  EXPECT_TRUE(f_remove_line_break_entities(text));
  EXPECT_TRUE(text == u"abc");
}

}  // namespace
