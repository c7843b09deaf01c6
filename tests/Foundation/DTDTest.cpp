// The generic DTD model: build (indexes, topmost, top element, nesting table
// with overrides and final exclusions), name lookup, the cost of placing an
// element, and repair with hand-made models, including implied parents that
// form a cycle and long implied chains over a deep stack.
#include <gtest/gtest.h>

#include <string>

#include "DtdTestSupport.h"
#include "Foundation/DTD.h"

namespace {

using dtdtest::expect_events;
using dtdtest::parse_with;

// doc holds sec (implicit, end optional) and item; sec holds the group
// %inl (item, note); note excludes itself at any depth; item may not hold
// note (a later entry overrides an earlier one, but not an exclusion).
class SmallDtd : public DTD {
 public:
  explicit SmallDtd(bool implied) : DTD(implied) {}
  void build() override {
    inl_ = new DTDEntity(*this, "%inl");
    doc_ = new DTDElement(*this, "Doc", false, false, false);
    sec_ = new DTDElement(*this, "sec", true, true, false);
    item_ = new DTDElement(*this, "item", false, true, false);
    note_ = new DTDElement(*this, "note", false, false, false);
    brk_ = new DTDElement(*this, "brk", false, true, true);
    inl_->add(item_);
    inl_->add(note_);
    doc_->add(sec_, kDtdOneOrMore);
    doc_->add(brk_, kDtdAny);
    sec_->add(inl_, kDtdAny);
    sec_->add(get_pcdata_element_mutable(), kDtdAny);
    note_->add(note_, kDtdExcluded);
    note_->add(inl_, kDtdAny);  // does not override the exclusion
    item_->add(inl_, kDtdAny);
    item_->add(note_, kDtdNotAllowed);
    item_->add(get_pcdata_element_mutable(), kDtdAny);
    note_->add(get_pcdata_element_mutable(), kDtdAny);
    DTD::build();
  }
  DTDElement* get_pcdata_element_mutable() { return pcdata_element(); }
  DTDEntity* inl_ = nullptr;
  DTDElement *doc_ = nullptr, *sec_ = nullptr, *item_ = nullptr, *note_ = nullptr, *brk_ = nullptr;
};

TEST(DTD, BuildIndexesTopAndNestingTable) {
  SmallDtd dtd(true);
  dtd.build();
  ASSERT_EQ(dtd.get_element_count(), 7u);
  EXPECT_EQ(dtd.get_cdata_element()->get_index(), 0);
  EXPECT_EQ(dtd.get_pcdata_element()->get_index(), 1);
  EXPECT_EQ(dtd.doc_->get_index(), 2);
  EXPECT_EQ(dtd.brk_->get_index(), 6);
  EXPECT_EQ(xmltest::text_of(dtd.doc_->get_name()), "doc");  // lower-cased
  EXPECT_EQ(dtd.get_top_element(), dtd.doc_);
  EXPECT_TRUE(dtd.doc_->is_topmost());
  EXPECT_FALSE(dtd.item_->is_topmost());  // reached through an entity
  // Implicit parents come from implicit elements' content.
  EXPECT_EQ(dtd.item_->get_implicit_parent(), dtd.sec_);
  EXPECT_EQ(dtd.note_->get_implicit_parent(), dtd.sec_);
  EXPECT_EQ(dtd.sec_->get_implicit_parent(), nullptr);
  const auto cell = [&dtd](const DTDElement* p, const DTDElement* c) {
    return dtd.get_cell(p->get_index(), c->get_index());
  };
  EXPECT_EQ(cell(dtd.doc_, dtd.sec_), kDtdOneOrMore);
  EXPECT_EQ(cell(dtd.doc_, dtd.item_), kDtdNotAllowed);
  EXPECT_EQ(cell(dtd.note_, dtd.note_), kDtdExcluded);
  EXPECT_EQ(cell(dtd.note_, dtd.item_), kDtdAny);
  EXPECT_EQ(cell(dtd.item_, dtd.note_), kDtdNotAllowed);  // later entry wins
  EXPECT_EQ(dtd.get_cell(99, 0), kDtdNotAllowed);
  EXPECT_EQ(dtd.get_element_at(99), nullptr);
  EXPECT_TRUE(dtd.inl_->has_sub_element(dtd.note_));
  EXPECT_FALSE(dtd.inl_->has_sub_element(dtd.sec_));
  dtd.build();  // a second build changes nothing
  EXPECT_EQ(dtd.get_element_count(), 7u);
}

TEST(DTD, NamesMatchWithoutAsciiCase) {
  SmallDtd dtd(true);
  dtd.build();
  EXPECT_EQ(dtd.get_element(String("DOC")), dtd.doc_);
  EXPECT_EQ(dtd.get_element(String("Item")), dtd.item_);
  EXPECT_EQ(dtd.get_element(String("ite")), nullptr);
  EXPECT_EQ(dtd.get_element(String("items")), nullptr);
  EXPECT_EQ(dtd.get_element(String("")), nullptr);
  EXPECT_EQ(dtd.get_element(String("#PCDATA")), dtd.get_pcdata_element());
}

struct Case {
  bool implied;
  const char* markup;
  const char* tree;
  const char* events;
};

TEST(DTD, RepairsWithAHandMadeModel) {
  const Case cases[] = {
      // item needs its implied sec; the empty brk closes at once.
      {true, "<doc><item>a</item><brk>b</doc>", "doc{sec{item{'a'}} brk/ 'b'}", "w18:sec w19:sec"},
      // note may not nest in note at any depth: the inner one closes the
      // open item and note first.
      {true, "<doc><sec><note>a<item>b<note>c</note></note></sec></doc>",
       "doc{sec{note{'a' item{'b'}} note{'c'}}}", "w19:item e33:note e36:note"},
      // Without implied parents nothing is opened for item.
      {false, "<doc><item>a</item></doc>", "doc{item{'a'}}", "e35:item"},
  };
  SmallDtd implied(true);
  SmallDtd flat(false);
  implied.build();
  flat.build();
  for (const Case& c : cases) {
    const dtdtest::Outcome got = parse_with(c.implied ? implied : flat, c.markup);
    EXPECT_EQ(got.tree, c.tree) << c.markup;
    expect_events(got, c.events, c.markup);
  }
}

// a and b are each other's implicit parent; neither may go in root.
class CycleDtd : public DTD {
 public:
  CycleDtd() : DTD(true) {}
  void build() override {
    root_ = new DTDElement(*this, "root", false, false, false);
    a_ = new DTDElement(*this, "a", true, true, false);
    b_ = new DTDElement(*this, "b", true, true, false);
    c_ = new DTDElement(*this, "c", false, false, false);
    a_->add(b_, kDtdAny);
    b_->add(a_, kDtdAny);
    a_->add(c_, kDtdAny);
    DTD::build();
  }
  DTDElement *root_ = nullptr, *a_ = nullptr, *b_ = nullptr, *c_ = nullptr;
};

TEST(DTD, ImpliedParentsInACycleEnd) {
  CycleDtd dtd;
  dtd.build();
  EXPECT_EQ(dtd.a_->get_implicit_parent(), dtd.b_);
  EXPECT_EQ(dtd.b_->get_implicit_parent(), dtd.a_);
  // c needs a, which needs b, which needs a ...: impossible, reported, and
  // the tag is kept under root.
  const dtdtest::Outcome got = parse_with(dtd, "<root><c>x</c></root>");
  EXPECT_EQ(got.tree, "root{c{'x'}}");
  expect_events(got, "e35:c", "cycle");
  // Nothing open: no element is topmost but root, so the same.
  XmlParser parser;
  EXPECT_EQ(dtd.find_valid_parent(parser, -1, dtd.c_), DTD::kImpossible);
  EXPECT_EQ(dtd.find_valid_parent(parser, -1, dtd.root_), 0);
  EXPECT_EQ(dtd.find_valid_parent(parser, -1, nullptr), DTD::kImpossible);
}

// A chain of 40 implicit elements k0 <- k1 <- ... <- k39 (each the implicit
// parent of the one before); top holds k39 and end-optional fillers that
// hold nothing. Placing k0 under many fillers weighs, at every depth,
// implied opens against closes: computed naively this grows exponentially.
class ChainDtd : public DTD {
 public:
  static constexpr int kChain = 40;
  explicit ChainDtd(bool k39_allowed) : DTD(true), allowed_(k39_allowed) {}
  void build() override {
    top_ = new DTDElement(*this, "top", false, false, false);
    filler_ = new DTDElement(*this, "f", false, true, false);
    for (int i = 0; i < kChain; ++i)
      chain_[i] = new DTDElement(*this, ("k" + std::to_string(i)).c_str(), true, true, false);
    for (int i = 1; i < kChain; ++i) chain_[i]->add(chain_[i - 1], kDtdAny);
    top_->add(filler_, kDtdAny);
    filler_->add(filler_, kDtdAny);
    if (allowed_) top_->add(chain_[kChain - 1], kDtdAny);
    DTD::build();
  }
  bool allowed_;
  DTDElement* top_ = nullptr;
  DTDElement* filler_ = nullptr;
  DTDElement* chain_[kChain] = {};
};

std::string nested_fillers(int n) {
  std::string s = "<top>";
  for (int i = 0; i < n; ++i) s += "<f>";
  return s + "<k0>x";
}

TEST(DTD, LongImpliedChainOverADeepStackIsLinear) {
  ChainDtd dtd(true);
  dtd.build();
  // 40 fillers closed (cost 40), then 39 implied opens (k39 .. k1).
  const dtdtest::Outcome got = parse_with(dtd, nested_fillers(40).c_str());
  std::string tree = "k0{'x'}";
  for (int i = 1; i < ChainDtd::kChain; ++i) tree = "k" + std::to_string(i) + "{" + tree + "}";
  std::string fillers = "f{}";
  for (int i = 1; i < 40; ++i) fillers = "f{" + fillers + "}";
  EXPECT_EQ(got.tree, "top{" + fillers + " " + tree + "}");
  EXPECT_EQ(got.warning, dtdtest::variant_code('w', 18) == 18 ? 19 : 4002);

  ChainDtd nowhere(false);
  nowhere.build();
  // k39 fits nowhere: k0 is impossible and kept under the innermost filler.
  const dtdtest::Outcome lost = parse_with(nowhere, nested_fillers(40).c_str());
  EXPECT_NE(lost.tree.find("f{k0{'x'}}"), std::string::npos);
#ifndef FRAMEWORK_CONVERTER
  EXPECT_EQ(lost.events.substr(0, 7), "e35:k0 ");
#endif
}

// 20,000 open fillers closed for one element: the costs are computed once
// for the stack, not once per closed node (that took minutes). The tree is
// walked here without recursion.
TEST(DTD, DeepStackIsHandledWithoutRecursion) {
  ChainDtd dtd(true);
  dtd.build();
  XmlParser parser;
  parser.set_dtd(&dtd);
  ParsedString text;
  const std::string markup = nested_fillers(20000);
  xmltest::parse_utf8(parser, text, markup.c_str(), XmlParser::PARSE_XML);
  const XmlNode& root = parser.get_node(0);
  ASSERT_EQ(root.nb_children(), 1u);
  const XmlNode& top = parser.get_node(root.child(0));
  ASSERT_EQ(top.nb_children(), 2u);  // the closed fillers, then k39
  uint32_t depth = 0;
  for (uint32_t n = top.child(0); parser.get_node(n).nb_children() > 0;
       n = parser.get_node(n).child(0))
    ++depth;
  EXPECT_EQ(depth + 1, 20000u);
  uint32_t n = top.child(1);
  for (int i = ChainDtd::kChain - 1; i >= 0; --i) {
    const XmlNode& node = parser.get_node(n);
    ASSERT_EQ(xmltest::utf8_of(node.text), "k" + std::to_string(i));
    ASSERT_EQ(node.nb_children(), 1u);
    n = node.child(0);
  }
  EXPECT_EQ(xmltest::utf8_of(parser.get_node(n).text), "x");
}

TEST(DTD, CostsOfPlacingAnElement) {
  SmallDtd dtd(true);
  dtd.build();
  XmlParser parser;
  parser.set_dtd(&dtd);
  ParsedString tag;
  tag.copy("doc", 3, String::ENC_UTF8);
  tag.select_all();
  EXPECT_FALSE(dtd.open_node(parser, tag, XmlParser::kNoNode));  // doc open at depth 0
  EXPECT_EQ(dtd.find_valid_parent(parser, 0, dtd.sec_), 0);
  EXPECT_EQ(dtd.find_valid_parent(parser, 0, dtd.item_), 1);  // through sec
  EXPECT_EQ(dtd.find_valid_parent(parser, -1, dtd.doc_), 0);
  EXPECT_EQ(dtd.find_valid_parent(parser, -1, dtd.item_), DTD::kImpossible);
  EXPECT_EQ(dtd.find_valid_parent(parser, 0, nullptr), DTD::kImpossible);
}

}  // namespace
