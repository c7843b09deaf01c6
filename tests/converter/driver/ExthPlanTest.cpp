// The package build's metadata and guide steps, seen through `bookdump
// exthplan`: fixture packages and the exact lines they give.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "OPFTestSupport.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

using namespace opftest;
using testsupport::run_command;

// Builds small packages in scratch folders, runs the bookdump tool on them and compares its
// printed plan line by line. run_cases drives the table tests: it writes a case's extra files,
// puts the package text together and matches the split output against the full expected list. The
// lines come grouped, first the title and the exth items, then the settings, the guide entries,
// the messages and the result, so expected lists are joined in that order and not in the order of
// events. The last test compares part of the same output with a Python reader instead of
// written-out lines.
std::string quoted(const std::string& s) {
  return "'" + s + "'";
}

// The versions argument is "0" for version 7, "1" for version 8 and "2" for both. Just the output
// text is passed on, so a failed build has to be recognized by its message and result lines. The
// single quotes let the path hold blanks, but not a quote of its own.
std::string exthplan(const std::string& path, const char* versions) {
  return run_command(quoted(std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump") + " exthplan " +
                     quoted(path) + " " + versions)
      .out;
}

// "exth\tTYPE\tHEX" of a UTF-8 text.
std::string exth(int type, const std::string& text) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  // The unsigned type keeps bytes above 127 from turning into negative indexes. "en" gives 656e;
  // an empty text gives a line that ends right after the tab.
  for (unsigned char c : text) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return "exth\t" + std::to_string(type) + "\t" + hex;
}

const char* kItem = "<item id=\"c1\" href=\"c1.html\" media-type=\"application/xhtml+xml\"/>";
const char* kEn = "<dc:title>T</dc:title><dc:language>en</dc:language>";

struct File {
  const char* name;
  std::string content;
};

// Cases are filled in by position, so the order of the fields matters and a new one belongs at the
// end, with a default. A case that needs a late field has to spell out those before it: the
// right-to-left case repeats the default manifest and spine, then an empty guide and no files,
// just to reach spine_attributes.
struct Case {
  const char* name;
  std::string metadata;
  const char* versions;
  std::vector<std::string> expected;  // every line of the output
  std::string manifest = kItem;
  std::string spine = "<itemref idref=\"c1\"/>";
  std::string extra = "";  // after the spine (the guide)
  std::vector<File> files = {};
  std::string spine_attributes = "";  // written into the spine's start tag
};

// The parts of the expected output joined.
std::vector<std::string> lines(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// What every successful English book ends its items and its settings with:
// book id, language 524, the derived writing mode; the indexes.
const std::vector<std::string> kTail = {exth(542, "TEST"), exth(524, "en"),
                                        exth(525, "horizontal-lr")};
// For builds of both versions: the index setting comes once per version, book id and language once
// in all. The name between the last two blanks is empty here; with a DefaultLookupIndex of Mots
// the value reads "65001 1036 Mots ".
const std::vector<std::string> kSetsBoth = {"set\tbook_id\tTEST", "set\tlanguage\t9",
                                            "set\treset_indexes7\t65001 9  ",
                                            "set\treset_indexes8\t65001 9  "};
const std::vector<std::string> kSets7 = {"set\tbook_id\tTEST", "set\tlanguage\t9",
                                         "set\treset_indexes7\t65001 9  "};
// This message comes once with the title and, in these tables, once more for each item 100, 104 or
// 200 and each version-8 item. Ann Lee and Bo Sun therefore make three, and the six version-8
// items of the fixed-layout book make seven. A build that stops before the title, as with 20006,
// has none.
const std::string kInfo = "message\tI\t1047";

void run_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    for (const File& f : c.files) {
      const std::string name = f.name;
      const size_t slash = name.rfind('/');
      if (slash != std::string::npos)
        run_command("mkdir -p " + quoted(folder.path() + "/" + name.substr(0, slash)));
      folder.write(name, f.content);
    }
    std::string text = package_text(c.metadata, c.manifest, c.spine, c.extra);
    // package_text has to write the spine's start tag bare, as the seven characters searched for;
    // if they were not found, replace would throw std::out_of_range.
    if (!c.spine_attributes.empty())
      text.replace(text.find("<spine>"), 7, "<spine " + c.spine_attributes + ">");
    const std::string path = folder.write("p.opf", text);
    EXPECT_EQ(split_lines(exthplan(path, c.versions)), c.expected);
  }
}

TEST(ExthPlan, TitlesCreatorsAndIdentifiers) {
  // A role counts when its scheme is marc:relators in any letter case. Once Ann is marked aut,
  // Nora without a role is left out; in the next case aut under the scheme other is no relator
  // role, so Nora counts as unmarked and is taken. Pieces are trimmed and empty ones dropped: "Ann
  // Lee; Bo Sun ;" gives two names, and " 123 " gives 123.
  run_cases({
      {"the title refined as main among two",
       "<dc:title>First</dc:title><dc:title id=\"t2\">Second</dc:title>"
       "<meta refines=\"#t2\" property=\"title-type\">main</meta><dc:language>en</dc:language>",
       "2", lines({{"title\tSecond"}, kTail, kSetsBoth, {"message\tI\t1047", "result\t0"}})},
      {"relator roles: only the author",
       std::string(kEn) +
           "<dc:creator id=\"a\">Ann</dc:creator><dc:creator id=\"i\">Ilse</dc:creator>"
           "<dc:creator>Nora</dc:creator>"
           "<meta refines=\"#a\" property=\"role\" scheme=\"marc:relators\">aut</meta>"
           "<meta refines=\"#i\" property=\"role\" scheme=\"MARC:Relators\">ill</meta>",
       "2",
       lines({{"title\tT", exth(100, "Ann")},
              kTail,
              kSetsBoth,
              {"message\tI\t1047", "message\tI\t1047", "result\t0"}})},
      {"no author: the creators without a relator role, never the illustrator",
       std::string(kEn) +
           "<dc:creator id=\"i\">Ilse</dc:creator><dc:creator id=\"n\">Nora</dc:creator>"
           "<meta refines=\"#i\" property=\"role\" scheme=\"marc:relators\">ill</meta>"
           "<meta refines=\"#n\" property=\"role\" scheme=\"other\">aut</meta>",
       "2",
       lines({{"title\tT", exth(100, "Nora")},
              kTail,
              kSetsBoth,
              {"message\tI\t1047", "message\tI\t1047", "result\t0"}})},
      {"semicolon-joined creators, each name once",
       std::string(kEn) +
           "<dc:creator>Ann Lee; Bo Sun ;</dc:creator><dc:creator>Bo Sun</dc:creator>",
       "2",
       lines({{"title\tT", exth(100, "Ann Lee"), exth(100, "Bo Sun")},
              kTail,
              kSetsBoth,
              {"message\tI\t1047", "message\tI\t1047", "message\tI\t1047", "result\t0"}})},
      {"an isbn URN in any case",
       std::string(kEn) + "<dc:identifier>urn:uuid:1234</dc:identifier>"
                          "<dc:identifier>URN:IsBn:9780000000002</dc:identifier>",
       "2",
       lines({{"title\tT", exth(104, "9780000000002")},
              kTail,
              kSetsBoth,
              {"message\tI\t1047", "message\tI\t1047", "result\t0"}})},
      {"an identifier with the scheme isbn",
       std::string(kEn) +
           "<dc:identifier>x</dc:identifier>"
           "<dc:identifier opf:scheme=\"isbn\" xmlns:opf=\"o\"> 123 </dc:identifier>",
       "2",
       lines({{"title\tT", exth(104, "123")},
              kTail,
              kSetsBoth,
              {"message\tI\t1047", "message\tI\t1047", "result\t0"}})},
  });
}

TEST(ExthPlan, VersionEightItemsLimitsAndLanguages) {
  // One metadata text serves the run for both versions and the run for version 7, so a difference
  // between them comes from the versions alone. The empty zero-margin produces no item with an
  // empty value.
  const std::string fixed =
      std::string(kEn) +
      "<meta property=\"rendition:layout\">pre-paginated</meta>"
      "<meta name=\"fixed-layout\" content=\"false\"/><meta name=\"book-type\" "
      "content=\"children\"/>"
      "<meta name=\"orientation-lock\" content=\"landscape\"/>"
      "<meta name=\"original-resolution\" content=\"1200 X 1600\"/>"
      "<meta name=\"zero-gutter\" content=\"true\"/><meta name=\"zero-margin\" content=\"\"/>"
      "<meta name=\"RegionMagnification\" content=\"true\"/>"
      "<meta name=\"override-brevel-fonts\" content=\"true\"/>";
  const std::string comic = std::string(kEn) + "<meta name=\"book-type\" content=\"Comic\"/>";
  // kTail does not fit this book: reading right to left adds item 527 between the language and the
  // writing mode, and the mode turns vertical. The array becomes one part of the expected list
  // through its begin and end pointers.
  const std::string ja_tail[] = {exth(542, "TEST"), exth(524, "ja"), exth(527, "rtl"),
                                 exth(525, "vertical-rl")};
  // The place of item 532 tells where its value came from: a stated output language goes out
  // before 524, one borrowed from the book follows once the book's language is known. The indexes
  // take the input language, 1036 for fr in place of 9 for en. With an output language alone there
  // are no input or output settings, and xx goes into the item without being turned into a number.
  run_cases({
      {"the rendition layout wins over an OPF 2 fixed-layout meta; every version-8 item", fixed,
       "2",
       lines({{"title\tT", exth(123, "children"), exth(122, "true"), exth(124, "landscape"),
               exth(126, "1200 X 1600"), exth(127, "true"), exth(528, "true")},
              kTail,
              {"set\tfixed_layout\t1", "set\ttrack_fragments\t1"},
              kSetsBoth,
              {"set\timage_size_limit\t256"},
              std::vector<std::string>(7, kInfo),
              {"result\t0"}})},
      {"version 7 only: no version-8 item, no raised limit", fixed, "0",
       lines({{"title\tT"}, kTail, kSets7, {kInfo, "result\t0"}})},
      {"a comic raises the limit to 800 (version 8 only)", comic, "1",
       lines({{"title\tT", exth(123, "Comic")},
              kTail,
              {"set\tbook_id\tTEST", "set\tlanguage\t9", "set\treset_indexes8\t65001 9  ",
               "set\timage_size_limit\t800"},
              {kInfo, kInfo, "result\t0"}})},
      {"a comic of version 7 only keeps the limit", comic, "0",
       lines({{"title\tT"}, kTail, kSets7, {kInfo, "result\t0"}})},
      {"dictionary languages in and out",
       std::string(kEn) + "<x-metadata><DictionaryInLanguage>fr</DictionaryInLanguage>"
                          "<DictionaryOutLanguage>de</DictionaryOutLanguage>"
                          "<DefaultLookupIndex>Mots</DefaultLookupIndex>"
                          "<DictionaryVeryShortName></DictionaryVeryShortName></x-metadata>",
       "2",
       lines({{"title\tT", exth(200, ""), exth(542, "TEST"), exth(531, "fr"), exth(532, "de"),
               exth(524, "en"), exth(525, "horizontal-lr")},
              {"set\tbook_id\tTEST", "set\tlanguage\t9", "set\tinput_language7\t1036",
               "set\toutput_language7\t1031", "set\treset_indexes7\t65001 1036 Mots ",
               "set\tinput_language8\t1036", "set\toutput_language8\t1031",
               "set\treset_indexes8\t65001 1036 Mots ", "set\tplain_html_cleaning\t1"},
              {kInfo, kInfo, "result\t0"}})},
      {"a dictionary without an output language takes the book's, after 524",
       std::string(kEn) +
           "<x-metadata><DictionaryInLanguage>fr</DictionaryInLanguage></x-metadata>",
       "0",
       lines({{"title\tT", exth(542, "TEST"), exth(531, "fr"), exth(524, "en"), exth(532, "en"),
               exth(525, "horizontal-lr")},
              {"set\tbook_id\tTEST", "set\tlanguage\t9", "set\tinput_language7\t1036",
               "set\toutput_language7\t9", "set\treset_indexes7\t65001 1036  ",
               "set\tplain_html_cleaning\t1"},
              {kInfo, "result\t0"}})},
      {"an output language alone: item 532, the book language for the indexes, 14024",
       std::string(kEn) +
           "<x-metadata><DictionaryOutLanguage>xx</DictionaryOutLanguage></x-metadata>",
       "2",
       lines({{"title\tT", exth(542, "TEST"), exth(532, "xx"), exth(524, "en"),
               exth(525, "horizontal-lr")},
              kSetsBoth,
              {kInfo, "message\tW\t14024", "result\t0"}})},
      {"the language from the id of an empty language element",
       "<dc:title>T</dc:title><dc:language id=\"pt-BR\"> </dc:language>", "0",
       lines({{"title\tT", exth(542, "TEST"), exth(524, "pt-BR"), exth(525, "horizontal-lr"),
               "set\tbook_id\tTEST", "set\tlanguage\t1046", "set\treset_indexes7\t65001 1046  ",
               kInfo, "result\t0"}})},
      {"Japanese read right to left is written vertically",
       "<dc:title>T</dc:title><dc:language>ja</dc:language>",
       "0",
       lines({{"title\tT"},
              {std::begin(ja_tail), std::end(ja_tail)},
              {"set\tbook_id\tTEST", "set\tlanguage\t17", "set\treset_indexes7\t65001 17  ", kInfo,
               "result\t0"}}),
       kItem,
       "<itemref idref=\"c1\"/>",
       "",
       {},
       "page-progression-direction=\"rtl\""},
  });
}

TEST(ExthPlan, ReplicaViewAndFailures) {
  const std::string ncx =
      std::string(kItem) +
      "<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>";
  // A failing build keeps the lines of the steps already done, so a list shows where it stopped.
  // The title errors come before anything else is printed; the replica view and resolution errors
  // after the title but before the book id; the missing language after item 542; an unknown
  // language is already written as item 524 when it is rejected. Errors end with result 2, the
  // warning 13002 with result 0.
  run_cases({
      {"replica view with an NCX",
       std::string(kEn) + "<x-metadata><HasReplicaView>yes</HasReplicaView></x-metadata>",
       "2",
       lines({{"title\tT"}, kTail, {"set\tflag_bits\t2000"}, kSetsBoth, {kInfo, "result\t0"}}),
       ncx,
       "<itemref idref=\"c1\"/>",
       "",
       {},
       "toc=\"ncx\""},
      {"another replica view value: 13002 on the generators",
       std::string(kEn) + "<x-metadata><HasReplicaView>maybe</HasReplicaView></x-metadata>", "2",
       lines({{"title\tT"}, kTail, kSetsBoth, {kInfo, "message\tW\t13002", "result\t0"}}), ncx},
      {"replica view without an NCX: 20005",
       std::string(kEn) + "<x-metadata><HasReplicaView>YES</HasReplicaView></x-metadata>",
       "2",
       {"title\tT", kInfo, "message\tE\t20005", "result\t2"}},
      {"no language: 23005",
       "<dc:title>T</dc:title><dc:language></dc:language>",
       "2",
       {"title\tT", exth(542, "TEST"), "set\tbook_id\tTEST", kInfo, "message\tE\t23005",
        "result\t2"}},
      {"an unknown language: 23006",
       "<dc:title>T</dc:title><dc:language>zz-qq</dc:language>",
       "2",
       {"title\tT", exth(542, "TEST"), exth(524, "zz-qq"), "set\tbook_id\tTEST", kInfo,
        "message\tE\t23006", "result\t2"}},
      {"a malformed original resolution: 34002",
       std::string(kEn) + "<meta name=\"original-resolution\" content=\"1200\"/>",
       "2",
       {"title\tT", kInfo, "message\tE\t34002", "result\t2"}},
      {"two titles and no main one: 20006",
       "<dc:title>A</dc:title><dc:title>B</dc:title><dc:language>en</dc:language>",
       "2",
       {"message\tE\t20006", "result\t2"}},
      {"a blank title ends the build with the error that says so",
       "<dc:title> </dc:title><dc:language>en</dc:language>",
       "2",
       {"message\tE\t21011", "result\t2"}},
  });
}

// The guide step: cover candidates, cover-like entries, the guide items
// and the landmarks.
TEST(ExthPlan, GuideAndLandmarks) {
  // The suppress_cover and removed_cover_page settings appear in the cases built from these two
  // items and are absent where the spine has one entry.
  const std::string two_items =
      std::string(kItem) +
      "<item id=\"c2\" href=\"c2.html\" media-type=\"application/xhtml+xml\"/>";
  const std::string two_refs = "<itemref idref=\"c1\"/><itemref idref=\"c2\"/>";
  // The three picture entries compete for the cover whatever their type. The untitled text entry
  // gets no guide line and goes with 14021, logged once per version built; the toc outside the
  // book is refused with a single 14211 however many versions are built.
  const std::string guide =
      "<guide><reference type=\"other.ms-coverimage-standard\" title=\"Big\" "
      "href=\"images/big.png\"/>"
      "<reference type=\"cover\" title=\"Cover\" href=\"images/small.jpg\"/>"
      "<reference type=\"toc\" title=\"Contents\" href=\"c1.html#toc\"/>"
      "<reference type=\"start\" title=\"Go\" href=\"c2.html\"/>"
      "<reference type=\"text\" title=\"\" href=\"c2.html\"/>"
      "<reference type=\"Text\" title=\"Text\" href=\"c2.html#t\"/>"
      "<reference type=\"other.ms-thumbimage\" title=\"Thumb\" href=\"images/other.jpg\"/>"
      "<reference type=\"toc\" title=\"Out\" href=\"../outside.html\"/></guide>";
  // The contents are filler, so the choice cannot rest on decoding a picture. small.jpg beats
  // big.png in spite of 10000 bytes against 30000, and other.jpg has the same 10000 so that the
  // earlier entry has to win the tie.
  const std::vector<File> images = {{"images/big.png", std::string(30000, 'p')},
                                    {"images/small.jpg", std::string(10000, 'j')},
                                    {"images/other.jpg", std::string(10000, 'k')}};
  const std::vector<std::string> guide_sets = {"set\ttoc_href\tc1.html#toc",
                                               "set\tflag_bits\t8",
                                               "set\tcover_path\timages/small.jpg",
                                               "set\tsuppress_cover\timages/small.jpg",
                                               "set\tremoved_cover_page\timages/small.jpg",
                                               "set\ttext_href\tc2.html",
                                               "set\ttext_href\tc2.html#t"};
  // A navigation document with landmarks, and a cover named by the metadata.
  const std::string nav_items =
      std::string(kItem) +
      "<item id=\"nav\" href=\"nav/nav.xhtml\" media-type=\"application/xhtml+xml\" "
      "properties=\"nav\"/><item id=\"cov\" href=\"images/c%20over.jpg\" media-type=\"image/jpeg\" "
      "properties=\"cover-image\"/>";
  // The guide offers a picture that exists with 50000 bytes, yet the metadata's cover is expected.
  // Its file is not written to the folder, so being listed in the manifest is enough here; %20 in
  // the href comes out as a blank in cover_path.
  const std::string nav_guide =
      "<guide><reference type=\"cover\" title=\"Cover\" href=\"images/big.jpg\"/>"
      "<reference type=\"toc\" title=\"Contents\" href=\"c1.html#toc\"/></guide>";
  // Just the type of the second list changes with kind, so the two documents differ in nothing but
  // whether landmarks exist. The links are relative to the nav folder: ../c1.html#start is
  // expected as c1.html#start and #toc as nav/nav.xhtml#toc. In the title the outer blanks go and
  // the two inner ones stay.
  const auto nav = [](const char* kind) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html "
           "xmlns=\"http://www.w3.org/1999/xhtml\" "
           "xmlns:epub=\"http://www.idpf.org/2007/ops\"><body>"
           "<nav epub:type=\"toc\"><ol><li><a href=\"../c1.html\">One</a></li></ol></nav>"
           "<nav epub:type=\"" +
           std::string(kind) +
           "\"><ol><li><a epub:type=\"bodymatter\" href=\"../c1.html#start\"> Start  here </a></li>"
           "<li><a epub:type=\"toc\" href=\"#toc\">Contents</a></li>"
           "<li><a epub:type=\"cover\" href=\"../images/big.jpg\">Cover</a></li></ol></nav>"
           "</body></html>";
  };
  // Used alone by the last case: the manifest then lists nav/nav.xhtml while no such file exists,
  // which brings about 24012.
  const std::vector<File> big = {{"images/big.jpg", std::string(50000, 'b')}};
  std::vector<File> with_landmarks = big;
  with_landmarks.push_back({"nav/nav.xhtml", nav("landmarks")});
  std::vector<File> without_landmarks = big;
  without_landmarks.push_back({"nav/nav.xhtml", nav("other")});
  const std::vector<std::string> nav_sets = {"set\tbook_id\tTEST",
                                             "set\tcover_path\timages/c over.jpg",
                                             "set\tlanguage\t9", "set\treset_indexes7\t65001 9  "};
  // From the landmarks, bodymatter becomes a text entry and the cover link gives no line. When the
  // navigation document cannot be read, the metadata lines are already out and the build ends
  // without guide lines.
  run_cases({
      {"JPEG beats a larger PNG, equal sizes keep the earlier, cover-like entries never reach "
       "the guide, an href outside the book is refused",
       kEn, "2",
       lines({{"title\tT"},
              kTail,
              kSetsBoth,
              guide_sets,
              {"guide\t7\ttoc\tContents\tc1.html#toc", "guide\t8\ttoc\tContents\tc1.html#toc",
               "guide\t7\tstart\tGo\tc2.html", "guide\t8\tstart\tGo\tc2.html",
               "guide\t7\tText\tText\tc2.html#t", "guide\t8\tText\tText\tc2.html#t"},
              {kInfo, "message\tW\t14211", "message\tW\t14021", "message\tW\t14021", "result\t0"}}),
       two_items, two_refs, guide, images},
      {"a start reference sets flag 8 also when one version is built", kEn, "1",
       lines({{"title\tT"},
              kTail,
              {"set\tbook_id\tTEST", "set\tlanguage\t9", "set\treset_indexes8\t65001 9  "},
              guide_sets,
              {"guide\t8\ttoc\tContents\tc1.html#toc", "guide\t8\tstart\tGo\tc2.html",
               "guide\t8\tText\tText\tc2.html#t"},
              {kInfo, "message\tW\t14211", "message\tW\t14021", "result\t0"}}),
       two_items, two_refs, guide, images},
      {"landmarks replace the guide; the metadata's cover stays; one spine item: no suppression",
       kEn, "0",
       lines({{"title\tT"},
              kTail,
              nav_sets,
              {"set\ttoc_href\tnav/nav.xhtml#toc", "set\ttext_href\tc1.html#start",
               "guide\t7\ttext\tStart  here\tc1.html#start",
               "guide\t7\ttoc\tContents\tnav/nav.xhtml#toc", kInfo, "result\t0"}}),
       nav_items, "<itemref idref=\"c1\"/>", nav_guide, with_landmarks},
      {"a navigation document without landmarks leaves the guide", kEn, "0",
       lines({{"title\tT"},
              kTail,
              nav_sets,
              {"set\ttoc_href\tc1.html#toc", "guide\t7\ttoc\tContents\tc1.html#toc", kInfo,
               "result\t0"}}),
       nav_items, "<itemref idref=\"c1\"/>", nav_guide, without_landmarks},
      {"a navigation document that cannot be read: 24012", kEn, "0",
       lines({{"title\tT"}, kTail, nav_sets, {kInfo, "message\tE\t24012", "result\t2"}}), nav_items,
       "<itemref idref=\"c1\"/>", nav_guide, big},
  });
}

// Cover paths from the metadata stay inside the book: a path leaving it is
// refused with 14211 and the next source still counts.
TEST(ExthPlan, CoverPathsStayInsideTheBook) {
  const std::string items = std::string(kItem) +
                            "<item id=\"img\" href=\"images/meta.jpg\" media-type=\"image/jpeg\"/>"
                            "<item id=\"far\" href=\"../../far.jpg\" media-type=\"image/jpeg\" "
                            "properties=\"cover-image\"/>";
  // The two refused sources cost one warning each, hence 14211 twice. images/meta.jpg is not
  // written to the folder either and is still accepted, so it is the path and not a missing file
  // that decides.
  run_cases({
      {"cover-image outside, EmbeddedCover outside, meta cover inside",
       std::string(kEn) + "<meta name=\"cover\" content=\"img\"/>"
                          "<x-metadata><EmbeddedCover>/etc/hostname</EmbeddedCover></x-metadata>",
       "0",
       lines({{"title\tT"},
              kTail,
              {"set\tbook_id\tTEST", "set\tcover_path\timages/meta.jpg", "set\tlanguage\t9",
               "set\treset_indexes7\t65001 9  ", kInfo, "message\tW\t14211", "message\tW\t14211",
               "result\t0"}}),
       items},
  });
}

// The lines of exthplan an independent reader predicts: the title and the
// items 100, 101, 104, 106 and 524.
std::string predicted_part(const std::string& output) {
  std::string out;
  for (const std::string& l : split_lines(output)) {
    // The tag and its tab take five characters, so the number starts at offset 5; comparing it
    // together with the following tab keeps 100 from matching a longer number such as 1000. The
    // prefix test comes first because compare throws on a line shorter than the offset.
    const bool item = l.rfind("exth\t", 0) == 0 &&
                      (l.compare(5, 4, "100\t") == 0 || l.compare(5, 4, "101\t") == 0 ||
                       l.compare(5, 4, "104\t") == 0 || l.compare(5, 4, "106\t") == 0 ||
                       l.compare(5, 4, "524\t") == 0);
    if (item || l.rfind("title\t", 0) == 0) out += l + "\n";
  }
  return out;
}

// The script has to print the same lines in the same form as predicted_part, since the two texts
// are compared byte for byte. Its exit status is not looked at here.
std::string oracle(const std::string& path) {
  return run_command(quoted(PYTHON3_EXECUTABLE) + " " +
                     quoted(std::string(ORACLES_DIR) + "/exth_plan.py") + " " + quoted(path))
      .out;
}

TEST(ExthPlanOracle, PackagesAgreeWithTheIndependentReader) {
  std::vector<std::string> packages;
  const std::string dir = std::string(TEST_DATA_DIR) + "/converter/opf/";
  for (const char* name :
       {"oeb-layout.opf", "dc-default-namespace.opf", "foreign-spine.opf", "opf-prefixed.opf"})
    packages.push_back(dir + name);
  // Declared outside the branch because the unpacked books live in it and are still read by the
  // loop at the end.
  ScratchFolder folder;
  const std::string corpus = std::string(TEST_DATA_DIR) + "/../../../shared/corpus/epub";
  struct stat st;
  if (stat(corpus.c_str(), &st) == 0) {
    // Unpacked by Python's zipfile; each book's package named by its container.
    const std::string script =
        "import glob,os,re,sys,zipfile\n"
        "for f in sorted(glob.glob(sys.argv[1]+'/*.epub')):\n"
        "  d=os.path.join(sys.argv[2],os.path.basename(f)[:-5]); zipfile.ZipFile(f).extractall(d)\n"
        "  c=open(os.path.join(d,'META-INF/container.xml')).read()\n"
        "  print(os.path.join(d,re.search(r'full-path=\"([^\"]+)\"',c).group(1)))\n";
    const auto listed =
        run_command(quoted(PYTHON3_EXECUTABLE) + " " + quoted(folder.write("unpack.py", script)) +
                    " " + quoted(corpus) + " " + quoted(folder.path()));
    ASSERT_EQ(listed.status, 0);
    for (const std::string& p : split_lines(listed.out)) packages.push_back(p);
    // Four packages come from the test data, so this asks for at least ten books; an empty corpus
    // folder cannot pass unnoticed.
    EXPECT_GE(packages.size(), 14u);
  }
  for (const std::string& package : packages) {
    const std::string mine = predicted_part(exthplan(package, "2"));
    // Two empty texts would compare as equal; asking for the language item first makes sure the
    // tool really produced a plan.
    EXPECT_NE(mine.find("exth\t524\t"), std::string::npos) << package;
    EXPECT_EQ(mine, oracle(package)) << package;
  }
}

}  // namespace
