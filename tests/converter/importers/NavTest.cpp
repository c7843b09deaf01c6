// EPUB 3 navigation documents: the structure rules and their warnings, the
// landmarks, excluded files, and the corpus documents against xml.etree.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "Foundation/ErrorSink.h"
#include "converter/importers/Epub3Nav.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

using testsupport::run_command;

// Feeds small navigation documents to the EPUB 3 parsers and compares the resulting tree and
// warnings as text. read_nav writes a document into a scratch folder, records the warnings while
// it is loaded and built, and flattens the tree to one line per node, so a case needs just two
// expected strings. Separate tests cover the tree store by itself and compare the bookdump tool
// with a Python script on whole books.
std::string bytes_of(const String& s) {
  String copy(s);
  copy.select_all();
  if (copy.is_empty()) return std::string();
  return std::string(reinterpret_cast<const char*>(copy.get_buffer()), copy.nb_bytes());
}

// Empty text skips the copy and leaves an empty string that is still marked as UTF-8.
String u8(const std::string& text) {
  String out;
  out.set_encoding(String::ENC_UTF8);
  if (!text.empty()) out.copy(text.data(), static_cast<uint32_t>(text.size()), String::ENC_UTF8);
  out.select_all();
  return out;
}

// Warnings as "W<code>" and, when given, ":<line>".
class Recorder : public ErrorSink {
 public:
  // Reports go to this object until its destructor restores the earlier handler, so recorders may
  // be nested as long as the inner one ends first.
  Recorder() : previous_(f_get_error_handler()) { f_set_error_handler(this); }
  ~Recorder() override { f_set_error_handler(previous_); }
  void report_error(int32_t c, uint32_t, uint32_t, uint32_t) override {
    codes += "E" + std::to_string(c) + " ";
  }
  void report_warning(int32_t c, uint32_t, uint32_t line, uint32_t, uint32_t) override {
    codes += "W" + std::to_string(c);
    // The second parameter of a warning is taken as its line. Without one, just the code is
    // written, as in "W30006 "; the space after each entry is part of the expected strings.
    if (line != Error::kNoValue) codes += ":" + std::to_string(line);
    codes += " ";
  }
  void report_info(int32_t, uint32_t, uint32_t, uint32_t) override {}
  // Texts are not kept, so one number serves for every name.
  int register_name(const String&, EIdPersistance) override { return 0; }
  void flush() override {}
  std::string codes;

 private:
  ErrorSink* previous_;
};

class Scratch {
 public:
  Scratch() {
    // Must be a writable array, because mkdtemp fills in the X characters in place.
    char name[] = "/tmp/nav-test-XXXXXX";
    if (mkdtemp(name)) path = name;
  }
  ~Scratch() { std::system(("rm -rf '" + path + "'").c_str()); }
  std::string path;
};

// Prints the descendants of a node in document order, not the node itself. Started at root 0 with
// depth 0, a link One holding a link to its section gives "0 One > c1.xhtml" and then "1 Section
// one > c1.xhtml#s1".
void dump(const NavTree& tree, uint32_t node, int depth, std::string& out) {
  const NavTree::NodeInfo& info = tree.node(node);
  for (uint32_t i = 0; i < info.children.get_count(); ++i) {
    const uint32_t child = static_cast<uint32_t>(info.children[i]);
    const NavItem& item = tree.node(child).item;
    out += std::to_string(depth) + " " + bytes_of(item.label) + " > " + bytes_of(item.href);
    // The type appears in brackets when it is set, as the landmark cases expect.
    if (!item.type.is_empty()) out += " [" + bytes_of(item.type) + "]";
    out += "\n";
    dump(tree, child, depth + 1, out);
  }
}

struct Outcome {
  bool loaded = false;
  bool built = false;
  std::string tree;
  std::string codes;
};

// body is the content of the body element; lines of the document start
// at 1 with the body on line 2.
Outcome read_nav(const std::string& body, int32_t type, bool landmarks,
                 const std::vector<std::string>& excluded = {},
                 const std::string& name = "nav.xhtml") {
  Scratch scratch;
  const std::string path = scratch.path + "/" + name;
  std::ofstream(path, std::ios::binary) << "<html xmlns=\"http://www.w3.org/1999/xhtml\" "
                                           "xmlns:epub=\"http://www.idpf.org/2007/ops\">\n"
                                           "<body>"
                                        << body << "</body></html>\n";
  Outcome outcome;
  // Must be installed before load, which can itself report a warning.
  Recorder recorder;
  Epub3NavTOCParser toc;
  Epub3NavLandmarksParser marks;
  // The cast gives both branches the base type, so reader refers to the chosen parser itself
  // without a copy.
  Epub3Nav& reader = landmarks ? static_cast<Epub3Nav&>(marks) : toc;
  NavTree tree;
  std::vector<String> paths;
  // Exclusions are given as full paths inside the scratch folder, next to the navigation document.
  for (const std::string& e : excluded) paths.push_back(u8(scratch.path + "/" + e));
  outcome.loaded = reader.load(u8(path), String::ENC_UTF8);
  // A document that failed to load is not built, and built stays false.
  if (outcome.loaded) outcome.built = reader.build_nav_tree(type, tree, paths);
  // The tree is written out even after a failed build, so cases can check which nodes were added
  // before the failure.
  dump(tree, 0, 0, outcome.tree);
  outcome.codes = recorder.codes;
  return outcome;
}

// The value is compared as a whole, after trimming white space and ignoring case. " TOC " is
// therefore 1, whereas "toc landmarks" matches neither name and falls to 3, as does an empty
// value.
TEST(Epub3Nav, NavigationTypes) {
  const struct {
    const char* value;
    int32_t type;
  } cases[] = {{"toc", 1},       {" TOC ", 1},         {"landmarks", 2}, {"\tLandMarks\n", 2},
               {"page-list", 3}, {"toc landmarks", 3}, {"", 3}};
  for (const auto& c : cases) EXPECT_EQ(Epub3Nav::nav_type_of(u8(c.value)), c.type) << c.value;
}

TEST(Epub3Nav, TableOfContentsCases) {
  struct Case {
    const char* what;
    std::string body;
    bool built;
    std::string tree;
    std::string codes;
  };
  // A skipped entry leaves the build successful with a warning, while a broken rule ends it with
  // false and keeps the nodes made so far: the image link without a title still leaves "0 A >
  // a.xhtml". W30005 carries the line of the li and W30007 that of the span. Labels have their
  // white space collapsed, so "  Section \n one " becomes "Section one".
  const Case cases[] = {
      {"links nest",
       "<nav epub:type=\"toc\"><h1>Contents</h1><ol><li><a href=\"c1.xhtml\">One</a>"
       "<ol><li><a href=\"c1.xhtml#s1\">  Section \n one </a></li></ol></li>"
       "<li><a href=\"c2.xhtml\">T<b>w</b>o &amp; more</a></li></ol></nav>",
       true, "0 One > c1.xhtml\n1 Section one > c1.xhtml#s1\n0 Two & more > c2.xhtml\n", ""},
      {"a span heading takes its first entry's link",
       "<nav epub:type=\"toc\"><ol><li><span>Part I</span><ol><li><a href=\"c1.xhtml\">One</a></li>"
       "</ol></li></ol></nav>",
       true, "0 Part I > c1.xhtml\n1 One > c1.xhtml\n", ""},
      {"only another nav: nothing, and true",
       "<nav epub:type=\"page-list\"><ol><li><a href=\"p.xhtml\">1</a></li></ol></nav>", true, "",
       ""},
      {"the first toc nav in document order, searched through other elements",
       "<div><nav epub:type=\"landmarks\"><ol><li><a epub:type=\"cover\" href=\"c.xhtml\">C</a>"
       "</li></ol></nav><section><nav epub:type=\"toc\"><ol><li><a href=\"a.xhtml\">A</a></li>"
       "</ol></nav></section></div><nav epub:type=\"toc\"><ol><li><a href=\"b.xhtml\">B</a></li>"
       "</ol></nav>",
       true, "0 A > a.xhtml\n", ""},
      {"an image link takes its title",
       "<nav epub:type=\"toc\"><ol><li><a href=\"i.xhtml\" title=\"Plate 1\"><img src=\"p.png\"/>"
       "</a></li></ol></nav>",
       true, "0 Plate 1 > i.xhtml\n", ""},
      {"an image link without title fails",
       "<nav epub:type=\"toc\"><ol><li><a href=\"a.xhtml\">A</a></li>\n<li><a href=\"i.xhtml\">"
       "<img src=\"p.png\"/></a></li></ol></nav>",
       false, "0 A > a.xhtml\n", "W30009:3 "},
      {"an li without a or span is skipped",
       "<nav epub:type=\"toc\"><ol>\n<li>plain</li><li><a href=\"a.xhtml\">A</a></li></ol></nav>",
       true, "0 A > a.xhtml\n", "W30005:3 "},
      {"a span without a list fails",
       "<nav epub:type=\"toc\"><ol><li>\n<span>S</span></li></ol></nav>", false, "", "W30007:3 "},
      {"a link without href fails", "<nav epub:type=\"toc\"><ol><li>\n<a>A</a></li></ol></nav>",
       false, "", "W30008:3 "},
      {"an empty span fails",
       "<nav epub:type=\"toc\"><ol><li>\n<span> </span><ol><li><a href=\"a.xhtml\">A</a></li></ol>"
       "</li></ol></nav>",
       false, "", "W30010:3 "},
      {"a span whose list gives no entry fails",
       "<nav epub:type=\"toc\"><ol><li>\n<span>S</span><ol><li>x</li></ol></li></ol></nav>", false,
       "0 S > \n", "W30005:3 W30011:3 "},
      {"two lists", "\n<nav epub:type=\"toc\"><ol></ol><ol></ol></nav>", false, "", "W30013:3 "},
      {"two headings", "\n<nav epub:type=\"toc\"><h1>a</h1><h2>b</h2><ol></ol></nav>", false, "",
       "W30013:3 "},
      {"no list", "\n<nav epub:type=\"toc\"><h1>a</h1></nav>", false, "", "W30013:3 "},
      {"another child", "\n<nav epub:type=\"toc\"><p>x</p><ol></ol></nav>", false, "", "W30013:3 "},
      {"a heading group and text are allowed",
       "<nav epub:type=\"toc\">text<hgroup><h1>a</h1></hgroup><ol><li><a href=\"a.xhtml\">A</a>"
       "</li></ol></nav>",
       true, "0 A > a.xhtml\n", ""},
  };
  for (const Case& c : cases) {
    // The table of contents parser is used here; the message after each check names the failing
    // case.
    const Outcome outcome = read_nav(c.body, kNavTypeToc, false);
    EXPECT_TRUE(outcome.loaded) << c.what;
    EXPECT_EQ(outcome.built, c.built) << c.what;
    EXPECT_EQ(outcome.tree, c.tree) << c.what;
    EXPECT_EQ(outcome.codes, c.codes) << c.what;
  }
}

TEST(Epub3Nav, ExcludedFilesAreLeftOut) {
  // The excluded page's entry goes; its nested list moves to the root.
  const Outcome outcome = read_nav(
      "<nav epub:type=\"toc\"><ol><li><a href=\"cover.xhtml#top\">Cover</a><ol><li>"
      "<a href=\"c1.xhtml\">One</a></li></ol></li><li><a href=\"sub/../My%20Page.xhtml\">Two</a>"
      "</li><li><a href=\"c3.xhtml\">Three</a></li></ol></nav>",
      kNavTypeToc, false, {"COVER.xhtml", "my page.xhtml"});
  // Matching ignores case and the fragment, decodes %20 and resolves "..":
  // "sub/../My%20Page.xhtml" meets "my page.xhtml". Neither page exists on disk, as the scratch
  // folder holds just the navigation document.
  EXPECT_TRUE(outcome.built);
  EXPECT_EQ(outcome.tree, "0 One > c1.xhtml\n0 Three > c3.xhtml\n");
  EXPECT_EQ(outcome.codes, "");
  // The same exclusion applies to landmarks, where the remaining entry keeps its type.
  const Outcome landmarks = read_nav(
      "<nav epub:type=\"landmarks\"><ol><li><a epub:type=\"cover\" href=\"cover.xhtml\">C</a></li>"
      "<li><a epub:type=\"toc\" href=\"c1.xhtml\">T</a></li></ol></nav>",
      kNavTypeLandmarks, true, {"cover.xhtml"});
  EXPECT_EQ(landmarks.tree, "0 T > c1.xhtml [toc]\n");
}

TEST(Epub3Nav, Landmarks) {
  struct Case {
    const char* what;
    std::string body;
    bool built;
    std::string tree;
    std::string codes;
  };
  const Case cases[] = {
      {"two-word types give sibling nodes",
       "<nav epub:type=\"landmarks\"><h2>Guide</h2><ol><li><a epub:type=\"cover  TitlePage\" "
       "href=\"c.xhtml\">Cover</a></li><li><a epub:type=\"bodymatter\" href=\"b.xhtml\">Start</a>"
       "<ol><li><a epub:type=\"toc\" href=\"t.xhtml\">nested, "
       "ignored</a></li></ol></li></ol></nav>",
       true,
       "0 Cover > c.xhtml [cover]\n0 Cover > c.xhtml [titlepage]\n0 Start > b.xhtml [bodymatter]\n",
       ""},
      {"a landmark without type fails",
       "<nav epub:type=\"landmarks\"><ol><li>\n<a href=\"c.xhtml\">C</a></li></ol></nav>", false,
       "", "W30014:3 "},
      {"spans are skipped",
       "<nav epub:type=\"landmarks\"><ol><li>\n<span>S</span></li><li><a epub:type=\"toc\" "
       "href=\"t.xhtml\">T</a></li></ol></nav>",
       true, "0 T > t.xhtml [toc]\n", "W30005:2 "},
  };
  for (const Case& c : cases) {
    const Outcome outcome = read_nav(c.body, kNavTypeLandmarks, true);
    EXPECT_EQ(outcome.built, c.built) << c.what;
    EXPECT_EQ(outcome.tree, c.tree) << c.what;
    EXPECT_EQ(outcome.codes, c.codes) << c.what;
  }
}

TEST(Epub3Nav, UnreadableDocumentsAndDeepLists) {
  Recorder recorder;
  Epub3NavTOCParser reader;
  EXPECT_FALSE(reader.load(u8("/no/such/nav.xhtml"), String::ENC_UTF8));
  // A file that cannot be read has no line to report, so the code stands alone.
  EXPECT_EQ(recorder.codes, "W30006 ");
  NavTree tree;
  // Building without a loaded document fails too.
  EXPECT_FALSE(reader.build_nav_tree(kNavTypeToc, tree, {}));

  // Lists nested past the limit fail the tree instead of recursing on.
  std::string body = "<nav epub:type=\"toc\"><ol>";
  // Five levels more than allowed, with one link per level, so the depth of the list equals the
  // number of nodes it would give.
  const int levels = kMaxNavDepth + 5;
  for (int i = 0; i < levels; ++i) body += "<li><a href=\"a.xhtml\">A</a><ol>";
  for (int i = 0; i < levels; ++i) body += "</ol></li>";
  body += "</ol></nav>";
  // read_nav installs its own recorder, so these warnings go to deep.codes and not to the recorder
  // above.
  const Outcome deep = read_nav(body, kNavTypeToc, false);
  EXPECT_FALSE(deep.built);
  // One warning for the whole tree, although five levels lie beyond the limit.
  EXPECT_EQ(deep.codes, "W30012 ");
  int nodes = 0;
  // The dump has one line per node, so counting newlines counts nodes; those down to the limit are
  // kept.
  for (char c : deep.tree) nodes += c == '\n';
  EXPECT_EQ(nodes, kMaxNavDepth);
}

// A new node gets the next free index and is appended to its parent's children. The root is node 0
// and exists from the start, so the three successful pushes, under 0, 1 and 0, get 1, 2 and 3, and
// the count ends at 4.
TEST(TreeStore, PushNode) {
  NavTree tree;
  NavItem item;
  item.label = u8("x");
  // An arbitrary start value, to show that a refused push leaves index alone.
  int32_t index = 7;
  EXPECT_FALSE(tree.push_node(item, 1, index));  // no node 1 yet
  EXPECT_EQ(index, 7);
  EXPECT_FALSE(tree.push_node(item, -1, index));
  ASSERT_TRUE(tree.push_node(item, 0, index));
  EXPECT_EQ(index, 1);
  ASSERT_TRUE(tree.push_node(item, 1, index));
  ASSERT_TRUE(tree.push_node(item, 0, index));
  EXPECT_EQ(tree.get_count(), 4u);
  EXPECT_EQ(tree.node(0).children.get_count(), 2u);
  // The second child of the root is node 3, since node 2 went under node 1.
  EXPECT_EQ(tree.node(0).children[1], 3);
  EXPECT_EQ(tree.node(1).children[0], 2);
  EXPECT_EQ(bytes_of(tree.node(2).item.label), "x");
}

// ---- The corpus --------------------------------------------------------------------------------

TEST(Epub3Nav, CorpusNavigationDocumentsAndNcxFilesMatchXmlEtree) {
  const std::string corpus = std::string(CORPUS_DIR) + "/epub";
  // The listed paths point into this folder, so it has to outlive the loop below.
  Scratch scratch;
  // Every book unpacked by Python, then its navigation documents and NCX
  // files listed as "nav PATH" and "ncx PATH".
  const auto listed = run_command(
      "'" + std::string(PYTHON3_EXECUTABLE) +
      "' -c \"import glob,os,sys,zipfile\n"
      "for f in sorted(glob.glob(sys.argv[1]+'/*.epub')):\n"
      "  out=os.path.join(sys.argv[2],os.path.basename(f))\n"
      "  z=zipfile.ZipFile(f); z.extractall(out)\n"
      "  for n in sorted(z.namelist()):\n"
      "    p=os.path.join(out,n)\n"
      "    if n.lower().endswith('.ncx'): print('ncx',p)\n"
      "    elif n.lower().endswith(('.xhtml','.html')) and b'<nav' in open(p,'rb').read():\n"
      "      print('nav',p)\n\" '" +
      corpus + "' '" + scratch.path + "'");
  // Without a complete listing there is nothing to compare, so the test stops here.
  ASSERT_EQ(listed.status, 0);
  const std::string tool = std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump";
  const std::string oracle =
      "'" + std::string(PYTHON3_EXECUTABLE) + "' '" + std::string(ORACLES_DIR) + "/nav.py'";
  int navs = 0;
  int ncxs = 0;
  size_t start = 0;
  while (start < listed.out.size()) {
    const size_t end = listed.out.find('\n', start);
    const std::string row = listed.out.substr(start, end - start);
    // The last row may lack a newline; start then moves to the end of the output, which ends the
    // loop.
    start = end == std::string::npos ? listed.out.size() : end + 1;
    // A row is a three-letter kind, one space and the path, so cutting at fixed positions keeps
    // spaces in the path.
    const std::string kind = row.substr(0, 3);
    const std::string path = row.substr(4);
    if (kind == "nav") {
      // Each navigation document is read twice, once for each kind of list.
      for (const char* which : {"toc", "landmarks"}) {
        // Message lines are filtered out so that tree lines alone are compared. The status of this
        // pipeline comes from grep, which returns 1 when no line is left, so an empty tree would
        // look like a failure; just the script's status is checked.
        const auto ours =
            run_command("'" + tool + "' nav '" + path + "' " + which + " | grep -v '^message'");
        const auto theirs = run_command(oracle + " nav '" + path + "' " + which);
        ASSERT_EQ(theirs.status, 0) << path;
        EXPECT_EQ(ours.out, theirs.out) << path << " " << which;
      }
      ++navs;
    } else {
      // The NCX output also has a result line, which is dropped for the same comparison.
      const auto ours =
          run_command("'" + tool + "' ncxbuild '" + path + "' | grep -v '^message\\|^result'");
      const auto theirs = run_command(oracle + " ncx '" + path + "'");
      ASSERT_EQ(theirs.status, 0) << path;
      EXPECT_EQ(ours.out, theirs.out) << path;
      ++ncxs;
    }
  }
  // With an empty corpus the loop would compare nothing and still pass; these minimum counts
  // prevent that.
  EXPECT_GE(navs, 10);
  EXPECT_GE(ncxs, 5);
}

}  // namespace
