// The built-in HTML and book DTDs: their model against the documented
// table, and the repairs they make, as a table of cases (markup in,
// repaired tree and repair events out).
#include <gtest/gtest.h>

#include <string>

#include "DtdTestSupport.h"
#include "Foundation/BuiltinDtds.h"

namespace {

using dtdtest::expect_events;
using dtdtest::parse_with;

struct ElementRow {
  const char* name;
  int level;
  const char* implicit_parent;  // "" for none
};

// Every HTML element with its final level and implicit parent, in index
// order from 2.
const ElementRow kHtmlRows[] = {
    {"sub", 0, "body"},      {"sup", 0, "body"},      {"span", 0, "body"},
    {"bdo", 0, "body"},      {"basefont", 0, "body"}, {"font", 0, "body"},
    {"br", 0, "body"},       {"body", 0, "html"},     {"address", 1, "body"},
    {"div", 3, "body"},      {"center", 1, "body"},   {"a", 0, "body"},
    {"map", 0, "body"},      {"area", 0, ""},         {"link", 0, "head"},
    {"img", 0, "body"},      {"object", 0, "body"},   {"param", 0, ""},
    {"applet", 0, "body"},   {"hr", 1, "body"},       {"p", 1, "body"},
    {"pre", 1, "body"},      {"q", 0, "body"},        {"blockquote", 1, "body"},
    {"ins", 0, "body"},      {"del", 0, "body"},      {"dl", 1, "body"},
    {"dt", 0, ""},           {"dd", 0, ""},           {"ol", 1, "body"},
    {"ul", 1, "body"},       {"dir", 1, "body"},      {"menu", 1, "body"},
    {"li", 0, ""},           {"form", 2, "body"},     {"label", 0, "body"},
    {"input", 0, "body"},    {"select", 0, "body"},   {"optgroup", 0, ""},
    {"option", 0, ""},       {"textarea", 0, "body"}, {"fieldset", 1, "body"},
    {"legend", 0, ""},       {"button", 0, "body"},   {"table", 3, "body"},
    {"caption", 0, ""},      {"thead", 2, ""},        {"tfoot", 2, ""},
    {"tbody", 2, ""},        {"colgroup", 0, ""},     {"col", 0, ""},
    {"tr", 2, "tbody"},      {"th", 2, "tr"},         {"td", 2, "tr"},
    {"frameset", 0, "html"}, {"frame", 0, ""},        {"iframe", 0, "body"},
    {"noframes", 1, "body"}, {"head", 0, "html"},     {"title", 0, "head"},
    {"isindex", 1, "body"},  {"base", 0, "head"},     {"meta", 0, "head"},
    {"style", 0, "head"},    {"script", 0, "body"},   {"noscript", 1, "body"},
    {"html", 0, ""},         {"tt", 0, "body"},       {"i", 0, "body"},
    {"b", 0, "body"},        {"u", 0, "body"},        {"s", 0, "body"},
    {"strike", 0, "body"},   {"big", 0, "body"},      {"small", 0, "body"},
    {"em", 0, "body"},       {"strong", 0, "body"},   {"dfn", 0, "body"},
    {"code", 0, "body"},     {"samp", 0, "body"},     {"kbd", 0, "body"},
    {"var", 0, "body"},      {"cite", 0, "body"},     {"abbr", 0, "body"},
    {"acronym", 0, "body"},  {"h1", 1, "body"},       {"h2", 1, "body"},
    {"h3", 1, "body"},       {"h4", 1, "body"},       {"h5", 1, "body"},
    {"h6", 1, "body"},
};

const ElementRow kBookRows[] = {
    {"qlv:pagebreak", 1, "body"},
    {"qlv:nu", 0, "body"},
    {"qlv:section", 1, "body"},
    {"qlv:frameset", 1, "body"},
    {"qlv:slave-frame", 1, "body"},
    {"idx:entry", 1, "body"},
    {"idx:orth", 0, ""},
    {"idx:key", 0, ""},
    {"idx:short", 0, ""},
    {"idx:gramgrp", 0, ""},
    {"loghost", 0, "body"},
};

void expect_rows(const DTD& dtd, const ElementRow* rows, uint32_t count, uint32_t first) {
  for (uint32_t i = 0; i < count; ++i) {
    const DTDElement* e = dtd.get_element_at(first + i);
    ASSERT_NE(e, nullptr) << rows[i].name;
    EXPECT_EQ(xmltest::text_of(e->get_name()), rows[i].name);
    EXPECT_EQ(e->get_level(), rows[i].level) << rows[i].name;
    const DTDElement* parent = e->get_implicit_parent();
    EXPECT_EQ(parent ? xmltest::text_of(parent->get_name()) : "", rows[i].implicit_parent)
        << rows[i].name;
    EXPECT_EQ(dtd.get_element(e->get_name()), e) << rows[i].name;
  }
}

TEST(BuiltinDtds, HtmlModelMatchesItsTable) {
  HTMLDTD dtd(true);
  dtd.build();
  ASSERT_EQ(dtd.get_element_count(), 93u);
  EXPECT_EQ(xmltest::text_of(dtd.get_element_at(0)->get_name()), "#cdata");
  EXPECT_EQ(xmltest::text_of(dtd.get_pcdata_element()->get_implicit_parent()->get_name()), "body");
  expect_rows(dtd, kHtmlRows, sizeof kHtmlRows / sizeof kHtmlRows[0], 2);
  ASSERT_NE(dtd.get_top_element(), nullptr);
  EXPECT_EQ(xmltest::text_of(dtd.get_top_element()->get_name()), "html");
  const auto idx = [&dtd](const char* n) {
    return static_cast<uint32_t>(dtd.get_element(String(n))->get_index());
  };
  // Cells: allowed, excluded (final, also over a later entry), ignored.
  EXPECT_EQ(dtd.get_cell(idx("table"), idx("tr")), kDtdOneOrMore);
  EXPECT_EQ(dtd.get_cell(idx("a"), idx("a")), kDtdExcluded);
  EXPECT_EQ(dtd.get_cell(idx("pre"), idx("img")), kDtdExcluded);
  EXPECT_EQ(dtd.get_cell(idx("pre"), idx("b")), kDtdAny);
  EXPECT_EQ(dtd.get_cell(idx("button"), idx("input")), kDtdExcluded);
  EXPECT_EQ(dtd.get_cell(idx("table"), idx("div")), kDtdIgnored);
  EXPECT_EQ(dtd.get_cell(idx("tr"), idx("div")), kDtdIgnored);
  EXPECT_EQ(dtd.get_cell(idx("p"), idx("div")), kDtdNotAllowed);
  EXPECT_EQ(dtd.get_cell(idx("head"), idx("title")), kDtdOne);
  EXPECT_TRUE(dtd.get_element(String("li"))->is_end_optional());
  EXPECT_TRUE(dtd.get_element(String("br"))->is_empty());
  EXPECT_TRUE(dtd.get_element(String("tbody"))->is_implicit());
}

TEST(BuiltinDtds, BookModelAddsItsElementsFirst) {
  QuillstaveDTD dtd(true);
  dtd.build();
  ASSERT_EQ(dtd.get_element_count(), 104u);
  expect_rows(dtd, kBookRows, sizeof kBookRows / sizeof kBookRows[0], 2);
  expect_rows(dtd, kHtmlRows, sizeof kHtmlRows / sizeof kHtmlRows[0], 13);
  const DTDEntity* inl = dtd.get_entity(HTMLDTD::ENT_INLINE);
  EXPECT_TRUE(inl->has_sub_element(dtd.get_element(String("loghost"))));
  EXPECT_TRUE(
      dtd.get_entity(HTMLDTD::ENT_FLOW)->has_sub_element(dtd.get_element(String("qlv:section"))));
  EXPECT_FALSE(
      dtd.get_entity(HTMLDTD::ENT_FLOW)->has_sub_element(dtd.get_element(String("idx:orth"))));
}

TEST(BuiltinDtds, CanCloseFollowsLevels) {
  HTMLDTD dtd(true);
  dtd.build();
  const auto el = [&dtd](const char* n) { return dtd.get_element(String(n)); };
  // A form closes only end-optional elements below level 2 at a start tag.
  EXPECT_TRUE(dtd.can_close(el("p"), el("form"), true));
  EXPECT_FALSE(dtd.can_close(el("td"), el("form"), true));
  EXPECT_FALSE(dtd.can_close(el("div"), el("form"), true));
  EXPECT_FALSE(dtd.can_close(el("div"), el("form"), false));
  EXPECT_TRUE(dtd.can_close(el("span"), el("form"), false));
  EXPECT_TRUE(dtd.can_close(el("table"), el("table"), true));
  EXPECT_FALSE(dtd.can_close(el("b"), nullptr, true));
  EXPECT_TRUE(dtd.can_close(el("li"), nullptr, true));
  EXPECT_TRUE(dtd.can_close(el("b"), el("div"), true));
  EXPECT_FALSE(dtd.can_close(el("b"), el("i"), true));
  EXPECT_TRUE(dtd.can_close(el("b"), el("i"), false));
}

struct RepairCase {
  bool book;     // QuillstaveDTD instead of HTMLDTD
  bool implied;  // implied parents
  const char* markup;
  const char* tree;
  const char* events;
};

// Markup in, repaired tree and repair events out. "<html><body>" around a
// case keeps the implied html and body out of its events.
const RepairCase kRepairs[] = {
    // A td directly in a table gets an implied tr; a tr needs no tbody.
    {false, true, "<html><body><table><td>x</td></table></body></html>",
     "html{body{table{tr{td{'x'}}}}}", "w18:tr w19:tr"},
    {false, true, "<html><body><table><tr><td>x</table></body></html>",
     "html{body{table{tr{td{'x'}}}}}", "w19:td w19:tr"},
    // A first tag p opens html then body; without implied parents it stays
    // at the root.
    {false, true, "<p>x", "html{body{p{'x'}}}", "w18:html w18:body w19:p w19:body w19:html"},
    {false, false, "<p>x", "p{'x'}", "w19:p"},
    // A new p closes the open one.
    {false, true, "<html><body><p>a<p>b</p></body></html>", "html{body{p{'a'} p{'b'}}}", "w19:p"},
    // The end tag of ul closes the open li.
    {false, true, "<html><body><ul><li>x</ul></body></html>", "html{body{ul{li{'x'}}}}", "w19:li"},
    // div does not yield to the end tag of form: out of order, form marked;
    // the end tag of div then closes both.
    {false, true, "<html><body><form><div>x</form>y</div>z</body></html>",
     "html{body{form{div{'x' 'y'}} 'z'}}", "e37:form"},
    // i yields to the end tag of b with an error.
    {false, true, "<html><body><b><i>x</b>y</body></html>", "html{body{b{i{'x'}} 'y'}}", "e33:i"},
    // An end tag with no open node of its name.
    {false, true, "<html><body><div>x</p></div></body></html>", "html{body{div{'x'}}}", "e36:p"},
    // A div directly in table or tr is dropped, silently; what follows goes
    // into the table or tr; its "/>" does not close the tr.
    {false, true, "<html><body><table><div>x</div></table></body></html>", "html{body{table{'x'}}}",
     "e36:div"},
    {false, true, "<html><body><table><tr><div class='c'/>y</tr></table></body></html>",
     "html{body{table{tr{'y'}}}}", ""},
    // Tag names that differ in ASCII case find the same element.
    {false, true, "<HTML><Body><P>x</p></BODY></html>", "HTML{Body{P{'x'}}}", ""},
    // A li outside any list: invalid parent with implied parents; without
    // them it closes body and html and goes to the root.
    {false, true, "<html><body><li>x</body></html>", "html{body{li{'x'}}}", "e35:li w19:li"},
    {false, false, "<html><body><li>x", "html{body{}} li{'x'}", "w19:body w19:html w19:li"},
    // An unknown element is kept and accepts anything.
    {false, true, "<html><body><zz><td>x</zz></body></html>", "html{body{zz{td{'x'}}}}",
     "e34:zz w19:td"},
    // A form closes an open p; inside a td it opens there.
    {false, true, "<html><body><p>a<form>b</form></body></html>", "html{body{p{'a'} form{'b'}}}",
     "w19:p"},
    {false, true, "<html><body><table><tr><td><form>b</form></td></tr></table></body></html>",
     "html{body{table{tr{td{form{'b'}}}}}}", ""},
    // A block element closes an open inline one (level), with an error.
    {false, true, "<html><body><b>x<table><tr><td>y</td></tr></table></body></html>",
     "html{body{b{'x'} table{tr{td{'y'}}}}}", "e33:b"},
    // style and script hold raw text; empty elements close at once.
    {false, true, "<html><head><style>p<b>x</b></style></head><body>a<br>b</body></html>",
     "html{head{style{'p<b>x</b>'}} body{'a' br/ 'b'}}", ""},
    {false, true, "<html><body><script>if (a<b) x();</script></body></html>",
     "html{body{script{'if (a<b) x();'}}}", ""},
    // Book tags: a page break closes an open p; idx:orth outside an entry.
    {true, true, "<html><body><p>a<qlv:pagebreak/>b</body></html>",
     "html{body{p{'a'} qlv:pagebreak/ 'b'}}", "w19:p"},
    {true, true, "<html><body><idx:orth>w</idx:orth></body></html>", "html{body{idx:orth{'w'}}}",
     "e35:idx:orth"},
    {true, true, "<html><body><idx:entry><idx:orth>w</idx:orth></idx:entry></body></html>",
     "html{body{idx:entry{idx:orth{'w'}}}}", ""},
};

TEST(BuiltinDtds, RepairsMarkup) {
  HTMLDTD html(true);
  HTMLDTD html_flat(false);
  QuillstaveDTD book(true);
  QuillstaveDTD book_flat(false);
  html.build();
  html_flat.build();
  book.build();
  book_flat.build();
  for (const RepairCase& c : kRepairs) {
    DTD& dtd = c.book ? (c.implied ? static_cast<DTD&>(book) : book_flat)
                      : (c.implied ? static_cast<DTD&>(html) : html_flat);
    const dtdtest::Outcome got = parse_with(dtd, c.markup);
    EXPECT_EQ(got.tree, c.tree) << c.markup;
    expect_events(got, c.events, c.markup);
  }
}

TEST(BuiltinDtds, RepairedTreeIsWrittenBalanced) {
  HTMLDTD dtd(true);
  dtd.build();
  XmlParser parser;
  parser.set_dtd(&dtd);
  ParsedString text;
  xmltest::parse_utf8(parser, text, "<p>a<p>b<table><td>c</table>", XmlParser::PARSE_XML);
  String out;
  parser.write_string(out, 0, String::ENC_UTF8, String());
  EXPECT_EQ(xmltest::utf8_of(out),
            "<html><body><p>a</p><p>b</p><table><tr><td>c</td></tr></table></body></html>");
}

TEST(BuiltinDtds, OneDtdServesParsersInTurn) {
  HTMLDTD dtd(true);
  dtd.build();
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(parse_with(dtd, "<table><td>x").tree, "html{body{table{tr{td{'x'}}}}}");
}

}  // namespace
