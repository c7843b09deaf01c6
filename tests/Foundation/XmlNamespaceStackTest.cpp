// The namespace bookkeeping: the stack on its own, and the parser's use of
// it (which only the converter's build makes; the reader's build keeps no
// bindings).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/Memory.h"
#include "Foundation/XmlNamespaceStack.h"
#include "XmlParseTestSupport.h"

namespace {

using xmltest::utf8_of;

std::string prefix_of(const XmlNamespaceStack& s, uint32_t i) {
  return utf8_of(s.get_prefix(i));
}
std::string url_of(const XmlNamespaceStack& s, uint32_t i) {
  return utf8_of(s.get_url(i));
}

TEST(XmlNamespaceStack, StartsWithTheFiveBuiltInBindings) {
  XmlNamespaceStack s;
  EXPECT_EQ(s.nb_records(), 5u);
  EXPECT_EQ(s.nb_visible(), 5u);
  EXPECT_EQ(s.nb_scopes(), 1u);
  EXPECT_EQ(s.get_scope_start(), 4);
  const char* prefixes[] = {"xmlns", "idx", "tei-ms", "qlv", "xml"};
  for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(prefix_of(s, i), prefixes[i]);
  EXPECT_EQ(url_of(s, 3), kQlvNamespaceUri);
  EXPECT_EQ(url_of(s, 4), "http://www.w3.org/XML/1998/namespace");
  EXPECT_EQ(prefix_of(s, 5), "");
  EXPECT_EQ(url_of(s, 0xFFFFFFFFu), "");
  EXPECT_EQ(s.find_prefix(String("QLV")), 3);
}

TEST(XmlNamespaceStack, PrefixUsedBeforeItsDeclarationGetsTheUri) {
  XmlNamespaceStack s;
  // <p:a xmlns:p="u1">: the element names p before the attribute binds it.
  const int32_t used = s.find_prefix(String("p"));
  EXPECT_EQ(used, 5);
  EXPECT_EQ(s.declare_from_document(String("p"), String("u1")), used);
  EXPECT_EQ(url_of(s, 5), "u1");
  EXPECT_EQ(s.nb_records(), 6u);
  s.open_tag(String("a"));
  // The same prefix declared again by a later tag is a new binding.
  EXPECT_EQ(s.declare_from_document(String("p"), String("u2")), 6);
  s.open_tag(String("b"));
  EXPECT_EQ(s.find_prefix(String("p")), 6);
  s.close_tag(String("b"));
  EXPECT_EQ(s.find_prefix(String("p")), 5);
  s.close_tag(String("a"));
  // Out of every scope: a new, empty binding.
  const int32_t after = s.find_prefix(String("p"));
  EXPECT_EQ(after, 7);
  EXPECT_EQ(url_of(s, 7), "");
}

TEST(XmlNamespaceStack, ScopesCloseOnlyByTheirOwnNameAndDepth) {
  XmlNamespaceStack s;
  s.declare_from_document(String("p"), String("u1"));
  s.open_tag(String("d"));  // <d xmlns:p="u1">
  s.open_tag(String("d"));  // <d>
  s.open_tag(String("x"));  // <x> opens nothing
  s.close_tag(String("x"));
  s.close_tag(String("other"));  // an end tag of another name changes nothing
  s.close_tag(String("D"));      // </d> of the inner d (case ignored)
  EXPECT_EQ(url_of(s, static_cast<uint32_t>(s.find_prefix(String("p")))), "u1");
  s.close_tag(String("d"));
  EXPECT_EQ(s.nb_scopes(), 1u);
  EXPECT_EQ(s.nb_visible(), 5u);
  // The outermost scope is never closed, even by its own name.
  s.close_tag(String("Parser_start_tag"));
  EXPECT_EQ(s.nb_scopes(), 1u);
  EXPECT_EQ(s.find_prefix(String("xml")), 4);
}

TEST(XmlNamespaceStack, CopiesKeepTheRecords) {
  XmlNamespaceStack s;
  s.declare_from_document(String("p"), String("u1"));
  s.open_tag(String("a"));
  XmlNamespaceStack copy(s);
  EXPECT_EQ(copy.nb_records(), 6u);
  EXPECT_EQ(url_of(copy, 5), "u1");
  XmlNamespaceStack other;
  other = s;
  EXPECT_EQ(other.nb_records(), 6u);
  EXPECT_EQ(other.nb_scopes(), 2u);
  EXPECT_EQ(prefix_of(other, 5), "p");
}

TEST(XmlNamespaceStack, OutOfMemoryAnswersMinusOneAndKeepsTheTables) {
  // Fail the n-th allocation of a declaration that needs new teeth, for
  // n = 0, 1, ... until it goes through: a refused declaration answers -1
  // and leaves the three tables in step.
  bool done = false;
  for (long n = 0; n < 64 && !done; ++n) {
    XmlNamespaceStack s;
    for (uint32_t i = 0; i < 11; ++i) s.declare(String("p"), String("u"));  // 16 records
    const uint32_t before = s.nb_records();
    int32_t r;
    {
      AllocationFailureScope fail(n);
      r = s.declare(String("q"), String("v"));
    }
    EXPECT_EQ(s.nb_records(), s.nb_visible()) << n;
    if (r < 0) {
      EXPECT_EQ(s.nb_records(), before) << n;
    } else {
      EXPECT_EQ(r, 16) << n;
      done = f_injected_failures() >= 0;
    }
  }
  EXPECT_TRUE(done);
}

// ---- The parser's bindings ------------------------------------------------------------

struct Named {
  std::string name;
  std::string prefix;
  std::string url;
  int32_t index;
};

// Every element and attribute node of a parsed text with its binding.
std::vector<Named> bindings(const char* text, XmlParser* keep = nullptr) {
  XmlParser local;
  XmlParser& parser = keep ? *keep : local;
  ParsedString source(text, String::ENC_UTF8);
  source.reset();
  parser.parse(source);
  std::vector<Named> out;
  for (uint32_t i = 1; i < parser.nb_nodes(); ++i) {
    const XmlNode& n = parser.get_node(i);
    if (!n.is_element() && !n.is_attribute()) continue;
    out.push_back({utf8_of(n.is_attribute() ? n.attr_name : n.text),
                   utf8_of(parser.get_node_prefix(i)), utf8_of(parser.get_node_namespace(i)),
                   n.ns_index});
  }
  return out;
}

const Named& find(const std::vector<Named>& all, const std::string& name, size_t nth = 0) {
  for (const Named& n : all)
    if (n.name == name && nth-- == 0) return n;
  static const Named none{"", "", "", -2};
  return none;
}

TEST(XmlNamespaces, OnlyTheConverterBuildKeepsBindings) {
  const auto all = bindings("<p:a xmlns:p=\"u1\"><p:b/></p:a>");
  if (!kgConverterBuild) {
    for (const Named& n : all) EXPECT_EQ(n.index, -1) << n.name;
    return;
  }
  const Named& a = find(all, "p:a");
  const Named& b = find(all, "p:b");
  EXPECT_EQ(a.prefix, "p");
  EXPECT_EQ(a.url, "u1");
  EXPECT_EQ(a.index, b.index);
  EXPECT_EQ(find(all, "xmlns:p").index, 0);  // its own prefix is xmlns
}

TEST(XmlNamespaces, EdgeCasesOfTheScopes) {
  if (!kgConverterBuild) GTEST_SKIP() << "the reader's build keeps no bindings";
  struct Case {
    const char* text;
    const char* name;  // the node looked at (its first occurrence)
    const char* url;   // its URI
  };
  const Case cases[] = {
      // After the end tag of p:a, p:c is bound to nothing.
      {"<r><p:a xmlns:p=\"u1\"><p:b/></p:a><p:c/></r>", "p:c", ""},
      // A default namespace shared by a child without prefix.
      {"<a xmlns=\"u\"><b/></a>", "b", "u"},
      // An inner a rebinding p in its own scope; after it p is u1 again.
      {"<a xmlns:p=\"u1\"><a xmlns:p=\"u2\"/><p:x/></a>", "p:x", "u1"},
      // Nested elements of the scope's name raise and lower its depth.
      {"<d xmlns:p=\"u1\"><d><d/></d><p:x/></d>", "p:x", "u1"},
      // A document may bind a built-in prefix again inside its scope.
      {"<r xmlns:xml=\"mine\"><xml:x/></r>", "xml:x", "mine"},
      {"<r><idx:entry/></r>", "idx:entry", "idx"},
      // A prefix declared nowhere.
      {"<q:e/>", "q:e", ""},
      // An end tag of another element leaves the scope open.
      {"<a xmlns:p=\"u1\"><b></c></b><p:x/></a>", "p:x", "u1"},
  };
  for (const Case& c : cases) {
    const auto all = bindings(c.text);
    const Named& n = find(all, c.name);
    EXPECT_NE(n.index, -2) << c.text;
    EXPECT_EQ(n.url, c.url) << c.text;
  }
}

TEST(XmlNamespaces, DeclarationsReachTheElementAndItsEarlierAttributes) {
  if (!kgConverterBuild) GTEST_SKIP() << "the reader's build keeps no bindings";
  const auto all = bindings("<r xmlns=\"outer\"><e a=\"1\" xmlns=\"inner\" b=\"2\"/></r>");
  EXPECT_EQ(find(all, "e").url, "inner");
  EXPECT_EQ(find(all, "a").url, "inner");
  EXPECT_EQ(find(all, "b").url, "inner");
  EXPECT_EQ(find(all, "xmlns", 1).index, -1);  // the declaration itself
}

TEST(XmlNamespaces, LookupsByLocalNamePrefixAndUri) {
  if (!kgConverterBuild) GTEST_SKIP() << "the reader's build keeps no bindings";
  XmlParser parser;
  bindings("<r xmlns:IDX=\"x\" xmlns:epub=\"e\"><idx:Entry epub:type=\"t\" type=\"plain\"/></r>",
           &parser);
  uint32_t entry = XmlParser::kNoNode;
  for (uint32_t i = 0; i < parser.nb_nodes(); ++i)
    if (parser.get_node(i).is_element() && utf8_of(parser.get_node(i).text) == "idx:Entry")
      entry = i;
  ASSERT_NE(entry, XmlParser::kNoNode);
  EXPECT_TRUE(parser.is_node_named(entry, String("entry"), String("IDX")));
  EXPECT_FALSE(parser.is_node_named(entry, String("entry"), String("")));
  EXPECT_TRUE(parser.has_name_in_namespace(entry, String("ENTRY"), nullptr));
  const String x("X");
  const String y("y");
  EXPECT_TRUE(parser.has_name_in_namespace(entry, String("entry"), &x));
  EXPECT_FALSE(parser.has_name_in_namespace(entry, String("entry"), &y));
  String value;
  EXPECT_TRUE(parser.find_attribute(entry, String("type"), value, true, String("epub")));
  EXPECT_EQ(utf8_of(value), "t");
  EXPECT_TRUE(parser.find_attribute(entry, String("type"), value, true, String()));
  EXPECT_EQ(utf8_of(value), "plain");
  // Setting a new prefixed attribute resolves its prefix.
  EXPECT_TRUE(parser.set_attribute(entry, String("role"), String("a&b"), String("epub"), true));
  EXPECT_TRUE(parser.find_attribute(entry, String("role"), value, false, String("epub")));
  EXPECT_EQ(utf8_of(value), "a&amp;b");
  EXPECT_TRUE(parser.remove_attribute(entry, String("role"), String("epub")));
  EXPECT_FALSE(parser.find_attribute(entry, String("role"), value, false, String("epub")));
  // A node made after parsing resolves its prefix too, outside the
  // document's scopes: idx is the built-in binding again.
  const uint32_t made = parser.hook_new_node(entry, String("idx:orth"));
  EXPECT_EQ(utf8_of(parser.get_node_namespace(made)), "idx");
  EXPECT_EQ(parser.get_node(made).ns_index, 1);
  String written;
  parser.write_string(written, 0, String::ENC_UTF8, String());
  EXPECT_NE(utf8_of(written).find("<idx:Entry epub:type=\"t\""), std::string::npos);
}

// Lookups by name take a name without ":" as a local name in the
// converter's build; a name with ":" matches the written name in both.
TEST(XmlNamespaces, LookupsByNameTakeLocalNames) {
  XmlParser parser;
  bindings(
      "<opf:package xmlns:opf=\"o\" xmlns:dc=\"d\"><dc:Title opf:role=\"aut\">T</dc:Title>"
      "<dc:title>U</dc:title></opf:package>",
      &parser);
  uint32_t package = XmlParser::kNoNode;
  for (uint32_t i = 0; i < parser.nb_nodes(); ++i)
    if (parser.get_node(i).is_element() && utf8_of(parser.get_node(i).text) == "opf:package")
      package = i;
  ASSERT_NE(package, XmlParser::kNoNode);
  const bool local = kgConverterBuild;
  // find_node counts the children that answer to the name.
  const uint32_t first = parser.find_node(package, String("title"), 0);
  EXPECT_EQ(first != XmlParser::kNoNode, local);
  EXPECT_EQ(parser.find_node(package, String("TITLE"), 1) != XmlParser::kNoNode, local);
  EXPECT_EQ(parser.find_node(package, String("title"), 2), XmlParser::kNoNode);
  const uint32_t written = parser.find_node(package, String("dc:title"), 0);
  ASSERT_NE(written, XmlParser::kNoNode);
  if (local) {
    EXPECT_EQ(first, written);
  }
  EXPECT_EQ(parser.find_node(package, String("opf:title"), 0), XmlParser::kNoNode);
  String value;
  EXPECT_EQ(parser.find_attribute(written, String("role"), value, true), local);
  EXPECT_TRUE(parser.find_attribute(written, String("opf:role"), value, true));
  EXPECT_EQ(utf8_of(value), "aut");
  EXPECT_FALSE(parser.find_attribute(written, String("xx:role"), value, true));
  EXPECT_EQ(parser.find_node_text(package, String("title"), value, true), local);
  // Setting by local name changes the prefixed attribute in place; the
  // written name stays, so the markup keeps its prefix.
  if (local) {
    EXPECT_TRUE(parser.set_attribute(written, String("role"), String("ill"), false));
    EXPECT_TRUE(parser.find_attribute(written, String("opf:role"), value, false));
    EXPECT_EQ(utf8_of(value), "ill");
    String markup;
    parser.write_string(markup, 0, String::ENC_UTF8, String());
    EXPECT_NE(utf8_of(markup).find("<dc:Title opf:role=\"ill\">T</dc:Title>"), std::string::npos);
    EXPECT_TRUE(parser.remove_attribute(written, String("role")));
    EXPECT_FALSE(parser.find_attribute(written, String("opf:role"), value, false));
  }
}

TEST(XmlNamespaces, NameAnswers) {
  struct Case {
    const char* written;
    const char* asked;
    bool converter;  // the converter's build; the reader's matches whole names
  };
  const Case cases[] = {
      {"dc:title", "TITLE", true},
      {"dc:title", "DC:Title", true},
      {"title", "title", true},
      {"title", "dc:title", false},
      {"dc:titles", "title", false},
      {"dc:xtitle", "title", false},
      {"a:b:title", "title", false},
      {"a:b:title", "b:title", false},
      {"a:b:title", "A:B:TITLE", true},
      {"x:title", "y:title", false},
      {"x:", "", true},
      {"", "", true},
      {"opf:role", "role", true},
      {"caf\xc3\xa9:n", "n", true},
      {"n:caf\xc3\xa9", "CAF\xc3\xa9", true},
  };
  for (const Case& c : cases) {
    const String written(c.written, String::ENC_UTF8);
    const String asked(c.asked, String::ENC_UTF8);
    const bool whole =
        std::string(c.written).size() == std::string(c.asked).size() && written == asked;
    EXPECT_EQ(XmlParser::name_answers(written, asked), kgConverterBuild ? c.converter : whole)
        << c.written << " / " << c.asked;
  }
  // Names in different encodings take the general path.
  String latin;
  latin.copy("dc:caf\xe9", 7, 1252);
  latin.select_all();
  EXPECT_EQ(XmlParser::name_answers(latin, String("caf\xc3\xa9", String::ENC_UTF8)),
            kgConverterBuild);
  EXPECT_TRUE(XmlParser::name_answers(latin, String("dc:caf\xc3\xa9", String::ENC_UTF8)));
}

}  // namespace

namespace {

// ---- Marks --------------------------------------------------------------------------------

// The steps of a text, separated by spaces.
std::vector<std::string> split_steps(const std::string& steps) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < steps.size()) {
    size_t end = steps.find(' ', at);
    if (end == std::string::npos) end = steps.size();
    out.push_back(steps.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

// Runs "d:P=U" (declare), "f:P" (find_prefix), "o:T" (open_tag) and
// "c:T" (close_tag) steps, separated by spaces.
void run_steps(XmlNamespaceStack& s, const std::string& steps) {
  for (const std::string& step : split_steps(steps)) {
    if (step.size() < 2) continue;
    const std::string arg = step.substr(2);
    switch (step[0]) {
      case 'd': {
        const size_t eq = arg.find('=');
        (void)s.declare(String(arg.substr(0, eq).c_str()), String(arg.substr(eq + 1).c_str()));
        break;
      }
      case 'f':
        (void)s.find_prefix(String(arg.c_str()));
        break;
      case 'o':
        (void)s.open_tag(String(arg.c_str()));
        break;
      case 'c':
        s.close_tag(String(arg.c_str()));
        break;
    }
  }
}

// What the stack shows: its sizes, its scope start (with_start) and every
// record.
std::string shown(const XmlNamespaceStack& s, bool with_start = true) {
  std::string out = std::to_string(s.nb_records()) + "/" + std::to_string(s.nb_visible()) + "/" +
                    std::to_string(s.nb_scopes());
  if (with_start) out += "/" + std::to_string(s.get_scope_start());
  for (uint32_t i = 0; i < s.nb_records(); ++i) out += " " + prefix_of(s, i) + "=" + url_of(s, i);
  return out;
}

TEST(XmlNamespaceStack, RewindGivesWhatACopyTakenAtTheMarkGives) {
  // The document up to its body's start tag, as the version-7 parser sees
  // it; then what the rest of the document may do before the rewind.
  // The second opens its html twice, so closing one after the mark lowers
  // a scope's depth without dropping it.
  const char* const heads[] = {"d:=xhtml o:html o:head c:head d:epub=ops o:body",
                               "d:=xhtml o:html o:html d:epub=ops o:body"};
  const char* const after_mark[] = {
      "",
      "o:p c:p c:body c:html",
      "c:body c:html d:=other o:html d:m=math o:math c:math o:body o:p",
      "f:svg d:svg=s o:svg f:xlink d:xlink=l o:g c:g c:svg c:body c:html c:html",
      "o:div o:div d:a=1 o:span c:span c:div c:div c:body d:b=2 o:x d:c=3 o:y o:z",
      "c:html c:html c:html d:q=1 o:q d:r=2 o:r d:s=3 o:s d:t=4 o:t d:u=5 o:u d:v=6 o:v "
      "d:w=7 o:w d:x=8 o:x d:y=9 o:y d:z=10 o:z d:aa=11 o:aa d:bb=12 o:bb d:cc=13 o:cc "
      "d:dd=14 o:dd d:ee=15 o:ee d:ff=16 o:ff d:gg=17 o:gg",
  };
  // What the second pass does after the rewind, step by step (closing
  // first: a prefix found but unknown opens a scope that closes nothing).
  const std::string probe =
      "c:body c:html f: c:html f: o:p f:q d:r=v o:r c:r c:p f:epub d:epub=x o:a c:a";
  for (const char* head : heads)
    for (const char* steps : after_mark) {
      SCOPED_TRACE(std::string(head) + " | " + steps);
      XmlNamespaceStack s;
      run_steps(s, "d:=earlier o:html o:body c:body");  // an earlier document's leftovers
      run_steps(s, head);
      XmlNamespaceStack copy;
      copy = s;
      const XmlNamespaceStack::Mark mark = s.mark();
      run_steps(s, steps);
      ASSERT_TRUE(s.rewind(mark));
      // The scope start stays as the rest of the document left it.
      EXPECT_EQ(shown(s, false), shown(copy, false));
      for (const std::string& step : split_steps(probe)) {
        run_steps(s, step);
        run_steps(copy, step);
        ASSERT_EQ(shown(s), shown(copy)) << "after " << step;
      }
    }
}

TEST(XmlNamespaceStack, OnlyTheLastMarkRewinds) {
  XmlNamespaceStack s;
  run_steps(s, "d:=xhtml o:html");
  EXPECT_FALSE(s.rewind(XmlNamespaceStack::Mark{}));
  const XmlNamespaceStack::Mark first = s.mark();
  run_steps(s, "d:a=1 o:a");
  const XmlNamespaceStack::Mark second = s.mark();
  run_steps(s, "d:b=2 o:b");
  EXPECT_FALSE(s.rewind(first));
  ASSERT_TRUE(s.rewind(second));
  EXPECT_EQ(s.nb_records(), 7u);
  EXPECT_FALSE(s.rewind(second));  // a mark rewinds once
  // An assignment replaces the tables the mark speaks of.
  const XmlNamespaceStack::Mark third = s.mark();
  XmlNamespaceStack other;
  s = other;
  EXPECT_FALSE(s.rewind(third));
  EXPECT_EQ(s.nb_records(), 5u);
}

}  // namespace
