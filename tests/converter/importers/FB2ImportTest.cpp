// The FB2 import: team-written fixtures converted into a package, the
// package files checked, the stylesheets' edge cases, zip and folder
// sources, and hostile documents.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "FB2TestSupport.h"
#include "converter/importers/FB2EmbeddedTexts.h"
#include "converter/importers/FB2Processor.h"
#include "converter/importers/FB2Transformer.h"
#include "converter/importers/Import.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

using namespace fb2_test;
using testsupport::run_command;

// The result of one conversion with the texts of its output files. Tests of failed conversions
// rely on a text being empty when its step did not run.
struct Converted {
  bool ok = false;
  std::string folder;
  std::string opf, html, nav, css;
};

// Reads the files whatever ok says, so that a test can also check what a failed conversion left
// behind.
Converted read_outputs(bool ok, const std::string& folder) {
  Converted out;
  out.ok = ok;
  out.folder = folder;
  out.opf = read_file(folder + "/content.opf");
  out.html = read_file(folder + "/fb2.html");
  out.nav = read_file(folder + "/nav.html");
  out.css = read_file(folder + "/default_fb2.css");
  return out;
}

// Converts the FB2 text saved as scratch/name, keeping the work folder
// (scratch/<name without suffix>_dump).
Converted convert_text(const Scratch& scratch, const std::string& name, const std::string& fb2,
                       bool no_validation = false, bool unit_testing = true) {
  // The source must be on disk first, because the processor is given a path and not the text.
  write_file(scratch / name, fb2);
  String opf;
  FB2Processor processor(nullptr);
  // The third argument keeps the work folder. Without it the folder would go with the processor
  // when this function returns, and tests could not look at files such as cover.jpeg afterwards.
  const bool ok = processor.convert(u8(scratch / name), opf, true, no_validation, unit_testing);
  return read_outputs(ok, utf8(processor.work_directory()));
}

// The search goes on one character after each hit, so overlapping hits count too: "aa" occurs
// twice in "aaa".
std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Tests that the file is well-formed, not that it is valid against a schema. The path stands
// between apostrophes in a shell command, so it must not contain one itself.
bool xml_ok(const std::string& path) {
  return run_command("xmllint --noout '" + path + "' 2>&1").status == 0;
}

// The ten bytes that the base64 text in rich_book decodes to. One of them is zero, so comparisons
// must give the length and not stop at the terminator.
const char kCoverBytes[] = "\xFF\xD8\xFF\xE0\x00\x10JFIF";

// A book with a cover, a style sheet, notes, a poem, an epigraph and a
// table.
std::string rich_book() {
  // The binary serves twice, as the cover page and as an image in the section. Its content type
  // has a blank in front and a line break behind on purpose: XML attribute normalisation turns the
  // break into a blank, and the expected outputs show where the blanks survive.
  return fb2_document(
      "<book-title>The Lamp</book-title>"
      "<annotation><p>About the lamp.</p></annotation><keywords>lamp, sea</keywords>"
      "<date value=\"1901-02-03\">1901</date>"
      "<coverpage><image l:href=\"#cover\"/></coverpage><lang>en</lang>",
      "<body><title><p>The Lamp</p></title>"
      "<epigraph><p>Short words.</p><text-author>Someone</text-author></epigraph>"
      "<section id=\"ch1\"><title><p id=\"t1\">One</p></title>"
      "<p>See<a l:href=\"#n1\" type=\"note\">1</a> and <strong>bold</strong>.</p>"
      "<poem><title><p>Song</p></title><stanza><v>First line</v><v>Second line</v></stanza>"
      "<text-author>- Poet</text-author><text-author>Other</text-author>"
      "<date>1901</date></poem>"
      "<table style=\"width:50%\"><tr align=\"center\"><th>H</th>"
      "<td align=\"center\" valign=\"top\" colspan=\"2\">C</td></tr></table>"
      "<image l:href=\"#cover\"/>"
      "</section></body>"
      "<body name=\"notes\"><title><p>Notes</p></title>"
      "<section id=\"n1\"><title><p>1</p></title><p>A note.</p></section></body>",
      "<binary id=\"cover\" content-type=\" image/jpeg\n\">/9j/4AAQSkZJRg==</binary>",
      "<stylesheet type=\"text/css\">emphasis { color: red } p.x { margin: 0 }</stylesheet>");
}

TEST(FB2Import, RichBookGivesThePackage) {
  MessageLog log;
  Scratch scratch;
  const Converted c = convert_text(scratch, "lamp.fb2", rich_book());
  ASSERT_TRUE(c.ok) << log.codes();
  // This notice comes with a kept work folder. The tests below that do not keep the folder expect
  // an empty log.
  EXPECT_EQ(log.codes(), "I17002");
  EXPECT_EQ(c.folder, scratch / "lamp_dump");

  // The package document.
  EXPECT_NE(c.opf.find("<dc:title>The Lamp</dc:title>"), std::string::npos);
  // The author, like the ISBN below, is not in rich_book, so both come from the frame that
  // fb2_document puts around its arguments.
  EXPECT_NE(c.opf.find("<dc:creator opf:role=\"aut\">Lune K Ada</dc:creator>"), std::string::npos);
  // The value attribute wins over the element's text, which says just 1901.
  EXPECT_NE(c.opf.find("<dc:date>1901-02-03</dc:date>"), std::string::npos);
  EXPECT_NE(c.opf.find("<dc:source>urn:isbn:978-3-16-148410-0</dc:source>"), std::string::npos);
  EXPECT_NE(c.opf.find("<p>About the lamp.</p>"), std::string::npos);
  // The package also lists the source book itself, under the fixed id org_src.
  EXPECT_NE(c.opf.find("<item id=\"org_src\" href=\"lamp.fb2\" "
                       "media-type=\"application/x-fictionbook+xml\"/>"),
            std::string::npos)
      << c.opf;
  // The file name is the binary's id plus the subtype without its blanks, cover and .jpeg, while
  // the media type keeps the blanks around image/jpeg.
  EXPECT_NE(c.opf.find("<item id=\"cover\" href=\"cover.jpeg\" media-type=\" image/jpeg \" "
                       "properties=\"cover-image\"/>"),
            std::string::npos)
      << c.opf;
  // The length 10 is given because the fifth byte is zero; without it the expected string would
  // end after four bytes.
  EXPECT_EQ(read_file(c.folder + "/cover.jpeg"), std::string(kCoverBytes, 10));
  // The copy of the source in the work folder must be unchanged, whatever the conversion read from
  // it.
  EXPECT_EQ(read_file(c.folder + "/lamp.fb2"), rich_book());
  std::size_t length = 0;
  FB2EntityResolver resolver;
  // The stylesheet in the work folder is the text that the resolver serves under the same name, so
  // the two cannot drift apart unnoticed. The length is asked for by the call but not used here.
  EXPECT_EQ(c.css, std::string(resolver.findText("default_fb2.css", length)));

  // The content file.
  for (const char* expected : {
           "<link href=\"default_fb2.css\" rel=\"stylesheet\" type=\"text/css\"/>",
           "<!--Norvan FB2 converted file-->",
           "<a href=\"#n1\" class=\"linkType\" type=\"note\">\n<sup>1</sup>\n</a>",
           "<h2 class=\"pType\" id=\"t1\">One</h2>",
           "<h3 class=\"pType\">Song</h3>",
           "<span class=\"vType\">First line</span>\n<br/>",
           "Other<span class=\"dateType\">, 1901</span>\n</p>",
           "<table class=\"tableType\" style=\"width:50%;\">",
           "<tr style=\"text-align:center;\">",
           "<td colspan=\"2\" style=\"text-align:center;vertical-align:top;\">C</td>",
           "<div class=\"divEnclosingImg\">\n<img class=\"imageType\" "
           "src=\"data: image/jpeg ;base64,/9j/4AAQSkZJRg==\"/>",
           "class=\"epigraphType epigraphCenterAlignType\"",
           "<div class=\"bodyType notes\" name=\"notes\">",
       })
    EXPECT_NE(c.html.find(expected), std::string::npos) << expected << "\n" << c.html;
  // The poem's author lines: a dash in front unless there is one.
  EXPECT_NE(c.html.find("<p>- Poet<span class=\"dateType\">, 1901</span>"), std::string::npos);
  // The three bytes are an em dash in UTF-8. It is put before Other and Someone, while "- Poet"
  // above has its own dash and gets none.
  EXPECT_NE(c.html.find("<p>\xE2\x80\x94 Other"), std::string::npos);
  EXPECT_NE(c.html.find("<p>\xE2\x80\x94 Someone</p>"), std::string::npos);
  // The book's style sheet with its FB2 selectors as HTML.
  const std::size_t style = c.html.find("<style>");
  // This must stop the test on failure, because the position is used below as the start of a
  // search and of a substr.
  ASSERT_NE(style, std::string::npos);
  // The selector emphasis becomes em, and p.x becomes p.pType.x with its class kept. The
  // declarations between the braces stay as they were.
  EXPECT_NE(c.html.find("em { color: red } p.pType.x { margin: 0 }", style), std::string::npos)
      << c.html.substr(style, 120);

  // The navigation document.
  EXPECT_NE(c.nav.find("<nav epub:type=\"toc\">"), std::string::npos);
  // The link points at t1, the id of the title's paragraph, and not at ch1, the id of the section.
  EXPECT_NE(c.nav.find("<a href=\"fb2.html#t1\">One</a>"), std::string::npos) << c.nav;
  // The notes title has no id of its own. In unit testing mode the generated id is empty, so the
  // link ends right after the hash sign.
  EXPECT_NE(c.nav.find("<a href=\"fb2.html#\">Notes</a>"), std::string::npos);

  for (const char* file : {"content.opf", "fb2.html", "nav.html"})
    EXPECT_TRUE(xml_ok(c.folder + "/" + file)) << file;
  // The package is read back with the project's own tool, which shows that it can be used as a
  // package and not just that it holds the expected strings.
  const auto dump = run_command(std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump opf '" + c.folder +
                                "/content.opf'");
  ASSERT_EQ(dump.status, 0) << dump.out;
  EXPECT_NE(dump.out.find("title\tThe Lamp"), std::string::npos) << dump.out;
  EXPECT_NE(dump.out.find("dc\tlanguage\t\ten"), std::string::npos) << dump.out;
  EXPECT_NE(dump.out.find("item\tcover\tcover.jpeg\t"), std::string::npos) << dump.out;
  EXPECT_NE(dump.out.find("cover-image"), std::string::npos) << dump.out;
}

// Every FB2 element name of a book's style sheet becomes its HTML selector,
// hyphenated names included; classes, descendants and other names are kept.
TEST(FB2Import, StyleSheetSelectorsBecomeHtml) {
  // The selectors are checked twice, first through the transformer alone and then through a whole
  // book, so a failure shows which of the two is at fault.
  MessageLog log;
  Scratch scratch;
  const std::pair<const char*, const char*> rules[] = {
      {"body", "div.bodyType"},
      {"image", "img.imageType"},
      {"title", "div.titleType"},
      {"epigraph", "div.epigraphType"},
      {"section", "section"},
      {"p", "p.pType"},
      {"empty-line", "br"},
      {"annotation", "div.annotationType"},
      {"poem", "div.poemType"},
      {"subtitle", "h4.subtitleType"},
      {"table", "table"},
      {"text-author", "div.authorType"},
      {"stanza", "div.stanzaType"},
      {"v", "div.vType"},
      {"date", "span.dateType"},
      {"cite", "div.citeType"},
      {"strong", "strong"},
      {"emphasis", "em"},
      {"style", "span.styleType"},
      {"a", "a"},
      {"strikethrough", "strike"},
      {"sub", "sub"},
      {"sup", "sup"},
      {"code", "code"},
      {"tr", "tr"},
      {"th", "th"},
      {"td", "td"},
  };
  FB2CSSSelectorTransformer transformer;
  // The rules must be filled in before they are counted or applied.
  transformer.fill_rules();
  // Ties the table above to the transformer: a rule added or removed there without a line here
  // fails at this point.
  ASSERT_EQ(transformer.rules().get_count(), std::size(rules));
  std::string sheet, expected;
  for (const auto& [fb2, html] : rules) {
    // Each pair adds one rule to both texts. For p, the sheet gets "p { a: b } " and the expected
    // text "p.pType { a: b } ".
    sheet += std::string(fb2) + " { a: b } ";
    expected += std::string(html) + " { a: b } ";
  }
  // The last rule mixes the harder forms: a name in another case with a class, a descendant
  // selector whose two names are both replaced, and the unknown name blink, which stays.
  sheet += "Text-Author.x, poem v, blink { c: d }";
  expected += "div.authorType.x, div.poemType div.vType, blink { c: d }";
  String text = u8(sheet);
  String result;
  ASSERT_TRUE(transformer.transform_text(u8(scratch.path), text, result)) << log.codes();
  EXPECT_EQ(utf8(result), expected);

  // The same through a book: the style element holds the rewritten text.
  const Converted c = convert_text(
      scratch, "css.fb2",
      fb2_document(simple_title_info(), "<body><section><p>t</p></section></body>", "",
                   "<stylesheet type=\"text/css\">" + sheet +
                       "</stylesheet><stylesheet type=\"text/plain\">skipped</stylesheet>"));
  ASSERT_TRUE(c.ok) << log.codes();
  // The whole element is compared, so nothing may be added around the text. The second sheet has
  // the type text/plain and must leave no trace.
  EXPECT_NE(c.html.find("<style>" + expected + "</style>"), std::string::npos) << c.html;
  EXPECT_EQ(c.html.find("skipped"), std::string::npos);
}

// ---- Edge cases of the stylesheets -------------------------------------------------

std::string epigraph_of(std::size_t first_run, std::size_t second_run) {
  // Two text runs of one paragraph: their normalised lengths add up.
  return "<epigraph><p>  " + std::string(first_run, 'a') + "  <emphasis> " +
         std::string(second_run, 'b') + " </emphasis></p><empty-line/><p>x</p></epigraph>";
}

// Runs a table of small books through the whole conversion. Each case states whether it succeeds
// and brings its own check of the outputs and messages.
TEST(FB2Import, StylesheetEdgeCases) {
  struct Case {
    const char* name;
    std::string fb2;
    bool ok;
    // Called for failed conversions as well, so a check must not assume that the output texts are
    // filled.
    std::function<void(const Converted&, const MessageLog&)> check;
  };
  const std::string section = "<section><title><p>S</p></title><p>t</p></section>";
  const std::vector<Case> cases = {
      {"two book titles",
       fb2_document("<book-title>A</book-title><book-title>B</book-title><lang>en</lang>",
                    "<body>" + section + "</body>"),
       false,
       [](const Converted& c, const MessageLog& log) {
         EXPECT_TRUE(log.has("E36004")) << log.codes();
         // The package step stops before it writes a package element, and the content step after
         // it does not run, which leaves the html empty.
         EXPECT_EQ(c.opf.find("<package"), std::string::npos) << c.opf;
         EXPECT_TRUE(c.html.empty());
       }},
      {"no language", fb2_document("<book-title>A</book-title>", "<body>" + section + "</body>"),
       false, [](const Converted&, const MessageLog& log) { EXPECT_TRUE(log.has("E36004")); }},
      {"first body named notes",
       fb2_document(simple_title_info(), "<body name=\"notes\">" + section + "</body>"), true,
       [](const Converted& c, const MessageLog&) {
         // The body is written twice: once for being the first body and once for being named
         // notes.
         EXPECT_EQ(count_of(c.html, "<div class=\"bodyType notes\""), 2u) << c.html;
       }},
      {"only the first and the notes bodies",
       fb2_document(simple_title_info(), "<body>" + section +
                                             "</body><body name=\"x\"><section>"
                                             "<p>hidden</p></section></body>"),
       true,
       [](const Converted& c, const MessageLog&) {
         // A later body appears just when it is a notes body. This one is named x, so its text is
         // left out.
         EXPECT_EQ(c.html.find("hidden"), std::string::npos);
       }},
      {"note link in sup",
       fb2_document(simple_title_info(),
                    "<body><section><p><a l:href=\"#n\" type=\"note\">[2]</a>"
                    "<a l:href=\"http://x.invalid/\">web</a></p></section></body>"),
       true,
       [](const Converted& c, const MessageLog&) {
         // The superscript belongs to links of the type note. The web link in the same paragraph
         // has no type and is written without one.
         EXPECT_NE(c.html.find("type=\"note\">\n<sup>[2]</sup>"), std::string::npos) << c.html;
         EXPECT_NE(c.html.find("<a href=\"http://x.invalid/\" class=\"linkType\">web</a>"),
                   std::string::npos);
       }},
      {"poem author dashes",
       fb2_document(simple_title_info(),
                    "<body><section><poem><stanza><v>v</v></stanza>"
                    "<text-author>  \xE2\x80\x95Name</text-author>"
                    "<text-author>\xE2\x80\x93 B</text-author><text-author>C</text-author>"
                    "</poem></section></body>"),
       true,
       [](const Converted& c, const MessageLog&) {
         // Leading blanks are skipped when looking for a dash but kept in the output. The
         // horizontal bar and the en dash both count as one, so just C, which has none, gets an em
         // dash.
         EXPECT_NE(c.html.find("<p>  \xE2\x80\x95Name</p>"), std::string::npos) << c.html;
         EXPECT_NE(c.html.find("<p>\xE2\x80\x93 B</p>"), std::string::npos);
         EXPECT_NE(c.html.find("<p>\xE2\x80\x94 C</p>"), std::string::npos);
       }},
      {"epigraph of 84 is centred",
       fb2_document(simple_title_info(), "<body>" + epigraph_of(40, 44) + section + "</body>"),
       true,
       [](const Converted& c, const MessageLog&) {
         // The runs normalise to 40 and 44 characters, together 84, the largest sum that is still
         // centred.
         EXPECT_NE(c.html.find("epigraphType epigraphCenterAlignType"), std::string::npos);
       }},
      {"epigraph of 85 is left-aligned",
       fb2_document(simple_title_info(), "<body>" + epigraph_of(40, 45) + section + "</body>"),
       true,
       [](const Converted& c, const MessageLog&) {
         // One character more, 40 + 45 = 85, changes the alignment. With the case above this pins
         // the limit from both sides.
         EXPECT_NE(c.html.find("epigraphType epigraphLeftAlignType"), std::string::npos);
       }},
      {"epigraph of many blank runs is centred",
       fb2_document(
           simple_title_info(), "<body><epigraph><p>" +
                                    [] {
                                      std::string runs;
                                      // Each run is a single blank that normalises to nothing, so
                                      // just the five letters of "short" count. Counted as they
                                      // stand, the 300 blanks alone would pass the limit and align
                                      // the epigraph left.
                                      for (int i = 0; i < 300; ++i)
                                        runs += "<emphasis> </emphasis>";
                                      return runs;
                                    }() +
                                    "short</p></epigraph>" + section + "</body>"),
       true,
       [](const Converted& c, const MessageLog&) {
         EXPECT_NE(c.html.find("epigraphType epigraphCenterAlignType"), std::string::npos);
       }},
      {"unit testing ids",
       fb2_document(simple_title_info(),
                    "<body><title><p>B</p></title><section><title><p>S</p><p id=\"k\">K</p>"
                    "</title><p>t</p></section></body>"),
       true,
       [](const Converted& c, const MessageLog&) {
         // The body's title and the section's first title paragraph have no id, so both get the
         // empty one of unit testing mode. The paragraph K keeps its own.
         EXPECT_EQ(count_of(c.html, "<h2 class=\"pType\" id=\"\">"), 2u) << c.html;
         EXPECT_NE(c.html.find("<h2 class=\"pType\" id=\"k\">K</h2>"), std::string::npos);
       }},
      {"untitled sections leave the navigation",
       fb2_document(simple_title_info(),
                    "<body><section><title><p>Kept</p></title>"
                    "<section><p>untitled</p></section>"
                    "<section><title><p>  </p></title><section><title><p>Inner</p></title>"
                    "<p>i</p></section></section>"
                    "<section><title><p>Child</p></title><p>c</p></section></section>"
                    "<section><p>x</p></section></body>"),
       true,
       [](const Converted& c, const MessageLog&) {
         EXPECT_NE(c.nav.find(">Kept</a>"), std::string::npos) << c.nav;
         EXPECT_NE(c.nav.find(">Child</a>"), std::string::npos);
         // A title of blanks counts as no title. Its section leaves the navigation together with
         // the titled section inside it.
         EXPECT_EQ(c.nav.find("Inner"), std::string::npos);
         // The two items are Kept and Child. One list holds Kept and a second one inside it holds
         // Child.
         EXPECT_EQ(count_of(c.nav, "<li>"), 2u);
         // The untitled body gives its sections directly.
         EXPECT_EQ(count_of(c.nav, "<ol>"), 2u);
       }},
      {"two document ids warn",
       fb2_document(simple_title_info(), "<body>" + section + "</body>")
           .replace(fb2_document(simple_title_info(), "").find("<id>doc-1</id>"), 14,
                    "<id>doc-1</id><id>doc-2</id>"),
       true,
       [](const Converted& c, const MessageLog& log) {
         // The replace above swaps the 14 characters of "<id>doc-1</id>" for two ids. Its position
         // is looked up in a document with an empty body, which works because the ids stand before
         // the body. The first id is used and the second gives just a warning.
         EXPECT_TRUE(log.has("W32002")) << log.codes();
         EXPECT_NE(c.opf.find("<dc:identifier id=\"uid\">doc-1</dc:identifier>"),
                   std::string::npos);
       }},
      {"image without binary",
       fb2_document(simple_title_info(),
                    "<body><section><p>a</p><image l:href=\"#gone\"/></section></body>"),
       true,
       [](const Converted&, const MessageLog& log) {
         // The whole line is compared, because the message must name both the book and the missing
         // id. The conversion still succeeds.
         EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), "W32003 'case.fb2' - 'gone'"),
                   log.lines.end())
             << log.codes();
       }},
      {"bad base64 cover",
       fb2_document("<book-title>A</book-title><coverpage><image l:href=\"#c\"/></coverpage>"
                    "<lang>en</lang>",
                    "<body>" + section + "</body>",
                    "<binary id=\"c\" content-type=\"image/jpeg\">====</binary>"),
       false,
       [](const Converted& c, const MessageLog& log) {
         // The text is padding without data and cannot be decoded. The failure leaves no cover
         // file and stops the steps that follow.
         EXPECT_TRUE(log.has("E21028")) << log.codes();
         EXPECT_FALSE(exists(c.folder + "/c.jpeg"));
         EXPECT_TRUE(c.html.empty());
       }},
      {"cover id that leaves the folder",
       fb2_document("<book-title>A</book-title><coverpage><image l:href=\"#../c\"/></coverpage>"
                    "<lang>en</lang>",
                    "<body>" + section + "</body>",
                    "<binary id=\"../c\" content-type=\"image/jpeg\">/9j/</binary>"),
       false,
       [](const Converted& c, const MessageLog& log) {
         // The exact list also fixes the order: first the write that is refused, then the cover
         // that could not be made.
         EXPECT_EQ(log.codes(), "E36002 E21028");
         // Joined to the work folder, the id ../c would put c.jpeg next to that folder, in the
         // scratch folder, so this is the place to look.
         EXPECT_FALSE(exists(c.folder + "/../c.jpeg"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A log and a folder for each case, so that the codes and files checked belong to this case
    // alone.
    MessageLog log;
    Scratch scratch;
    // Validation is off so that the documents reach the stylesheets. The failing cases expect the
    // codes of the later steps and not E36001, which the validation gives.
    const Converted out = convert_text(scratch, "case.fb2", c.fb2, true);
    EXPECT_EQ(out.ok, c.ok) << log.codes();
    c.check(out, log);
    // The well-formedness check needs the three files, which a failed conversion need not have
    // written.
    if (c.ok) {
      for (const char* file : {"content.opf", "fb2.html", "nav.html"})
        EXPECT_TRUE(xml_ok(out.folder + "/" + file)) << file;
    }
  }
}

// The other tests run in unit testing mode, where generated ids are empty. Here that mode is off,
// so each id must have a value and the links must point at one.
TEST(FB2Import, GeneratedIdsOutsideUnitTesting) {
  MessageLog log;
  Scratch scratch;
  const Converted c =
      convert_text(scratch, "g.fb2",
                   fb2_document(simple_title_info(),
                                "<body><section><title><p>S</p></title><p>t</p></section></body>"),
                   false, false);
  ASSERT_TRUE(c.ok);
  EXPECT_EQ(c.html.find("id=\"\""), std::string::npos) << c.html;
  EXPECT_NE(c.nav.find("<a href=\"fb2.html#"), std::string::npos);
  // The navigation is made from the content file, so an id that is filled there must arrive here
  // as more than a bare hash sign.
  EXPECT_EQ(c.nav.find("<a href=\"fb2.html#\""), std::string::npos);
}

// ---- Validation ---------------------------------------------------------------------

TEST(FB2Import, SchemaValidationOfTheSourceOnly) {
  // blink is not an element of the FB2 schema, but the document is well-formed, so just the
  // validation can object to it.
  const std::string bad =
      fb2_document(simple_title_info(), "<body><section><p>t</p><blink>x</blink></section></body>");
  {
    MessageLog log;
    Scratch scratch;
    const Converted c = convert_text(scratch, "bad.fb2", bad);
    EXPECT_FALSE(c.ok);
    ASSERT_FALSE(log.lines.empty());
    // Seven characters are the code and the blank after it, which keeps a longer code with the
    // same beginning from matching.
    EXPECT_EQ(log.lines[0].substr(0, 7), "E36001 ") << log.lines[0];
    EXPECT_NE(log.lines[0].find("bad.fb2' 4 '"), std::string::npos) << log.lines[0];
  }
  {
    MessageLog log;
    Scratch scratch;
    const Converted c = convert_text(scratch, "bad.fb2", bad, true);
    // The same book converts once validation is off, so the refusal above came from the schema and
    // not from the stylesheets.
    EXPECT_TRUE(c.ok) << log.codes();
  }
}

// Every genre name of the genre schema is accepted by the validation; a
// name outside it, or one in another case, is refused with its line.
TEST(FB2Import, GenreNamesOfTheSchema) {
  std::size_t length = 0;
  FB2EntityResolver resolver;
  // The names are taken from the schema text that the resolver serves, so the test follows the
  // list that the validation uses and needs no copy of it.
  const std::string schema(resolver.findText("FictionBookGenres.xsd", length));
  std::set<std::string> genres;
  std::string all;
  const std::string mark = "<xs:enumeration value=\"";
  for (std::size_t at = schema.find(mark); at != std::string::npos; at = schema.find(mark, at)) {
    // Moving past the mark is what advances the loop: the next search starts from here, and
    // without this step it would find the same entry again.
    at += mark.size();
    const std::string genre = schema.substr(at, schema.find('"', at) - at);
    // insert reports false for a value already in the set, which turns a name listed twice into a
    // failure that shows it.
    EXPECT_TRUE(genres.insert(genre).second) << "listed twice: " << genre;
    all += "<genre>" + genre + "</genre>\n";
  }
  // Pins the size of the list, so a change to the schema has to be made here as well.
  EXPECT_EQ(genres.size(), 358u);
  for (const char* known : {"sf", "det_classic", "prose_classic", "love_contemporary", "adventure",
                            "children", "poetry", "antique", "science", "computers", "reference",
                            "nonfiction", "religion", "humor", "home", "popadanec", "comics"})
    EXPECT_EQ(genres.count(known), 1u) << known;

  auto with_genres = [](const std::string& list) {
    std::string fb2 = fb2_document(simple_title_info(), "<body><section><p>t</p></section></body>");
    // 17 is the length of "<genre>sf</genre>", the element in the fixture that the list takes the
    // place of.
    return fb2.replace(fb2.find("<genre>sf</genre>"), 17, list);
  };
  {
    MessageLog log;
    Scratch scratch;
    const Converted c = convert_text(scratch, "all.fb2", with_genres(all));
    EXPECT_TRUE(c.ok) << log.codes() << (log.lines.empty() ? "" : log.lines[0]);
    // One dc:type for each genre shows that none is dropped or merged on the way into the package.
    EXPECT_EQ(count_of(c.opf, "<dc:type>"), genres.size());
    EXPECT_NE(c.opf.find("<dc:type>popadanec</dc:type>"), std::string::npos);
  }
  // The names are near misses: an unknown word, a known name in capitals, a known name with a
  // character added, and the empty one.
  for (const char* unknown : {"no_such_genre", "SF", "sf_", ""}) {
    SCOPED_TRACE(unknown);
    MessageLog log;
    Scratch scratch;
    const Converted c =
        convert_text(scratch, "odd.fb2",
                     with_genres("<genre>sf</genre>\n<genre>" + std::string(unknown) + "</genre>"));
    EXPECT_FALSE(c.ok);
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines[0].substr(0, 7), "E36001 ") << log.lines[0];
    EXPECT_NE(log.lines[0].find("odd.fb2' 4 '"), std::string::npos) << log.lines[0];
    // The package step fails, so no later step runs.
    EXPECT_TRUE(c.html.empty());
  }
}

// ---- Sources ----------------------------------------------------------------------

TEST(FB2Import, ZipSourceWithCapitalSuffix) {
  MessageLog log;
  Scratch scratch;
  write_file(scratch / "inner.fb2", rich_book());
  // zip runs inside the scratch folder so that the archive holds inner.fb2 without a path.
  ASSERT_EQ(run_command("cd '" + scratch.path + "' && zip -q Book.ZIP inner.fb2").status, 0);
  OCFImport importer;
  importer.set_source_filename(u8(scratch / "Book.ZIP"), String::ENC_UTF8);
  // The importer must have unpacked the archive and recognised the FB2 book in it before the
  // processor is built on it.
  ASSERT_TRUE(importer.unpack());
  ASSERT_EQ(importer.get_zip_file_type(), kZipFileTypeFb2);
  std::string folder;
  {
    // The inner block ends the processor's life before the check that the folder is gone, so the
    // files have to be read inside it.
    FB2Processor processor(&importer);
    String opf;
    ASSERT_TRUE(processor.convert(u8(scratch / "Book.ZIP"), opf, false, false, true))
        << log.codes();
    folder = utf8(processor.work_directory());
    EXPECT_EQ(utf8(opf), folder + "/content.opf");
    // The source kept in the package is the archive as given, under its own name, and not the book
    // that was inside it.
    EXPECT_EQ(read_file(folder + "/Book.ZIP"), read_file(scratch / "Book.ZIP"));
    // The media type tests the suffix as written.
    EXPECT_NE(read_file(folder + "/content.opf")
                  .find("href=\"Book.ZIP\" media-type=\"application/x-fictionbook+xml\""),
              std::string::npos);
    EXPECT_TRUE(exists(folder + "/nav.html"));
  }
  // Without keep the work folder goes with the processor.
  EXPECT_FALSE(exists(folder));
  EXPECT_EQ(log.codes(), "");
}

// The file name is handed to the stylesheets. Written between apostrophes as an XPath string,
// it's.fb2 would end after "it", so both the package entry and the message are checked for the
// whole name.
TEST(FB2Import, ApostropheInTheNameReachesTheStylesheetsUnchanged) {
  MessageLog log;
  Scratch scratch;
  const Converted c =
      convert_text(scratch, "it's.fb2",
                   fb2_document(simple_title_info(),
                                "<body><section><p>t</p><image l:href=\"#no\"/></section>"
                                "</body>"));
  ASSERT_TRUE(c.ok) << log.codes();
  EXPECT_NE(c.opf.find("<item id=\"org_src\" href=\"it's.fb2\""), std::string::npos) << c.opf;
  EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), "W32003 'it's.fb2' - 'no'"),
            log.lines.end())
      << log.codes();
}

TEST(FB2Import, TemporaryWorkFolderIsRemovedAndFailuresAreReported) {
  MessageLog log;
  Scratch scratch;
  write_file(scratch / "t.fb2",
             fb2_document(simple_title_info(), "<body><section><p>t</p></section></body>"));
  std::string folder;
  {
    FB2Processor processor(nullptr);
    String opf;
    ASSERT_TRUE(processor.convert(u8(scratch / "t.fb2"), opf, false, false, true));
    folder = utf8(processor.work_directory());
    // Without keep the work folder is a temporary one with this prefix, and not the _dump folder
    // beside the source.
    EXPECT_NE(folder.find("/TAVO_TMP-"), std::string::npos) << folder;
    EXPECT_TRUE(exists(folder + "/fb2.html"));
  }
  EXPECT_FALSE(exists(folder));
  // The log must still be empty here, because the exact comparison at the end of the test covers
  // the whole log.
  EXPECT_EQ(log.codes(), "");
  // A source that cannot be copied.
  FB2Processor missing(nullptr);
  String opf;
  EXPECT_FALSE(missing.convert(u8(scratch / "none.fb2"), opf, false, false, true));
  EXPECT_EQ(log.codes(), "E36002");
}

// ---- Hostile documents ----------------------------------------------------------------

TEST(FB2Import, HostileDocumentsLeakNothing) {
  // The secret lies in a scratch folder of its own, outside the work folder of the books that
  // refer to it.
  Scratch secrets;
  write_file(secrets / "secret.txt", "TOPSECRET");
  // Stands for the network: its address goes into the documents, and contacted() tells afterwards
  // whether anything tried to fetch from it.
  Listener listener;
  // The reference to x is what brings the declared entity into the text. Documents whose doctype
  // does not declare x use plain_body instead.
  const std::string body = "<body><section><p>&x;</p></section></body>";
  const std::string doc = fb2_document(simple_title_info(), body);
  const std::string plain_body = "<body><section><p>plain</p></section></body>";
  struct Case {
    const char* name;
    std::string fb2;
    bool ok;
  };
  // A doctype must stand after the XML declaration and before the root element. The first line of
  // the book is therefore cut off and a new declaration put in front of the doctype, which brings
  // its own line break.
  auto with_doctype = [](const std::string& doctype, const std::string& fb2) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + doctype +
           fb2.substr(fb2.find('\n') + 1);
  };
  std::string laughs = "<!DOCTYPE FictionBook [<!ENTITY a \"lol\">";
  // Each entity from b to k names the one before it ten times. That is ten levels, so k would
  // expand to 10 to the power of 10 copies of "lol", about 30 billion characters.
  for (char c = 'b'; c <= 'k'; ++c) {
    const std::string prev(1, static_cast<char>(c - 1));
    laughs += std::string("<!ENTITY ") + c + " \"&" + prev + ";&" + prev + ";&" + prev + ";&" +
              prev + ";&" + prev + ";&" + prev + ";&" + prev + ";&" + prev + ";&" + prev + ";&" +
              prev + ";\">";
  }
  // x leads to the last level, so the same reference &x; serves the harmless and the exploding
  // cases.
  laughs += "<!ENTITY x \"&k;\">]>\n";
  // External entities outside the work folder are read as empty texts:
  // the book converts without them.
  const std::vector<Case> cases = {
      {"local file entity",
       with_doctype("<!DOCTYPE FictionBook [<!ENTITY x SYSTEM \"file://" + secrets.path +
                        "/secret.txt\">]>\n",
                    doc),
       true},
      {"network entity",
       with_doctype(
           "<!DOCTYPE FictionBook [<!ENTITY x SYSTEM \"" + listener.url("e.txt") + "\">]>\n", doc),
       true},
      {"parameter entity",
       with_doctype(
           "<!DOCTYPE FictionBook [<!ENTITY % p SYSTEM \"" + listener.url("p.dtd") + "\"> %p;]>\n",
           fb2_document(simple_title_info(), plain_body)),
       true},
      {"billion laughs", with_doctype(laughs, doc), false},
      {"billion laughs in a root attribute",
       [&] {
         std::string fb2 = with_doctype(laughs, fb2_document(simple_title_info(), plain_body));
         // 13 is the length of "<FictionBook " with its blank, so the attribute becomes the first
         // one of the root. The body is plain, which leaves the attribute as the one place where
         // the expansion can happen.
         fb2.insert(fb2.find("<FictionBook ") + 13, "a=\"&x;\" ");
         return fb2;
       }(),
       false},
      {"one large entity many times",
       [&] {
         std::string refs;
         // 600 references to 50,000 characters make 30 million. There is no nesting here, so a
         // limit on the depth of entities alone would not catch it.
         for (int i = 0; i < 600; ++i) refs += "&big;";
         return with_doctype(
             "<!DOCTYPE FictionBook [<!ENTITY big \"" + std::string(50000, 'w') + "\">]>\n",
             fb2_document(simple_title_info(),
                          "<body><section><p>" + refs + "</p></section></body>"));
       }(),
       false},
      // A document type naming an external subset is refused.
      {"network DTD",
       with_doctype("<!DOCTYPE FictionBook SYSTEM \"" + listener.url("fb.dtd") + "\">\n",
                    fb2_document(simple_title_info(), plain_body)),
       false},
      {"local DTD",
       with_doctype("<!DOCTYPE FictionBook SYSTEM \"" + secrets.path + "/secret.txt\">\n",
                    fb2_document(simple_title_info(), plain_body)),
       false},
  };
  // The source check runs before, and whatever, the validation: the cases
  // run with it on.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageLog log;
    Scratch scratch;
    const Converted out = convert_text(scratch, "h.fb2", c.fb2);
    EXPECT_EQ(out.ok, c.ok) << log.codes();
    for (const std::string* text : {&out.opf, &out.html, &out.nav}) {
      EXPECT_EQ(text->find("TOPSECRET"), std::string::npos);
      // A single "lol" would be no proof, but two in a row can come just from an expanded entity.
      EXPECT_EQ(text->find("lollol"), std::string::npos);
    }
    // Messages may quote the document they complain about, so they are searched for the secret as
    // well as the outputs.
    for (const std::string& line : log.lines)
      EXPECT_EQ(line.find("TOPSECRET"), std::string::npos) << line;
    // The refused documents are reported with the code of the source check, not with that of a
    // later step.
    if (!c.ok) {
      EXPECT_TRUE(log.has("E36001")) << log.codes();
    }
    // Checked for the accepted books too: they convert with an empty text in place of the entity
    // and without a connection.
    EXPECT_FALSE(listener.contacted());
  }
}

// Internal entities are expanded, in the text and in attributes, also
// when they are named by other entities.
TEST(FB2Import, InternalEntitiesAreExpanded) {
  MessageLog log;
  Scratch scratch;
  // who contains a reference to nbsp, so its value is complete just when entities inside entities
  // are expanded too.
  const std::string doctype =
      "<!DOCTYPE FictionBook [<!ENTITY nbsp \"&#160;\"><!ENTITY who \"Ada&nbsp;Lune\">"
      "<!ENTITY id \"ch1\">]>\n";
  std::string fb2 = fb2_document(
      simple_title_info(), "<body><section id=\"&id;\"><p>By&nbsp;&who;.</p></section></body>");
  // The doctype goes behind the first line break, right after the XML declaration that
  // fb2_document writes.
  fb2.insert(fb2.find('\n') + 1, doctype);
  const Converted c = convert_text(scratch, "O'Brien.fb2", fb2);
  ASSERT_TRUE(c.ok) << log.codes();
  // The first no-break space comes from the reference in the text and the second from inside who.
  EXPECT_NE(c.html.find("By\u00A0Ada\u00A0Lune."), std::string::npos) << c.html;
  EXPECT_NE(c.html.find("id=\"ch1\""), std::string::npos) << c.html;
  EXPECT_NE(c.opf.find("href=\"O'Brien.fb2\""), std::string::npos) << c.opf;
  EXPECT_FALSE(log.has("E36001")) << log.codes();
}

TEST(FB2Import, DeepNestingIsRefused) {
  // Each level opens a section with a title of its own, and the closing tags are collected
  // alongside, so the result is well-formed at any depth.
  auto nested = [](int levels) {
    std::string open, close;
    for (int i = 0; i < levels; ++i) {
      open += "<section><title><p>t</p></title>";
      close += "</section>";
    }
    return fb2_document(simple_title_info(), "<body>" + open + "<p>x</p>" + close + "</body>");
  };
  {
    MessageLog log;
    Scratch scratch;
    // Shows that an ordinary deep book passes, so the refusal below is due to the limit and not to
    // nested sections as such.
    EXPECT_TRUE(convert_text(scratch, "ok.fb2", nested(300), true).ok) << log.codes();
  }
  MessageLog log;
  Scratch scratch;
  // The 1000 sections stand inside the body and the root element, which makes 1002 levels and
  // passes the limit of 1000.
  const Converted c = convert_text(scratch, "deep.fb2", nested(1000), true);
  EXPECT_FALSE(c.ok);
  ASSERT_FALSE(log.lines.empty());
  EXPECT_NE(log.lines[0].find("E36001 '"), std::string::npos);
  EXPECT_NE(log.lines[0].find("'elements nest deeper than 1000 levels'"), std::string::npos)
      << log.lines[0];
  // The source is refused before the package step, so not even the package document is written.
  EXPECT_TRUE(c.opf.empty());
}

// ---- The same stylesheets in another processor ----------------------------------------

// Canonical XML of files (xmllint --c14n), then with the blanks at the
// ends of every text dropped: the two serialisers indent differently, and
// one of them also before the end tag of mixed content. One Python run for
// all the files; a failure gives its message as the only element.
std::vector<std::string> canonical(const std::vector<std::string>& paths) {
  std::string command, args;
  for (const std::string& path : paths) {
    // The commands are chained with &&, so the first file that cannot be read stops the chain and
    // Python does not run on missing input.
    command += "xmllint --c14n '" + path + "' > '" + path + ".c14n' && ";
    args += " '" + path + ".c14n'";
  }
  // The texts are separated by a form feed, which XML 1.0 does not allow in a document, so it
  // cannot occur inside one. Standard error is merged in so that a failure leaves its message in
  // the output.
  const auto r = run_command(command + PYTHON3_EXECUTABLE +
                             " -c \"import sys, xml.etree.ElementTree as E; "
                             "[print(E.canonicalize(from_file=f, strip_text=True), end='\\f') "
                             "for f in sys.argv[1:]]\"" +
                             args + " 2>&1");
  std::vector<std::string> texts;
  std::size_t from = 0;
  for (std::size_t at = r.out.find('\f'); at != std::string::npos; at = r.out.find('\f', from)) {
    texts.push_back(r.out.substr(from, at - from));
    // The next text starts behind the separator. After the last one, from equals the size of the
    // output if nothing else was printed.
    from = at + 1;
  }
  // Too few texts, or anything left behind the last separator, means that some command failed. The
  // whole output is then returned as the message.
  if (texts.size() != paths.size() || from != r.out.size()) return {r.out};
  return texts;
}

// Converts fb2 (saved as scratch/name.fb2) without validation (the
// schema's attribute defaults would add to the source what the other
// processor does not see), runs the three stylesheets in xsltproc and adds
// the pairs of outputs, theirs then ours, to files.
void run_both(const Scratch& scratch, const std::string& name, const std::string& fb2,
              std::vector<std::string>& files) {
  MessageLog log;
  const Converted c = convert_text(scratch, name + ".fb2", fb2, true);
  // The assertion returns from this function, which is why the result goes into files and the
  // function returns nothing, as gtest requires.
  ASSERT_TRUE(c.ok) << log.codes();
  const std::string data = std::string(TEST_DATA_DIR) + "/../../converter/importers/fb2/";
  // Generated ids could differ between the two processors. In unit testing mode they are empty,
  // which makes the outputs comparable.
  const std::string common = " --stringparam unit_testing true ";
  const std::string source = scratch / (name + ".fb2");
  struct Run {
    const char* sheet;
    // Goes into the shell command as it is, so the book names passed to run_both must need no
    // quoting.
    std::string params;
    std::string source;
    const char* ours;
  };
  // The order and the inputs follow the conversion: the package and the content are made from the
  // book, and the navigation from the content file. The navigation run reads our fb2.html, so a
  // difference in the content is not reported a second time there.
  const Run runs[] = {
      {"opf_generation_FB.xsl", "--stringparam originalfile " + name + ".fb2", source,
       "content.opf"},
      {"content_generation_FB.xsl",
       "--stringparam filename " + name + ".fb2 --stringparam basedir '" + c.folder + "'", source,
       "fb2.html"},
      {"nav_generation_FB.xsl", "", c.folder + "/fb2.html", "nav.html"},
  };
  for (const Run& run : runs) {
    // The name holds the book and the output file, so the results of several books can share one
    // scratch folder.
    const std::string theirs = scratch / (name + "-theirs-" + run.ours);
    const auto r = run_command("xsltproc" + common + run.params + " -o '" + theirs + "' '" + data +
                               run.sheet + "' '" + run.source + "' 2>&1");
    ASSERT_EQ(r.status, 0) << r.out;
    // Theirs always goes first and ours second. The comparison at the end pairs the even and odd
    // positions by this order.
    files.push_back(theirs);
    files.push_back(c.folder + "/" + run.ours);
  }
}

TEST(FB2Import, AnotherXsltProcessorGivesTheSameOutput) {
  // xsltproc is an optional tool, so its absence skips the comparison and does not fail it.
  if (run_command("command -v xsltproc").status != 0) GTEST_SKIP() << "xsltproc is missing";
  Scratch scratch;
  std::vector<std::string> files;
  // No extension function is called: no cover, no style sheet, every image
  // bound, a valid document.
  {
    SCOPED_TRACE("plain book");
    run_both(
        scratch, "plain",
        fb2_document(
            "<book-title>Plain</book-title><keywords>k</keywords><lang>de</lang>",
            "<body><title><p>Book</p></title><epigraph><p>e</p><text-author>A</text-author>"
            "</epigraph><section id=\"a\"><title><p>A <emphasis>one</emphasis></p></title>"
            "<p>Text <strong>b</strong> <a l:href=\"#n\" type=\"note\">1</a></p>"
            "<poem><stanza><v>v</v></stanza><text-author>P</text-author><date>1900</date></poem>"
            "<table><tr><td valign=\"top\">c</td></tr></table><image l:href=\"#i\"/></section>"
            "<section><section><title><p>Inner</p></title><subtitle>s</subtitle><cite><p>c</p>"
            "</cite></section></section></body><body name=\"notes\"><section id=\"n\"><p>n</p>"
            "</section></body>",
            "<binary id=\"i\" content-type=\"image/png\">iVBORw0KGgo=</binary>"),
        files);
  }
  // The stylesheets' edge cases: the notes body first and twice, author
  // dashes, epigraphs of 84 and 85 characters, untitled sections, the
  // inline elements and the table's styles.
  {
    SCOPED_TRACE("notes first, dashes and inline elements");
    run_both(
        scratch, "edge",
        fb2_document(
            "<book-title>Edge</book-title><annotation><p>a <emphasis>b</emphasis></p></annotation>"
            "<date value=\"\">1900</date><lang>en</lang>",
            "<body name=\"notes\"><title><p>Notes</p></title><section id=\"n1\"><p>n "
            "<style name=\"x\">s</style><strikethrough>d</strikethrough><sub>2</sub><sup>3</sup>"
            "<code>c</code><a l:href=\"#n1\" type=\"note\">[1]</a></p></section></body>"
            "<body><section><poem><title><p>T</p></title><epigraph><p>pe</p></epigraph><stanza>"
            "<title><p>st</p></title><subtitle>sub</subtitle><v>v</v></stanza>"
            "<text-author>  \xE2\x80\x95Name</text-author><text-author>- B</text-author>"
            "<text-author>C</text-author><date value=\"1901\">x</date></poem>"
            "<text-author>Out</text-author><empty-line/>"
            "<table id=\"t\" style=\"w\"><tr align=\"right\"><th style=\"s\" rowspan=\"2\">h</th>"
            "<td align=\"left\" valign=\"middle\">d</td></tr></table></section></body>"),
        files);
  }
  {
    SCOPED_TRACE("epigraphs and untitled sections");
    run_both(scratch, "nav",
             fb2_document(
                 simple_title_info(),
                 "<body>" + epigraph_of(40, 44) + epigraph_of(40, 45) +
                     "<section><title><p>Kept</p><empty-line/><p id=\"k\">K <strong>s</strong></p>"
                     "</title><section><p>untitled</p></section><section><title><p>  </p></title>"
                     "<section><title><p>Inner</p></title><p>i</p></section></section>"
                     "<section><title><p>Child</p></title><p>c</p></section></section>"
                     "<section><p>x</p></section></body>"),
             files);
  }
  const std::vector<std::string> texts = canonical(files);
  // Three books with three stylesheets and two outputs each give 18 files. If canonical failed, it
  // returned one text, the error message, so texts[0] can be printed here.
  ASSERT_EQ(texts.size(), files.size()) << texts[0];
  for (std::size_t i = 0; i < texts.size(); i += 2)
    EXPECT_EQ(texts[i], texts[i + 1]) << files[i + 1];
}

}  // namespace

namespace {

TEST(FB2Import, PathsAreNotUrls) {
  MessageLog log;
  Scratch scratch;
  // Read as part of a URL, the hash sign would start a fragment, %20 would become a blank and %41
  // the letter A. Each of these would lead to another path.
  const std::string folder = scratch / "a b#c%20";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  write_file(folder + "/x#1%41.fb2",
             fb2_document(simple_title_info(), "<body><section><p>t</p></section></body>"));
  FB2Processor processor(nullptr);
  String opf;
  EXPECT_TRUE(processor.convert(u8(folder + "/x#1%41.fb2"), opf, true, false, true)) << log.codes();
  // The path must come back character for character, with nothing escaped or decoded.
  EXPECT_EQ(utf8(opf), folder + "/x#1%41_dump/content.opf");
  EXPECT_NE(read_file(utf8(opf)).find("href=\"x#1%41.fb2\""), std::string::npos);
}

// An importer that has already found its root file.
class FoundFile : public Import {
 public:
  explicit FoundFile(const std::string& root) {
    root_file_ = u8(root);
    zip_file_type_ = kZipFileTypeFb2;
  }
  bool unpack() override { return true; }
};

TEST(FB2Import, FolderSourceUsesTheFoundFile) {
  MessageLog log;
  Scratch scratch;
  const std::string folder = scratch / "book";
  const std::string copy = scratch / "work";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(copy.c_str(), 0700), 0);
  write_file(folder + "/story.fb2", rich_book());
  // The same book lies in both folders, so the test can tell by the place of the outputs which of
  // the two was used.
  write_file(copy + "/story.fb2", rich_book());
  FoundFile importer(copy + "/story.fb2");
  String opf;
  FB2Processor processor(&importer);
  // The path given is the folder, while the importer names the file in the copy. The outputs go
  // straight into the folder of that file, with no _dump folder made for them.
  ASSERT_TRUE(processor.convert(u8(folder), opf, true, false, true)) << log.codes();
  EXPECT_EQ(utf8(opf), copy + "/content.opf");
  const std::string package = read_file(utf8(opf));
  // The source entry carries the name of the found file and not that of the folder handed to
  // convert.
  EXPECT_NE(package.find("<item id=\"org_src\" href=\"story.fb2\""), std::string::npos) << package;
  EXPECT_NE(package.find("href=\"cover.jpeg\""), std::string::npos);
  // The source folder itself is left as it was.
  EXPECT_FALSE(exists(folder + "/content.opf"));
}

// The command line: an FB2 zip with -intermediate_only leaves the package
// in the unpacked folder.
TEST(FB2Import, IntermediateOnlyCommandLine) {
  Scratch scratch;
  write_file(scratch / "book.fb2", rich_book());
  ASSERT_EQ(run_command("cd '" + scratch.path + "' && zip -q book.zip book.fb2").status, 0);
  const auto run = run_command("cd '" + scratch.path + "' && '" + TOMEFORGE_PROGRAM +
                               "' book.zip -intermediate_only 2>&1");
  EXPECT_EQ(run.status, 0) << run.out;
  // The text must match the program's message letter for letter, so it changes together with the
  // message.
  EXPECT_NE(run.out.find("I17002: Intermediate file generation succesfull."), std::string::npos)
      << run.out;
  // For an archive the folder name keeps the suffix, book.zip_dump, while a plain FB2 file such as
  // lamp.fb2 gives lamp_dump.
  const std::string work = scratch / "book.zip_dump";
  for (const char* file :
       {"content.opf", "fb2.html", "nav.html", "default_fb2.css", "cover.jpeg", "book.zip"})
    EXPECT_TRUE(exists(work + "/" + file)) << file;
  // The archive is a proper zip, but the book in it is the single letter x, so the failure comes
  // from the conversion and not from unpacking.
  const auto bad = run_command("cd '" + scratch.path + "' && printf 'x' > bad.fb2 && zip -q " +
                               "bad.zip bad.fb2 && '" + TOMEFORGE_PROGRAM + "' bad.zip 2>&1");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.out.find("E36003: Error in converting the fb2 file."), std::string::npos)
      << bad.out;
  // A failed run must leave no work folder beside the archive.
  EXPECT_FALSE(exists(scratch / "bad.zip_dump"));
}

}  // namespace
