// XmlParser loading and encoding detection: the name table, the server
// page, plain text and markup detection, loading one or several files,
// the labels of declared encodings and their text against iconv, and the
// HTML head queries.
#include <gtest/gtest.h>

#include <string>

#include "Foundation/ParsedString.h"
#include "Foundation/XmlParser.h"
#include "Unicode/CodePages.h"
#include "Unicode/IconvTool.h"
#include "XmlParseTestSupport.h"
#include "support/TestPaths.h"

namespace {

using xmltest::text_of;

const std::string kDataDir = std::string(TEST_DATA_DIR) + "/xml/";

// ---- Name table ----------------------------------------------------------------------

TEST(XmlLoad, DecodeEncodingReadsTheNameTable) {
  // Names match without regard to case, and in several spellings. An empty name and an unknown one
  // give different warnings, and the label is then 1252, the same as for iso-8859-1, so the result
  // code has to be checked too.
  struct Case {
    const char* name;
    int result;
    String::EEncoding label;
  };
  const Case cases[] = {
      {"UTF-8", 0, 65001},
      {"utf8", 0, 65001},
      {"", XmlParser::kWarnNoEncoding, 1252},
      {"utf-16", XmlParser::kWarnBadEncoding, 1252},
      {"iso-8859-1", 0, 1252},
      {"US-ASCII", 0, 20105},
      {"ascii", 0, 20105},
      {"Shift_JIS", 0, 932},
      {"x-sjis", 0, 932},
      {"ks_c_5601 949", 0, 949},
      {"LATIN2", 0, 28592},
      {"csMacintosh", 0, 10000},
      {"Windows-874", 0, 874},
      {"ISO-8859-5", 0, 28595},
      {"windows-1257", XmlParser::kWarnBadEncoding, 1252},
  };
  for (const Case& c : cases) {
    // The byte E9 stands for different characters in these encodings. It has to come through
    // unchanged, because decode_encoding sets a label and does not convert.
    String target("abc\xE9", 1252);
    EXPECT_EQ(XmlParser::decode_encoding(target, String(c.name)), c.result) << c.name;
    EXPECT_EQ(target.get_encoding(), c.label) << c.name;
    EXPECT_EQ(text_of(target), "abc\xE9") << c.name;  // bytes untouched
  }
}

TEST(XmlLoad, CheckNumericEncoding) {
  const String::EEncoding known[] = {932,   936,   949,   950,   1250,  1252, 10000,
                                     20105, 20866, 28592, 51932, 65001, 874,  1258};
  for (String::EEncoding cp : known) {
    // The start label 1252 is also one of the known numbers; for that row the result 0 is the real
    // evidence.
    String target("x", 1252);
    EXPECT_EQ(XmlParser::check_numeric_encoding(target, cp), 0) << cp;
    EXPECT_EQ(target.get_encoding(), cp);
  }
  // A number that is refused leaves the label as it was.
  for (String::EEncoding cp : {65002, 1257, 0, -1}) {
    String target("x", 1252);
    EXPECT_EQ(XmlParser::check_numeric_encoding(target, cp), XmlParser::kWarnBadEncoding) << cp;
    EXPECT_EQ(target.get_encoding(), 1252);
  }
}

// ---- find_encoding -------------------------------------------------------------------

String::EEncoding detect(const char* bytes, String::EEncoding label, XmlParser::EMediaType media) {
  // The text is built under a real encoding and relabelled afterwards, so the constructor is not
  // handed ENC_NONE.
  ParsedString text(bytes, label == String::ENC_NONE ? String::ENC_ASCII7 : label);
  if (label == String::ENC_NONE) text.set_encoding(String::ENC_NONE);
  XmlParser::find_encoding(text, media);
  EXPECT_EQ(text.get_cursor(), -1) << bytes;  // the reading state is reset
  return text.get_encoding();
}

TEST(XmlLoad, FindEncodingOfServerPagesAndPlainText) {
  // The fallback is asked for at run time, since it need not be the same number on different
  // systems.
  const String::EEncoding preferred = f_get_preferred_encoding();
  struct Case {
    const char* text;
    String::EEncoding label;
    XmlParser::EMediaType media;
    String::EEncoding expected;
  };
  // Labels 20105 and -1 leave the choice open; 932, 1252, 65001 and 65002 are kept as given. In a
  // server page Codepage may be a number or a quoted name, but the directive must start at the
  // first byte: one blank before it leads to the preferred encoding, as does the unknown 1257.
  // Plain text ignores declarations altogether.
  const Case cases[] = {
      {"<%@ Language=JavaScript Codepage=65001 %>x", 20105, XmlParser::MEDIA_SERVER_PAGE, 65001},
      {"<%@ Language=JavaScript CODEPAGE= 1250 %>", -1, XmlParser::MEDIA_SERVER_PAGE, 1250},
      {"<%@ Codepage=\"shift_jis\" %>", 20105, XmlParser::MEDIA_SERVER_PAGE, 932},
      {"<%@ Codepage=1257 %>", 20105, XmlParser::MEDIA_SERVER_PAGE, preferred},
      {" <%@ Codepage=932 %>", 20105, XmlParser::MEDIA_SERVER_PAGE, preferred},
      {"<%@ Codepage=932 %>", 65002, XmlParser::MEDIA_SERVER_PAGE, 65002},
      {"<%@ Codepage=932 %>", 65001, XmlParser::MEDIA_SERVER_PAGE, 65001},
      {"<%@ Codepage=932 %>", 1252, XmlParser::MEDIA_SERVER_PAGE, 1252},
      {"<?xml encoding=\"latin2\"?>", 20105, XmlParser::MEDIA_PLAIN_TEXT, preferred},
      {"<?xml encoding=\"latin2\"?>", 932, XmlParser::MEDIA_PLAIN_TEXT, 932},
      // Bytes that read as UTF-8 do not change the rule for these two.
      {"en dash \xE2\x80\x93", 20105, XmlParser::MEDIA_PLAIN_TEXT, preferred},
      {"<% x %>en dash \xE2\x80\x93", 20105, XmlParser::MEDIA_SERVER_PAGE, preferred},
  };
  for (const Case& c : cases) EXPECT_EQ(detect(c.text, c.label, c.media), c.expected) << c.text;
}

TEST(XmlLoad, FindEncodingOfMarkup) {
  const String::EEncoding preferred = f_get_preferred_encoding();
  struct Case {
    const char* text;
    String::EEncoding label;
    String::EEncoding expected;
  };
  // The order of precedence is the given label, then the XML declaration, then the charset in a
  // meta content, then the bytes, then the preferred encoding. In the row with E9, a blank follows
  // where UTF-8 needs a continuation byte; in the row with E2 80 the third byte is missing. Both
  // therefore fall through to the preferred encoding. The last row has UTF-8 bytes and a koi8-r
  // meta, and the meta wins.
  const Case cases[] = {
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?><p>x</p>", 20105, 28592},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?><p>x</p>", -1, 28592},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?><p>x</p>", 65001, 65001},
      {"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=koi8-r\">"
       "</head><body>x</body></html>",
       20105, 20866},
      // A declaration without encoding means UTF-8.
      {"<?xml version=\"1.0\"?><html><head><meta http-equiv=\"x\" content=\"charset=nope\">", 20105,
       65001},
      // The meta charset attribute is not one of the forms looked for.
      {"<html><head><meta charset=\"iso-8859-2\"/></head><body>x</body></html>", 20105, preferred},
      {"plain words", 20105, preferred},
      // Undeclared markup whose bytes read as UTF-8 beyond ASCII is UTF-8,
      // as an XML document without a declaration is; western bytes that
      // do not read as UTF-8 keep the default, and a declaration wins.
      {"<html xmlns=\"http://www.w3.org/1999/xhtml\"><body>a \xE2\x80\x93 b</body></html>", 20105,
       65001},
      {"<html><body>caf\xC3\xA9</body></html>", -1, 65001},
      {"<html><body>caf\xE9 cr\xE8me</body></html>", 20105, preferred},
      {"<html><body>a \xE2\x80 b</body></html>", 20105, preferred},
      {"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=koi8-r\">"
       "</head><body>\xC3\xA9</body></html>",
       20105, 20866},
  };
  for (const Case& c : cases)
    EXPECT_EQ(detect(c.text, c.label, XmlParser::MEDIA_MARKUP), c.expected) << c.text;

  // A text with errors is left alone.
  ParsedString bad("<?xml encoding=\"latin2\"?>", String::ENC_ASCII7);
  // Without this error the declaration would set the label to 28592, so the unchanged label shows
  // that the text was not examined.
  bad.set_error(String::kErrUnknown);
  XmlParser::find_encoding(bad, XmlParser::MEDIA_MARKUP);
  EXPECT_EQ(bad.get_encoding(), String::ENC_ASCII7);
}

// ---- load ------------------------------------------------------------------------------

// A temporary file holding bytes, removed when it goes away.
class TempFile {
 public:
  explicit TempFile(const std::string& bytes) {
    // mkstemp writes the real name over the six X characters, so this has to be a writable array.
    char name[] = "/tmp/xmlloadXXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return;
    // Set once the file exists, so that the destructor removes a file created here and does
    // nothing if the creation failed.
    path_ = name;
    // A short write counts as a failure; tests ask ok() before they load the file.
    ok_ = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(fd);
  }
  ~TempFile() {
    if (!path_.empty()) unlink(path_.c_str());
  }
  const std::string& path() const { return path_; }
  bool ok() const { return ok_; }

 private:
  std::string path_;
  bool ok_ = false;
};

TEST(XmlLoad, LoadLabelsFilesWithoutDeclarationAsUtf8) {
  // The second document declares us-ascii and is still labelled UTF-8, which reads the same bytes
  // alike.
  const char* documents[] = {"<p>caf\xC3\xA9</p>",
                             "<?xml version=\"1.0\" encoding=\"us-ascii\"?><p>x</p>",
                             "<?xml version=\"1.0\"?><p>x</p>"};
  for (const char* doc : documents) {
    TempFile file(doc);
    ASSERT_TRUE(file.ok());
    XmlParser parser;
    EXPECT_EQ(parser.load(String(file.path().c_str()), XmlParser::PARSE_XML, String::ENC_NONE),
              String::ENC_UTF8)
        << doc;
    // Nodes are stored in document order, so the text of p directly follows p.
    const uint32_t p = parser.get_xml_base_node();
    ASSERT_NE(p, XmlParser::kNoNode);
    EXPECT_EQ(parser.get_node(p + 1).text.get_encoding(), String::ENC_UTF8) << doc;
  }
}

TEST(XmlLoad, LoadSeveralFilesAppendsTheirTrees) {
  TempFile first("<a>1</a>");
  TempFile second("<?xml version=\"1.0\" encoding=\"windows-1250\"?><b>2</b>");
  Storage_d<String> names;
  // The missing file comes first, to show that loading goes on after it.
  names[0] = String("/nonexistent/xml-load-test.xml");
  names[1] = String(first.path().c_str());
  names[2] = String(second.path().c_str());
  XmlParser parser;
  // The result fits the first file that could be loaded, not the windows-1250 of the last one. The
  // error from the missing file stays recorded although two trees were read.
  EXPECT_EQ(parser.load(names, XmlParser::PARSE_XML, String::ENC_NONE), String::ENC_UTF8);
  EXPECT_EQ(parser.get_error(), XmlParser::kErrLoad);
  EXPECT_EQ(xmltest::describe(parser),
            "a{'1'} #'?xml version=\"1.0\" encoding=\"windows-1250\"?' b{'2'}");
  // Labels belong to the single text, so one tree can hold several encodings: the last node comes
  // from the second file and keeps 1250.
  EXPECT_EQ(parser.get_node(parser.nb_nodes() - 1).text.get_encoding(), 1250);

  XmlParser none;
  Storage_d<String> missing;
  missing[0] = String("/nonexistent/a.xml");
  // When no file loads, the result is ENC_NONE and the tree is just the root.
  EXPECT_EQ(none.load(missing, XmlParser::PARSE_XML, String::ENC_NONE), String::ENC_NONE);
  EXPECT_EQ(none.nb_nodes(), 1u);
}

TEST(XmlLoad, LoadWithAGivenOrTargetEncoding) {
  TempFile file("<?xml version=\"1.0\" encoding=\"latin2\"?><p>d\xE9j\xE0</p>");
  XmlParser given;
  // An encoding given by the caller wins over the latin2 in the declaration.
  EXPECT_EQ(given.load(String(file.path().c_str()), XmlParser::PARSE_XML, 1252), 1252);
  EXPECT_EQ(given.get_node(given.nb_nodes() - 1).text.get_encoding(), 1252);

  // The result is the file's encoding; the tree holds the target's.
  XmlParser target;
  target.set_target_encoding(String::ENC_UTF16);
  EXPECT_EQ(target.load(String(file.path().c_str()), XmlParser::PARSE_XML, 1252), 1252);
  const XmlNode& text = target.get_node(target.nb_nodes() - 1);
  EXPECT_EQ(text.text.get_encoding(), String::ENC_UTF16);
  // The byte E0 is an a with grave accent in 1252 but an r with acute accent in latin2. The bytes
  // C3 A0 thus show that the conversion started from 1252 and not from the declared encoding.
  EXPECT_EQ(xmltest::utf8_of(text.text), "d\xC3\xA9j\xC3\xA0");
}

// The text nodes of a loaded tree, converted to UTF-8 by the framework,
// against the same bytes of the file converted by iconv.
void expect_text_matches_iconv(const XmlParser& parser, const std::string& file_bytes,
                               const char* iconv_name, String::EEncoding label) {
  // Converting one letter finds out whether this build supports the code page. The skip leaves
  // this helper and marks the calling test as skipped.
  String probe("A", label);
  if (!probe.convert(String::ENC_UTF8))
    GTEST_SKIP() << "this build's String::convert cannot convert code page " << label;
  ASSERT_TRUE(iconv_tool_available());
  std::string raw;
  String converted;
  // The label is set before the first piece is added, as the pieces arrive in UTF-8.
  converted.set_encoding(String::ENC_UTF8);
  for (uint32_t i = 0; i < parser.nb_nodes(); ++i) {
    const XmlNode& node = parser.get_node(i);
    if (node.type != XmlNode::NODE_TEXT && node.type != XmlNode::NODE_ATTRIBUTE) continue;
    EXPECT_EQ(node.text.get_encoding(), label);
    const std::string stored = text_of(node.text);
    // Text nodes are byte copies of their range of the file.
    if (node.type == XmlNode::NODE_TEXT) {
      EXPECT_EQ(stored, file_bytes.substr(node.start, node.end - node.start));
    }
    // The raw bytes are joined in the same order as the converted pieces. Neither encoding used
    // here carries state from one character to the next, so converting the whole equals converting
    // piece by piece.
    raw += stored;
    // convert changes the string in place, and the parser is const, so a copy is converted.
    String copy(node.text);
    ASSERT_TRUE(copy.convert(String::ENC_UTF8));
    converted.concat(copy);
  }
  std::string expected;
  ASSERT_TRUE(run_iconv(iconv_name, "UTF-8", raw, expected));
  converted.select_all();
  EXPECT_EQ(text_of(converted), expected);
  // A tree without text would make both sides empty and equal, and the comparison would prove
  // nothing.
  EXPECT_FALSE(expected.empty());
}

TEST(XmlLoad, DeclaredLatin2IsLabelledAndConvertsAsIconv) {
  const std::string path = kDataDir + "latin2.xhtml";
  std::string bytes;
  ASSERT_TRUE(xmltest::read_file(path, bytes));
  XmlParser parser;
  // The caller gives no encoding, so 28592 has to come from the declaration. It is also the number
  // that the name table gives for LATIN2.
  EXPECT_EQ(parser.load(String(path.c_str()), XmlParser::PARSE_XML, String::ENC_NONE), 28592);
  expect_text_matches_iconv(parser, bytes, "ISO-8859-2", 28592);
}

TEST(XmlLoad, DeclaredShiftJisIsLabelledAndConvertsAsIconv) {
  const std::string path = kDataDir + "sjis.xhtml";
  std::string bytes;
  ASSERT_TRUE(xmltest::read_file(path, bytes));
  XmlParser parser;
  EXPECT_EQ(parser.load(String(path.c_str()), XmlParser::PARSE_XML, String::ENC_NONE), 932);
  // The text of two-byte characters must also parse without an error, beyond getting the right
  // label.
  EXPECT_EQ(parser.get_error(), 0);
  expect_text_matches_iconv(parser, bytes, "SHIFT_JIS", 932);
}

TEST(XmlLoad, MetaCharsetIsFoundByDetectionNotByLoad) {
  const std::string path = kDataDir + "meta-latin2.html";
  std::string bytes;
  ASSERT_TRUE(xmltest::read_file(path, bytes));
  // load reads only the XML prolog: without a declaration the file is UTF-8.
  XmlParser loaded;
  EXPECT_EQ(loaded.load(String(path.c_str()), XmlParser::PARSE_XML, String::ENC_NONE),
            String::ENC_UTF8);
  // Detection of markup reads the head and its meta element.
  ParsedString text;
  ASSERT_TRUE(text.load(String(path.c_str())));
  // A freshly loaded text is labelled ASCII, which find_encoding treats as open. A firmer label
  // would be kept, and the meta element would have no effect.
  EXPECT_EQ(text.get_encoding(), String::ENC_ASCII7);
  XmlParser::find_encoding(text, XmlParser::MEDIA_MARKUP);
  EXPECT_EQ(text.get_encoding(), 28592);
  XmlParser parser;
  // Parsing comes after detection because the nodes take their label from the text.
  parser.parse(text);
  expect_text_matches_iconv(parser, bytes, "ISO-8859-2", 28592);
}

TEST(XmlLoad, ByteOrderMarksDecide) {
  const std::string path = kDataDir + "utf16.xhtml";
  XmlParser parser;
  EXPECT_EQ(parser.load(String(path.c_str()), XmlParser::PARSE_XML, String::ENC_NONE),
            String::ENC_UTF16);
  // The first three bytes are the UTF-8 byte order mark, and they win over the latin2 that is
  // declared right behind them.
  TempFile marked("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"latin2\"?><p>x</p>");
  XmlParser utf8;
  EXPECT_EQ(utf8.load(String(marked.path().c_str()), XmlParser::PARSE_XML, String::ENC_NONE),
            String::ENC_UTF8);
}

// ---- HTML head queries -------------------------------------------------------------------

TEST(XmlLoad, HtmlRefresh) {
  struct Case {
    const char* markup;
    bool found;
    uint32_t seconds;
    const char* address;
  };
  // The second row has the attributes in reverse order, a blank before Refresh and a word after
  // it, and it matches; the quotes stay part of the address. In the third, the content belongs to
  // another meta and must not be borrowed. The last finds its element behind another meta and has
  // seconds but no address.
  const Case cases[] = {
      {"<meta http-equiv=\"refresh\" content=\"5; url=next.html\"/>", true, 5, "next.html"},
      {"<meta content=\"0;URL='a b'\" http-equiv=\" Refresh now\"/>", true, 0, "'a b'"},
      {"<meta http-equiv=\"refresh\"/><meta http-equiv=\"x\" content=\"1\"/>", false, 0, ""},
      {"<meta name=\"a\" content=\"1\"/><meta http-equiv=\"REFRESH\" content=\"12\"/>", true, 12,
       ""},
  };
  for (const Case& c : cases) {
    XmlParser parser;
    ParsedString text;
    xmltest::parse_utf8(parser, text, c.markup, XmlParser::PARSE_XML);
    // Starts at a value that no row expects, so that the 0 of the second row must really have been
    // written.
    uint32_t seconds = 99;
    String address;
    EXPECT_EQ(parser.html_get_refresh(seconds, address), c.found) << c.markup;
    if (!c.found) continue;
    EXPECT_EQ(seconds, c.seconds) << c.markup;
    EXPECT_EQ(text_of(address), c.address) << c.markup;
  }
}

TEST(XmlLoad, HtmlBaseUrl) {
  XmlParser parser;
  ParsedString text;
  xmltest::parse_utf8(parser, text,
                      "<head><base target=\"x\"/><base href=\"  http://a/b/ c\"/>"
                      "<base href=\"http://other/\"/></head>",
                      XmlParser::PARSE_XML);
  String address;
  // The first base has no href and is passed over, and the second one decides, so the third is not
  // used. Its leading blanks are dropped and the address ends at the next blank, which cuts off
  // the c.
  EXPECT_TRUE(parser.html_get_baseurl(address));
  EXPECT_EQ(text_of(address), "http://a/b/");
  // The address is labelled with the system encoding, although the markup was parsed as UTF-8.
  EXPECT_EQ(address.get_encoding(), f_get_system_encoding());

  XmlParser empty;
  xmltest::parse_utf8(empty, text, "<head><base/></head>", XmlParser::PARSE_XML);
  // A base element without href does not count as found.
  EXPECT_FALSE(empty.html_get_baseurl(address));
}

}  // namespace
