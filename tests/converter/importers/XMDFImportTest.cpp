// The XMDF import: team-written sources converted into a package and HTML
// pages, the stylesheets' edge cases, the extension functions, working
// files that must stay inside the book's folder, and the intermediate-only
// conversion.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <memory>
#include <string>
#include <vector>
#include <xalanc/XalanTransformer/XalanCompiledStylesheet.hpp>

#include "FB2TestSupport.h"
#include "converter/importers/ImportText.h"
#include "converter/importers/XMDFEmbeddedTexts.h"
#include "converter/importers/XMDFPackage.h"
#include "converter/importers/XMDFProcessor.h"
#include "converter/importers/XMDFTransformer.h"
#include "support/ImageSamples.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

using namespace fb2_test;
using testsupport::run_command;

// The importer's part: the path of "main.xml" and a count of cleanups.
class StubImport : public IImport {
 public:
  // The path is handed back as given, so an empty string stands for an importer that has no
  // "main.xml"; ProcessorCleansUpUnlessKept uses that.
  explicit StubImport(std::string main_xml) : main_xml_(std::move(main_xml)) {}
  void set_progress(ProgressTask*) override {}
  void set_source_filename(const String&, String::EEncoding) override {}
  void set_sub_source_name(const String&) override {}
  void set_target_name(const String&) override {}
  // This is how the processor learns where "main.xml" lies. The other getter returns an empty
  // string and the setters drop their values, so the results of these tests cannot depend on them.
  String get_html_filename() override { return u8(main_xml_); }
  String get_source_filename() override { return String(); }
  // Nothing is unpacked because make_book has already laid the files out in the folder.
  bool unpack() override { return true; }
  // The call is only counted and deletes nothing, so a test can still read the working files, or
  // convert the same folder again, after a cleanup.
  void cleanup() override { ++cleanups; }
  int cleanups = 0;

 private:
  std::string main_xml_;
};

// The picture's content plays no part in these tests. What matters is its size in pixels, which
// the stylesheets compare with 64 when they choose a character image.
void write_png(const std::string& path, uint32_t width, uint32_t height) {
  const std::vector<uint8_t> bytes = imagetest::png_bytes(imagetest::Rgba(width, height), false);
  write_file(path, std::string(bytes.begin(), bytes.end()));
}

// Checks that the file is well-formed; without a validity option xmllint does not test it against
// a document type. The path is put between apostrophes for the shell, so it must not hold one
// itself. A file that is absent also gives false.
bool xml_ok(const std::string& path) {
  return run_command("xmllint --noout '" + path + "' 2>&1").status == 0;
}

// The search restarts one character after the last match, not behind it, so overlapping matches
// count: "a a" is found twice in "a a a". LongValuesAreHandledInLogarithmicDepth relies on this.
std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

const char kHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// The three arguments are pasted in as raw markup, so a caller must escape text itself. The flows
// argument also carries the flow defaults and the special pages, as all of them sit in
// flow_type_body. No "xmdf.dtd" is written beside the book: the declaration is there for the
// importer to replace with its embedded document type.
std::string main_xml(const std::string& book_info, const std::string& flows,
                     const std::string& objects) {
  return std::string(kHead) + "<!DOCTYPE bvf SYSTEM \"xmdf.dtd\">\n<bvf version=\"1.0\">\n" +
         "<book_info>" + book_info + "</book_info>\n<body_module><flow_type_body>" + flows +
         "</flow_type_body></body_module>\n<parts_module><object_table>" + objects +
         "</object_table></parts_module>\n</bvf>\n";
}

// Defaults for the text go in front of text_body as raw markup, and an empty string leaves them
// out, so the flow's defaults from "main.xml" apply alone.
std::string text_object(const std::string& defaults, const std::string& body) {
  return std::string(kHead) + "<!DOCTYPE text_data SYSTEM \"text.dtd\">\n<text_data>" + defaults +
         "<text_body>" + body + "</text_body></text_data>\n";
}

// The src is taken as it stands, spaces included, which lets a test check how it is trimmed. An
// object of another type has to be written out by hand, as the "hrefs" package case does.
std::string entry(const std::string& id, const std::string& src) {
  return "<dynamic_text_object_entry object_id=\"" + id + "\" src=\"" + src +
         "\" type=\"text/x-bvf-text\"/>";
}

// A one-object book whose flow has the given default attribute.
std::string one_object_book(const std::string& flow_default, const std::string& book_info = "") {
  // The chain is flow "f1" to object "o1" to "t1.xml". The package step succeeds without that text
  // file; it has to exist only when the page is loaded.
  return main_xml("<title_info><title>T</title></title_info>" + book_info,
                  flow_default + "<flow_data flow_id=\"f1\" body_id=\"o1\"/>",
                  entry("o1", "t1.xml"));
}

// Writes the files into a folder "book" of the scratch folder.
std::string make_book(const Scratch& scratch, const std::map<std::string, std::string>& files) {
  // The folder's name is fixed, so a scratch folder holds one such book. A test that needs a
  // second book takes a second Scratch.
  const std::string folder = scratch / "book";
  mkdir(folder.c_str(), 0755);
  // Names are joined directly to the folder and no subfolders are made, so they should be plain
  // file names.
  for (const auto& [name, text] : files) write_file(folder + "/" + name, text);
  return folder;
}

// The opf text is read from the folder whether or not the conversion succeeded. That lets a
// failing case check that no package element was written.
struct Package {
  bool ok = false;
  int cleanups = 0;
  std::string opf;
};

// Runs the package step alone: it writes the OPF and the working files but no pages. Those are
// made later, when an XMDF_FileResolver loads them from the same folder.
Package convert_package(const std::string& folder, bool keep = true) {
  StubImport importer(folder + "/main.xml");
  Package out;
  {
    // The processor lives in its own block so that it is gone before the cleanups are read. A
    // cleanup made by its destructor is therefore counted too.
    XMDFProcessor processor(&importer, keep);
    String opf;
    out.ok = processor.convert(u8(folder), opf);
    // The returned path is compared on success only, since a failed conversion promises nothing
    // about it.
    if (out.ok) {
      EXPECT_EQ(utf8(opf), folder + "/current_content.opf");
    }
  }
  out.cleanups = importer.cleanups;
  out.opf = read_file(folder + "/current_content.opf");
  return out;
}

// ---- A whole book ----------------------------------------------------------------------------

std::string rich_main() {
  // The values are chosen in pairs, one for each branch of the stylesheets: an author with
  // readings and one with a middle name, a publisher with and without an office, an ISBN and
  // another identifier. The links do the same with a page and an anchor, another book, and a page
  // alone. The first src and the first special page carry spaces around them to test trimming.
  return main_xml(
      "<title_info><title reading=\"らんぷ\">灯</title></title_info>"
      "<author_info>"
      "<author><personal_name><last_name reading=\"やまだ\">山田</last_name>"
      "<first_name reading=\"たろう\">太郎</first_name></personal_name></author>"
      "<author><personal_name><last_name>Lune</last_name><middle_name>K</middle_name>"
      "<first_name>Ada</first_name></personal_name></author></author_info>"
      "<publisher_info><publisher><publisher_name>Pub</publisher_name>"
      "<publisher_office><organization_name>Office</organization_name></publisher_office>"
      "</publisher></publisher_info>"
      "<publisher_info><publisher><publisher_name>Alone</publisher_name></publisher>"
      "</publisher_info>"
      "<book_id_info><book_id type=\"ISBN\">978-4-00-000000-0</book_id></book_id_info>"
      "<book_id_info><book_id type=\"OTHER\">x</book_id></book_id_info>"
      "<classification_info><rating adult=\"yes\"/></classification_info>"
      "<publication_date_info><publication_date>2001-02-03</publication_date>"
      "</publication_date_info>"
      "<book_abstract>About\nthe   book.</book_abstract>"
      "<front_cover_image type=\"image/jpeg\">cover.jpg</front_cover_image>",
      "<flow_default_attribute baseline=\"down\">"
      "<flow_default_size letter_spacing=\"small\" line_pitch=\"medium\"/>"
      "<flow_default_font fontname=\"Mincho\" fontsize=\"big\" bold_flag=\"YES\" color=\"#111\"/>"
      "<flow_default_background color=\"#fff\"/></flow_default_attribute>"
      "<flow_data flow_id=\"f1\" body_id=\"o1\"><event_info>"
      "<event><trigger><trigger_pointer id=\"o1/c1\"/></trigger>"
      "<action><action_page_jump page_id=\"f2\" center=\"c9\"/></action></event>"
      "<event><trigger><trigger_pointer id=\"o1/c2\"/></trigger>"
      "<action><action_page_jump book=\"other&amp;&quot;book.zip\"/></action></event>"
      "<event><trigger><trigger_pointer id=\"o1/c3\"/></trigger>"
      "<action><action_page_jump page_id=\"f2\"/></action></event>"
      "</event_info></flow_data>"
      "<flow_data flow_id=\"f2\" body_id=\"o2\"/>"
      "<special_page_link><special_page title=\"Start &lt;1&gt; &amp; more\"> f1 </special_page>"
      "<special_page title=\"Second\">x/o2/c9</special_page>"
      "<special_page title=\"Odd\">a/b</special_page></special_page_link>",
      entry("o1", " text1.xml ") + entry("o2", "text2.xml"));
}

std::string rich_text1() {
  // The text names its own font, Gothic, which must win over the flow's Mincho while the flow's
  // size, weight and colour stay in force. The anchors "c1" and "c2" have a link in "main.xml";
  // "none" has none and must become an anchor without a target.
  return text_object(
      "<text_default_attribute><text_default_font fontname=\"Gothic\"/></text_default_attribute>",
      "<p align=\"left\" top=\"1em\" top_line_indent=\"1em\">Hello <ruby><rbase>漢</rbase>"
      "<rtop>かん</rtop></ruby><br/>world <font color=\"red\" bold=\"yes\" underline=\"yes\">"
      "red</font><yoko>12</yoko></p>\n"
      "<p><char_id id=\"c1\">one</char_id><char_id id=\"c2\">two</char_id>"
      "<char_id id=\"none\">three</char_id>"
      "<external_char alt_img=\"g.png\" alt_vimg=\"gv.png\" alt=\"x\"/>"
      "<object type=\"image/png\" src=\"pic.png\" align=\"left\" char_id=\"pic\"/>"
      "<object type=\"image/jpeg\" src=\"pic.jpg\" align=\"top\"/></p>"
      "<hr align=\"center\" length=\"50%\"/><br clear=\"all\"/><page_break/>");
}

std::string rich_text2() {
  // The anchor "c9" is where both the link of "c1" and the special page "Second" lead, so the
  // fragment "#c9" has a real target.
  return text_object("", "<p>Second <char_id id=\"c9\">place</char_id>.</p>");
}

// Follows one book through both stages. First come the package and its working files, then the
// page built from them, and last the project's own readers run over the result. The order matters,
// because loading the page removes a working file that is checked before.
TEST(XMDFImport, RichBookGivesThePackageNcxAndPages) {
  MessageLog log;
  Scratch scratch;
  const std::string folder = make_book(
      scratch,
      {{"main.xml", rich_main()}, {"text1.xml", rich_text1()}, {"text2.xml", rich_text2()}});
  // The text is vertical, so alt_vimg, "gv.png", must be chosen. "g.png" is only 8 pixels wide and
  // would bring the warning W31004 if it were picked instead, which the check on W31004 further
  // down would notice.
  write_png(folder + "/gv.png", 64, 64);
  write_png(folder + "/g.png", 8, 8);
  const Package p = convert_package(folder);
  ASSERT_TRUE(p.ok) << log.codes() << "\n" << p.opf;
  EXPECT_EQ(p.cleanups, 0);
  const std::string& opf = p.opf;
  // An item's id is the object's id, an underscore and the src with its spaces, as in "o1_
  // text1.xml ". Its href is the trimmed name with ".xml" turned into ".htm". The spine's idref
  // must repeat that id exactly, spaces included. The first author's names and readings are joined
  // without a space; the second, who has a middle name, gets spaces.
  for (const char* piece :
       {"<dc:language>ja</dc:language>",
        "<dc:title reading=\"らんぷ\">灯</dc:title>",
        "<dc:creator reading=\"やまだたろう\">山田太郎</dc:creator>",
        "<dc:creator>Lune K Ada</dc:creator>",
        "<dc:publisher>Pub,Office</dc:publisher>",
        "<dc:publisher>Alone</dc:publisher>",
        "<dc:date>2001-02-03</dc:date>",
        "<dc:description>About the book.</dc:description>",
        "<dc:identifier scheme=\"ISBN\">978-4-00-000000-0</dc:identifier>",
        "<dc:source>XMDF</dc:source>",
        "<adult>Yes</adult>",
        "<meta name=\"cover\" content=\"cover_id\"/>",
        "<item id=\"o1_ text1.xml \" href=\"text1.htm\" media-type=\"application/xhtml+xml\"/>",
        "<item id=\"o2_text2.xml\" href=\"text2.htm\"",
        "<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>",
        "media-type=\"application/zip+xmdf\"",
        "<item id=\"cover_id\" href=\"cover.jpg\" media-type=\"image/jpeg\"/>",
        "<spine toc=\"ncx\" page-progression-direction=\"rtl\">",
        "<itemref id=\"f1\" idref=\"o1_ text1.xml \"/>",
        "<itemref id=\"f2\" idref=\"o2_text2.xml\"/>"})
    EXPECT_NE(opf.find(piece), std::string::npos) << piece << "\n" << opf;
  // Two book_id elements go in and one identifier comes out: the one whose type is "OTHER" is left
  // out.
  EXPECT_EQ(count_of(opf, "<dc:identifier"), 1u);
  // The folder source is named as its zip.
  EXPECT_NE(opf.find("href=\"" + folder + ".zip\""), std::string::npos);
  EXPECT_TRUE(xml_ok(folder + "/current_content.opf"));
  // The list holds each src on a line of its own, untrimmed, so the spaces around the first name
  // are still there.
  EXPECT_EQ(read_file(folder + "/current_outfile.txt"), " text1.xml \ntext2.xml\n");

  // Working files: escaped values, well-formed.
  const std::string links = read_file(folder + "/link_text1.xml");
  // The trigger "o1/c1" gives the source "c1" in the link file of object "o1". The page id "f2"
  // leads through body "o2" to "text2.xml", hence "text2.htm", and the center adds "#c9".
  EXPECT_NE(links.find("<link source=\"c1\" dest=\"text2.htm#c9\"/>"), std::string::npos) << links;
  EXPECT_NE(links.find("<link source=\"c2\" dest=\"other&amp;&quot;book.zip\"/>"),
            std::string::npos);
  // This jump names no center, so the target is the page without a fragment.
  EXPECT_NE(links.find("<link source=\"c3\" dest=\"text2.htm\"/>"), std::string::npos);
  // A special page's text is resolved in one of two ways. " f1 " is trimmed and taken as a flow
  // id, which gives "text1.htm". "x/o2/c9" has three parts: the second is the object and the third
  // the anchor, which gives "text2.htm#c9".
  const std::string special = read_file(folder + "/special_link_file.xml");
  EXPECT_NE(
      special.find("<special_link title=\"Start &lt;1&gt; &amp; more\" target=\"text1.htm\"/>"),
      std::string::npos)
      << special;
  EXPECT_NE(special.find("<special_link title=\"Second\" target=\"text2.htm#c9\"/>"),
            std::string::npos);
  // "a/b" fits neither form. The entry is kept with an empty target rather than dropped, and the
  // conversion still succeeds.
  EXPECT_NE(special.find("<special_link title=\"Odd\" target=\"\"/>"), std::string::npos);
  // A search backwards from position 0 can match only at the very start, so this demands that
  // nothing stands before the XML declaration.
  EXPECT_EQ(special.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>", 0), 0u);
  // The flow's defaults are set down in a file of their own, as the page is made later from the
  // text object, which does not contain them.
  const std::string defaults = read_file(folder + "/defaultstyle.xml");
  EXPECT_NE(defaults.find("<flow_default_font fontname=\"Mincho\" fontsize=\"big\""),
            std::string::npos)
      << defaults;
  // "link_text2.xml" is in the list although flow "f2" has no events: the link file is written for
  // its object all the same.
  for (const char* file :
       {"link_text1.xml", "special_link_file.xml", "defaultstyle.xml", "toc.ncx", "link_text2.xml"})
    EXPECT_TRUE(xml_ok(folder + "/" + file)) << file;

  const std::string ncx = read_file(folder + "/toc.ncx");
  EXPECT_NE(ncx.find("-//NISO//DTD ncx 2005-1//EN"), std::string::npos);
  EXPECT_NE(ncx.find("<text>Start &lt;1&gt; &amp; more</text>"), std::string::npos) << ncx;
  EXPECT_NE(ncx.find("<content src=\"text2.htm#c9\"/>"), std::string::npos);
  // One navPoint for each special page, the one with the empty target included.
  EXPECT_EQ(count_of(ncx, "<navPoint>"), 3u);

  // The book build loads the pages through the resolver.
  XMDF_FileResolver resolver;
  // The base folder is given with a closing slash here and without one in other tests; both forms
  // must work.
  resolver.set_base_dir(u8(folder + "/"));
  String html;
  // The caller asks for "text1.htm", which does not exist yet. The resolver finds "text1.xml"
  // beside it, converts that, and hands the page back.
  ASSERT_EQ(resolver.load(FilenameString(u8(folder + "/text1.htm")), html), 0) << log.codes();
  const std::string page = utf8(html);
  EXPECT_EQ(read_file(folder + "/text1.htm"), page);
  // Loading a page uses up the link file of its own object. The one of "text2.xml" remains, as
  // that page has not been loaded.
  EXPECT_FALSE(exists(folder + "/link_text1.xml"));
  EXPECT_TRUE(exists(folder + "/link_text2.xml"));
  // The body style shows how the defaults combine: small letter spacing becomes 1px, medium line
  // pitch 1.75em and the big font 1.2em. In vertical text "top" turns into margin-top, a rule's
  // length into its height and an underline into an overline. Several pieces end at "<!--" because
  // a comment follows the text directly; stopping there proves that no further text was added
  // while leaving the comment's wording open.
  for (const char* piece :
       {"<!--Norvan XMDF converted file-->",
        "<body style=\"-webkit-writing-mode:vertical-rl;letter-spacing:1px;line-height:1.75em;"
        "font-family:Gothic;font-weight:bold;color:#111;background-color:#fff;font-size:1.2em;\">",
        "<span style=\"display:block;margin-top:1em;text-align:justify;text-indent:1em;\">Hello ",
        "<ruby>漢<rt>かん<!--", "<br/><span style=\"display:block;text-indent:1em;\"><!--",
        "<span style=\"color:red;font-weight:bold;text-decoration:overline;\">red<!--",
        "<span style=\"-webkit-text-combine:horizontal;\">12<!--",
        "<a id=\"c1\" href=\"text2.htm#c9\">one<!--",
        "<a id=\"c2\" href=\"other&amp;&quot;book.zip\">", "<a id=\"none\">three<!--",
        "<img src=\"gv.png\" style=\"width:1.0em;height:1.0em;\" alt=\"x\"/>",
        "<img src=\"pic.png\" style=\"float:left;\" id=\"pic\"/>",
        "<img src=\"pic.jpg\" style=\"vertical-align:top;\"/>",
        "<hr style=\"background-color:#000;width:0.1em;height:50%;margin-top:auto; "
        "margin-bottom:auto;\"/>",
        "<p style=\"clear:both;\"><!--", "<div style=\"page-break-after:always;\"><!--"})
    EXPECT_NE(page.find(piece), std::string::npos) << piece << "\n" << page;
  EXPECT_FALSE(log.has("W31004")) << log.codes();
  EXPECT_TRUE(xml_ok(folder + "/text1.htm"));

  // The package reader and the NCX builder read what was written.
  const auto dump = run_command(std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump opf '" + folder +
                                "/current_content.opf' 2>&1");
  EXPECT_EQ(dump.status, 0) << dump.out;
  // These values are looked for as the package reader reports them, so the test covers the round
  // trip and not just the bytes in the file.
  for (const char* piece : {"ja", "山田太郎", "Lune K Ada", "cover_id"})
    EXPECT_NE(dump.out.find(piece), std::string::npos) << piece << "\n" << dump.out;
  const auto ncx_dump = run_command(std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump ncxbuild '" +
                                    folder + "/toc.ncx' 2>&1");
  EXPECT_EQ(ncx_dump.status, 0) << ncx_dump.out;
}

// ---- Edge cases of the package document ----------------------------------------------------

TEST(XMDFImport, PackageEdgeCases) {
  // The two lists are pieces of the OPF that must occur or must not occur. An empty messages field
  // means that the codes are not compared; it does not claim that the conversion was silent.
  struct Case {
    const char* name;
    std::string main;
    bool ok;
    std::vector<std::string> present;
    std::vector<std::string> absent;
    std::string messages;  // kinds and codes, in order
  };
  const std::string plain_flow = "<flow_data flow_id=\"f1\" body_id=\"o1\"/>";
  // A few rules behind the rows: a slash or a backslash in a src is refused with one E35004 each.
  // A baseline that begins with "right" means horizontal text, so the spine gets no direction,
  // while "down-left" still gives "rtl". Names get spaces only when all three parts are there, so
  // last and middle alone give "LM". Two unsupported elements and two unsupported attributes yield
  // W31002 and W31003 but do not fail the book.
  const Case cases[] = {
      {"folder part in a src",
       main_xml("", plain_flow, entry("o1", "sub/t1.xml") + entry("o2", "a\\b.xml")),
       false,
       {},
       {"<package"},
       "E35004 E35004"},
      {"right baseline",
       one_object_book("<flow_default_attribute baseline=\"right-down\"/>"),
       true,
       {"<spine>"},
       {"page-progression-direction", "toc="},
       ""},
      {"other baseline",
       one_object_book("<flow_default_attribute baseline=\"down-left\"/>"),
       true,
       {"page-progression-direction=\"rtl\""},
       {},
       ""},
      {"no middle name",
       one_object_book("",
                       "<author_info><author><personal_name><last_name>Last</last_name>"
                       "<first_name>First</first_name></personal_name></author>"
                       "<author><personal_name><last_name>L</last_name><middle_name>M</middle_name>"
                       "</personal_name></author></author_info>"),
       true,
       {"<dc:creator>LastFirst</dc:creator>", "<dc:creator>LM</dc:creator>"},
       {"reading="},
       ""},
      {"publisher without parts",
       one_object_book("",
                       "<publisher_info><publisher/></publisher_info>"
                       "<publisher_info><publisher><publisher_office><organization_name>O"
                       "</organization_name></publisher_office></publisher></publisher_info>"),
       true,
       {"<dc:publisher/>", "<dc:publisher>O</dc:publisher>"},
       {},
       ""},
      {"hrefs",
       main_xml("", plain_flow,
                entry("o1", "t1.xml") + entry("o2", "x.xm") + entry("o3", "long.txt") +
                    "<dynamic_text_object_entry object_id=\"o4\" src=\"i.xml\" "
                    "type=\"image/png\"/>"),
       true,
       {"href=\"x.xm\"", "id=\"o3_long.txt\" href=\"\"", "href=\"i.htm\" media-type=\"\""},
       {},
       ""},
      {"unsupported markup",
       main_xml("",
                "<flow_data flow_id=\"f1\" body_id=\"o1\" turning_page_control=\"x\" "
                "head_button_control=\"y\"><event_info><event><action><action_play src=\"s\"/>"
                "</action></event></event_info></flow_data><search_table/>",
                entry("o1", "t1.xml")),
       true,
       {"<package"},
       {},
       "W31002 W31003 W31003 W31002"},
      {"no adult rating, no cover",
       one_object_book(""),
       true,
       {"<x-metadata/>"},
       {"cover", "<adult"},
       ""},
      {"unsupported object kind",
       main_xml("", plain_flow, entry("o1", "t1.xml") + "<sound_object_entry object_id=\"s\"/>"),
       false,
       {},
       {},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The log and the folder are new for each row, so codes and files of one case cannot leak into
    // the next.
    MessageLog log;
    Scratch scratch;
    // Only "main.xml" is written. The package step has to work from it alone, without opening the
    // objects it lists.
    const std::string folder = make_book(scratch, {{"main.xml", c.main}});
    const Package p = convert_package(folder);
    EXPECT_EQ(p.ok, c.ok) << log.codes() << "\n" << p.opf;
    for (const std::string& piece : c.present)
      EXPECT_NE(p.opf.find(piece), std::string::npos) << piece << "\n" << p.opf;
    for (const std::string& piece : c.absent)
      EXPECT_EQ(p.opf.find(piece), std::string::npos) << piece << "\n" << p.opf;
    if (!c.messages.empty()) {
      EXPECT_EQ(log.codes(), c.messages);
    }
    // A row that fails must have reported something, even if it does not say which code it
    // expects.
    if (!c.ok) {
      EXPECT_FALSE(log.codes().empty());
    }
    // Without special pages there is no special link file and no NCX.
    EXPECT_FALSE(exists(folder + "/special_link_file.xml"));
    // The spine has to agree with this: without an NCX it carries no toc attribute, as the "right
    // baseline" row checks.
    EXPECT_FALSE(exists(folder + "/toc.ncx"));
  }
}

// The processor's second argument decides: with false the importer is asked to clean up exactly
// once, with true not at all.
TEST(XMDFImport, ProcessorCleansUpUnlessKept) {
  MessageLog log;
  Scratch scratch;
  const std::string folder = make_book(scratch, {{"main.xml", one_object_book("")}});
  // The same folder can be converted again right after this, since the stub's cleanup leaves
  // "main.xml" in place.
  EXPECT_EQ(convert_package(folder, false).cleanups, 1);
  EXPECT_EQ(convert_package(folder, true).cleanups, 0);
  // An apostrophe in the source's name reaches the stylesheet unchanged.
  const std::string quoted = scratch / "it's";
  // The folder is made by hand because make_book has a fixed name without an apostrophe.
  mkdir(quoted.c_str(), 0755);
  write_file(quoted + "/main.xml", one_object_book(""));
  const Package p = convert_package(quoted);
  // Had the name been passed as an XPath literal between apostrophes, the literal would have ended
  // inside "it's". The full path in the OPF shows that this does not happen.
  EXPECT_NE(p.opf.find("href=\"" + quoted + ".zip\""), std::string::npos) << p.opf;
  // No importer, or one without "main.xml": nothing to convert.
  StubImport nothing("");
  XMDFProcessor processor(&nothing, true);
  String opf;
  // An empty path ends in a plain false, although the folder passed along does hold a valid book.
  EXPECT_FALSE(processor.convert(u8(folder), opf));
}

// An internal entity beside the embedded document type is expanded.
TEST(XMDFImport, InternalEntitiesAreExpanded) {
  MessageLog log;
  Scratch scratch;
  // The declaration now has both a system identifier, which the importer replaces with its
  // embedded text, and an internal subset of its own. The entities in that subset must survive the
  // replacement.
  std::string main = one_object_book("");
  main.replace(main.find("<!DOCTYPE bvf SYSTEM \"xmdf.dtd\">"),
               std::string("<!DOCTYPE bvf SYSTEM \"xmdf.dtd\">").size(),
               "<!DOCTYPE bvf SYSTEM \"xmdf.dtd\" [<!ENTITY nbsp \"&#160;\">"
               "<!ENTITY name \"Lamp&nbsp;Book\">]>");
  // 16 is the length of "<title>T</title>": 7 for the opening tag, 1 for the letter and 8 for the
  // closing tag.
  main.replace(main.find("<title>T</title>"), 16, "<title>&name;</title>");
  const std::string folder = make_book(scratch, {{"main.xml", main}});
  const Package p = convert_package(folder);
  ASSERT_TRUE(p.ok) << log.codes();
  // The expansion is nested: "name" contains "nbsp", which in turn stands for character 160, a
  // no-break space. The title must hold that character itself and not a reference or an ordinary
  // space.
  EXPECT_NE(p.opf.find("Lamp\u00A0Book"), std::string::npos) << p.opf;
}

// Values long enough that templates recursing once per character or per
// match would exhaust the stack.
TEST(XMDFImport, LongValuesAreHandledInLogarithmicDepth) {
  MessageLog log;
  Scratch scratch;
  // The title gets 10000 characters to escape, two in each round, so a template that recurses once
  // for each match would go 10000 levels deep.
  std::string amps;
  for (int i = 0; i < 5000; ++i) amps += "&amp;&lt;";
  // These go on both sides of the src, which makes trimming remove 40000 characters around
  // "t1.xml".
  const std::string spaces(20000, ' ');
  // 10000 letters, each followed by a line feed. The same string serves as the abstract in the
  // package and as the paragraph in the page, so both stylesheets meet it.
  std::string feeds;
  for (int i = 0; i < 10000; ++i) feeds += "a\n";
  const std::string folder = make_book(
      scratch,
      {{"main.xml",
        main_xml("<book_abstract>" + feeds + "</book_abstract>",
                 "<flow_data flow_id=\"f1\" body_id=\"o1\"/><special_page_link><special_page "
                 "title=\"" +
                     amps + "\">f1</special_page></special_page_link>",
                 entry("o1", spaces + "t1.xml" + spaces))},
       {"t1.xml", text_object("", "<p>" + feeds + "</p>")}});
  const Package p = convert_package(folder);
  // Only the first message is shown on failure, because the OPF of this book is too long to be of
  // help.
  ASSERT_TRUE(p.ok) << (log.lines.empty() ? "" : log.lines[0]);
  EXPECT_NE(p.opf.find("href=\"t1.htm\""), std::string::npos);
  EXPECT_TRUE(xml_ok(folder + "/special_link_file.xml"));
  // Exactly 5000 also rules out double escaping: if "&lt;" were escaped again it would become
  // "&amp;lt;" and the count would be 10000.
  EXPECT_EQ(count_of(read_file(folder + "/special_link_file.xml"), "&amp;"), 5000u);
  // The link file is named after the trimmed src, not after the one with its 40000 spaces.
  EXPECT_TRUE(exists(folder + "/link_t1.xml"));
  XMDF_FileResolver resolver;
  resolver.set_base_dir(u8(folder));
  String html;
  ASSERT_EQ(resolver.load(FilenameString(u8(folder + "/t1.htm")), html), 0) << log.codes();
  // Each line feed between two letters becomes one space. 10000 letters have 9999 gaps, and
  // count_of finds them all because it lets matches overlap.
  EXPECT_EQ(count_of(utf8(html), "a a"), 9999u);
}

// ---- Edge cases of the pages ---------------------------------------------------------------

struct PageCase {
  const char* name;
  // The flow default goes into "main.xml", while the text default and the body go into "t1.xml". A
  // row can thus set the same property at either level and show which one takes effect.
  std::string flow_default;
  std::string text_default;
  std::string body;
  std::vector<std::string> present;
  std::vector<std::string> absent;
};

// Takes one row through the package step and then the resolver in a folder of its own, and returns
// the page as text. When the package step fails the result is left untouched, so callers start it
// at -1 and the failure shows up as a mismatch.
std::string convert_page(const PageCase& c, MessageLog& log, int32_t& result) {
  Scratch scratch;
  const std::string folder = make_book(scratch, {{"main.xml", one_object_book(c.flow_default)},
                                                 {"t1.xml", text_object(c.text_default, c.body)}});
  // The two sizes sit on either side of the limit for character images: 64 by 64 is accepted, 63
  // by 64 is one pixel too narrow.
  write_png(folder + "/big.png", 64, 64);
  write_png(folder + "/small.png", 63, 64);
  // The codes are returned in place of the page, so that they appear in the output of the checks
  // that look for a piece.
  if (!convert_package(folder).ok) return "package failed: " + log.codes();
  XMDF_FileResolver resolver;
  resolver.set_base_dir(u8(folder));
  String html;
  result = resolver.load(FilenameString(u8(folder + "/t1.htm")), html);
  return utf8(html);
}

// The expected pieces often begin at the body element, because centring works by adding wrappers
// there. A missing wrapper is shown by the body tag being followed directly by the content.
TEST(XMDFImport, PageEdgeCases) {
  // No baseline is given here, so the text is vertical by default.
  const std::string middle = "<text_default_attribute valign=\"middle\"/>";
  // A baseline of "right" makes the text horizontal. The margins then change sides: top and bottom
  // become left and right.
  const std::string horizontal_middle =
      "<text_default_attribute valign=\"middle\" baseline=\"right\"/>";
  // Twenty characters, enough for a real line of text yet still short enough to be centred.
  const std::string twenty = "一二三四五六七八九十一二三四五六七八九十";
  // Nine breaks are one too many for centring; the row after it has eight and is still centred.
  // Together the two rows fix the limit from both sides.
  std::string many_lines;
  for (int i = 0; i < 9; ++i) many_lines += "<br/>";
  // Font sizes show the arithmetic: with a big default of 1.2em, 150% gives 1.8em, without a
  // default 50% gives 0.5em, and "2em" is passed on as it is. In the normalisation row a line feed
  // between Latin letters becomes a space, between two kanji it vanishes, and after a full-width
  // letter it becomes a space again. Only a lone image is centred: text beside it or a second
  // image stops that.
  const PageCase cases[] = {
      {"image centring",
       "",
       middle,
       "<p><object type=\"image/png\" src=\"big.png\"/></p>",
       {"<body><div style=\"-webkit-writing-mode:vertical-rl;margin-right:auto;margin-left:auto;"
        "height:100%;\"><div style=\"margin-top:5%;margin-bottom:3%;\"><span "
        "style=\"display:block;text-align:center;\"><img src=\"big.png\"/></span></div></div><!--"},
       {"display:block;\">"}},
      {"image centring in horizontal text",
       "",
       horizontal_middle,
       "<object type=\"image/png\" src=\"big.png\"/>",
       {"<body style=\"-webkit-writing-mode:vertical-rl;\"><div "
        "style=\"-webkit-writing-mode:horizontal-tb;margin-top:auto;margin-bottom:auto;width:100%;"
        "\"><div style=\"margin-left:5%;margin-right:5%;\">"},
       {}},
      {"text and image: no centring",
       "",
       middle,
       "<p>a<object type=\"image/png\" src=\"big.png\"/></p>",
       {"<body style=\"-webkit-writing-mode:vertical-rl;\"><span style=\"display:block;\">a<img"},
       {"margin-top:5%"}},
      {"two images: no centring",
       "",
       middle,
       "<object type=\"image/png\" src=\"big.png\"/><object type=\"image/png\" src=\"big.png\"/>",
       {"<body style=\"-webkit-writing-mode:vertical-rl;\"><img"},
       {"margin-top:5%"}},
      {"short text centred, anchors overlined",
       "",
       middle,
       "<p>" + twenty + "</p><p><char_id id=\"k\">x</char_id></p>",
       {"<div style=\"margin-top:5%;margin-bottom:3%;\"><span style=\"display:block;\">",
        "<a id=\"k\" style=\"text-decoration:overline;\">x<!--"},
       {}},
      {"nine breaks and a line: not centred",
       "",
       middle,
       "x" + many_lines,
       {"<body style=\"-webkit-writing-mode:vertical-rl;\">x<br/>"},
       {"margin-top:5%"}},
      {"eight breaks and a line: centred",
       "",
       middle,
       "x<br/><br/><br/><br/><br/><br/><br/><br/>",
       {"margin-top:5%"},
       {}},
      {"text centring only in vertical text",
       "",
       horizontal_middle,
       "<p>short</p>",
       {"<body><span style=\"display:block;\">short"},
       {"margin-left:5%"}},
      {"justified left, horizontal margins",
       "<flow_default_attribute baseline=\"right\"/>",
       "",
       "<p align=\"left\" top=\"2em\" bottom=\"1em\">x</p><p align=\"center\">y</p>",
       {"<body><span style=\"display:block;margin-left:2em;margin-right:1em;text-align:justify;\">",
        "<span style=\"display:block;text-align:center;\">y"},
       {}},
      {"alt_vimg in vertical text",
       "",
       "",
       "<external_char alt_img=\"small.png\" alt_vimg=\"big.png\"/>",
       {"<img src=\"big.png\" style=\"width:1.0em;height:1.0em;\"/>"},
       {"small.png"}},
      {"alt_img in horizontal text",
       "",
       "<text_default_attribute baseline=\"right-down\"/>",
       "<external_char alt_img=\"small.png\" alt_vimg=\"big.png\"/>",
       {"<img src=\"small.png\""},
       {"big.png"}},
      {"external_char without image",
       "",
       "",
       "<external_char alt=\"A\">c</external_char><external_char>c</external_char>",
       {"-webkit-writing-mode:vertical-rl;\">Ac<!--"},
       {"<img"}},
      {"font sizes",
       "<flow_default_attribute><flow_default_font fontsize=\"big\"/></flow_default_attribute>",
       "",
       "<font base=\"default\" size=\"150%\" face=\"F\">a</font><font size=\"2em\" bold=\"no\" "
       "opacity=\"0.5\">b</font>",
       {"<span style=\"font-size:medium;\"><span style=\"font-family:F;font-size:1.8em;\">a<!--",
        "<span style=\"font-size:2em;opacity:0.5;font-weight:normal;\">b"},
       {}},
      {"percentage without a default size",
       "",
       "",
       "<font base=\"default\" size=\"50%\">a</font>",
       {"font-size:0.5em;"},
       {}},
      {"text normalisation",
       "",
       "",
       "<p>ab\ncd</p><p>漢\n字</p><p> x </p><p>漢 </p><p>ｚ\n漢</p>",
       {">ab cd<!--", ">漢字<!--", "> x <!--", ">漢<!--", ">ｚ 漢<!--"},
       {}},
      {"breaks and rules, horizontal text",
       "<flow_default_attribute baseline=\"right\"/>",
       "",
       "<br clear=\"left\"/><hr size=\"2px\" length=\"3em\" align=\"left\"/>",
       {"<p style=\"clear:left;\"><!--",
        "<hr style=\"background-color:#000;height:2px;width:3em;margin-left:0; "
        "margin-right:auto;\"/>"},
       {}},
      {"nothing for permissions and keys",
       "",
       "",
       "<permission_info>p</permission_info><key_entry>k</key_entry>a",
       {"\">a<!--"},
       {">p", ">k"}},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.name);
    MessageLog log;
    // Starting at -1 keeps a package failure, which never sets the result, from passing as a
    // success.
    int32_t result = -1;
    const std::string page = convert_page(c, log, result);
    EXPECT_EQ(result, 0) << log.codes();
    // The page is printed with each missing piece, as the style strings are long and a small
    // difference is hard to find otherwise.
    for (const std::string& piece : c.present)
      EXPECT_NE(page.find(piece), std::string::npos) << piece << "\n" << page;
    for (const std::string& piece : c.absent)
      EXPECT_EQ(page.find(piece), std::string::npos) << piece << "\n" << page;
  }
}

// Checks the codes and the return value of the page step. Warnings leave the result at 0 and the
// page is still made; only an error changes it.
TEST(XMDFImport, PageMessages) {
  struct Case {
    const char* name;
    std::string text_default;
    std::string body;
    int32_t result;
    // Always compared in full, so unlike in the package cases an unexpected extra message fails
    // the row.
    std::string messages;
  };
  // An image that is too small and one that is absent give the same W31004, while an element
  // without any image name gives W31005. An unsupported element is reported as W31002 and an
  // unsupported attribute as W31003. An object whose type is not accepted is the one row that ends
  // in an error.
  const Case cases[] = {
      {"small character image", "", "<external_char alt_vimg=\"small.png\"/>", 0, "W31004"},
      {"missing character image", "", "<external_char alt_vimg=\"none.png\"/>", 0, "W31004"},
      {"no character image", "", "<external_char/>", 0, "W31005"},
      {"unsupported markup",
       "<text_default_attribute><line_breaking_method/></text_default_attribute>",
       "<mask>m</mask><key_entry/><page_break turning_page_control=\"x\"/>", 0,
       "W31002 W31002 W31002 W31003"},
      {"object of another type", "", "<object type=\"image/gif\" src=\"a.gif\"/>", 21022, "E35003"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageLog log;
    int32_t result = -1;
    // The row needs only the defaults and the body. The lists stay empty and the returned page is
    // ignored, since the messages are what is tested.
    convert_page({c.name, "", c.text_default, c.body, {}, {}}, log, result);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(log.codes(), c.messages);
  }
}

// ---- The file resolver ---------------------------------------------------------------------

TEST(XMDFImport, ResolverMarkersLinksAndLaterFailures) {
  MessageLog log;
  Scratch scratch;
  // The marker "DUM_**####" is ten characters long and follows one space, which accounts for the
  // eleven spaces expected after it has been blanked.
  const std::string marked = text_object("", "<p>a DUM_**####b</p>");
  // Three flows point to the first three objects. "d.xml" is listed as an object but no flow uses
  // it, "b.xml" holds an object type that is refused, and "c.xml" is valid, so it can show whether
  // an earlier error has an effect.
  const std::string folder =
      make_book(scratch, {{"main.xml", main_xml("",
                                                "<flow_data flow_id=\"f1\" body_id=\"o1\"/>"
                                                "<flow_data flow_id=\"f2\" body_id=\"o2\"/>"
                                                "<flow_data flow_id=\"f3\" body_id=\"o3\"/>",
                                                entry("o1", "a.xml") + entry("o2", "b.xml") +
                                                    entry("o3", "c.xml") + entry("o4", "d.xml"))},
                          {"d.xml", text_object("", "<p><char_id id=\"q\">no flow</char_id></p>")},
                          {"a.xml", marked},
                          {"b.xml", text_object("", "<object type=\"text/plain\" src=\"x\"/>")},
                          {"c.xml", text_object("", "<p>fine</p>")}});
  // A folder whose name contains ".htm" in the middle. It serves to show that only the ending of a
  // path is exchanged, and that the folder itself cannot be loaded as a page.
  mkdir((folder + "/a.htm_files").c_str(), 0755);
  ASSERT_TRUE(convert_package(folder).ok) << log.codes();
  // Holders are made one after another, never side by side.
  auto resolver = std::make_unique<XMDF_FileResolver>();
  resolver->set_base_dir(u8(folder));
  String html;
  ASSERT_EQ(resolver->load(FilenameString(u8(folder + "/a.htm")), html), 0) << log.codes();
  // The marker is blanked in the file at equal length.
  const std::string blanked = read_file(folder + "/a.xml");
  // The source file itself is changed, not a copy. The equal length means that everything behind
  // the marker keeps its position.
  EXPECT_EQ(blanked.size(), marked.size());
  EXPECT_NE(blanked.find("<p>a           b</p>"), std::string::npos) << blanked;
  EXPECT_TRUE(exists(folder + "/a.htm"));
  EXPECT_FALSE(exists(folder + "/link_a.xml"));
  // The run of spaces left by the marker collapses to a single one in the page.
  EXPECT_NE(utf8(html).find(">a b<!--"), std::string::npos) << utf8(html);
  // An object outside every flow has no link file: its anchors have no
  // target.
  ASSERT_EQ(resolver->load(FilenameString(u8(folder + "/d.htm")), html), 0) << log.codes();
  EXPECT_NE(utf8(html).find("<a id=\"q\">no flow<!--"), std::string::npos) << utf8(html);

  // Outside the base folder, or not readable: refused, nothing written.
  write_file(scratch / "out.xml", marked);
  // The paths cover a file beside the base folder given in full, the same file reached through
  // "..", a relative path that climbs out, a page without a source, and a folder whose name does
  // not end in ".htm".
  for (const std::string& path :
       {scratch / "out.htm", folder + "/../out.htm", std::string("../out.htm"),
        folder + "/missing.htm", folder + "/a.htm_files"}) {
    EXPECT_EQ(resolver->load(FilenameString(u8(path)), html), XMDF_FileResolver::kErrParsing)
        << path;
  }
  // The file still holds its marker. Had it been opened as a source the marker would have been
  // blanked, so this shows that the path was refused before the file was touched.
  EXPECT_EQ(read_file(scratch / "out.xml"), marked);
  EXPECT_FALSE(exists(scratch / "out.htm"));
  EXPECT_FALSE(exists(folder + "/missing.xml"));

  // The final ".htm" only: a folder named "a.htm_files" stays in the path.
  EXPECT_EQ(f_xmdf_source_for(folder, folder + "/a.htm_files/p.htm"),
            folder + "/a.htm_files/p.xml");
  // A relative name is taken to lie in the base folder.
  EXPECT_EQ(f_xmdf_source_for(folder, "p.htm"), folder + "/p.xml");
  // The path begins with the same characters as the base folder but lies in a folder with an "x"
  // added to its name. Comparing the prefix alone would accept it, so the match has to end at a
  // separator.
  EXPECT_EQ(f_xmdf_source_for(folder, folder + "x/p.htm"), "");

  // An error in one object fails every later one.
  EXPECT_EQ(resolver->load(FilenameString(u8(folder + "/b.htm")), html),
            XMDF_FileResolver::kErrParsing);
  EXPECT_TRUE(log.has("E35003"));
  // "c.xml" has nothing wrong with it, as the fresh resolver shows below. It fails because the
  // resolver remembers the error of "b.xml".
  EXPECT_EQ(resolver->load(FilenameString(u8(folder + "/c.htm")), html),
            XMDF_FileResolver::kErrParsing);
  // The first resolver has to be gone before the next one is made, which is why it is held by a
  // pointer and not as a plain local variable.
  resolver.reset();
  // A fresh resolver converts it.
  XMDF_FileResolver fresh;
  fresh.set_base_dir(u8(folder));
  EXPECT_EQ(fresh.load(FilenameString(u8(folder + "/c.htm")), html), 0);
}

// ---- Extension functions -----------------------------------------------------------------

TEST(XMDFImport, ExtensionFunctionsCountArgumentsAndStayInside) {
  // Calls the functions from a small stylesheet, the way the real ones do, and then tests two of
  // the C++ helpers directly.
  MessageLog log;
  Scratch scratch;
  const std::string folder = make_book(scratch, {{"in.xml", "<r/>"}});
  write_png(folder + "/big.png", 64, 64);
  // This image is large enough and does exist, so a false result for it can only come from its
  // place outside the base folder.
  write_png(scratch / "outside.png", 64, 64);
  XMDFTransformerHolder holder;
  ASSERT_NE(holder.transformer(), nullptr);
  // The names passed to flush and test_img_size are relative to this folder, so it must be set
  // before the transformation runs.
  ASSERT_TRUE(holder.set_base_dir(u8(folder)));
  // The calls work on one shared buffer in the order written. append('a') stores a line and
  // flush('f1.txt', 'b') adds another and writes both, which gives "a" and "b" on two lines. The
  // flush to "f3.txt" then finds the buffer empty. Calls with a wrong number of arguments, such as
  // the flush with three, do nothing.
  const std::string sheet =
      "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" "
      "xmlns:external=\"http://ExternalFunction.xalan-c++.xml.apache.org\">"
      "<xsl:output method=\"text\"/><xsl:template match=\"/\">"
      "<xsl:value-of select=\"concat(external:append(), external:append('a'), "
      "external:flush('f1.txt', 'b'), external:flush('f2.txt', 'x', 'y'), "
      "external:flush('f3.txt'), "
      "external:flush('../escape.txt', 'z'), external:flush('/tmp/xmdf-abs.txt'), "
      "external:test_img_size('big.png', 64, 64), external:test_img_size('big.png', 65, 64), "
      "external:test_img_size('none.png', 1, 1), external:test_img_size('../outside.png', 1, 1), "
      "external:test_img_size('big.png', 1))\"/>"
      "</xsl:template></xsl:stylesheet>";
  XMDFXalanTransformer& t = *holder.transformer();
  // The compiled stylesheet belongs to this transformer and is given back through
  // destroyStylesheet at the end of its use.
  const xalanc::XalanCompiledStylesheet* compiled =
      t.compileStylesheetText(sheet.data(), sheet.size());
  ASSERT_NE(compiled, nullptr) << log.codes();
  String out;
  // Each refused flush reports 35001 and the run goes on; what it wrote is
  // what counts here.
  (void)t.transformToString(u8(folder + "/in.xml"), compiled, out);
  EXPECT_EQ(read_file(folder + "/f1.txt"), "a\nb\n");
  EXPECT_FALSE(exists(folder + "/f2.txt"));
  EXPECT_EQ(read_file(folder + "/f3.txt"), "");
  EXPECT_FALSE(exists(scratch / "escape.txt"));
  EXPECT_FALSE(exists("/tmp/xmdf-abs.txt"));
  // Exactly two errors, one for the path with ".." and one for the absolute path. The flush with
  // three arguments is ignored without a message, and so are the image tests that fail.
  EXPECT_EQ(log.codes(), "E35001 E35001");
  EXPECT_NE(log.lines[0].find("escape.txt"), std::string::npos) << log.lines[0];
  t.destroyStylesheet(compiled);
  // The limits are inclusive: 64 by 64 passes for an image of just that size, and asking for 65 in
  // the other direction fails.
  EXPECT_EQ(FunctionTestImageSize::test(folder, "big.png", 64, 64), true);
  EXPECT_EQ(FunctionTestImageSize::test(folder, "big.png", 64, 65), false);
  EXPECT_EQ(FunctionTestImageSize::test(folder, "../outside.png", 1, 1), false);
  EXPECT_EQ(FunctionTestImageSize::test(folder, "none.png", 1, 1), false);

  // An empty result from f_xmdf_path_inside means refused. A ".." is refused wherever it forms a
  // whole part, even in "a/../b", which would end up inside again, whereas "..a" is an ordinary
  // name. A backslash counts as a separator too, on every platform.
  const struct {
    const char* file;
    bool inside;
  } paths[] = {{"a.xml", true},   {"sub/a.xml", true}, {"..", false},
               {"a/../b", false}, {"/etc/x", false},   {"..\\x", false},
               {"", false},       {"..a", true},       {"\\x", false}};
  for (const auto& p : paths)
    EXPECT_EQ(!f_xmdf_path_inside("/base", p.file).empty(), p.inside) << p.file;
}

TEST(XMDFImport, ResolverServesTheEmbeddedTexts) {
  XMDF_EntityResolver resolver;
  std::size_t length = 0;
  // The names are in mixed case on purpose: the lookup must not depend on case, as the sheets may
  // refer to each other in either spelling.
  for (const char* name : {"configure_style.xsl", "CONTENT_TRANSFORMER.XSL", "GenericUtils.xsl",
                           "manifest.xsl", "metadata.xsl", "opfgenerate.xsl", "spine.xsl",
                           "tag_mapping.xsl", "ncxgeneration.xsl", "validation_xml.xsl"}) {
    EXPECT_NE(resolver.findText(name, length), nullptr) << name;
    EXPECT_GT(length, 0u);
  }
  // Any name that ends in ".dtd" gets the one embedded document type, whatever stands before the
  // dot. The comparison is of pointers, so it must be that very text and not a copy.
  for (const char* name : {"bvf.dtd", "x.DTD", ".dtd"}) {
    EXPECT_EQ(resolver.findText(name, length), kXMDFDocumentType) << name;
    EXPECT_EQ(length, kXMDFDocumentTypeLength);
  }
  // "dtd" lacks the dot and "a.dtdx" goes on after the ending, so neither counts as a document
  // type.
  for (const char* name : {"dtd", "a.dtdx", "other.xsl", ""})
    EXPECT_EQ(resolver.findText(name, length), nullptr) << name;

  // The embedded texts are the files of the source tree.
  const std::string data = std::string(TEST_DATA_DIR) + "/../../converter/importers/xmdf/";
  // Whoever edits a stylesheet in the source tree must bring the embedded copy up to date as well,
  // or this comparison fails.
  for (const VXMEmbeddedText& text : kXMDFStylesheets)
    EXPECT_EQ(read_file(data + text.name), text.text) << text.name;
  EXPECT_EQ(read_file(data + "xmdf.dtd"), kXMDFDocumentType);
  // The document type declares its elements, and none of the unsupported
  // object kinds.
  const std::string dtd = kXMDFDocumentType;
  // The trailing space keeps the count to real declarations. The number has to be changed along
  // with the document type when an element is added or removed.
  EXPECT_EQ(count_of(dtd, "<!ELEMENT "), 109u);
  for (const char* kind : {"sound_object_entry", "flip_animation", "search_page_object_entry",
                           "movie_object_entry", "comic_object_entry"})
    EXPECT_EQ(dtd.find(kind), std::string::npos) << kind;
}

// The document type of a source is made internal before the parser sees it:
// the parser never loads an external subset.
TEST(XMDFImport, EmbeddedDocumentTypeBecomesInternal) {
  XMDF_EntityResolver resolver;
  std::string subset(kXMDFDocumentType);
  // The text begins with an XML declaration, which may not stand inside an internal subset, so
  // everything up to and including its "?>" is cut off.
  subset.erase(0, subset.find("?>") + 2);
  // Line feeds become spaces so that the inserted text takes up no lines. Positions that the
  // parser reports for the rest of the source then still match the file.
  for (char& c : subset)
    if (c == '\n') c = ' ';
  // The source's own subset comes before the embedded one, because in XML the first declaration of
  // an entity is the one that counts. The three line feeds inside the old declaration are put back
  // after the bracket, which keeps the number of lines the same. The last row needs its explicit
  // length of 10, as the string would otherwise end at its first zero byte.
  const struct {
    const char* name;
    std::string in;
    bool ok;
    std::string out;
  } cases[] = {
      {"system", "<?xml version=\"1.0\"?>\n<!DOCTYPE bvf SYSTEM \"x.dtd\">\n<bvf/>", true,
       "<?xml version=\"1.0\"?>\n<!DOCTYPE bvf [" + subset + "]>\n<bvf/>"},
      {"public, over lines, own subset, comment, byte order mark",
       "\xEF\xBB\xBF<!-- c --><?pi x?>\n<!DOCTYPE bvf\nPUBLIC 'p' 'a/b.DTD'\n[<!ELEMENT q ANY>]\n>"
       "<bvf/>",
       true,
       "\xEF\xBB\xBF<!-- c --><?pi x?>\n<!DOCTYPE bvf [<!ELEMENT q ANY>" + subset +
           "]\n\n\n><bvf/>"},
      {"not embedded", "<!DOCTYPE bvf SYSTEM \"x.xsd\"><bvf/>", false, ""},
      {"no declaration", "<bvf/>", false, ""},
      {"unterminated", "<!DOCTYPE bvf SYSTEM \"x.dtd", false, ""},
      {"no name", "<!DOCTYPE SYSTEM>", false, ""},
      {"another encoding", std::string("<\0!\0D\0O\0C\0", 10), false, ""},
  };
  for (const auto& c : cases) {
    std::string bytes = c.in;
    EXPECT_EQ(f_vxm_inline_document_type(bytes, resolver), c.ok) << c.name;
    // A refused source must come back unchanged, byte for byte, so a partial replacement would be
    // noticed here.
    EXPECT_EQ(bytes, c.ok ? c.out : c.in) << c.name;
  }
  // The text is ASCII: it fits any encoding the prolog can be read in.
  for (const char* p = kXMDFDocumentType; *p != 0; ++p)
    ASSERT_LT(static_cast<unsigned char>(*p), 0x80u);

  // A source in UTF-16 with such a declaration is refused cleanly.
  MessageLog log;
  Scratch scratch;
  const std::string folder = make_book(scratch, {});
  // The byte order mark of little-endian UTF-16. The loop below then writes each ASCII character
  // as its byte followed by a zero byte.
  std::string wide = "\xFF\xFE";
  for (char c : std::string("<!DOCTYPE bvf SYSTEM \"x.dtd\"><bvf/>")) {
    wide += c;
    wide += '\0';
  }
  write_file(folder + "/main.xml", wide);
  // The declaration cannot be made internal in this encoding, and as the parser loads no external
  // subset, the book fails with E35002 instead of being read without its document type.
  EXPECT_FALSE(convert_package(folder).ok);
  EXPECT_TRUE(log.has("E35002")) << log.codes();
}

// ---- Intermediate only -----------------------------------------------------------------------

TEST(XMDFImport, IntermediateOnlyConvertsEverySpineItem) {
  // Runs the package step and then every page in the spine with a single call, where the tests
  // above do the two by hand.
  MessageLog log;
  Scratch scratch;
  const std::string folder = make_book(
      scratch,
      {{"main.xml", rich_main()}, {"text1.xml", rich_text1()}, {"text2.xml", rich_text2()}});
  // Only the vertical image is written. "g.png" is not needed because the text is vertical.
  write_png(folder + "/gv.png", 64, 64);
  StubImport importer(folder + "/main.xml");
  ASSERT_EQ(f_convert_xmdf_package(u8(folder), &importer), 0) << log.codes();
  EXPECT_EQ(importer.cleanups, 0);
  EXPECT_TRUE(log.has("I16002")) << log.codes();
  EXPECT_TRUE(exists(folder + "/text1.htm"));
  EXPECT_TRUE(exists(folder + "/text2.htm"));
  // The working files are removed once all pages are done. The defaults are shared by the pages,
  // so they have to last until the final one; the NCX stays because the package refers to it.
  EXPECT_FALSE(exists(folder + "/defaultstyle.xml"));
  EXPECT_FALSE(exists(folder + "/link_text1.xml"));
  EXPECT_TRUE(exists(folder + "/toc.ncx"));

  // A failing object fails the whole conversion, without 16002.
  MessageLog failing;
  // A second folder, since the first already holds a "book".
  Scratch other;
  const std::string bad =
      make_book(other, {{"main.xml", one_object_book("")},
                        {"t1.xml", text_object("", "<object type=\"audio/x\" src=\"a\"/>")}});
  StubImport bad_importer(bad + "/main.xml");
  // The package step succeeds here. The failure comes from the page, whose object has a type that
  // is not accepted.
  EXPECT_EQ(f_convert_xmdf_package(u8(bad), &bad_importer), 2);
  EXPECT_FALSE(failing.has("I16002"));
  // The first code comes from the conversion of the object; the second is added by the caller and
  // names the page that failed, which the next check looks for.
  EXPECT_EQ(failing.codes(), "E35003 E21022");
  EXPECT_NE(failing.lines[1].find(bad + "/t1.htm"), std::string::npos) << failing.lines[1];
  // A package file that does not exist gives the same return value as a failed page.
  EXPECT_EQ(f_convert_xmdf_spine_items(u8(other / "none.opf")), 2);
}

// ---- The same stylesheets in another processor ----------------------------------------

std::string canonical(const std::string& path) {
  // Brings a file into a form in which two processors can be compared. xmllint writes the
  // canonical form beside the file, which drops the document type and fixes the order of
  // attributes. Python then strips white space around text and leaves out comments, so indentation
  // makes no difference. The second step runs only if the first succeeded.
  const auto r = run_command("xmllint --c14n '" + path + "' 2>/dev/null > '" + path + ".c14n' && " +
                             PYTHON3_EXECUTABLE +
                             " -c \"import sys, xml.etree.ElementTree as E; "
                             "print(E.canonicalize(from_file=sys.argv[1], strip_text=True))\" '" +
                             path + ".c14n' 2>&1");
  return r.out;
}

// Guards against stylesheets that work only by some peculiarity of Xalan. The test is skipped
// where xsltproc is not installed.
TEST(XMDFImport, AnotherXsltProcessorGivesTheSameOutput) {
  if (run_command("command -v xsltproc").status != 0) GTEST_SKIP() << "xsltproc is missing";
  MessageLog log;
  Scratch scratch;
  // No extension function is called by the NCX and the page: no character
  // images, no unsupported markup.
  const std::string text = text_object(
      "<text_default_attribute valign=\"middle\"/>",
      "<p align=\"left\">Hello <ruby><rbase>漢</rbase><rtop>かん</rtop></ruby><br/>w\norld "
      "<font base=\"default\" size=\"120%\" color=\"red\">r</font><yoko>12</yoko></p>"
      "<p top_line_indent=\"1em\">x<br/><char_id id=\"c1\">one</char_id></p><hr/>");
  const std::string folder = make_book(
      scratch, {{"main.xml", rich_main()}, {"text1.xml", text}, {"text2.xml", rich_text2()}});
  ASSERT_TRUE(convert_package(folder).ok) << log.codes();
  // The link file is kept in memory because loading the page deletes it. It is put back
  // afterwards, as xsltproc has to start from the same working files.
  const std::string links = read_file(folder + "/link_text1.xml");
  XMDF_FileResolver resolver;
  resolver.set_base_dir(u8(folder));
  String html;
  ASSERT_EQ(resolver.load(FilenameString(u8(folder + "/text1.htm")), html), 0) << log.codes();
  write_file(folder + "/link_text1.xml", links);

  const std::string data = std::string(TEST_DATA_DIR) + "/../../converter/importers/xmdf/";
  struct Run {
    const char* sheet;
    std::string params;
    std::string source;
    const char* ours;
  };
  // The page's stylesheet needs the name of the text file and the base folder as parameters to
  // find the link file and the defaults. The NCX sheet takes all it needs from its source.
  const Run runs[] = {
      {"NCXGeneration.xsl", "", folder + "/special_link_file.xml", "toc.ncx"},
      {"content_transformer.xsl",
       "--stringparam filename text1.xml --stringparam basedir '" + folder + "'",
       folder + "/text1.xml", "text1.htm"},
  };
  for (const Run& run : runs) {
    const std::string theirs = scratch / (std::string("theirs-") + run.ours);
    // --novalid keeps xsltproc from looking for "xmdf.dtd", which is not in the folder, and
    // --nonet keeps it off the network.
    const auto r = run_command("xsltproc --nonet --novalid " + run.params + " -o '" + theirs +
                               "' '" + data + run.sheet + "' '" + run.source + "' 2>&1");
    ASSERT_EQ(r.status, 0) << r.out;
    // The file written by the importer is compared, not the string returned by the resolver, so
    // both sides go through the same steps.
    EXPECT_EQ(canonical(theirs), canonical(folder + "/" + run.ours)) << run.ours;
  }
}

}  // namespace
