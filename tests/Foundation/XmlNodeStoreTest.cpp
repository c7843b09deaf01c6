/*
 * Builds small node trees by hand and checks how the parser stores, walks, searches, moves,
 * deletes and verifies them, then does the same for the child list and attribute name inside a
 * node. Nodes are named by their index in the parser's table: slot 0 is the document root, and
 * helpers such as elem and text return the index of the node they add. Several tests damage links
 * directly through get_node to see that walks and checks still end. Others make allocations fail
 * through a global switch, which has to be set back to -1 before code that is meant to succeed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Foundation/Memory.h"
#include "Foundation/XmlParser.h"
#include "XmlTestTree.h"

using namespace xmltest;

namespace {

// One value serves as the end of a walk, a failed lookup and the parent of the root.
constexpr uint32_t kNo = XmlParser::kNoNode;

// Every node a walk returns, in order.
std::vector<uint32_t> walk(const XmlParser& p, uint32_t from, bool deep, XmlNode::ENodeType type) {
  std::vector<uint32_t> out;
  XmlParser::Iterator it;
  // The iterator takes the depth and the filter anew at each step, so both calls must be given the
  // same pair to stay on one walk.
  for (uint32_t n = p.first_subnode(it, deep, from, type); n != kNo;
       n = it.get_next_node(deep, type))
    out.push_back(n);
  EXPECT_EQ(it.get_current_node(), kNo);
  return out;
}

// Element a holding attribute x, empty element b and text t; then element c.
struct SampleTree {
  XmlParser p;
  uint32_t a, x, b, t, c;
  // Slots are given out in creation order, so a is 1, x is 2, b is 3, t is 4 and c is 5. That is
  // also the pre-order of the tree, and tests below use some of these numbers directly.
  SampleTree() {
    a = elem(p, 0, "a");
    x = attr(p, a, "x", "1");
    b = empty_elem(p, a, "b");
    t = text(p, a, "t");
    c = elem(p, 0, "c");
  }
};

TEST(XmlNodeStore, NewParserHoldsTheLoneRoot) {
  XmlParser p;
  EXPECT_EQ(p.nb_nodes(), 1u);
  EXPECT_TRUE(p.is_empty());
  // The root itself does not count as the base node; without an element under it there is none.
  EXPECT_EQ(p.get_xml_base_node(), kNo);
  const XmlNode& root = p.get_node(0);
  EXPECT_EQ(root.type, XmlNode::NODE_DOCUMENT);
  EXPECT_EQ(root.parent, kNo);
  EXPECT_EQ(root.nb_children(), 0u);
  EXPECT_EQ(p.get_mode(), XmlParser::PARSE_XML);
  EXPECT_EQ(p.get_target_encoding(), String::ENC_NONE);
  EXPECT_EQ(p.get_progress_task(), nullptr);
  EXPECT_EQ(p.get_dtd(), nullptr);
  EXPECT_TRUE(p.is_ok());
}

TEST(XmlNodeStore, NewNodeRecordDefaults) {
  XmlNode n;
  EXPECT_EQ(n.type, XmlNode::NODE_DOCUMENT);
  EXPECT_EQ(n.parent, kNo);
  EXPECT_EQ(n.children.get_capacity(), 0u);  // the first child brings 6 slots
  EXPECT_EQ(n.nb_children(), 0u);
  EXPECT_EQ(n.children.get_cursor(), 1u);
  EXPECT_FALSE(n.closed);
  EXPECT_FALSE(n.self_closed);
  EXPECT_EQ(n.write_mark, 0);
  EXPECT_EQ(n.end_seen, -1);
  EXPECT_EQ(n.dtd_index, -1);
  EXPECT_EQ(n.start, 0u);
  EXPECT_EQ(n.end, 0u);
  EXPECT_EQ(n.line, 0xFFFFFFFFu);
#ifdef FRAMEWORK_CONVERTER
  EXPECT_EQ(n.ns_index, -1);
  EXPECT_EQ(n.ns_aux, -1);
#endif
}

TEST(XmlNodeStore, GetNodeOutOfRangeGivesTheRoot) {
  XmlParser p;
  const XmlParser& cp = p;
  // The const lookup goes first because it answers the root without recording an error, which the
  // next line checks. The non-const one answers the root too but sets the error code, so swapping
  // them would break the test.
  EXPECT_EQ(&cp.get_node(7), &cp.get_node(0));
  EXPECT_TRUE(p.is_ok());
  EXPECT_EQ(&p.get_node(7), &p.get_node(0));
  EXPECT_EQ(p.get_error(), XmlParser::kErrNoNode);
  EXPECT_EQ(p.get_error(), Error::kErrNoXmlNode);
}

TEST(XmlNodeStore, WalksVisitThePreOrderOfTheirFilter) {
  SampleTree s;
  const std::vector<uint32_t> all{s.a, s.x, s.b, s.t, s.c};
  EXPECT_EQ(walk(s.p, 0, true, XmlNode::NODE_ANY), all);
  EXPECT_EQ(walk(s.p, 0, false, XmlNode::NODE_ELEMENT), (std::vector<uint32_t>{s.a, s.c}));
  EXPECT_EQ(walk(s.p, 0, true, XmlNode::NODE_TEXT), (std::vector<uint32_t>{s.t}));
  // Attributes are children like any others, so x appears in a shallow unfiltered walk of a, yet
  // not in one of the root, which stops at a and c.
  EXPECT_EQ(walk(s.p, 0, false, XmlNode::NODE_ANY), (std::vector<uint32_t>{s.a, s.c}));
  EXPECT_EQ(walk(s.p, s.a, false, XmlNode::NODE_ANY), (std::vector<uint32_t>{s.x, s.b, s.t}));
  EXPECT_EQ(walk(s.p, 0, true, XmlNode::NODE_ATTRIBUTE), (std::vector<uint32_t>{s.x}));
  // A walk never returns its start node and does not enter non-elements.
  EXPECT_TRUE(walk(s.p, s.t, true, XmlNode::NODE_ANY).empty());
  // An index outside the table gives an empty walk, although get_node would answer the root for
  // the same index.
  EXPECT_TRUE(walk(s.p, 99, true, XmlNode::NODE_ANY).empty());
}

TEST(XmlNodeStore, DeepFilteredWalkEntersNonMatchingElements) {
  XmlParser p;
  const uint32_t div = elem(p, 0, "div");
  const uint32_t span = elem(p, div, "span");
  const uint32_t t1 = text(p, span, "one");
  const uint32_t t2 = text(p, div, "two");
  // The filter decides what is returned, not what is entered: span is no text, but t1 below it is
  // still found. The shallow walk sees only div and so returns nothing.
  EXPECT_EQ(walk(p, 0, true, XmlNode::NODE_TEXT), (std::vector<uint32_t>{t1, t2}));
  EXPECT_TRUE(walk(p, 0, false, XmlNode::NODE_TEXT).empty());
}

TEST(XmlNodeStore, IteratorCopyContinuesTheSameWalk) {
  SampleTree s;
  XmlParser::Iterator it;
  EXPECT_EQ(s.p.first_subnode(it, true, 0, XmlNode::NODE_ANY), s.a);
  EXPECT_EQ(it.get_next_node(true, XmlNode::NODE_ANY), s.x);
  XmlParser::Iterator copy(it);
  XmlParser::Iterator assigned;
  assigned = it;
  // Each of the three iterators must carry its own position. If they shared one, the first pass
  // would use up the walk and the second would not start at x.
  for (XmlParser::Iterator* i : {&it, &copy, &assigned}) {
    EXPECT_EQ(i->get_current_node(), s.x);
    EXPECT_EQ(i->get_next_node(true, XmlNode::NODE_ANY), s.b);
    EXPECT_EQ(i->get_next_node(true, XmlNode::NODE_ANY), s.t);
    EXPECT_EQ(i->get_next_node(true, XmlNode::NODE_ANY), s.c);
    EXPECT_EQ(i->get_next_node(true, XmlNode::NODE_ANY), kNo);
    // Asking again after the end keeps answering kNo.
    EXPECT_EQ(i->get_next_node(true, XmlNode::NODE_ANY), kNo);
  }
}

TEST(XmlNodeStore, IteratorCopyWithoutMemoryIsAnEndedWalk) {
  XmlParser p;
  const uint32_t inner = chain(p, 40);  // the stack needs several teeth
  XmlParser::Iterator it;
  uint32_t n = p.first_subnode(it, true, 0, XmlNode::NODE_ANY);
  while (n != inner) n = it.get_next_node(true, XmlNode::NODE_ANY);
  // The failure is meant for the copy constructor alone, so it is switched off before the copy is
  // stepped. The copy reports no error; it simply behaves as a walk that has ended.
  AllocationFailureScope fail(0);
  XmlParser::Iterator copy(it);
  f_fail_allocation_after(-1);
  EXPECT_EQ(copy.get_next_node(true, XmlNode::NODE_ANY), kNo);
}

TEST(XmlNodeStore, FindNodeIgnoresCaseAndCountsFromZero) {
  SampleTree s;
  // The second match for "a" differs only in case, so index 0 gives the first element, index 1
  // this one, and index 2 nothing.
  const uint32_t a2 = elem(s.p, 0, "A");
  EXPECT_EQ(s.p.find_node(0u, str("A"), 0), s.a);
  EXPECT_EQ(s.p.find_node(0u, str("a"), 1), a2);
  EXPECT_EQ(s.p.find_node(0u, str("a"), 2), kNo);
  EXPECT_EQ(s.p.find_node(s.p.get_node(0), str("c"), 0), s.c);
  // Only element children count, and only elements and the document search.
  EXPECT_EQ(s.p.find_node(s.a, str("x"), 0), kNo);
  EXPECT_EQ(s.p.find_node(s.t, str("t"), 0), kNo);
}

TEST(XmlNodeStore, ChildOfFollowsParentLinks) {
  SampleTree s;
  struct Case {
    uint32_t a, b;
    bool expected;
  };
  // The relation is strict: a node is not a child of itself. It covers any depth, as b is under
  // the root by way of a, and an index outside the table on either side gives false.
  const Case cases[] = {
      {s.b, s.a, true},  {s.b, 0, true},    {s.x, s.a, true},  {s.a, s.a, false},
      {0, s.a, false},   {s.a, s.b, false}, {s.b, s.c, false}, {kNo, 0, false},
      {s.b, kNo, false}, {99, 0, false},    {s.b, 99, false},
  };
  for (const Case& c : cases) EXPECT_EQ(s.p.child_of(c.a, c.b), c.expected) << c.a << " in " << c.b;
}

TEST(XmlNodeStore, ChildOfStopsOnACycleOfParentLinks) {
  XmlParser p;
  const uint32_t a = elem(p, 0, "a");
  const uint32_t b = elem(p, a, "b");
  // The parent links now run b, a, b, a and do not reach the root, so following them without a
  // limit would not end.
  p.get_node(a).parent = b;  // corrupted on purpose
  EXPECT_FALSE(p.child_of(b, 0));
}

TEST(XmlNodeStore, GetXmlBaseNodeIsTheFirstElement) {
  XmlParser p;
  comment(p, 0, "?xml version=\"1.0\"?");
  text(p, 0, "\n");
  const uint32_t html = elem(p, 0, "html");
  // The declaration, stored as a comment node, and the line break stand before html and are passed
  // over.
  EXPECT_EQ(p.get_xml_base_node(), html);
}

TEST(XmlNodeStore, SetModeForgetsStructuredTagsParseInitDoesNot) {
  XmlParser p;
  p.set_mode(XmlParser::PARSE_INCREMENTAL);
  p.declare_structured_tag(str("table"));
  p.parse_init();
  EXPECT_TRUE(p.is_structured_tag_name(str("TABLE")));
  EXPECT_EQ(p.get_line(), 1u);
  // Setting the mode that is already set still drops the declared tags, so tags have to be
  // declared after set_mode. They outlast parse_init.
  p.set_mode(XmlParser::PARSE_INCREMENTAL);
  EXPECT_FALSE(p.is_structured_tag_name(str("table")));
  EXPECT_EQ(p.get_mode(), XmlParser::PARSE_INCREMENTAL);
}

TEST(XmlNodeStore, ResetLeavesOneRootAndNoCodes) {
  XmlParser p;
  p.set_mode(XmlParser::PARSE_BLOCKS);
  uint32_t e = 0;
  // 999 nodes made here plus the root give the 1000 checked below.
  for (int i = 0; i < 999; ++i) e = i % 10 == 0 ? elem(p, 0, "p") : text(p, e, "x");
  ASSERT_EQ(p.nb_nodes(), 1000u);
  p.get_node(5000);  // records an error
  ASSERT_FALSE(p.is_ok());
  p.reset();
  EXPECT_EQ(p.nb_nodes(), 1u);
  EXPECT_EQ(p.get_mode(), XmlParser::PARSE_XML);
  EXPECT_TRUE(p.is_ok());
  EXPECT_TRUE(p.is_warning_ok());
  const XmlNode& root = p.get_node(0);
  EXPECT_EQ(root.type, XmlNode::NODE_DOCUMENT);
  EXPECT_EQ(root.nb_children(), 0u);
  // The reused slots behave as new records.
  const uint32_t n = elem(p, 0, "q");
  // Numbering starts again at 1, a slot that held a "p" element before the reset, so leftovers of
  // the old record would show up here.
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(p.get_node(n).nb_children(), 0u);
  EXPECT_EQ(bytes(p.get_node(n).text), "q");
}

TEST(XmlNodeStore, DeleteAllNodesKeepsOnlyAFreshRoot) {
  SampleTree s;
  // Marks the root to show that its record is renewed as well, not just cut off from its children.
  s.p.get_node(0).write_mark = 2;
  s.p.delete_all_nodes();
  EXPECT_EQ(s.p.nb_nodes(), 1u);
  EXPECT_EQ(s.p.get_node(0).nb_children(), 0u);
  EXPECT_EQ(s.p.get_node(0).write_mark, 0);
  EXPECT_EQ(elem(s.p, 0, "z"), 1u);
  // Slot 1 was element a with three children; z must not inherit them.
  EXPECT_EQ(s.p.get_node(1).nb_children(), 0u);
}

TEST(XmlNodeStore, MovePhysicalNodeRelinksChildrenAndParent) {
  XmlParser p;
  const uint32_t a = elem(p, 0, "a");           // 1
  const uint32_t b = elem(p, a, "b");           // 2
  const uint32_t t = text(p, b, "t");           // 3
  const uint32_t x = attr(p, b, "x", "v");      // 4
  elem(p, a, "after");                          // 5
  for (int i = 0; i < 4; ++i) elem(p, 0, "f");  // 6..9
  ASSERT_EQ(p.nb_nodes(), 10u);
  p.delete_node(9, false);  // slot 9 is free
  p.move_physical_node(b, 9);
  EXPECT_TRUE(p.is_ok());
  // The entry is replaced in its own place, so 9 stands first, before "after", and document order
  // is unchanged. Both directions need mending: the parent's list entry, and the parent link of
  // each child.
  EXPECT_EQ(kids(p, a)[0], 9u);
  EXPECT_EQ(p.get_node(t).parent, 9u);
  EXPECT_EQ(p.get_node(x).parent, 9u);
  EXPECT_EQ(bytes(p.get_node(9).text), "b");
  EXPECT_EQ(p.get_node(9).nb_children(), 2u);
  EXPECT_EQ(p.get_node(b).nb_children(), 0u);
  EXPECT_TRUE(p.get_node(b).text.is_empty());
}

TEST(XmlNodeStore, MovePhysicalNodeRefusesBadIndexes) {
  SampleTree s;
  for (auto [from, to] : {std::pair<uint32_t, uint32_t>{0, 2}, {2, 0}, {kNo, 2}, {2, 99}}) {
    // Clears the code left by the previous pair, so each refusal must set its own. The pairs cover
    // the root as source, the root as target, no source, and a target outside the table.
    s.p.reset_ok();
    s.p.move_physical_node(from, to);
    EXPECT_EQ(s.p.get_error(), XmlParser::kErrUnknown) << from << " " << to;
  }
  s.p.reset_ok();
  // Moving a slot onto itself is accepted and records no error.
  s.p.move_physical_node(s.b, s.b);
  EXPECT_TRUE(s.p.is_ok());
  // Moved, but the old slot was missing from its parent's list.
  s.p.unlink(s.a, s.t);
  s.p.move_physical_node(s.t, s.c);
  EXPECT_EQ(s.p.get_error(), XmlParser::kErrUnknown);
}

TEST(XmlNodeStore, SelfCheckFindsEachViolation) {
  SampleTree s;
  s.p.self_check();
  EXPECT_TRUE(s.p.is_ok());
  // Only attributes may carry an attribute name; on a text node it is a violation.
  s.p.get_node(s.t).attr_name = str("bad");
  s.p.self_check();
  EXPECT_EQ(s.p.get_error(), XmlParser::kErrSelfCheck);

  struct Case {
    const char* what;
    void (*spoil)(SampleTree&);
  };
  const Case cases[] = {
      {"root parent", [](SampleTree& t) { t.p.get_node(0).parent = 3; }},
      {"root type", [](SampleTree& t) { t.p.get_node(0).type = XmlNode::NODE_ELEMENT; }},
      {"second document", [](SampleTree& t) { t.p.get_node(t.c).type = XmlNode::NODE_DOCUMENT; }},
      {"unknown type", [](SampleTree& t) { t.p.get_node(t.c).type = XmlNode::ENodeType(9); }},
      {"no parent", [](SampleTree& t) { t.p.get_node(t.c).parent = XmlParser::kNoNode; }},
      {"text parent", [](SampleTree& t) { t.p.get_node(t.b).parent = t.t; }},
      {"text with child",
       [](SampleTree& t) { ASSERT_TRUE(t.p.get_node(t.t).children.append(t.b)); }},
      {"attribute with child",
       [](SampleTree& t) { ASSERT_TRUE(t.p.get_node(t.x).children.append(t.b)); }},
      {"element attr name", [](SampleTree& t) { t.p.get_node(t.a).attr_name = str("n"); }},
  };
  for (const Case& c : cases) {
    // A new tree for each case, so that one kind of damage cannot stand in for another that goes
    // unnoticed.
    SampleTree t;
    c.spoil(t);
    t.p.self_check();
    EXPECT_EQ(t.p.get_error(), XmlParser::kErrSelfCheck) << c.what;
  }
  // A deleted slot is not checked, and may be a parent.
  SampleTree d;
  d.p.get_node(d.c).type = XmlNode::NODE_DELETED;
  d.p.get_node(d.c).parent = XmlParser::kNoNode;
  // Element a still lists t while t now names the deleted c as its parent, and the check passes:
  // it does not compare parent links with child lists.
  d.p.get_node(d.t).parent = d.c;
  d.p.self_check();
  EXPECT_TRUE(d.p.is_ok());
}

TEST(XmlNodeStore, NodeAssignmentCopiesTheChildList) {
  XmlNode a;
  a.type = XmlNode::NODE_ELEMENT;
  a.text = str("name");
  // Nine entries, 10 to 18, go beyond the first array of four, so the copy below has a grown array
  // to reproduce; entry 8 is therefore 18.
  for (unsigned i = 0; i < 9; ++i) ASSERT_TRUE(a.children.append(i + 10));
  a.children.set_cursor(4);
  a.start = 5;
  a.end = 7;
  a.line = 3;
  XmlNode b;
  b = a;
  EXPECT_EQ(b.nb_children(), 9u);
  EXPECT_EQ(b.children.get_capacity(), a.children.get_capacity());
  EXPECT_EQ(b.children.get_cursor(), 4u);
  EXPECT_EQ(b.child(8), 18u);
  EXPECT_EQ(bytes(b.text), "name");
  EXPECT_EQ(b.type, XmlNode::NODE_ELEMENT);
  EXPECT_EQ(b.end, 7u);
  ASSERT_TRUE(b.children.append(99));  // independent arrays
  EXPECT_EQ(a.nb_children(), 9u);
  // Self-assignment must leave the list alone; clearing the target before copying would lose its
  // ten entries.
  b = b;
  EXPECT_EQ(b.nb_children(), 10u);

  XmlNode c;
  // Unlike assignment, a move empties its source, which ends with no array and no text.
  c.move_from(b);
  EXPECT_EQ(c.nb_children(), 10u);
  EXPECT_EQ(bytes(c.text), "name");
  EXPECT_EQ(b.nb_children(), 0u);
  EXPECT_EQ(b.children.get_capacity(), 0u);
  EXPECT_TRUE(b.text.is_empty());
}

TEST(XmlNodeStore, ConstructionSurvivesEveryAllocationFailure) {
  for (long n = 0; n < 20; ++n) {
    // Lets n allocations through before one fails, so successive rounds put the failure at
    // successive points of the sequence.
    f_fail_allocation_after(n);
    {
      XmlParser p;
      // The element may not be made at all; the text then goes under the root so that the sequence
      // continues.
      const uint32_t e = elem(p, 0, "e");
      text(p, e == kNo ? 0 : e, "t");
      // At most slots 0 to 2 exist here, so this takes the out-of-range path while memory may be
      // short.
      p.get_node(3);
      p.delete_all_nodes();
      p.reset();
    }
    // Comes after the block, so the parser's destructor also runs with the failure armed, and the
    // next round starts clear.
    f_fail_allocation_after(-1);
  }
  XmlParser p;
  EXPECT_EQ(p.nb_nodes(), 1u);
}

TEST(XmlNodeStore, DeepTreeIsWalkedWithoutRecursion) {
  XmlParser p;
  const uint32_t depth = 100000;
  const uint32_t inner = chain(p, depth);
  text(p, inner, "deep");
  uint32_t seen = 0;
  XmlParser::Iterator it;
  for (uint32_t n = p.first_subnode(it, true, 0, XmlNode::NODE_ANY); n != kNo;
       n = it.get_next_node(true, XmlNode::NODE_ANY))
    ++seen;
  // The elements of the chain plus the one text inside the innermost.
  EXPECT_EQ(seen, depth + 1);
  EXPECT_TRUE(p.child_of(inner, 1));
  p.self_check();
  EXPECT_TRUE(p.is_ok());
}

TEST(XmlNodeStore, WalkOverACycleOfChildListsEnds) {
  XmlParser p;
  const uint32_t a = elem(p, 0, "a");
  const uint32_t b = elem(p, a, "b");
  // Only the child list is damaged: b now lists its own parent a, so going down runs a, b, a, b
  // and so on.
  ASSERT_TRUE(p.get_node(b).children.append(a));  // corrupted on purpose
  const std::vector<uint32_t> seen = walk(p, 0, true, XmlNode::NODE_ANY);
  // Only an end is required; how many repeats are returned before the walk stops is left open.
  EXPECT_LT(seen.size(), 20u);
}

}  // namespace

namespace {

std::vector<uint32_t> entries(const XmlChildList& list) {
  std::vector<uint32_t> out;
  for (uint32_t i = 0; i < list.nb_elem(); ++i) out.push_back(list[i]);
  return out;
}

}  // namespace

// A child list against a vector through appends, inserts and removals that
// cross its growth steps (4, 8, 16, 32 and 64 entries), the cursor
// following every insert and removal before it.
TEST(XmlNodeStore, ChildListMatchesAVectorAcrossGrowth) {
  XmlChildList list;
  std::vector<uint32_t> model;
  uint32_t cursor = 1;
  list.set_cursor(1);
  EXPECT_EQ(list.get_capacity(), 0u);  // a cursor of 1 needs no array
  uint32_t value = 100;
  // Five rounds add four entries and remove one, a gain of three, so 60 rounds leave 36 and the
  // list grows past 32.
  for (uint32_t round = 0; round < 60; ++round) {
    switch (round % 5) {
      case 0:
      case 1:
      case 2:
        ASSERT_TRUE(list.append(value));
        model.push_back(value++);
        break;
      case 3: {
        const uint32_t at = static_cast<uint32_t>(model.size()) / 2;
        ASSERT_TRUE(list.insert_at(at, value));
        model.insert(model.begin() + at, value++);
        // The cursor counts from one, so it moves only when the change lies before its place. With
        // cursor 4, an insert at index 3 (round 8) leaves it, and the removal at index 0 (round 9)
        // lowers it to 3.
        if (cursor > at + 1) ++cursor;
        break;
      }
      case 4: {
        // Takes index 1, 0 or 2 in turn; the list holds at least four entries here, so the index
        // is valid.
        const uint32_t at = round % 3;
        list.remove_at(at);
        model.erase(model.begin() + at);
        if (cursor > at + 1) --cursor;
        break;
      }
    }
    // A cursor of 1 is moved by no insert or removal, so it is set further on once the list has
    // six entries.
    if (round == 7) {
      list.set_cursor(4);
      cursor = 4;
    }
    ASSERT_EQ(entries(list), model) << "round " << round;
    ASSERT_EQ(list.get_cursor(), cursor) << "round " << round;
    ASSERT_GE(list.get_capacity(), list.nb_elem() + 1);
    // Values are handed out once each, so the last one can be found only at the last position.
    ASSERT_EQ(list.find(model.back()), model.size() - 1);
  }
  EXPECT_EQ(list.find(99), XmlChildList::kNoPosition);
  EXPECT_EQ(list[list.nb_elem()], XmlChildList::kNoPosition);
  list.set(0, 7);
  EXPECT_EQ(list[0], 7u);
  list.remove_at(list.nb_elem());  // not an element: nothing
  EXPECT_EQ(list.nb_elem(), model.size());
  ASSERT_TRUE(list.insert_at(1000, 5));  // past the end: appended
  EXPECT_EQ(list[list.nb_elem() - 1], 5u);

  list.clear_fresh();  // a grown array is given back
  EXPECT_EQ(list.nb_elem(), 0u);
  EXPECT_EQ(list.get_capacity(), 0u);
  EXPECT_EQ(list.get_cursor(), 1u);
  ASSERT_TRUE(list.append(1));
  const unsigned int* first = list.elements();
  list.clear_fresh();  // a first array is kept
  EXPECT_EQ(list.elements(), first);
  EXPECT_EQ(list.nb_elem(), 0u);
}

// A list that cannot grow keeps what it had; a copy that cannot be made
// leaves the target empty.
TEST(XmlNodeStore, ChildListOutOfMemoryChangesNothing) {
  XmlChildList list;
  f_fail_allocation_after(0);
  EXPECT_FALSE(list.append(1));
  f_fail_allocation_after(-1);
  EXPECT_EQ(list.nb_elem(), 0u);
  EXPECT_EQ(list.get_capacity(), 0u);

  for (uint32_t v = 0; v < 4; ++v) ASSERT_TRUE(list.append(v));
  list.set_cursor(3);
  f_fail_allocation_after(0);
  EXPECT_FALSE(list.append(9));  // a full first array must grow
  // Armed anew so that the insert meets a failure of its own.
  f_fail_allocation_after(0);
  EXPECT_FALSE(list.insert_at(0, 9));  // so must an insert
  f_fail_allocation_after(-1);
  EXPECT_EQ(entries(list), (std::vector<uint32_t>{0, 1, 2, 3}));
  EXPECT_EQ(list.get_cursor(), 3u);

  XmlChildList copy;
  ASSERT_TRUE(copy.append(42));
  f_fail_allocation_after(0);
  // Unlike a failed append, a failed copy gives up what the target held: the 42 is gone. The same
  // list can still take the copy once memory is back.
  EXPECT_FALSE(copy.copy_from(list));
  f_fail_allocation_after(-1);
  EXPECT_EQ(copy.nb_elem(), 0u);
  EXPECT_TRUE(copy.copy_from(list));
  EXPECT_EQ(entries(copy), entries(list));
  EXPECT_EQ(copy.get_cursor(), 3u);

  XmlChildList bare;
  f_fail_allocation_after(0);
  bare.set_cursor(5);  // needs an array: dropped
  f_fail_allocation_after(-1);
  EXPECT_EQ(bare.get_cursor(), 1u);
}

// An attribute name is made on first store; copies are independent, a move
// takes the name over, and a failed allocation keeps the old name.
TEST(XmlNodeStore, AttributeNameStoresCopiesAndMoves) {
  XmlNode a;
  EXPECT_TRUE(a.attr_name.is_empty());
  EXPECT_EQ(a.attr_name.get_encoding(), String().get_encoding());
  EXPECT_TRUE(a.attr_name == String());
  a.attr_name = String("Lang", String::ENC_UTF8);
  EXPECT_TRUE(a.attr_name == "lang");  // names ignore ASCII case
  EXPECT_EQ(a.attr_name.get_encoding(), String::ENC_UTF8);

  XmlNode b;
  b = a;
  b.attr_name.to_lower_char();
  // Compares bytes because == ignores case and could not tell "Lang" from "lang".
  EXPECT_EQ(bytes(b.attr_name), "lang");
  EXPECT_EQ(bytes(a.attr_name), "Lang");

  XmlNode c;
  c.move_from(b);
  EXPECT_EQ(bytes(c.attr_name), "lang");
  EXPECT_TRUE(b.attr_name.is_empty());

  XmlNode d;
  d = b;  // a node without a name copies none
  EXPECT_TRUE(d.attr_name.is_empty());
  // c still holds "lang" from the move, so the assignment has to remove a name, not merely skip
  // copying one.
  c = d;  // and clears the target's
  EXPECT_TRUE(c.attr_name.is_empty());

  XmlNode e;
  f_fail_allocation_after(0);
  e.attr_name = String("x", String::ENC_UTF8);
  f_fail_allocation_after(-1);
  EXPECT_TRUE(e.attr_name.is_empty());
  e.attr_name = String("x", String::ENC_UTF8);
  // Renewing a node drops its attribute name with the rest of the record.
  e.renew();
  EXPECT_TRUE(e.attr_name.is_empty());
}
