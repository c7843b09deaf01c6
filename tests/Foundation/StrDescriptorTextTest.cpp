// StrDescriptor operations that take the bytes as UTF-8 text: String
// conversions, characters, case, percent coding, templates and MD5.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "Foundation/Memory.h"
#include "Foundation/StrDescriptor.h"
#include "Unicode/String.h"

namespace {

// The length is passed on its own, so a zero byte inside the text counts as content. Callers hand
// in temporaries, as in D("old"), and use the result later, so the tests rely on a descriptor
// holding its own bytes.
StrDescriptor D(const std::string& s) {
  return StrDescriptor(s.data(), static_cast<uint32_t>(s.size()));
}

// The length is tested first, so the data pointer of an empty descriptor is not used. Building by
// length also keeps zero bytes.
std::string S(const StrDescriptor& d) {
  return d.get_length() ? std::string(reinterpret_cast<const char*>(d.get_data()), d.get_length())
                        : std::string();
}

// ---- String conversions ---------------------------------------------------------------

TEST(StrDescriptorText, ConversionsFromAndToString) {
  // The three units need one, two and three UTF-8 bytes, so the result has 6 bytes.
  const unsigned short units[] = {'a', 0xE9, 0x20AC};
  EXPECT_EQ(S(StrDescriptor(units, 3)), "a\xC3\xA9\xE2\x82\xAC");
  // An empty source must leave no block at all, not a block of length 0. Other tests here use a
  // null block as the sign of emptiness.
  EXPECT_EQ(StrDescriptor(units, 0).get_block(), nullptr);
  EXPECT_EQ(S(StrDescriptor(std::string("caf\xC3\xA9"))), "caf\xC3\xA9");
  EXPECT_EQ(StrDescriptor(std::string()).get_block(), nullptr);

  StrDescriptor d = D("old");
  // In the Western encoding 0xE9 is one byte. The 3 source bytes therefore grow to 5, which shows
  // that the text is converted and not copied byte for byte.
  ASSERT_TRUE(d.copy(String("\xE9t\xE9", String::ENC_WESTERN)));
  EXPECT_EQ(S(d), "\xC3\xA9t\xC3\xA9");
  ASSERT_TRUE(d.copy(String("plain", String::ENC_UTF8)));
  EXPECT_EQ(S(d), "plain");
  // Copying an empty String succeeds and drops the earlier "plain". A true result does not mean
  // that there is content.
  EXPECT_TRUE(d.copy(String()));
  EXPECT_EQ(d.get_block(), nullptr);

  String out;
  ASSERT_TRUE(D("x\xC3\xA9").store_to(out));
  EXPECT_EQ(out.get_encoding(), String::ENC_UTF8);
  // This has to stop the test on a mismatch, because the comparison below reads 3 bytes from the
  // buffer.
  ASSERT_EQ(out.nb_bytes(), 3u);
  EXPECT_EQ(std::memcmp(out.get_buffer(), "x\xC3\xA9", 3), 0);

  EXPECT_EQ(D("caf\xC3\xA9").cpp_str(), "caf\xC3\xA9");
  EXPECT_EQ(StrDescriptor().cpp_str(), "");
}

TEST(StrDescriptorText, CopyOfAnUnconvertibleStringKeepsTheContent) {
  StrDescriptor d = D("kept");
  String unlabelled;
  ASSERT_TRUE(unlabelled.copy("abc", 3, String::ST_NONE, String::ENC_NONE));
  // A string without an encoding cannot be converted. The failure must be noticed before the old
  // content is given up.
  EXPECT_FALSE(d.copy(unlabelled));
  EXPECT_EQ(S(d), "kept");
}

// ---- Characters ------------------------------------------------------------------------

TEST(StrDescriptorText, ReadCharacters) {
  StrDescriptor d = D("a\xC3\xA9\xE2\x82\xAC");
  uint32_t code = 0;
  // The return value is the number of bytes the character takes, so each offset below is the
  // previous one plus that count: 0, then 1, then 3, then 6.
  EXPECT_EQ(d.read_wwchar(0, code), 1u);
  EXPECT_EQ(code, 'a');
  EXPECT_EQ(d.read_wwchar(1, code), 2u);
  EXPECT_EQ(code, 0xE9u);
  EXPECT_EQ(d.read_wwchar(3, code), 3u);
  EXPECT_EQ(code, 0x20ACu);
  // At the end of the text the count is 0 and the code is set to 0 as well, rather than left at
  // 0x20AC from the call before.
  EXPECT_EQ(d.read_wwchar(6, code), 0u);
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(d.get_first_ebchar_as_wwchar(), 'a');
  EXPECT_EQ(d.get_last_ebchar_as_wwchar(), 0x20ACu);
  EXPECT_EQ(StrDescriptor().get_first_ebchar_as_wwchar(), 0u);
  EXPECT_EQ(StrDescriptor().get_last_ebchar_as_wwchar(), 0u);

  // A character cut by the view is not read past the view.
  StrDescriptor cut;
  // The view covers 5 of the 6 bytes, so only two bytes of the character at offset 3 belong to it.
  // A count of 3 would mean that the byte behind the view was used.
  cut.mid_of(d, 0, 5);
  EXPECT_LE(cut.read_wwchar(3, code), 2u);
  // Here the last character is also the first, so finding its start leads right to offset 0.
  EXPECT_EQ(D("\xC3\xA9").get_last_ebchar_as_wwchar(), 0xE9u);
}

TEST(StrDescriptorText, ConcatCodePoints) {
  StrDescriptor d;
  // One code point for each UTF-8 length from 1 to 4 bytes, 10 bytes in all. The first call starts
  // from a descriptor without a block.
  for (uint32_t code : {0x41u, 0xE9u, 0x20ACu, 0x1F600u}) ASSERT_TRUE(d.concat_wwchar(code));
  EXPECT_EQ(S(d), "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
}

TEST(StrDescriptorText, LowerCase) {
  StrDescriptor d = D("ABC \xC3\x89t\xC3\xA9 Z\xE2\x82\xAC");
  // The second descriptor is made before the change, so it shows whether lower_case writes into
  // content that another descriptor still uses.
  StrDescriptor shared = d;
  ASSERT_TRUE(d.lower_case());
  EXPECT_EQ(S(d), "abc \xC3\xA9t\xC3\xA9 z\xE2\x82\xAC");
  EXPECT_EQ(S(shared), "ABC \xC3\x89t\xC3\xA9 Z\xE2\x82\xAC");

  // Bytes that are no character survive unchanged.
  StrDescriptor broken = D("A\x80\xC3Z\xE2\x82");
  // The text holds a lone 0x80, a 0xC3 without its second byte and a character cut off at the end.
  // The Z right after 0xC3 must still be folded, so a broken lead byte may not swallow its
  // neighbour.
  ASSERT_TRUE(broken.lower_case());
  EXPECT_EQ(S(broken), "a\x80\xC3z\xE2\x82");

  StrDescriptor lower = D("nothing to do");
  StrDescriptor other = lower;
  ASSERT_TRUE(lower.lower_case());
  // Text that is already in lower case keeps its block, so both descriptors go on sharing it.
  EXPECT_EQ(lower.get_block(), other.get_block());
}

// ---- Percent coding ---------------------------------------------------------------------

struct UrlCase {
  std::string in;
  // The first flag picks the direction and the second how far it goes. Encoding "a/b" escapes the
  // slash only when strict, and decoding "%41" gives "A" only when strict.
  bool encode, strict;
  std::string out;
};

TEST(StrDescriptorText, UrlCode) {
  // Characters up to 0xFF are escaped by their code, not by their UTF-8 bytes: C3 A9 is U+00E9 and
  // becomes "%E9", and decoding turns that back into two bytes. The three-byte U+20AC stays as it
  // is in both modes. When decoding, a "%" with fewer than two bytes after it is dropped and the
  // rest kept, so "ab%4" gives "ab4".
  const UrlCase cases[] = {
      // Encoding.
      {"a b#c", true, false, "a%20b%23c"},
      {"a/b?c=d", true, false, "a/b?c=d"},
      {"a/b", true, true, "a%2Fb"},
      {"\xC3\xA9", true, false, "%E9"},
      {"\xC3\xA9", true, true, "%E9"},
      {"\xE2\x82\xAC", true, false, "\xE2\x82\xAC"},
      {"\xE2\x82\xAC", true, true, "\xE2\x82\xAC"},
      {"!'()*-._~09AZaz", true, true, "!'()*-._~09AZaz"},
      {"%;<>[\\]^`{|}\"\x7F", true, false, "%25%3B%3C%3E%5B%5C%5D%5E%60%7B%7C%7D%22%7F"},
      {std::string("\0\t", 2), true, false, "%00%09"},
      // Bytes that are no character are escaped one by one, none lost.
      {"a\x80z", true, false, "a%80z"},
      {"\xC3z", true, true, "%C3z"},
      {"x\xE2\x82", true, false, "x%E2%82"},
      {"\xC0\x80", true, false, "%C0%80"},
      // Decoding.
      {"a+b%2Fc%41", false, false, "a b/c%41"},
      {"%41", false, true, "A"},
      {"%40%3a%3D", false, false, "@:="},
      {"%e9", false, true, "\xC3\xA9"},
      {"ab%", false, false, "ab"},
      {"ab%4", false, false, "ab4"},
      {"ab%41%", false, true, "abA"},
      {"%3d%3D%3F", false, false, "==?"},
      {"%41%42", false, false, "%41%42"},  // not reserved: the escapes stay
      // The two bytes are read as a signed number: a sign stands for itself.
      {"%+9", false, true, "\t"},
      {"%+9+", false, false, "%+9 "},
  };
  for (const UrlCase& c : cases) {
    StrDescriptor d = D(c.in);
    EXPECT_TRUE(d.url_code(c.encode, c.strict)) << c.in;
    EXPECT_EQ(S(d), c.out) << c.in << (c.encode ? " encoded" : " decoded")
                           << (c.strict ? " strictly" : "");
  }
}

// A "%" whose two bytes do not read as a number of 0 or more fails the
// whole decoding, in both modes, and leaves the content as it was.
TEST(StrDescriptorText, UrlDecodingFailsOnABadEscape) {
  // Several inputs put something valid before the bad escape: "a+b%G1" has a plus that would
  // become a space, and "%41x" opens with a good escape. Neither may show in the result. In "%%41"
  // the first "%" takes "%4" as its two bytes, and "%-1" reads as a number below 0.
  for (const char* in :
       {"%G1", "a+b%G1", "%zz", "%%41", "% 9", "%+ ", "%-1", "%41x%\xC3\xA9y", "%4\xC3\xA9"}) {
    for (bool strict : {false, true}) {
      StrDescriptor d = D(in);
      StrDescriptor shared = d;
      EXPECT_FALSE(d.url_code(false, strict)) << in;
      EXPECT_EQ(S(d), in) << in;
      // The second descriptor still holds the original block, so equality here shows that the
      // failed call did not give d another one.
      EXPECT_EQ(d.get_block(), shared.get_block()) << in;
    }
  }
}

TEST(StrDescriptorText, UrlCodeRoundTripsEveryByte) {
  for (bool strict : {false, true}) {
    // The lenient encoder keeps "+", which every decoder reads as a space.
    std::string all;
    // The bytes run from 0 to 127, zero included: 128 bytes in strict mode and 127 in lenient
    // mode.
    for (int b = 0; b < 128; ++b)
      if (strict || b != '+') all.push_back(static_cast<char>(b));
    StrDescriptor d = D(all);
    ASSERT_TRUE(d.url_code(true, strict));
    // Decoding is strict in both rounds, because the lenient decoder leaves escapes such as "%41"
    // standing.
    ASSERT_TRUE(d.url_code(false, true));
    EXPECT_EQ(S(d), all);
  }
}

TEST(StrDescriptorText, UrlCodeWithoutChangeCopiesNothing) {
  StrDescriptor d = D("plain-text");
  StrDescriptor shared = d;
  {
    // With 0 the very first allocation fails, so success inside this scope shows that neither call
    // needed one.
    AllocationFailureScope no_memory(0);
    ASSERT_TRUE(d.url_code(true, true));
    ASSERT_TRUE(d.url_code(false, true));
  }
  EXPECT_EQ(d.get_block(), shared.get_block());
  StrDescriptor empty;
  ASSERT_TRUE(empty.url_code(false, false));
  StrDescriptor lone = D("%");
  ASSERT_TRUE(lone.url_code(false, false));
  // Dropping the only byte leaves nothing, and the descriptor then has no block.
  EXPECT_EQ(lone.get_block(), nullptr);
}

TEST(StrDescriptorText, RewritesKeepTheContentWhenMemoryRunsOut) {
  const String western("\xE9", String::ENC_WESTERN);  // made before any failure
  struct Case {
    const char* name;
    std::function<bool(StrDescriptor&)> op;
    std::string in, out;
  } cases[] = {
      {"encode", [](StrDescriptor& d) { return d.url_code(true, false); }, "a b\xC3\xA9",
       "a%20b%E9"},
      {"decode", [](StrDescriptor& d) { return d.url_code(false, true); }, "a+%41%e9",
       "a A\xC3\xA9"},
      {"lower", [](StrDescriptor& d) { return d.lower_case(); }, "AB\xC3\x89", "ab\xC3\xA9"},
      {"wwchar", [](StrDescriptor& d) { return d.concat_wwchar(0x20AC); }, "x", "x\xE2\x82\xAC"},
      {"copy", [&](StrDescriptor& d) { return d.copy(western); }, "x", "\xC3\xA9"},
  };
  for (const Case& c : cases) {
    // Each round lets the operation get one allocation further, starting with failure at the first
    // one, until it succeeds. This way every allocation the operation makes gets its turn to fail.
    for (long n = 0;; ++n) {
      StrDescriptor d = D(c.in);
      const DescriptorBlock* block = d.get_block();
      bool ok;
      {
        // The scope surrounds the operation alone. The descriptor is built before it and the
        // checks run after it, so neither is hit by the forced failure.
        AllocationFailureScope fail(n);
        ok = c.op(d);
      }
      if (ok) {
        EXPECT_EQ(S(d), c.out) << c.name;
        break;
      }
      EXPECT_EQ(S(d), c.in) << c.name << " failure " << n;
      EXPECT_EQ(d.get_block(), block) << c.name << " failure " << n;
      // Without this bound an operation that never succeeds would keep the loop running forever.
      ASSERT_LT(n, 50) << c.name << " never succeeds";
    }
  }
}

// ---- Templates ----------------------------------------------------------------------------

TEST(StrDescriptorText, Parameterize) {
  StrDescriptor params[10];
  // Parameters 0 to 9 hold "a" to "j", so each letter in a result tells which parameter was used.
  for (int i = 0; i < 10; ++i) params[i] = D(std::string(1, static_cast<char>('a' + i)));
  StrDescriptor two[] = {D("3"), D("7")};
  // A marker is "%" and one digit, where "%0" means the tenth parameter: "%1%9%0" gives "a", "i"
  // and "j". A marker beyond the count yields nothing, "%%" yields one "%", and any other "%"
  // stays.
  struct Case {
    const char* text;
    const StrDescriptor* params;
    uint32_t count;
    const char* out;
  } cases[] = {
      {"%1 of %2%%", two, 2, "3 of 7%"},
      {"[%3]", two, 2, "[]"},
      {"end %", two, 2, "end %"},
      {"%1%9%0", params, 10, "aij"},
      {"%0", params, 9, ""},
      {"%1%1%1", two, 2, "333"},
      {"%x%", two, 2, "%x%"},
      {"no markers", two, 2, "no markers"},
  };
  for (const Case& c : cases) {
    // The old content makes it visible if a result is appended rather than put in its place.
    StrDescriptor out = D("previous");
    ASSERT_TRUE(D(c.text).parameterize(c.params, c.count, out)) << c.text;
    EXPECT_EQ(S(out), c.out) << c.text;
  }
  StrDescriptor empty_param[] = {StrDescriptor()};
  StrDescriptor out;
  ASSERT_TRUE(D("<%1>").parameterize(empty_param, 1, out));
  EXPECT_EQ(S(out), "<>");

  StrDescriptor self = D("%1!");
  StrDescriptor word[] = {D("hi")};
  // Text and output are the same descriptor, so the template must be read to its end before the
  // result replaces it.
  ASSERT_TRUE(self.parameterize(word, 1, self));
  EXPECT_EQ(S(self), "hi!");
}

TEST(StrDescriptorText, ParameterizeOutOfMemoryKeepsOut) {
  StrDescriptor two[] = {D("3"), D("7")};
  StrDescriptor text = D("%1 of %2");
  StrDescriptor out = D("previous");
  {
    AllocationFailureScope fail(0);
    EXPECT_FALSE(text.parameterize(two, 2, out));
  }
  // A failed parameterize leaves the output alone, whereas md5hash below empties it.
  EXPECT_EQ(S(out), "previous");
}

// ---- MD5 ------------------------------------------------------------------------------------

TEST(StrDescriptorText, Md5HashRfc1321Suite) {
  std::string digits_x8;
  // This makes 80 bytes, so the suite also has one text longer than a 64-byte block.
  for (int i = 0; i < 8; ++i) digits_x8 += "1234567890";
  struct Case {
    std::string text;
    const char* digest;
  } cases[] = {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},
      {"a", "0CC175B9C0F1B6A831C399E269772661"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
      {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "D174AB98D277D9F5A5611C2C9F419D9F"},
      {digits_x8, "57EDF4A22BE3C955AC49DA2E2107B67A"},
  };
  for (const Case& c : cases) {
    StrDescriptor out = D("previous");
    ASSERT_TRUE(D(c.text).md5hash(out));
    // The digest comes as 32 hexadecimal digits in upper case.
    EXPECT_EQ(S(out), c.digest) << c.text;
  }
}

TEST(StrDescriptorText, Md5HashAroundBlockBoundaries) {
  // Digests made with md5sum over the first n bytes of "0123456789" x 13;
  // lengths 56-63 and 120-127 leave too little room for the bit count.
  struct Case {
    uint32_t length;
    const char* digest;
  } cases[] = {
      {55, "6E7A4FC92EB1C3F6E652425BCC8D44B5"},  {56, "8AF270B2847610E742B0791B53648C09"},
      {57, "C620BACE4CDE41BC45A14CFA62EE3487"},  {63, "C5E256437E758092DBFE06283E489019"},
      {64, "7F7BFD348709DEEAACE19E3F535F8C54"},  {65, "BEB9F48BC802CA5CA043BCC15E219A5A"},
      {119, "42EEC8502CB0ED8F0D05AA5A24463B6A"}, {120, "71877A6051C58E0E9246BABC177CA5F2"},
      {127, "21E222F8C8B8AB9030E89A4534A7F5E9"}, {128, "1F7D0DAD0E987E87A084268B8AAAF77B"},
  };
  std::string digits;
  // 130 digits are enough for the longest case, 128. Padding adds at least 9 bytes: 55 + 9 = 64
  // still fits one block, while 56 needs a second, and 119 and 120 lie on the same edge one block
  // later.
  for (int i = 0; i < 13; ++i) digits += "0123456789";
  for (const Case& c : cases) {
    StrDescriptor out;
    ASSERT_TRUE(D(digits.substr(0, c.length)).md5hash(out));
    EXPECT_EQ(S(out), c.digest) << c.length;
  }
  // The digest of a descriptor may replace it.
  StrDescriptor self = D("abc");
  ASSERT_TRUE(self.md5hash(self));
  EXPECT_EQ(S(self), "900150983CD24FB0D6963F7D28E17F72");
}

TEST(StrDescriptorText, Md5HashOutOfMemoryEmptiesOut) {
  StrDescriptor text = D("abc");
  StrDescriptor out = D("previous");
  {
    AllocationFailureScope fail(0);
    EXPECT_FALSE(text.md5hash(out));
  }
  // Null, not "previous": after a failure the caller cannot go on using the old output.
  EXPECT_EQ(out.get_block(), nullptr);
}

}  // namespace
