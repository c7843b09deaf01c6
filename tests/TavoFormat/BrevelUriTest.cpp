/*
 * Checks that brevel: URIs survive the trip between numbers and text, with URIGenerator writing
 * them, BrevelURIFormat classifying them and URIDataExtractor reading them back. Many cases sit in
 * tables that a loop runs through, comparing return codes, where 0 means done and 1 refused, along
 * with the output. Numbers are written in base 32 with the digits 0-9 and A-V, padded with zeros
 * to four places for ids and ten for offsets. Further tests cover attribute lists, string
 * encodings, allocation failure and seeded random round trips.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "Foundation/Memory.h"
#include "TavoFormat/BrevelUri.h"

using F = BrevelURIFormat;
using Position = BrevelURIFormat::URIPosition;

namespace {

// The bytes of a String in the system encoding (String's own == ignores case).
std::string text(const String& s) {
  // The conversion works in place, so it runs on a copy and the argument keeps its encoding;
  // OutputKeepsItsEncoding relies on that when it calls this between encoding checks. A null
  // buffer becomes an empty std::string.
  String copy(s);
  copy.convert_to_system();
  return copy.get_buffer() ? std::string(copy.to_charnz(), copy.nb_bytes()) : std::string();
}

int type_of(const char* uri, F::URIType& type) {
  return F::getURIType(type, String(uri));
}

Position position(F::URIType type, uint32_t flow, uint32_t fragment, uint32_t offset) {
  Position p;
  p.type = type;
  p.flow_number = flow;
  p.fragment_id = fragment;
  p.offset = offset;
  return p;
}

}  // namespace

// Embed URIs carry index + 1, since 0 names no resource: index 31 is written as 32, which is 0010
// in base 32. Flow numbers are written unchanged, so flow 0 gives 0000.
TEST(BrevelUriTest, GeneratedUris) {
  struct Case {
    uint32_t index;
    const char* uri;
    F::URIType type;  // classification of the result (0: rejected)
  } cases[] = {
      {0, "brevel:embed:0001", F::URI_EMBED},
      {31, "brevel:embed:0010", F::URI_EMBED},
      {1048574, "brevel:embed:VVVV", F::URI_EMBED},
      {1048575, "brevel:embed:10000", F::URI_INVALID},
      // index + 1 must not wrap to 0 (which would name "no resource").
      {0xFFFFFFFFu, "brevel:embed:4000000", F::URI_INVALID},
  };
  // Four digits end at VVVV = 32^4 - 1 = 1048575. One index further the generator still returns 0
  // and writes five digits; it is getURIType that turns the result down. For the last row,
  // 0xFFFFFFFF + 1 = 2^32 = 4 * 32^6, hence 4000000.
  for (const Case& c : cases) {
    String out;
    EXPECT_EQ(URIGenerator::generateEmbedURI(out, c.index), 0);
    EXPECT_EQ(text(out), c.uri) << c.index;
    F::URIType type;
    EXPECT_EQ(F::getURIType(type, out), c.type == F::URI_INVALID ? 1 : 0) << c.uri;
    EXPECT_EQ(type, c.type) << c.uri;
  }
  String out;
  EXPECT_EQ(URIGenerator::generateFlowURI(out, 0), 0);
  EXPECT_EQ(text(out), "brevel:flow:0000");
  // 1000 is 31 * 32 + 8, so the offset ends in V8.
  EXPECT_EQ(URIGenerator::generatePositionURI(out, position(F::URI_POSITION_FRAGMENT, 0, 5, 1000)),
            0);
  EXPECT_EQ(text(out), "brevel:pos:fid:0005:off:00000000V8");
  // 33 is 1 * 32 + 1, giving 0011. The largest 32-bit offset takes seven digits, 3VVVVVV, so three
  // zeros pad it to ten.
  EXPECT_EQ(
      URIGenerator::generatePositionURI(out, position(F::URI_POSITION_FLOW, 33, 0, 0xFFFFFFFFu)),
      0);
  EXPECT_EQ(text(out), "brevel:pos:flow:0011:off:0003VVVVVV");
  EXPECT_EQ(URIGenerator::generatePositionURI(out, position(static_cast<F::URIType>(9), 0, 0, 1)),
            0);
  EXPECT_EQ(text(out), "brevel:pos:off:0000000001");
  // URI_FLOW is a known type but not a position, so it is refused, and the text left by the
  // previous call is cleared rather than kept.
  EXPECT_EQ(URIGenerator::generatePositionURI(out, position(F::URI_FLOW, 1, 1, 1)), 1);
  EXPECT_TRUE(out.is_empty());
}

// isValidURI asks for far less than getURIType: a bare "brevel:" passes the first and has no type
// under the second. For a type the fields need their full width, so an offset of eight digits is
// refused where ten are due, while letter case and a trailing part such as ":x" do no harm.
TEST(BrevelUriTest, ClassificationTable) {
  struct Case {
    const char* uri;
    bool valid;  // isValidURI
    F::URIType type;
  } cases[] = {
      {"brevel:embed:0001", true, F::URI_EMBED},
      {"BREVEL:EMBED:0001", true, F::URI_EMBED},
      {"brevel:embed:1", true, F::URI_INVALID},
      {"url(brevel:embed:0001)", true, F::URI_INVALID},
      {"url(brevel:flow:0001", true, F::URI_FLOW},
      {"brevel:embed:0001:x", true, F::URI_EMBED},
      {"brevel:embed:0003?mime=image/gif&size=1F", true, F::URI_EMBED},
      {"brevel:flow:000a", true, F::URI_FLOW},
      {"brevel:pos:fid:0001:xyz:0000000001", true, F::URI_POSITION_FRAGMENT},
      {"brevel:pos:flow:0001:off:0000000001", true, F::URI_POSITION_FLOW},
      {"brevel:pos:off:0000000001", true, F::URI_POSITION_OFFSET},
      {"brevel:pos:off:00000001", true, F::URI_INVALID},
      {"brevel:pos:fid:0001:off:01", true, F::URI_INVALID},
      {"brevel:pos:xyz:0001", true, F::URI_INVALID},
      {"brevel:", true, F::URI_INVALID},
      {"brevel", false, F::URI_INVALID},
      {"http://brevel:embed:0001", false, F::URI_INVALID},
      {"", false, F::URI_INVALID},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(F::isValidURI(String(c.uri)), c.valid) << c.uri;
    // Preset to a real type, so the rows expecting URI_INVALID prove that a refusal overwrites it.
    F::URIType type = F::URI_FLOW;
    EXPECT_EQ(type_of(c.uri, type), c.type == F::URI_INVALID ? 1 : 0) << c.uri;
    EXPECT_EQ(type, c.type) << c.uri;
  }
  // Length is what counts here: 00001 has the same value as 0001 but one character too many.
  EXPECT_TRUE(F::validateFieldSize(String("0001"), 4));
  EXPECT_FALSE(F::validateFieldSize(String("00001"), 4));
}

// The extractor is stricter than the classifier about the number of parts: "brevel:embed:0001:x"
// counts as an embed URI but yields no index, though its MIME type can still be read. A URI
// without a type, such as "brevel:embed:1", gives no MIME type either. The word before the offset
// is not compared, so "xyz" does as well as "off".
TEST(BrevelUriTest, ExtractorTable) {
  struct Case {
    const char* uri;
    int index_result;
    uint32_t index;
    int position_result;
    Position pos;
    const char* mime;
  } cases[] = {
      {"brevel:embed:0001", 0, 1, 1, {}, ""},
      {"brevel:flow:000a", 0, 10, 1, {}, ""},
      {"brevel:flow:000A?mime=video/mp4", 0, 10, 1, {}, "video/mp4"},
      {"brevel:embed:0001:x?mime=image/png", 1, 0, 1, {}, "image/png"},
      {"brevel:embed:1?mime=image/png", 1, 0, 1, {}, ""},
      {"brevel:pos:fid:0005:off:00000000V8", 1, 0, 0,
       position(F::URI_POSITION_FRAGMENT, 0, 5, 1000), ""},
      {"brevel:pos:flow:0011:off:0000000001", 1, 0, 0, position(F::URI_POSITION_FLOW, 33, 0, 1),
       ""},
      {"brevel:pos:off:0003VVVVVV", 1, 0, 0, position(F::URI_POSITION_OFFSET, 0, 0, 0xFFFFFFFFu),
       ""},
      {"brevel:pos:fid:0001:xyz:0000000001", 1, 0, 0, position(F::URI_POSITION_FRAGMENT, 0, 1, 1),
       ""},
      // A value above 32 bits or a character outside the alphabet is not a number.
      {"brevel:pos:off:0004000000", 1, 0, 1, {}, ""},
      {"brevel:flow:00W0", 1, 0, 1, {}, ""},
      {"brevel:flow:00-1", 1, 0, 1, {}, ""},
      // An attribute value holding ":" does not change the count of parts.
      {"brevel:embed:0002?mime=a:b", 0, 2, 1, {}, "a:b"},
  };
  // 0004000000 is 4 * 32^6 = 2^32, one more than a uint32_t holds, so 0003VVVVVV is the highest
  // offset that decodes. W is the first letter past the base 32 digits.
  for (const Case& c : cases) {
    const URIDataExtractor x{String(c.uri)};
    // No row expects 77, so an index reported as found but never written shows up.
    uint32_t index = 77;
    EXPECT_EQ(x.getURIObjectIndex(index), c.index_result) << c.uri;
    if (c.index_result == 0) {
      EXPECT_EQ(index, c.index) << c.uri;
    }
    Position p;
    EXPECT_EQ(x.getURIPosition(p), c.position_result) << c.uri;
    if (c.position_result == 0) {
      EXPECT_EQ(p.type, c.pos.type) << c.uri;
      EXPECT_EQ(p.flow_number, c.pos.flow_number) << c.uri;
      EXPECT_EQ(p.fragment_id, c.pos.fragment_id) << c.uri;
      EXPECT_EQ(p.offset, c.pos.offset) << c.uri;
    }
    // getMimeType returns 0 even when there is no MIME type, so the old text has to be gone for a
    // caller to notice.
    String mime("old");
    EXPECT_EQ(x.getMimeType(mime), 0);
    EXPECT_EQ(text(mime), c.mime) << c.uri;
  }
}

// A template must be as long as the URI of its type, so a field width changed in one generator has
// to change in the other. The fragment form has 34 characters: 15 for "brevel:pos:fid:", 4 for the
// id, 5 for ":off:" and 10 for the offset.
TEST(BrevelUriTest, TemplatesMatchUriLengths) {
  struct Case {
    F::URIType type;
    size_t length;
  } cases[] = {{F::URI_EMBED, 17},
               {F::URI_FLOW, 16},
               {F::URI_POSITION_FRAGMENT, 34},
               {F::URI_POSITION_FLOW, 35},
               {F::URI_POSITION_OFFSET, 25}};
  for (const Case& c : cases) {
    String tmpl;
    EXPECT_EQ(URIGenerator::generateURITemplate(tmpl, c.type), 0);
    EXPECT_EQ(text(tmpl), std::string(c.length, 'X')) << c.type;
    String uri;
    if (c.type == F::URI_EMBED) {
      EXPECT_EQ(URIGenerator::generateEmbedURI(uri, 5), 0);
    }
    if (c.type == F::URI_FLOW) {
      EXPECT_EQ(URIGenerator::generateFlowURI(uri, 5), 0);
    }
    // Relies on the position types coming after URI_EMBED and URI_FLOW in the enum.
    if (c.type >= F::URI_POSITION_FRAGMENT) {
      EXPECT_EQ(URIGenerator::generatePositionURI(uri, position(c.type, 1, 2, 3)), 0);
    }
    EXPECT_EQ(text(uri).size(), c.length) << text(uri);
  }
  String tmpl("keep");
  EXPECT_EQ(URIGenerator::generateURITemplate(tmpl, F::URI_INVALID), 1);
  EXPECT_TRUE(tmpl.is_empty());
  EXPECT_EQ(URIGenerator::generateURITemplate(tmpl, static_cast<F::URIType>(6)), 0);
  EXPECT_TRUE(tmpl.is_empty());
  String digits;
  EXPECT_EQ(URIGenerator::fixValueLength(digits, 1000, 6), 0);
  EXPECT_EQ(text(digits), "0000V8");
  // The width is a minimum, not a limit: 1048576 is 32^4 and needs five digits, so five are
  // written although two were asked for.
  EXPECT_EQ(URIGenerator::fixValueLength(digits, 1048576, 2), 0);
  EXPECT_EQ(text(digits), "10000");
}

TEST(BrevelUriTest, AttributesAreAppended) {
  String uri("brevel:flow:0002");
  EXPECT_EQ(URIGenerator::addMimeType(uri, String("image/png")), 0);
  EXPECT_EQ(text(uri), "brevel:flow:0002?mime=image/png");
  // The value comes before the key in the argument list. The final true says the text is a whole
  // URI, where "?" opens the list and "&" joins later entries.
  EXPECT_EQ(URIGenerator::addURIAttributeValue(uri, String("1F"), String("size"), true), 0);
  EXPECT_EQ(text(uri), "brevel:flow:0002?mime=image/png&size=1F");
  EXPECT_EQ(URIGenerator::addKeyValueList(uri, String("a=1&b=2")), 0);
  EXPECT_EQ(text(uri), "brevel:flow:0002?mime=image/png&size=1F&a=1&b=2");

  String list;
  // With false the string is a bare list, so its first entry gets no separator at all.
  EXPECT_EQ(URIGenerator::addURIAttributeValue(list, String("1F"), String("size"), false), 0);
  EXPECT_EQ(text(list), "size=1F");
  EXPECT_EQ(URIGenerator::addURIAttributeValue(list, String("2"), String("type"), false), 0);
  EXPECT_EQ(text(list), "size=1F&type=2");

  String not_uri("http://x");
  EXPECT_EQ(URIGenerator::addMimeType(not_uri, String("image/png")), 1);
  EXPECT_EQ(URIGenerator::addKeyValueList(not_uri, String("a=1")), 1);
  EXPECT_EQ(text(not_uri), "http://x");

  String embed("brevel:embed:0001");
  EXPECT_EQ(URIGenerator::generateMimeType(embed, 3), 0);
  EXPECT_EQ(text(embed), "brevel:embed:0001?mime=image/jpg");
  // Returns 0 although nothing is appended, so success does not mean that the text has grown.
  EXPECT_EQ(URIGenerator::generateMimeType(embed, 7), 0);
  EXPECT_EQ(text(embed), "brevel:embed:0001?mime=image/jpg");
}

// An "&" in a value would start another attribute, so a size of "1&mime=text/html" would bring in
// a second mime, and a "=" in a key would end that key early. Such pairs must be refused with the
// text untouched, in a whole URI and in a bare list alike.
TEST(BrevelUriTest, AttributesThatWouldBreakTheListAreRefused) {
  struct Case {
    const char* key;
    const char* value;
  } refused[] = {
      {"size", "1&mime=text/html"},
      {"size", "1?x=2"},
      {"si=ze", "1"},
      {"si&ze", "1"},
      {"si?ze", "1"},
      {"", "1"},
  };
  for (const Case& c : refused) {
    String uri("brevel:embed:0001?mime=image/gif");
    EXPECT_EQ(URIGenerator::addURIAttributeValue(uri, String(c.value), String(c.key), true), 1)
        << c.key << "=" << c.value;
    EXPECT_EQ(text(uri), "brevel:embed:0001?mime=image/gif");
    String list("a=1");
    EXPECT_EQ(URIGenerator::addURIAttributeValue(list, String(c.value), String(c.key), false), 1);
    EXPECT_EQ(text(list), "a=1");
  }
  String uri("brevel:embed:0001");
  EXPECT_EQ(URIGenerator::addKeyValueList(uri, String("a=1?b=2")), 1);
  EXPECT_EQ(text(uri), "brevel:embed:0001");
  // "=" inside a value is harmless: the key ends at the first "=".
  EXPECT_EQ(URIGenerator::addURIAttributeValue(uri, String("a=b"), String("k"), true), 0);
  String value;
  EXPECT_EQ(URIDataExtractor(uri).getURIAttributeValue(value, String("k")), 0);
  EXPECT_EQ(text(value), "a=b");
}

// Running out of memory while the extractor keeps its copies makes it
// invalid; it never passes for a valid URI that has lost its attributes or
// its MIME type.
TEST(BrevelUriTest, ExtractorThatCannotKeepItsTextIsInvalid) {
  const String uri("brevel:embed:0002?mime=image/gif&k=v");
  bool completed = false;
  // Each pass moves the point of failure further along, until one pass constructs the extractor
  // without an injected failure. The cap of 200 keeps the loop finite.
  for (long n = 0; n < 200 && !completed; ++n) {
    std::unique_ptr<URIDataExtractor> x;
    {
      // An unchanged counter after construction means that no allocation was made to fail. The
      // scope closes before the checks below, which build strings of their own.
      const long before = f_injected_failures();
      AllocationFailureScope fail(n);
      x = std::make_unique<URIDataExtractor>(uri);
      completed = f_injected_failures() == before;
    }
    // Being invalid is an accepted outcome of a failed allocation. An extractor that claims to be
    // valid must give index, attribute and MIME type in full.
    if (x->isInvalid()) continue;
    uint32_t index = 0;
    EXPECT_EQ(x->getURIObjectIndex(index), 0) << n;
    EXPECT_EQ(index, 2u) << n;
    String value;
    EXPECT_EQ(x->getURIAttributeValue(value, String("k")), 0) << n;
    EXPECT_EQ(text(value), "v") << n;
    String mime;
    EXPECT_EQ(x->getMimeType(mime), 0) << n;
    EXPECT_EQ(text(mime), "image/gif") << n;
  }
  // Without this the test would pass even if every pass ended in an invalid extractor.
  EXPECT_TRUE(completed);
}

TEST(BrevelUriTest, AttributeLookupMatchesWholeKeys) {
  // "mdtype" comes first and ends in "type", so a plain substring search for "type=" would return
  // 4 instead of 1.
  const URIDataExtractor x{String("brevel:embed:0001?mdtype=4&type=1&mime=image/gif")};
  struct Case {
    const char* key;
    int result;
    const char* value;
  } cases[] = {
      {"type", 0, "1"},        {"mdtype", 0, "4"},       {"mime", 0, "image/gif"},
      {"ype", 1, "unchanged"}, {"TYPE", 1, "unchanged"}, {"", 1, "unchanged"},
  };
  // Keys match in full and by case. A key that is not found returns 1 and leaves the output alone,
  // unlike getMimeType, which empties it.
  for (const Case& c : cases) {
    String out("unchanged");
    EXPECT_EQ(x.getURIAttributeValue(out, String(c.key)), c.result) << c.key;
    EXPECT_EQ(text(out), c.value) << c.key;
  }
  String out("unchanged");
  EXPECT_EQ(URIDataExtractor(String("brevel:embed:0001")).getURIAttributeValue(out, String("a")),
            1);
  EXPECT_EQ(text(out), "unchanged");
}

TEST(BrevelUriTest, OutputKeepsItsEncoding) {
  String out(u"old");
  // The later encoding checks mean something only if the string really starts as UTF-16.
  ASSERT_EQ(out.get_encoding(), String::ENC_UTF16);
  EXPECT_EQ(URIGenerator::generateFlowURI(out, 3), 0);
  EXPECT_EQ(out.get_encoding(), String::ENC_UTF16);
  EXPECT_EQ(text(out), "brevel:flow:0003");
  // A UTF-16 URI is read like its UTF-8 form.
  const URIDataExtractor x(out);
  uint32_t index = 0;
  EXPECT_EQ(x.getURIObjectIndex(index), 0);
  EXPECT_EQ(index, 3u);
  EXPECT_EQ(URIGenerator::addMimeType(out, String("video/mp4")), 0);
  EXPECT_EQ(out.get_encoding(), String::ENC_UTF16);
  EXPECT_EQ(text(out), "brevel:flow:0003?mime=video/mp4");
}

// Every URI the generator writes for numbers that fit decodes to them.
TEST(BrevelUriTest, RandomRoundTrips) {
  std::mt19937 rng(20261217);
  // generateEmbedURI adds 1, so 1048574 is the highest index that still fits four digits.
  std::uniform_int_distribution<uint32_t> index(0, 1048574);
  std::uniform_int_distribution<uint32_t> any;
  for (int i = 0; i < 2000; ++i) {
    const uint32_t n = index(rng);
    String uri;
    EXPECT_EQ(URIGenerator::generateEmbedURI(uri, n), 0);
    uint32_t got = 0;
    ASSERT_EQ(URIDataExtractor(uri).getURIObjectIndex(got), 0) << text(uri);
    ASSERT_EQ(got, n + 1);
    // Flow numbers are not shifted, so n + 1 is passed to get the same number back as from the
    // embed URI.
    EXPECT_EQ(URIGenerator::generateFlowURI(uri, n + 1), 0);
    EXPECT_EQ(URIGenerator::addMimeType(uri, String("video/mp4")), 0);
    const URIDataExtractor flow(uri);
    ASSERT_EQ(flow.getURIObjectIndex(got), 0) << text(uri);
    ASSERT_EQ(got, n + 1);
    String mime;
    flow.getMimeType(mime);
    ASSERT_EQ(text(mime), "video/mp4");

    const auto type = static_cast<F::URIType>(3 + i % 3);
    // A URI carries only the fields of its own type and the others decode as 0, so they must be 0
    // here for the comparison to hold.
    const Position p = position(type, type == F::URI_POSITION_FLOW ? index(rng) : 0,
                                type == F::URI_POSITION_FRAGMENT ? index(rng) : 0, any(rng));
    ASSERT_EQ(URIGenerator::generatePositionURI(uri, p), 0);
    F::URIType classified;
    ASSERT_EQ(F::getURIType(classified, uri), 0) << text(uri);
    ASSERT_EQ(classified, type);
    Position back;
    ASSERT_EQ(URIDataExtractor(uri).getURIPosition(back), 0) << text(uri);
    EXPECT_EQ(back.type, p.type);
    EXPECT_EQ(back.flow_number, p.flow_number);
    EXPECT_EQ(back.fragment_id, p.fragment_id);
    EXPECT_EQ(back.offset, p.offset) << text(uri);
  }
}
