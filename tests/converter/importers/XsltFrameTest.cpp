// The XSLT conversion frame: message routing, the entity resolver over
// embedded texts and the work folder, stylesheet parameters and the ok
// flag across transformations.
#include <gtest/gtest.h>
#include <unistd.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/BinInputStream.hpp>

#include "FB2TestSupport.h"
#include "converter/importers/FB2EmbeddedTexts.h"
#include "converter/importers/FB2Transformer.h"
#include "converter/importers/VXMXalanTransformer.h"
#include "support/TestPaths.h"

namespace {

using namespace fb2_test;

// Everything an input source gives.
std::string read_source(xercesc::InputSource* source) {
  // The caller owns what makeStream returns, hence the unique_ptr. A missing stream gives a marker
  // text, so a test that expects "" proves that a stream was there and held nothing.
  std::unique_ptr<xercesc::BinInputStream> stream(source->makeStream());
  if (!stream) return "<no stream>";
  std::string out;
  XMLByte buffer[4096];
  for (;;) {
    // A read may fill less than the buffer, so the loop appends n bytes and takes a count of zero
    // alone as the end.
    const XMLSize_t n = stream->readBytes(buffer, sizeof buffer);
    if (n == 0) break;
    out.append(reinterpret_cast<const char*>(buffer), n);
  }
  return out;
}

// Brackets a test with the start and stop of the XSLT libraries. The objects declared in a test
// body are destroyed before TearDown runs, so transformers and resolvers are gone by the time the
// libraries stop. If the start fails, the ASSERT keeps the body from running. Tests that need no
// library use plain TEST.
class XsltLibraries : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(f_start_xslt()); }
  void TearDown() override { f_stop_xslt(); }
};

// ---- Messages -------------------------------------------------------------------

TEST(VXMMessagingReport, LaysOutTheParametersByKindAndCode) {
  // Kind 0 is logged with the letter I, 1 with W and 2 with E. A zero line and an empty text count
  // as not given.
  struct Case {
    int32_t kind, code, line;
    const char* file;
    const char* m1;
    const char* m2;
    const char* expected;
  };
  const Case cases[] = {
      {2, 36001, 7, "a.fb2", "bad", "more", "E36001 'a.fb2' 7 'bad'"},
      {2, 36004, 0, "", "", "", "E36004"},
      // Two texts and no line for the two-text warnings.
      {1, 31002, 9, "f", "one", "two", "W31002 'f' 'one' 'two'"},
      {1, 31003, 9, "", "one", "", "W31003 - 'one'"},
      {1, 31005, 0, "", "one", "two", "W31005 - 'one' 'two'"},
      // Any other warning: line and the first text.
      {1, 32003, 4, "b.fb2", "id", "dropped", "W32003 'b.fb2' 4 'id'"},
      // An empty first text drops the second one as well.
      {1, 31002, 0, "f", "", "two", "W31002 'f'"},
      {0, 17001, 3, "", "note", "", "I17001 - 3 'note'"},
      {0, 17001, 0, "", "", "x", "I17001"},
  };
  for (const Case& c : cases) {
    // The log is not passed to the sink, yet it receives the sink's output, so it has to exist
    // before report is called. A new one per case keeps the count at one line.
    MessageLog log;
    FB2Messaging sink;
    VXMMessage message;
    message.kind = c.kind;
    message.code = c.code;
    message.line_no = c.line;
    message.file_name = u8(c.file);
    message.message1 = u8(c.m1);
    message.message2 = u8(c.m2);
    EXPECT_TRUE(sink.report(message));
    ASSERT_EQ(log.lines.size(), 1u) << c.expected;
    EXPECT_EQ(log.lines[0], c.expected);
  }
  // A kind outside 0 to 2 is dropped without a line although report still returns true, so the
  // return value does not show that something was written.
  MessageLog log;
  FB2Messaging sink;
  VXMMessage odd;
  odd.kind = 5;
  odd.code = 1;
  EXPECT_TRUE(sink.report(odd));
  EXPECT_TRUE(log.lines.empty());
  // These are the general codes for messages that bring none of their own, such as those of the
  // processor and the parser in the next test. An unknown kind falls back to the information code.
  EXPECT_EQ(sink.codeFor(0), 17001);
  EXPECT_EQ(sink.codeFor(1), 32001);
  EXPECT_EQ(sink.codeFor(2), 36001);
  EXPECT_EQ(sink.codeForKind(7), 17001);
}

TEST_F(XsltLibraries, ProblemsAndParseErrorsSetKindAndOkFlag) {
  MessageLog log;
  FB2Messaging sink;
  bool ok = true;
  MsgRedirector redirector;
  // The redirector is given the addresses of the flag and the sink and lowers the flag through its
  // pointer, so both must outlive its use.
  redirector.set_targets(&ok, &sink);
  const xalanc::XalanDOMString text = f_vxm_dom_string("careful");
  const std::u16string uri = u"sheet.xsl";
  // The last two arguments are line and column. The column 3 does not show up in the logged line,
  // and a null uri or a zero line becomes a dash.
  redirector.problem(xalanc::ProblemListenerBase::eXSLPROCESSOR,
                     xalanc::ProblemListenerBase::eWarning, nullptr, nullptr, text, uri.c_str(), 12,
                     3);
  EXPECT_TRUE(ok);
  redirector.problem(xalanc::ProblemListenerBase::eXSLPROCESSOR,
                     xalanc::ProblemListenerBase::eMessage, nullptr, nullptr, text, nullptr, 0, 0);
  EXPECT_TRUE(ok);
  redirector.problem(xalanc::ProblemListenerBase::eXSLPROCESSOR,
                     xalanc::ProblemListenerBase::eError, nullptr, nullptr, text, nullptr, 5, 0);
  // Of the three classifications, the error alone lowers the flag. The warning and the message
  // before it were checked to leave it true.
  EXPECT_FALSE(ok);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"W32001 'sheet.xsl' 12 'careful'",
                                                 "I17001 - - 'careful'", "E36001 - 5 'careful'"}));

  // Emptied so that the comparison at the end sees the parse handler's lines and not those of the
  // redirector.
  log.lines.clear();
  bool parse_ok = true;
  error_redirect handler;
  // The arguments come in the opposite order to the redirector's set_targets: sink first, then
  // flag.
  handler.set_targets(&sink, &parse_ok);
  const std::u16string message = u"odd thing";
  const std::u16string system_id = u"book.fb2";
  const xercesc::SAXParseException e(message.c_str(), nullptr, system_id.c_str(), 8, 2);
  handler.warning(e);
  EXPECT_TRUE(parse_ok);
  handler.error(e);
  EXPECT_FALSE(parse_ok);
  // Raised again because error() has already lowered it. Without this the check after fatalError
  // would pass even if that method did not touch the flag.
  parse_ok = true;
  handler.fatalError(e);
  EXPECT_FALSE(parse_ok);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"W32001 'book.fb2' 8 'odd thing'",
                                                 "E36001 'book.fb2' 8 'odd thing'",
                                                 "E36001 'book.fb2' 8 'odd thing'"}));
}

// ---- Resolver --------------------------------------------------------------------

TEST_F(XsltLibraries, ResolverServesEmbeddedTextsAndTheWorkFolderOnly) {
  // The work folder lies inside the scratch folder, with secret.txt beside it. The link sits in
  // the work folder but leads out to that file, so a name that looks local can be told apart from
  // a file that really is.
  Scratch scratch;
  const std::string work = scratch / "work";
  ASSERT_EQ(mkdir(work.c_str(), 0700), 0);
  write_file(work + "/local.dtd", "<!-- local -->");
  write_file(scratch / "secret.txt", "SECRET");
  ASSERT_EQ(symlink((scratch / "secret.txt").c_str(), (work + "/link.dtd").c_str()), 0);
  FB2EntityResolver resolver;
  resolver.set_work_directory(work);
  std::size_t length = 0;
  // The string is built straight from the returned pointer, so these three names have to be in the
  // embedded table, and the texts must end in a null character.
  const std::string utils(resolver.findText("generic_utils_FB.xsl", length));
  const std::string schema(resolver.findText("FictionBook2_2.xsd", length));
  const std::string genres(resolver.findText("FictionBookGenres.xsd", length));

  struct Case {
    std::string system_id;
    std::string expected;
  };
  // The name after the last slash or backslash is looked up first, which is why
  // FictionBookGenres.xsd gets its own text and other.XSD falls back to the schema. For files,
  // "local%2Edtd" is decoded to "local.dtd", and a file URL may name no host or localhost, but not
  // otherhost. An expected "" means that the request was refused or nothing was found.
  const std::vector<Case> cases = {
      // Embedded names, whatever the directory part and the case.
      {"generic_utils_FB.xsl", utils},
      {"file:///some/where/generic_utils_FB.xsl", utils},
      {"C:\\styles\\generic_utils_FB.xsl", utils},
      {"GENERIC_UTILS_fb.XSL", utils},
      {"http://example.invalid/x/FictionBookGenres.xsd", genres},
      // Any other schema name gets the validation schema.
      {"other.XSD", schema},
      // Unknown names: the work folder's regular files only.
      {"local.dtd", "<!-- local -->"},
      {"file://" + work + "/local.dtd", "<!-- local -->"},
      {work + "/local.dtd", "<!-- local -->"},
      {"file://localhost" + work + "/local%2Edtd", "<!-- local -->"},
      {"link.dtd", ""},
      {"../secret.txt", ""},
      {scratch / "secret.txt", ""},
      {"file://" + scratch / "secret.txt", ""},
      {"file://otherhost" + work + "/local.dtd", ""},
      {"http://127.0.0.1:9/local.dtd", ""},
      {"/etc/passwd", ""},
      {"missing.dtd", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    const std::u16string id = f_vxm_utf16(c.system_id);
    std::unique_ptr<xercesc::InputSource> source(resolver.resolveEntity(nullptr, id.c_str()));
    // A refused id must still give a source, one that reads as empty. With a null answer from its
    // resolver, Xerces would go on to open the system id itself.
    ASSERT_NE(source, nullptr) << c.system_id;
    EXPECT_EQ(read_source(source.get()), c.expected) << c.system_id;
  }
}

TEST(FB2EntityResolverTable, FindsByNameIgnoringCase) {
  FB2EntityResolver resolver;
  // Starts at a value no lookup here gives, so the zero below shows that a miss resets the length.
  std::size_t length = 99;
  EXPECT_EQ(resolver.findText("nothing.xsl", length), nullptr);
  EXPECT_EQ(length, 0u);
  // The fallback to the validation schema belongs to resolveEntity. findText does not match a bare
  // extension.
  EXPECT_EQ(resolver.findText("xsd", length), nullptr);
  const char* css = resolver.findText("DEFAULT_FB2.CSS", length);
  ASSERT_NE(css, nullptr);
  EXPECT_EQ(std::string(css, length).substr(0, 3), "h2 ");
  // Two names that differ only in case show that the first entry wins. The entry with an empty
  // text shows that found and not found differ in the pointer, not in the length, which is 0 for
  // both.
  const VXMEmbeddedText table[] = {{"a.xsl", "first"}, {"A.XSL", "second"}, {"e.xsl", ""}};
  EXPECT_STREQ(VXMEntityResolver::findInTable(table, 3, "a.Xsl", length), "first");
  EXPECT_EQ(length, 5u);
  EXPECT_STREQ(VXMEntityResolver::findInTable(table, 3, "e.xsl", length), "");
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(VXMEntityResolver::findInTable(table, 3, "b.xsl", length), nullptr);
}

// The resolver keeps count of the streams it has handed out, and the count does not fall when a
// source is destroyed at the end of a round.
TEST_F(XsltLibraries, ResolverKeepsAtMostTwoHundredStreams) {
  FB2EntityResolver resolver;
  std::size_t length = 0;
  const std::string spine(resolver.findText("spine_FB.xsl", length));
  const std::u16string id = u"dir/spine_FB.xsl";
  // Five rounds more than the limit: i = 198 expects 199, i = 199 expects 200, and i = 204 still
  // expects 200. The text must be read in full in the rounds past the limit too.
  for (int i = 0; i < 205; ++i) {
    std::unique_ptr<xercesc::InputSource> source(resolver.resolveEntity(nullptr, id.c_str()));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(read_source(source.get()), spine) << i;
    EXPECT_EQ(resolver.kept_count(), static_cast<uint32_t>(std::min(i + 1, 200)));
  }
}

TEST(FB2EmbeddedTexts, MatchTheDataFiles) {
  const std::string folder = std::string(TEST_DATA_DIR) + "/../../converter/importers/fb2/";
  // Has to be changed together with the table when a text is added or removed.
  ASSERT_EQ(kFB2EmbeddedTextCount, 15u);
  // The table holds copies of the data files, so an edit made on one side only fails here with the
  // name of the text.
  for (const VXMEmbeddedText& text : kFB2EmbeddedTexts)
    EXPECT_EQ(read_file(folder + text.name), text.text) << text.name;
}

// ---- Parameters and the ok flag -----------------------------------------------------

TEST(VXMXPathLiteral, QuotesEveryValue) {
  // An XPath 1.0 string literal has no escape character, so a value with an apostrophe cannot
  // stand between single quotes. It is cut at the apostrophe and joined by concat: "it's.fb2"
  // becomes 'it', "'" and 's.fb2'. A lone apostrophe leaves an empty piece on both sides. Double
  // quotes need no cut, as the pieces are in single quotes.
  const std::pair<const char*, const char*> cases[] = {
      {"", "''"},
      {"book.fb2", "'book.fb2'"},
      {"it's.fb2", "concat('it', \"'\", 's.fb2')"},
      {"'", "concat('', \"'\", '')"},
      {"a\"b'c", "concat('a\"b', \"'\", 'c')"},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(f_vxm_xpath_literal(value), expected);
}

// A transformer over a small table of test stylesheets.
const VXMEmbeddedText kTestSheets[] = {
    {"echo.xsl",
     "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
     "<xsl:import href='../lib/Shared.xsl'/><xsl:output method='text'/>"
     "<xsl:param name='value'/>"
     "<xsl:template match='/'><xsl:value-of select='$value'/>|<xsl:call-template "
     "name='shared'/></xsl:template></xsl:stylesheet>"},
    {"shared.xsl",
     "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
     "<xsl:template name='shared'>shared</xsl:template></xsl:stylesheet>"},
    {"fail.xsl",
     "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform' "
     "xmlns:external='http://ExternalFunction.xalan-c++.xml.apache.org'>"
     "<xsl:output method='text'/><xsl:template match='/'>"
     "<xsl:if test=\"external:set_error(36004, 'f.fb2', 3, 'one', 'two')\">done</xsl:if>"
     "</xsl:template></xsl:stylesheet>"},
    {"broken.xsl", "<xsl:stylesheet version='1.0'"},
    {"wrong.xsl",
     "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform' "
     "xmlns:external='http://ExternalFunction.xalan-c++.xml.apache.org'>"
     "<xsl:output method='text'/><xsl:template match='/'>"
     "<xsl:value-of select=\"external:set_error(36004, 'f.fb2')\"/>"
     "</xsl:template></xsl:stylesheet>"},
    {"notes.xsl",
     "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform' "
     "xmlns:external='http://ExternalFunction.xalan-c++.xml.apache.org'>"
     "<xsl:output method='text'/><xsl:template match='/'>"
     "<xsl:if test=\"external:set_warning(32003, 'w.fb2', 0, 'gone', 'more')\">w</xsl:if>"
     "<xsl:if test=\"external:set_info(17001, '', 2, 'note', '')\">i</xsl:if>"
     "<xsl:message>careful</xsl:message>"
     "</xsl:template></xsl:stylesheet>"},
    {"load.xsl",
     "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
     "<xsl:output method='text'/><xsl:param name='value'/>"
     "<xsl:template match='/'>[<xsl:value-of select='document($value)'/>]</xsl:template>"
     "</xsl:stylesheet>"},
};

class TestResolver : public VXMEntityResolver {
 public:
  // Replaces the table and nothing else; the inherited code still reduces an id to its name. That
  // is how the import of '../lib/Shared.xsl' in echo.xsl ends at the entry shared.xsl.
  const char* findText(const std::string& name, std::size_t& length) const override {
    return findInTable(kTestSheets, std::size(kTestSheets), name, length);
  }
};

// Supplies the resolver, the external functions and the stylesheet names that the base class asks
// its subclasses for, so the tests run the real transformer on small stylesheets.
class TestTransformer : public VXMXalanTransformer {
 public:
  TestTransformer() : VXMXalanTransformer(new FB2Messaging(), nullptr) {}
  void registerEntityResolver() override {
    auto resolver = std::make_unique<TestResolver>();
    // The work folder is the transformer's base directory, so the path given to setup decides
    // which files a stylesheet can load.
    resolver->set_work_directory(utf8(base_directory()));
    set_entity_resolver(std::move(resolver));
  }
  void registerExternalFunctions(String&) override {
    // set_error is given the ok flag besides the sink. The warning and information functions get
    // the sink alone and so have no flag to lower.
    installExternalFunction(f_vxm_dom_string(kVXMExternalNamespace), f_vxm_dom_string("set_error"),
                            FunctionSetError(sink(), ok_flag()));
    installExternalFunction(f_vxm_dom_string(kVXMExternalNamespace),
                            f_vxm_dom_string("set_warning"), FunctionSetWarning(sink()));
    installExternalFunction(f_vxm_dom_string(kVXMExternalNamespace), f_vxm_dom_string("set_info"),
                            FunctionSetInfo(sink()));
  }

 protected:
  const char* stylesheetName(int32_t kind) const override {
    // Kinds 0 to 2 index this array, and any other kind has no stylesheet. The remaining entries
    // of the table are compiled by name through compile().
    static const char* const names[] = {"echo.xsl", "fail.xsl", "broken.xsl"};
    return kind >= 0 && kind <= 2 ? names[kind] : nullptr;
  }
};

TEST_F(XsltLibraries, ParametersArriveUnchangedAndImportsResolve) {
  MessageLog log;
  Scratch scratch;
  write_file(scratch / "in.xml", "<doc/>");
  TestTransformer transformer;
  ASSERT_TRUE(transformer.setup(u8(scratch.path)));
  const auto* echo = transformer.stylesheetFor(0);
  ASSERT_NE(echo, nullptr);
  // The same pointer comes back because the stylesheet is kept by its kind. The caller does not
  // destroy it, unlike one made by compileStylesheetText.
  EXPECT_EQ(transformer.stylesheetFor(0), echo);  // compiled once
  EXPECT_EQ(transformer.stylesheetFor(3), nullptr);
  EXPECT_EQ(transformer.stylesheetFor(-1), nullptr);
  // Apostrophes and double quotes together test the quoting of the parameter, and "&apos;" must
  // come out as the same six characters, not as an apostrophe. One transformer serves all four
  // values, so set_param also has to replace the earlier one.
  for (const char* value : {"plain", "it's", "''\"x'", "&apos;"}) {
    transformer.set_param("value", value);
    String out;
    ASSERT_TRUE(transformer.transformToString(u8(scratch / "in.xml"), echo, out)) << value;
    // "it's" gives "it's|shared". The part after the bar is written by the imported stylesheet, so
    // it is there only if the import was resolved.
    EXPECT_EQ(utf8(out), std::string(value) + "|shared");
  }
  EXPECT_TRUE(transformer.ok());
}

TEST_F(XsltLibraries, SetErrorFailsThisAndEveryLaterTransformation) {
  MessageLog log;
  Scratch scratch;
  write_file(scratch / "in.xml", "<doc/>");
  TestTransformer transformer;
  ASSERT_TRUE(transformer.setup(u8(scratch.path)));
  const auto* echo = transformer.stylesheetFor(0);
  const auto* fail = transformer.stylesheetFor(1);
  ASSERT_NE(fail, nullptr);
  transformer.set_param("value", "v");
  String out;
  // The same stylesheet and source succeed here first, so the failures at the end can come only
  // from the flag that set_error lowered in between.
  EXPECT_TRUE(transformer.transformToString(u8(scratch / "in.xml"), echo, out));
  // The processor finishes and writes its result, yet the step fails.
  EXPECT_FALSE(transformer.transformFile(u8(scratch / "in.xml"), fail, u8(scratch / "out.txt")));
  // The result file is complete, so its presence says nothing about success; callers must look at
  // the return value.
  EXPECT_EQ(read_file(scratch / "out.txt"), "done");
  EXPECT_EQ(log.lines, (std::vector<std::string>{"E36004 'f.fb2' 3 'one'"}));
  // The flag is not raised again when a new transformation starts. One reported error ends the use
  // of this transformer, for strings and for files.
  EXPECT_FALSE(transformer.transformToString(u8(scratch / "in.xml"), echo, out));
  EXPECT_FALSE(transformer.transformFile(u8(scratch / "in.xml"), echo, u8(scratch / "o2.txt")));
}

// A test stylesheet of the table, compiled on its own.
const xalanc::XalanCompiledStylesheet* compile(TestTransformer& transformer, const char* name) {
  // Needs a transformer that has been set up, because the text comes from its resolver. The result
  // is null for an unknown name. It is not kept under a kind, so the tests give it back with
  // destroyStylesheet.
  std::size_t length = 0;
  const char* text = transformer.entity_resolver()->findText(name, length);
  return text == nullptr ? nullptr : transformer.compileStylesheetText(text, length);
}

TEST_F(XsltLibraries, WarningsInfosAndMessagesKeepOk) {
  MessageLog log;
  Scratch scratch;
  write_file(scratch / "in.xml", "<doc/>");
  TestTransformer transformer;
  ASSERT_TRUE(transformer.setup(u8(scratch.path)));
  const auto* notes = compile(transformer, "notes.xsl");
  ASSERT_NE(notes, nullptr);
  String out;
  ASSERT_TRUE(transformer.transformToString(u8(scratch / "in.xml"), notes, out)) << log.codes();
  // The letters stand inside xsl:if, so "wi" shows that both external functions returned true to
  // the stylesheet.
  EXPECT_EQ(utf8(out), "wi");
  EXPECT_TRUE(transformer.ok());
  ASSERT_EQ(log.lines.size(), 3u) << log.codes();
  EXPECT_EQ(log.lines[0], "W32003 'w.fb2' - 'gone'");
  EXPECT_EQ(log.lines[1], "I17001 - 2 'note'");
  // For xsl:message the position is chosen by the processor, so the test fixes the code and the
  // text and leaves file and line open.
  EXPECT_EQ(log.lines[2].substr(0, 7), "I17001 ");
  EXPECT_NE(log.lines[2].find("'careful'"), std::string::npos) << log.lines[2];
  // A later transformation still succeeds.
  transformer.set_param("value", "v");
  EXPECT_TRUE(
      transformer.transformToString(u8(scratch / "in.xml"), transformer.stylesheetFor(0), out));
  transformer.destroyStylesheet(notes);
}

// document() reads through the resolver: the work folder's files only,
// nothing else on the disk and nothing from the network.
TEST_F(XsltLibraries, DocumentLoadsStayInTheWorkFolder) {
  Scratch scratch;
  const std::string work = scratch / "work";
  ASSERT_EQ(mkdir(work.c_str(), 0700), 0);
  write_file(work + "/in.xml", "<doc/>");
  write_file(work + "/inside.xml", "<d>INSIDE</d>");
  write_file(scratch / "secret.xml", "<d>TOPSECRET</d>");
  // Listens on a local address and notes whether anyone connects, which makes an attempted network
  // load visible even if it fails.
  Listener listener;
  struct Case {
    std::string name;
    const char* expected;
  };
  // A null expectation marks a target outside the work folder. There the test does not fix whether
  // the transformation succeeds, only that none of the content comes through.
  const std::vector<Case> cases = {
      {"inside.xml", "[INSIDE]"},
      {work + "/inside.xml", "[INSIDE]"},
      {"file://" + work + "/inside.xml", "[INSIDE]"},
      {"../secret.xml", nullptr},
      {scratch / "secret.xml", nullptr},
      {"file://" + scratch / "secret.xml", nullptr},
      {"/etc/passwd", nullptr},
      {listener.url("d.xml"), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageLog log;
    // A new transformer per case, since a failed load may lower the ok flag and would then fail
    // the cases after it.
    TestTransformer transformer;
    // Set up on the inner folder, not on the scratch folder, so that secret.xml lies outside it.
    ASSERT_TRUE(transformer.setup(u8(work)));
    const auto* load = compile(transformer, "load.xsl");
    ASSERT_NE(load, nullptr);
    transformer.set_param("value", c.name);
    String out;
    const bool ok = transformer.transformToString(u8(work + "/in.xml"), load, out);
    if (c.expected != nullptr) {
      EXPECT_TRUE(ok) << log.codes();
      EXPECT_EQ(utf8(out), c.expected) << log.codes();
    } else {
      EXPECT_EQ(utf8(out).find("TOPSECRET"), std::string::npos);
      // "root:" is the usual start of the first entry in /etc/passwd.
      EXPECT_EQ(utf8(out).find("root:"), std::string::npos);
    }
    for (const std::string& line : log.lines) {
      EXPECT_EQ(line.find("TOPSECRET"), std::string::npos) << line;
    }
    transformer.destroyStylesheet(load);
  }
  // Checked after the loop, so it covers the listener's own URL as well as the other cases.
  EXPECT_FALSE(listener.contacted());
}

TEST_F(XsltLibraries, WrongArgumentCountIsRefused) {
  MessageLog log;
  Scratch scratch;
  write_file(scratch / "in.xml", "<doc/>");
  TestTransformer transformer;
  ASSERT_TRUE(transformer.setup(u8(scratch.path)));
  std::size_t length = 0;
  const char* text = transformer.entity_resolver()->findText("wrong.xsl", length);
  const auto* wrong = transformer.compileStylesheetText(text, length);
  // The stylesheet passes two arguments to set_error and still compiles, as the number is checked
  // when the function is called.
  ASSERT_NE(wrong, nullptr);
  String out;
  EXPECT_FALSE(transformer.transformToString(u8(scratch / "in.xml"), wrong, out));
  // The whole log is searched, because the refusal need not be its first or only line.
  bool refused = false;
  for (const std::string& line : log.lines)
    if (line.find("The set-error() function accepts five arguments!") != std::string::npos)
      refused = true;
  EXPECT_TRUE(refused) << log.codes();
  // E36004 is the code in the stylesheet's call. Its absence shows that the call was refused
  // before set_error reported anything.
  EXPECT_FALSE(log.has("E36004"));
  transformer.destroyStylesheet(wrong);
}

TEST_F(XsltLibraries, BrokenStylesheetFailsTheTransformation) {
  MessageLog log;
  Scratch scratch;
  write_file(scratch / "in.xml", "<doc/>");
  TestTransformer transformer;
  ASSERT_TRUE(transformer.setup(u8(scratch.path)));
  const auto* broken = transformer.stylesheetFor(2);
  // Compiling alone lowers the flag and logs the error; no transformation has run yet.
  EXPECT_FALSE(transformer.ok());
  ASSERT_FALSE(log.lines.empty());
  EXPECT_EQ(log.lines[0].substr(0, 7), "E36001 ");
  String out;
  // The test accepts a null result as well as a stylesheet object for the broken text, but such an
  // object must not transform.
  if (broken != nullptr) {
    EXPECT_FALSE(transformer.transformToString(u8(scratch / "in.xml"), broken, out));
  }
  // Stylesheet 0 is sound, so this failure comes from the flag left down by the broken one.
  EXPECT_FALSE(
      transformer.transformToString(u8(scratch / "in.xml"), transformer.stylesheetFor(0), out));
}

TEST_F(XsltLibraries, ParseErrorOfTheSourceIsReportedWithFileAndLine) {
  MessageLog log;
  Scratch scratch;
  // The mismatched tags stand on the second line, which is the line number expected in the
  // message.
  write_file(scratch / "in.xml", "<doc>\n<a></b>\n</doc>");
  TestTransformer transformer;
  ASSERT_TRUE(transformer.setup(u8(scratch.path)));
  transformer.set_param("value", "v");
  String out;
  EXPECT_FALSE(
      transformer.transformToString(u8(scratch / "in.xml"), transformer.stylesheetFor(0), out));
  ASSERT_FALSE(log.lines.empty());
  EXPECT_EQ(log.lines[0].substr(0, 7), "E36001 ");
  // Matches the end of the file name, the line and the opening quote of the text. The folder in
  // front changes with the scratch directory, and the wording belongs to the parser.
  EXPECT_NE(log.lines[0].find("in.xml' 2 '"), std::string::npos) << log.lines[0];
  EXPECT_FALSE(transformer.ok());
}

}  // namespace
