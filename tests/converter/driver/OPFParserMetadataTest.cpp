// The package reader: metadata, output options and f_check_original_resolution.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OPFTestSupport.h"
#include "converter/pipeline/OriginalResolution.h"
#include "support/TestPaths.h"

namespace {

using namespace opftest;

// Writes small package documents to a scratch folder, loads them through OPFParser and compares
// what its metadata queries return and which codes they report. Tests that check codes construct
// their RecordingSink after the load: the sink becomes the current error handler on construction
// and puts the previous one back on destruction, so codes raised while loading are not among those
// compared. Where a table holds packages, each row gets its own parser and folder, so nothing from
// one row reaches the next. The last test calls f_check_original_resolution directly, without a
// package.
class OPFMetadata : public ::testing::Test {
 protected:
  // The ASSERT_TRUE inside ends this helper, not the calling test: a failed load is recorded as a
  // failure, but the test still goes on to query p_. A non-empty x_metadata is wrapped and placed
  // inside metadata, after the other elements.
  void load(const std::string& metadata, const std::string& x_metadata = "") {
    std::string meta = metadata;
    if (!x_metadata.empty()) meta += "<x-metadata>" + x_metadata + "</x-metadata>";
    path_ = folder_.write("package.opf", package_text(meta, "", ""));
    ASSERT_TRUE(p_.load(String(path_.c_str())));
  }
  std::string meta(const char* name, bool* error = nullptr) {
    String value;
    bool e = false;
    const bool found = p_.get_meta_content(String(name), value, e, 0);
    if (error) *error = e;
    return found ? u8(value) : "<none>";
  }

  ScratchFolder folder_;
  std::string path_;
  OPFParser p_;
};

TEST_F(OPFMetadata, ConverterSwitches) {
  struct Case {
    const char* metadata;
    const char* x_metadata;
    const char* name;
    const char* value;
    bool error;
  };
  // The rendition properties are matched against the older meta names. "pre-paginated" wins over
  // fixed-layout='false' and gives "true", while orientation "auto" settles nothing and lets
  // orientation-lock='portrait' through. A meta inside x-metadata is not found. A resolution is
  // returned as written, so "1200 X 1600" keeps its spaces, but "1200" without a height counts as
  // not found and sets the error flag.
  const Case cases[] = {
      {"<meta property='rendition:layout'>pre-paginated</meta><meta name='fixed-layout' "
       "content='false'/>",
       "", "fixed-layout", "true", false},
      {"<meta property='rendition:layout'>reflowable</meta>", "", "fixed-layout", "false", false},
      {"<meta property='rendition:layout'> pre-paginated </meta><meta name='fixed-layout' "
       "content='true'/>",
       "", "fixed-layout", "true", false},
      {"<meta name='fixed-layout' content='true'/>", "", "fixed-layout", "true", false},
      {"", "<meta name='fixed-layout' content='true'/>", "fixed-layout", "<none>", false},
      {"<meta name='original-resolution' content='1200x1600'/>", "", "original-resolution",
       "1200x1600", false},
      {"<meta name='original-resolution' content='1200 X 1600'/>", "", "original-resolution",
       "1200 X 1600", false},
      {"<meta name='original-resolution' content='1200'/>", "", "original-resolution", "<none>",
       true},
      {"<meta property='rendition:orientation'>landscape</meta>", "", "orientation-lock",
       "landscape", false},
      {"<meta property='rendition:orientation'>auto</meta><meta name='orientation-lock' "
       "content='portrait'/>",
       "", "orientation-lock", "portrait", false},
  };
  for (const Case& c : cases) {
    OPFParser fresh;
    ScratchFolder folder;
    std::string m = std::string(kTitle) + c.metadata;
    if (*c.x_metadata) m += std::string("<x-metadata>") + c.x_metadata + "</x-metadata>";
    ASSERT_TRUE(fresh.load(String(folder.write("p.opf", package_text(m, "", "")).c_str())));
    RecordingSink sink;
    String value;
    bool error = false;
    const bool found = fresh.get_meta_content(String(c.name), value, error, 0);
    EXPECT_EQ(found ? u8(value) : "<none>", c.value) << c.metadata << c.x_metadata;
    EXPECT_EQ(error, c.error) << c.metadata;
    // Codes are compared just for the rows that expect an error; there the lookup must report
    // E34002 exactly once.
    if (c.error) {
      EXPECT_EQ(sink.codes, std::vector<std::string>{"E34002"});
    }
  }
}

// With two titles, the title-type meta decides: it refines "#t2", so the second title is the main
// one, and its id comes back without the "#". Without that meta neither of the two is chosen, and
// the lookup fails with E20006. A single title needs no such meta, as the next test shows.
TEST_F(OPFMetadata, MainTitleFollowsTheTitleTypeRefinement) {
  load(
      "<dc:title id='t1'>Series</dc:title><dc:title id='t2'>Book</dc:title>"
      "<meta property='title-type' refines='#t2'>main</meta>");
  OPFParser::Epub3MetadataValue title;
  ASSERT_TRUE(p_.get_main_title(title));
  EXPECT_EQ(u8(title.value), "Book");
  EXPECT_EQ(u8(title.id), "t2");

  OPFParser q;
  ScratchFolder folder;
  ASSERT_TRUE(q.load(String(
      folder
          .write("q.opf", package_text("<dc:title id='t1'>Series</dc:title><dc:title id='t2'>"
                                       "Book</dc:title>",
                                       "", ""))
          .c_str())));
  RecordingSink sink;
  EXPECT_FALSE(q.get_main_title(title));
  EXPECT_EQ(sink.codes, std::vector<std::string>{"E20006"});
}

TEST_F(OPFMetadata, TitleAndLanguageUnderAnotherDcPrefix) {
  // Written out in full because package_text binds the "dc" prefix on the package element, and
  // this document must bind another prefix to the Dublin Core namespace. The queries still ask for
  // "dc", and the spaces around the title are trimmed.
  const std::string text =
      "<package xmlns='http://www.idpf.org/2007/opf'><metadata "
      "xmlns:purl='http://purl.org/dc/elements/1.1/'><purl:title> Other Prefix </purl:title>"
      "<purl:language>nl</purl:language></metadata><manifest/><spine/></package>";
  ASSERT_TRUE(p_.load(String(folder_.write("p.opf", text).c_str())));
  OPFParser::Epub3MetadataValue title;
  ASSERT_TRUE(p_.get_main_title(title));
  EXPECT_EQ(u8(title.value), "Other Prefix");
  String language;
  ASSERT_TRUE(
      p_.get_dc_metadata_text(String("language"), language, String("dc"), 0, nullptr, nullptr));
  EXPECT_EQ(u8(language), "nl");
}

TEST_F(OPFMetadata, Epub3MetaLookups) {
  // The refining meta comes first on purpose. A lookup without an id must pass over it and return
  // "2020-01-01" at index 0; a lookup for id "x", given without the "#", must return "refined".
  load(std::string(kTitle) +
       "<meta property='dcterms:modified' refines='#x'>refined</meta>"
       "<meta property='dcterms:modified'>2020-01-01</meta>"
       "<meta property='dcterms:Identifier'>urn:uuid:1234</meta>"
       "<meta property='dcterms:Identifier'>urn:isbn:9780000000019</meta>");
  OPFParser::PropertyName modified;
  modified.prefix = String("dcterms");
  modified.name = String("modified");
  OPFParser::Epub3MetadataValue found;
  ASSERT_TRUE(p_.find_epub3_meta(modified, found, 0));
  EXPECT_EQ(u8(found.value), "2020-01-01");
  ASSERT_TRUE(p_.find_epub3_meta(String("x"), modified, found, 0));
  EXPECT_EQ(u8(found.value), "refined");
  String value;
  // The uuid identifier is passed over even though it comes first, and the ISBN one comes back
  // without its "urn:isbn:" prefix. With a uuid alone, as in the package below, the lookup finds
  // nothing.
  ASSERT_TRUE(p_.get_dcterms_value(String("Identifier"), value, 0));
  EXPECT_EQ(u8(value), "9780000000019");

  OPFParser q;
  ScratchFolder folder;
  ASSERT_TRUE(q.load(String(
      folder
          .write("q.opf", package_text(std::string(kTitle) +
                                           "<meta property='dcterms:Identifier'>urn:uuid:1</meta>",
                                       "", ""))
          .c_str())));
  EXPECT_FALSE(q.get_dcterms_value(String("Identifier"), value, 0));
}

TEST_F(OPFMetadata, MetaFilters) {
  struct Case {
    const char* filter;
    const char* text;
    int32_t mode;
    bool match;
  };
  // Mode 0 wants the filter in its urn form, ignoring case: "urn:isbn:978" matches "ISBN" but
  // "isbn:978" does not. Mode 1 compares the whole text, also ignoring case, so the trailing space
  // in "main " is enough to fail. Mode 2 matches nothing here, not even equal texts.
  const Case cases[] = {
      {"ISBN", "urn:isbn:978", 0, true}, {"isbn", "URN:ISBN:978", 0, true},
      {"ISBN", "urn:uuid:1", 0, false},  {"ISBN", "isbn:978", 0, false},
      {"main", "MAIN", 1, true},         {"main", "main ", 1, false},
      {"main", "main", 2, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OPFParser::match_meta_filter(String(c.filter), String(c.text), c.mode), c.match)
        << c.filter << " " << c.text;
}

TEST_F(OPFMetadata, OutputOptions) {
  struct Case {
    const char* x_metadata;
    int32_t content_type;
    const char* codes;
  };
  // The type name is matched without regard to case. An unknown type gives -1 and the warning
  // W13001, whereas an empty type or no output element gives the same -1 silently.
  const Case cases[] = {
      {"<output content-type='Text/HTML'/>", 518, ""},
      {"<output content-type='image/png'/>", 513, ""},
      {"<output content-type='application/x-foo'/>", -1, "W13001"},
      {"<output content-type=''/>", -1, ""},
      {"", -1, ""},
      {"<output content-type='audio/mpeg'/>", 4, ""},
  };
  for (const Case& c : cases) {
    OPFParser p;
    ScratchFolder folder;
    std::string m = std::string(kTitle) + "<x-metadata>" + c.x_metadata + "</x-metadata>";
    ASSERT_TRUE(p.load(String(folder.write("p.opf", package_text(m, "", "")).c_str())));
    RecordingSink sink;
    // The starting values differ from every expected result (0 is no row's type, and both flags
    // are the reverse of what is checked), so an output the call leaves untouched fails the test.
    int32_t type = 0;
    bool asp = true;
    bool keep = false;
    p.get_output_options(&asp, &keep, &type);
    EXPECT_EQ(type, c.content_type) << c.x_metadata;
    EXPECT_FALSE(asp);
    EXPECT_TRUE(keep);
    // Joining the codes checks their number too: an empty string means nothing was reported, and a
    // warning given twice would read "W13001W13001".
    std::string codes;
    for (const std::string& s : sink.codes) codes += s;
    EXPECT_EQ(codes, c.codes) << c.x_metadata;
  }
}

TEST_F(OPFMetadata, AudioOutputOptions) {
  struct Case {
    const char* attributes;
    int32_t bit_rate, frequency, channels;
    bool ogg;
  };
  // For bit rate and frequency, 0 means the attribute is absent and -1 that its value was not
  // accepted: 8000, 96000, a bit rate of '0' and '128x' all end as -1. Channels fall back to 2
  // when absent or when 6 are asked for. Ogg pass-through stays on unless the value is "no" in any
  // case, so 'maybe' leaves it true.
  const Case cases[] = {
      {"max-frequency='8000' max-channels='6' ogg-pass-through='NO'", 0, -1, 2, false},
      {"max-frequency='44100' max-channels='1' ogg-pass-through='maybe'", 0, 44100, 1, true},
      {"max-frequency='96000' max-bit-rate='0'", -1, -1, 2, true},
      {"max-bit-rate='128x'", -1, 0, 2, true},
      {"max-bit-rate='64'", 64, 0, 2, true},
  };
  for (const Case& c : cases) {
    OPFParser p;
    ScratchFolder folder;
    std::string m =
        std::string(kTitle) + "<x-metadata><audio-output " + c.attributes + "/></x-metadata>";
    ASSERT_TRUE(p.load(String(folder.write("p.opf", package_text(m, "", "")).c_str())));
    OPFParser::AudioOutputOptions audio;
    // The first three outputs may be null when the caller wants just the audio options.
    p.get_output_options(nullptr, nullptr, nullptr, &audio);
    EXPECT_EQ(audio.max_bit_rate, c.bit_rate) << c.attributes;
    EXPECT_EQ(audio.max_frequency, c.frequency) << c.attributes;
    EXPECT_EQ(audio.max_channels, c.channels) << c.attributes;
    EXPECT_EQ(audio.ogg_pass_through, c.ogg) << c.attributes;
  }
}

TEST_F(OPFMetadata, OutputEncodingIsAlwaysUtf8) {
  // The encoding sits on the second output element, so the reader has to look past the first. The
  // declared Windows-1252 is not used: the result is 65001, the code page number of UTF-8, and
  // I1028 is reported once.
  load(kTitle, "<output content-type='text/html'/><output encoding='Windows-1252'/>");
  RecordingSink sink;
  EXPECT_EQ(p_.get_output_encoding(), 65001);
  EXPECT_EQ(sink.codes, std::vector<std::string>{"I1028"});
}

TEST_F(OPFMetadata, DcAndXMetadataElementsAndAttributes) {
  const std::string text =
      "<package><metadata><dc-metadata xmlns:dc='http://purl.org/dc/elements/1.0/'>"
      "<dc:Title>Old Layout</dc:Title><dc:Creator role='aut'>Ann</dc:Creator>"
      "<dc:Creator role='ill'>Bob</dc:Creator><dc:Identifier id='u' "
      "scheme='ISBN'>urn:isbn:42</dc:Identifier></dc-metadata>"
      "<x-metadata><DatabaseName> DB </DatabaseName><EmbeddedCover>c.jpg</EmbeddedCover>"
      "</x-metadata></metadata><manifest/><spine/></package>";
  ASSERT_TRUE(p_.load(String(folder_.write("p.opf", text).c_str())));
  String value;
  const String role("role");
  const String ill("ill");
  // The attribute pair selects among elements of the same name: Ann comes first, but her role is
  // 'aut', so index 0 of the matches is Bob.
  ASSERT_TRUE(p_.get_dc_metadata_text(String("Creator"), value, String("dc"), 0, &role, &ill));
  EXPECT_EQ(u8(value), "Bob");
  // The name is given in lower case and the element is DatabaseName, so this lookup ignores case;
  // it also trims the text.
  ASSERT_TRUE(p_.get_x_metadata_text(String("databasename"), value, 0, nullptr, nullptr));
  EXPECT_EQ(u8(value), "DB");
  const String isbn("ISBN");
  // The text comes back whole, with "urn:isbn:" still in front, unlike the result of
  // get_dcterms_value.
  ASSERT_TRUE(
      p_.get_filtered_metadata_text(String("Identifier"), value, String("dc"), 0, &isbn, 0));
  EXPECT_EQ(u8(value), "urn:isbn:42");
  // The index counts from 0, so 1 is the second Creator.
  ASSERT_TRUE(p_.get_metadata_attribute(String("Creator"), String("role"), value, String("dc"), 1));
  EXPECT_EQ(u8(value), "ill");
  // Edits: a new x-metadata element with text and attribute, then removed.
  const String kind("kind");
  // The "<" has to survive as text and not as markup. The element is then looked up both by its
  // attribute and without one, to show that both parts were stored.
  EXPECT_TRUE(p_.set_metadata_text(String("Region"), String("a<b"), &kind, String("x")));
  const String x("x");
  ASSERT_TRUE(p_.get_x_metadata_text(String("Region"), value, 0, &kind, &x));
  ASSERT_TRUE(p_.get_x_metadata_text(String("Region"), value, 0, nullptr, nullptr));
  EXPECT_EQ(u8(value), "a<b");
  EXPECT_TRUE(p_.set_metadata_attribute(String("EmbeddedCover"), String("w"), String("1")));
  ASSERT_TRUE(p_.get_metadata_attribute(String("EmbeddedCover"), String("w"), value, 0));
  EXPECT_TRUE(p_.remove_metadata_attribute(String("EmbeddedCover"), String("w")));
  EXPECT_FALSE(p_.get_metadata_attribute(String("EmbeddedCover"), String("w"), value, 0));
  EXPECT_TRUE(p_.remove_metadata_element(String("Region"), nullptr, String()));
  EXPECT_FALSE(p_.get_x_metadata_text(String("Region"), value, 0, nullptr, nullptr));
}

// A package that writes every package element with the "opf" prefix: its
// elements and attributes answer to their local names.
TEST(OPFPrefixed, PackageElementsAndAttributesByLocalName) {
  OPFParser p;
  const std::string path = std::string(TEST_DATA_DIR) + "/converter/opf/opf-prefixed.opf";
  ASSERT_TRUE(p.load(String(path.c_str())));
  EXPECT_EQ(p.count_items(), 4);
  // These outputs, and error further down, start at values other than the expected ones, so each
  // check proves that the call wrote its result.
  bool asp = false;
  bool keep = false;
  int32_t type = 0;
  p.get_output_options(&asp, &keep, &type);
  EXPECT_TRUE(asp);
  EXPECT_TRUE(keep);
  EXPECT_EQ(type, 518);
  String value;
  bool error = true;
  ASSERT_TRUE(p.get_meta_content(String("cover"), value, error, 0));
  EXPECT_EQ(u8(value), "cover-img");
  EXPECT_FALSE(error);
  ASSERT_TRUE(p.get_metadata_attribute(String("creator"), String("role"), value, String("dc"), 0));
  EXPECT_EQ(u8(value), "aut");
  ASSERT_TRUE(
      p.get_metadata_attribute(String("identifier"), String("scheme"), value, String("dc"), 0));
  EXPECT_EQ(u8(value), "ISBN");
  String href;
  ASSERT_TRUE(p.get_toc_href(href));
  EXPECT_EQ(u8(href), "toc.ncx");
}

TEST(OriginalResolution, Values) {
  struct Case {
    const char* name;
    const char* value;
    bool ok;
  };
  // Both sides need digits, joined by "x" or "X", and spaces around the parts are accepted. The
  // name is compared without regard to case, since "Original-Resolution" with "1200" is refused,
  // while a value under another name passes unchecked.
  const Case cases[] = {
      {"original-resolution", "1200x1600", true},  {"original-resolution", " 1200 X 1600 ", true},
      {"Original-Resolution", "1200", false},      {"original-resolution", "x1600", false},
      {"original-resolution", "12a0x1600", false}, {"original-resolution", "", false},
      {"fixed-layout", "whatever", true},
  };
  for (const Case& c : cases) {
    bool fatal = false;
    int32_t code = 0;
    EXPECT_EQ(f_check_original_resolution(String(c.name), String(c.value), &fatal, code), c.ok)
        << c.name << " " << c.value;
    // A refused value must also set the fatal flag and code 34002, the number ConverterSwitches
    // sees as E34002. For an accepted value both still hold their starting values.
    EXPECT_EQ(fatal, !c.ok);
    EXPECT_EQ(code, c.ok ? 0 : 34002);
  }
}

}  // namespace
