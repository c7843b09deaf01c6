/*
 * Checks the XmlParser calls that change a tree: adding, wrapping, copying, inserting, replacing,
 * moving, unlinking and deleting nodes. A node is known by its index in the parser's store, and a
 * link has two sides, the parent index in the child and the entry in the parent's child list.
 * copy_node and unlink leave the two sides unequal, so the tests look at both, with kids() for the
 * list and markup() for the written result. Recorded errors are cleared with reset_ok(), and
 * memory failures are switched on with f_fail_allocation_after(n) and off with -1.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Foundation/Memory.h"
#include "Foundation/XmlParser.h"
#include "XmlTestTree.h"

using namespace xmltest;

namespace {

// The value for no node has further uses below: as a position it means the end of the child list,
// and as the text limit of copy_node it means no limit. insert_node_before reports a refusal with
// 0 instead.
constexpr uint32_t kNo = XmlParser::kNoNode;
using Ids = std::vector<uint32_t>;

// <p class="x">one<b>two</b>three</p> under the root.
struct Para {
  XmlParser p;
  uint32_t para, cls, one, b, two, three;
  // Nodes are added in document order, so the indexes are fixed: root 0, para 1, cls 2, one 3, b
  // 4, two 5, three 6, seven in all. Later expectations count on these numbers, and a node added
  // here would shift them.
  Para() {
    para = elem(p, 0, "p");
    cls = attr(p, para, "class", "x");
    one = text(p, para, "one");
    b = elem(p, para, "b");
    two = text(p, b, "two");
    three = text(p, para, "three");
  }
};

TEST(XmlEdit, AddChildFirstGoesBeforeAttributes) {
  Para s;
  XmlNode n;
  n.type = XmlNode::NODE_ELEMENT;
  n.text = str("first");
  n.closed = true;
  // Cursor 3 stands on the text "three", the last of four children. An insertion at the front
  // moves that entry to index 4, and the cursor has to follow it.
  s.p.get_node(s.para).children.set_cursor(3);
  const uint32_t f = s.p.add_child(s.para, n, false);
  EXPECT_EQ(kids(s.p, s.para), (Ids{f, s.cls, s.one, s.b, s.three}));
  EXPECT_EQ(s.p.get_node(s.para).children.get_cursor(), 4u);
  EXPECT_EQ(s.p.get_node(f).parent, s.para);
  // Attributes still go into the start tag when written.
  EXPECT_EQ(markup(s.p), "<p class=\"x\"><first></first>one<b>two</b>three</p>");
  // A parent index beyond the store adds nothing and is told twice, by the result and by the
  // recorded error.
  EXPECT_EQ(s.p.add_child(77, n, true), kNo);
  EXPECT_EQ(s.p.get_error(), XmlParser::kErrNoNode);
}

TEST(XmlEdit, AddChildCopiesTheRecordAsGiven) {
  Para s;
  // The record comes straight from the parser that add_child is about to grow. Its parent field is
  // replaced by the parent given here, 0, while the child list is taken over unchanged, so "two"
  // is now listed by both elements.
  const uint32_t copy = s.p.add_child(0, s.p.get_node(s.b), true);
  EXPECT_EQ(s.p.get_node(copy).parent, 0u);
  EXPECT_EQ(kids(s.p, copy), (Ids{s.two}));  // the list is copied, not the children
}

TEST(XmlEdit, InsertNodeBeforeWrapsTextAndElements) {
  Para s;
  // The new element takes the old place of the text in the parent's list, and the text becomes its
  // single child. Both links change: the text's parent is the wrapper, and the wrapper's parent is
  // para.
  const uint32_t w = s.p.insert_node_before(s.one, str("em"));
  ASSERT_NE(w, 0u);
  EXPECT_EQ(kids(s.p, s.para), (Ids{s.cls, w, s.b, s.three}));
  EXPECT_EQ(kids(s.p, w), (Ids{s.one}));
  EXPECT_EQ(s.p.get_node(s.one).parent, w);
  EXPECT_EQ(s.p.get_node(w).parent, s.para);
  EXPECT_TRUE(s.p.get_node(w).closed);
  EXPECT_EQ(markup(s.p), "<p class=\"x\"><em>one</em><b>two</b>three</p>");

  const uint32_t before = s.p.nb_nodes();
  // Attributes, comments and the root cannot be wrapped. That is a quiet refusal, result 0 without
  // an error, whereas the index 500 further down records kErrNoNode.
  EXPECT_EQ(s.p.insert_node_before(s.cls, str("em")), 0u);
  EXPECT_EQ(s.p.insert_node_before(comment(s.p, s.para, "!-- c --"), str("em")), 0u);
  EXPECT_EQ(s.p.insert_node_before(0, str("em")), 0u);
  EXPECT_EQ(s.p.nb_nodes(), before + 1);  // only the comment was added
  EXPECT_TRUE(s.p.is_ok());
  EXPECT_EQ(s.p.insert_node_before(500, str("em")), 0u);
  EXPECT_EQ(s.p.get_error(), XmlParser::kErrNoNode);
}

TEST(XmlEdit, CopyNodeCopiesEveryFieldAndLeavesTheTopUnlinked) {
  Para s;
  XmlNode& b = s.p.get_node(s.b);
  b.write_mark = 1;
  b.end_seen = 1;
  b.dtd_index = 7;
  b.start = 11;
  b.end = 22;
  b.line = 3;
  b.self_closed = true;
  XmlParser other;
  // The filler takes index 1, so source and copy get different indexes: b goes from 4 to 2 and its
  // text from 5 to 3. The copy still carries parent 1, which in this parser names the filler, so a
  // caller must set the parent before using it.
  elem(other, 0, "filler");
  const uint32_t top = other.copy_node(s.p, s.b);
  ASSERT_EQ(top, 2u);
  const XmlNode& c = other.get_node(top);
  EXPECT_EQ(c.parent, s.para);  // the source's parent index, not linked
  EXPECT_EQ(kids(other, 0), (Ids{1}));
  EXPECT_EQ(bytes(c.text), "b");
  EXPECT_EQ(c.type, XmlNode::NODE_ELEMENT);
  EXPECT_TRUE(c.closed);
  EXPECT_TRUE(c.self_closed);
  EXPECT_EQ(c.write_mark, 1);
  EXPECT_EQ(c.end_seen, 1);
  EXPECT_EQ(c.dtd_index, 7);
  EXPECT_EQ(c.start, 11u);
  EXPECT_EQ(c.end, 22u);
  EXPECT_EQ(c.line, 3u);
  ASSERT_EQ(kids(other, top), (Ids{3}));
  EXPECT_EQ(other.get_node(3).parent, top);
  EXPECT_EQ(bytes(other.get_node(3).text), "two");

  // A source index that names no node gives kNo.
  EXPECT_EQ(other.copy_node(s.p, kNo), kNo);
  EXPECT_EQ(other.copy_node(s.p, 99), kNo);
}

TEST(XmlEdit, CopyNodeIsPreOrder) {
  Para s;
  XmlParser other;
  const uint32_t top = other.copy_node(s.p, s.para);
  EXPECT_EQ(top, 1u);
  // p, class, one, b, two, three in that order.
  const char* expected[] = {"p", "x", "one", "b", "two", "three"};
  // An attribute's text is its value, so "x" is expected here and not "class". The text "two"
  // takes index 5 inside b, which is why the child list of the top goes from 4 to 6.
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(bytes(other.get_node(top + i).text), expected[i]);
  EXPECT_EQ(kids(other, top), (Ids{2, 3, 4, 6}));
}

TEST(XmlEdit, CopyNodeFromItselfCopiesTheSubtreeOnce) {
  Para s;
  const uint32_t count = s.p.nb_nodes();
  // Source and target are the same store, which grows while it is being read. The six nodes of p
  // become 7 to 12, and the copies must not be walked as if they belonged to the source.
  const uint32_t top = s.p.copy_node(s.p, s.para);
  EXPECT_EQ(s.p.nb_nodes(), count + 6);
  // copy_node leaves the linking to its caller: first the parent index, then the entry in the
  // child list. Without the second step markup() would not reach the copy.
  s.p.get_node(top).parent = s.b;  // link the copy inside the original
  ASSERT_TRUE(s.p.get_node(s.b).children.append(top));
  EXPECT_EQ(markup(s.p),
            "<p class=\"x\">one<b>two<p class=\"x\">one<b>two</b>three</p></b>three</p>");
}

TEST(XmlEdit, CopyNodeWithATextBudget) {
  XmlParser src;
  const uint32_t e = elem(src, 0, "e");
  text(src, e, "0123456789");
  const uint32_t inner = elem(src, e, "i");
  text(src, inner, "abcdefghijklmnopqrst");
  elem(src, e, "after");

  struct Case {
    uint32_t limit;
    // Characters already spent before the call; copy_node adds to this count, so one budget can
    // run over several calls.
    uint32_t count_in;
    uint32_t count_out;
    const char* markup;
  };
  // Limit 15 takes the ten digits and five letters, then stops before the last element. Limit 10
  // is spent by the digits, so not even the empty inner element is made. With 5 of 12 already
  // spent, seven digits remain. Without a limit the count stays as it was, 7.
  const Case cases[] = {
      {15, 0, 15, "<e>0123456789<i>abcde</i></e>"},
      {10, 0, 10, "<e>0123456789</e>"},
      {40, 0, 30, "<e>0123456789<i>abcdefghijklmnopqrst</i><after></after></e>"},
      {kNo, 7, 7, "<e>0123456789<i>abcdefghijklmnopqrst</i><after></after></e>"},
      {12, 5, 12, "<e>0123456</e>"},
  };
  for (const Case& c : cases) {
    XmlParser dst;
    uint32_t count = c.count_in;
    const uint32_t top = dst.copy_node(src, e, c.limit, count);
    ASSERT_NE(top, kNo);
    // The top of a copy hangs nowhere yet, and markup() writes from the root, so it is linked
    // under node 0 by hand.
    dst.get_node(top).parent = 0;
    ASSERT_TRUE(dst.get_node(0).children.append(top));
    EXPECT_EQ(count, c.count_out) << c.limit;
    EXPECT_EQ(markup(dst), c.markup) << c.limit;
  }
  // A text met when the budget is spent is not copied at all.
  XmlParser dst;
  // Node 2 is the text of ten digits, and 3 of 3 characters are already spent. The result is kNo,
  // and the store still holds the root alone.
  uint32_t count = 3;
  EXPECT_EQ(dst.copy_node(src, 2, 3, count), kNo);
  EXPECT_EQ(dst.nb_nodes(), 1u);
  // Characters, not bytes, are counted.
  XmlParser wide;
  const uint32_t w = elem(wide, 0, "w");
  // Three characters in five bytes. A budget of two keeps the first two characters, which are
  // three bytes, and leaves no half character behind.
  text(wide, w, "\xC3\xA9t\xC3\xA9");
  count = 0;
  const uint32_t top = dst.copy_node(wide, w, 2, count);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(bytes(dst.get_node(dst.get_node(top).child(0)).text), "\xC3\xA9t");
}

TEST(XmlEdit, InsertExternalNodesOfTheSourceRootInsertsItsChildren) {
  Para s;
  XmlParser dst;
  const uint32_t body = elem(dst, 0, "body");
  elem(dst, body, "hr");
  // The source's root is not copied itself, even though the flag for children only is false. Its
  // children go in at position 0, ahead of hr. With no single new top to name, the result is kNo,
  // so is_ok() must be asked to tell success from failure.
  EXPECT_EQ(dst.insert_external_nodes(body, 0, s.p, false, 0), kNo);
  EXPECT_TRUE(dst.is_ok());
  EXPECT_EQ(markup(dst), "<body><p class=\"x\">one<b>two</b>three</p><hr></hr></body>");
}

TEST(XmlEdit, InsertExternalNodesAtAPosition) {
  Para s;
  XmlParser dst;
  const uint32_t body = elem(dst, 0, "body");
  elem(dst, body, "h1");
  elem(dst, body, "h2");
  // Position 1 lies between h1 and h2. The result is the new node's index in dst, not its index in
  // the source.
  const uint32_t t = dst.insert_external_nodes(body, s.b, s.p, false, 1);
  ASSERT_NE(t, kNo);
  EXPECT_EQ(dst.get_node(t).parent, body);
  EXPECT_EQ(markup(dst), "<body><h1></h1><b>two</b><h2></h2></body>");
  // Children only: the content of p goes at the end of body, attributes too.
  EXPECT_EQ(dst.insert_external_nodes(body, s.para, s.p, true, kNo), kNo);
  EXPECT_EQ(markup(dst), "<body class=\"x\"><h1></h1><b>two</b><h2></h2>one<b>two</b>three</body>");
  dst.self_check();
  EXPECT_TRUE(dst.is_ok());
}

TEST(XmlEdit, InsertExternalNodesRefusesBadIndexes) {
  Para s;
  XmlParser dst;
  struct Case {
    uint32_t parent, source, position;
  };
  // Two bad sources, two bad parents, and position 1 in an empty child list. A position behind the
  // end is refused here, whereas relink_node appends in that case.
  for (const Case& c :
       {Case{0, kNo, kNo}, Case{0, 99, kNo}, Case{kNo, 1, kNo}, Case{5, 1, kNo}, Case{0, 1, 1}}) {
    // Clears the error of the previous row, which would otherwise satisfy the check for this one.
    dst.reset_ok();
    EXPECT_EQ(dst.insert_external_nodes(c.parent, c.source, s.p, false, c.position), kNo);
    EXPECT_EQ(dst.get_error(), XmlParser::kErrNoNode);
  }
  EXPECT_EQ(dst.nb_nodes(), 1u);
}

TEST(XmlEdit, InsertExternalNodesUnderItsOwnSource) {
  Para s;
  // The node is inserted under itself. Just one nested copy may appear, so the copy has to show b
  // as it was before the insertion.
  const uint32_t t = s.p.insert_external_nodes(s.b, s.b, s.p, false, kNo);
  ASSERT_NE(t, kNo);
  EXPECT_EQ(markup(s.p), "<p class=\"x\">one<b>two<b>two</b></b>three</p>");
}

TEST(XmlEdit, ReplaceNodeTakesThePlaceOfTheOldOne) {
  Para s;
  XmlParser src;
  const uint32_t i = elem(src, 0, "i");
  text(src, i, "new");
  // The new node gets the index position of the old one in para's list. The old subtree stays in
  // the store, marked as deleted, so indexes held elsewhere do not move.
  const uint32_t r = s.p.replace_node(s.b, i, src, false);
  ASSERT_NE(r, kNo);
  EXPECT_EQ(kids(s.p, s.para), (Ids{s.cls, s.one, r, s.three}));
  EXPECT_EQ(s.p.get_node(s.b).type, XmlNode::NODE_DELETED);
  EXPECT_EQ(s.p.get_node(s.two).type, XmlNode::NODE_DELETED);
  EXPECT_EQ(markup(s.p), "<p class=\"x\">one<i>new</i>three</p>");
  // Content only: b's replacement keeps its node, loses its children.
  EXPECT_EQ(s.p.replace_node(r, i, src, true), kNo);
  EXPECT_EQ(markup(s.p), "<p class=\"x\">one<i>new</i>three</p>");
  // One child shows that the old content went away; had the new text been appended, there would be
  // two.
  EXPECT_EQ(s.p.get_node(r).nb_children(), 1u);
}

TEST(XmlEdit, ReplaceNodeFailures) {
  Para s;
  XmlParser src;
  EXPECT_EQ(s.p.replace_node(s.b, 3, src, false), kNo);
  EXPECT_EQ(s.p.get_error(), XmlParser::kErrNoNode);
  s.p.reset_ok();
  // A node without a parent has no place that a replacement could take. The copy still carries
  // para as its parent, so the field is cleared by hand to reach this case.
  const uint32_t loose = s.p.copy_node(s.p, s.b);
  s.p.get_node(loose).parent = kNo;
  EXPECT_EQ(s.p.replace_node(loose, 0, src, false), kNo);
  EXPECT_EQ(s.p.get_error(), XmlParser::kErrUnknown);
  s.p.reset_ok();
  s.p.unlink(s.para, s.b);  // b still names p as parent
  EXPECT_EQ(s.p.replace_node(s.b, 0, src, false), kNo);
  EXPECT_EQ(s.p.get_error(), XmlParser::kErrUnknown);
}

TEST(XmlEdit, ReplaceNodeFromInsideTheReplacedSubtree) {
  // In these three cases the source overlaps what is replaced. Deleting changes node types and
  // empties child lists, so the source must have been read before the old nodes go.
  Para s;
  // b is replaced by a copy of its own text: the source goes with the old node.
  ASSERT_NE(s.p.replace_node(s.b, s.two, s.p, false), kNo);
  EXPECT_EQ(markup(s.p), "<p class=\"x\">onetwothree</p>");
  // The whole tree replaced by a part of itself.
  Para t;
  t.p.replace_node(0, t.b, t.p, false);
  EXPECT_EQ(markup(t.p), "<b>two</b>");
  Para u;
  // The content of b becomes a copy of the whole document, b's old text included. The inner b
  // therefore still holds "two", and the nesting ends there.
  u.p.replace_node(u.b, 0, u.p, true);
  EXPECT_EQ(markup(u.p), "<p class=\"x\">one<b><p class=\"x\">one<b>two</b>three</p></b>three</p>");
}

TEST(XmlEdit, RelinkNodeMovesWithinAndAcrossParents) {
  XmlParser p;
  const uint32_t r = elem(p, 0, "r");
  const uint32_t a = elem(p, r, "a");
  const uint32_t b = elem(p, r, "b");
  const uint32_t c = elem(p, r, "c");
  // The node is already first in the list of r, so moving it to the end has to take out the old
  // entry as well as add a new one.
  p.relink_node(a, r, kNo);
  EXPECT_EQ(kids(p, r), (Ids{b, c, a}));
  p.relink_node(a, r, 0);
  EXPECT_EQ(kids(p, r), (Ids{a, b, c}));
  // Positions count in the list as it stands before the move: 2 is the place of c in a, b, c, so a
  // lands just ahead of c.
  p.relink_node(a, r, 2);  // after its removal, position 2 is position 1
  EXPECT_EQ(kids(p, r), (Ids{b, a, c}));
  p.relink_node(c, b, 0);
  EXPECT_EQ(kids(p, r), (Ids{b, a}));
  EXPECT_EQ(kids(p, b), (Ids{c}));
  EXPECT_EQ(p.get_node(c).parent, b);
  p.relink_node(c, r, 50);  // beyond the end appends
  EXPECT_EQ(kids(p, r), (Ids{b, a, c}));
  EXPECT_TRUE(p.is_ok());
}

TEST(XmlEdit, RelinkNodeWithoutMemoryMovesNothingAndSaysSo) {
  XmlParser p;
  const uint32_t r = elem(p, 0, "r");
  const uint32_t a = elem(p, r, "a");
  const uint32_t q = elem(p, 0, "q");
  Ids full;
  for (int i = 0; i < 4; ++i) full.push_back(elem(p, q, "x"));  // q's list is full
  // With 0 the very next allocation fails, and that is the one q's list needs for a fifth entry. A
  // move that had already taken the node out of r would lose it, so both lists and the parent
  // index are compared with their old state.
  f_fail_allocation_after(0);
  p.relink_node(a, q, 0);
  f_fail_allocation_after(-1);
  EXPECT_EQ(p.get_error(), XmlParser::kErrMemory);
  EXPECT_EQ(kids(p, r), (Ids{a}));
  EXPECT_EQ(kids(p, q), full);
  EXPECT_EQ(p.get_node(a).parent, r);
}

TEST(XmlEdit, RelinkNodeRefusesCyclesAndBadIndexes) {
  XmlParser p;
  const uint32_t a = elem(p, 0, "a");
  const uint32_t b = elem(p, a, "b");
  const uint32_t c = elem(p, b, "c");
  struct Case {
    uint32_t node, parent;
    XmlParser::EErrorCode code;
  };
  // Moving a under its own descendant c would cut a ring off from the root. The root itself cannot
  // move either, and unknown indexes on both sides get the same error code.
  const Case cases[] = {
      {a, c, XmlParser::kErrNoNode},  // inside the moved subtree
      {a, a, XmlParser::kErrNoNode},  // itself
      {0, a, XmlParser::kErrNoNode},   {kNo, a, XmlParser::kErrNoNode},
      {a, kNo, XmlParser::kErrNoNode}, {a, 40, XmlParser::kErrNoNode},
  };
  for (const Case& k : cases) {
    p.reset_ok();
    p.relink_node(k.node, k.parent, kNo);
    EXPECT_EQ(p.get_error(), k.code) << k.node << " to " << k.parent;
  }
  EXPECT_EQ(kids(p, 0), (Ids{a}));
  EXPECT_EQ(kids(p, a), (Ids{b}));
  EXPECT_EQ(kids(p, b), (Ids{c}));
  // Missing from its parent's list: nothing changes.
  p.reset_ok();
  // Afterwards c still names b as its parent, but b no longer lists it. relink_node must notice
  // this before it adds c to a, or c would be linked on wrong terms.
  p.unlink(b, c);
  p.relink_node(c, a, kNo);
  EXPECT_EQ(p.get_error(), XmlParser::kErrUnknown);
  EXPECT_EQ(kids(p, a), (Ids{b}));
  EXPECT_EQ(p.get_node(c).parent, b);
}

TEST(XmlEdit, UnlinkTellsTrueWhenNothingWasRemoved) {
  Para s;
  s.p.get_node(s.para).children.set_cursor(5);
  // The result is true when nothing was removed, so false is the success here. The second call,
  // with the entry already gone, and the calls with unknown parents return true.
  EXPECT_FALSE(s.p.unlink(s.para, s.one));
  EXPECT_EQ(kids(s.p, s.para), (Ids{s.cls, s.b, s.three}));
  // The cursor was 5, behind the four entries. Taking out index 1, which lies before it, still
  // lowers it by one.
  EXPECT_EQ(s.p.get_node(s.para).children.get_cursor(), 4u);
  EXPECT_EQ(s.p.get_node(s.one).parent, s.para);
  EXPECT_TRUE(s.p.unlink(s.para, s.one));
  EXPECT_TRUE(s.p.unlink(kNo, s.b));
  EXPECT_TRUE(s.p.unlink(99, s.b));
}

TEST(XmlEdit, DeleteNodeMarksTheSubtreeAndUnlinksIt) {
  Para s;
  // Deleting marks the records and empties their child lists but does not shrink the store, so the
  // count stays at seven and other indexes remain valid.
  s.p.delete_node(s.b, false);
  EXPECT_EQ(kids(s.p, s.para), (Ids{s.cls, s.one, s.three}));
  for (uint32_t n : {s.b, s.two}) {
    EXPECT_EQ(s.p.get_node(n).type, XmlNode::NODE_DELETED);
    EXPECT_EQ(s.p.get_node(n).nb_children(), 0u);
  }
  EXPECT_EQ(bytes(s.p.get_node(s.two).text), "two");  // texts and parents stay
  EXPECT_EQ(s.p.get_node(s.two).parent, s.b);
  EXPECT_EQ(s.p.nb_nodes(), 7u);
  s.p.self_check();
  EXPECT_TRUE(s.p.is_ok());
}

TEST(XmlEdit, DeleteNodeKeepingTheNodeRemovesAttributesToo) {
  Para s;
  // Keeping the node means keeping the bare element: its attributes go too. delete_node_content is
  // the call that spares them.
  s.p.delete_node(s.para, true);
  EXPECT_EQ(s.p.get_node(s.para).type, XmlNode::NODE_ELEMENT);
  EXPECT_EQ(s.p.get_node(s.para).nb_children(), 0u);
  EXPECT_EQ(s.p.get_node(s.cls).type, XmlNode::NODE_DELETED);
  EXPECT_EQ(markup(s.p), "<p></p>");
}

TEST(XmlEdit, DeleteNodeContentKeepsAttributes) {
  Para s;
  s.p.delete_node_content(s.para);
  EXPECT_EQ(kids(s.p, s.para), (Ids{s.cls}));
  EXPECT_EQ(markup(s.p), "<p class=\"x\"></p>");
  // For the root the store is cut back to the root record alone, instead of leaving marked nodes
  // behind.
  s.p.delete_node_content(0);
  EXPECT_EQ(s.p.nb_nodes(), 1u);
}

TEST(XmlEdit, DeleteOfTheRootEmptiesTheStore) {
  Para s;
  s.p.delete_node(0, true);
  EXPECT_EQ(s.p.nb_nodes(), 1u);
  s.p.delete_node(42, false);  // out of range: nothing
  EXPECT_TRUE(s.p.is_ok());
}

TEST(XmlEdit, DeleteNodeWithoutMemoryDeletesNothing) {
  XmlParser p;
  const uint32_t top = elem(p, 0, "top");
  for (int i = 0; i < 40; ++i) text(p, top, "t");  // the scratch list needs teeth
  bool failed_once = false;
  // Each round moves the failing allocation one further. The loop ends at the first round without
  // a memory error, which is the round that really deletes.
  for (long n = 0; n < 10; ++n) {
    p.reset_ok();
    f_fail_allocation_after(n);
    p.delete_node(top, false);
    f_fail_allocation_after(-1);
    // After a failure the tree must be as before: the element keeps its type, its forty children
    // and its place under the root, and its first text is not marked.
    if (p.get_error() == XmlParser::kErrMemory) {
      failed_once = true;
      EXPECT_EQ(p.get_node(top).type, XmlNode::NODE_ELEMENT);
      EXPECT_EQ(p.get_node(top).nb_children(), 40u);
      EXPECT_EQ(kids(p, 0), (Ids{top}));
      EXPECT_EQ(p.get_node(top + 1).type, XmlNode::NODE_TEXT);
    } else {
      break;
    }
  }
  // Guards the test itself: without one provoked failure, the checks inside the loop would not
  // have run.
  EXPECT_TRUE(failed_once);
  EXPECT_EQ(p.get_node(top).type, XmlNode::NODE_DELETED);
}

TEST(XmlEdit, DeleteLastNode) {
  XmlParser p;
  p.delete_last_node();  // only the root: nothing
  EXPECT_TRUE(p.is_ok());
  EXPECT_EQ(p.nb_nodes(), 1u);
  const uint32_t e = elem(p, 0, "e");
  text(p, e, "t");
  // Unlike delete_node, this takes the record out of the store, from three nodes to two, and its
  // entry out of the parent's list.
  p.delete_last_node();
  EXPECT_TRUE(p.is_ok());
  EXPECT_EQ(p.nb_nodes(), 2u);
  EXPECT_EQ(p.get_node(e).nb_children(), 0u);
  // The last node still has a child: nothing changes.
  const uint32_t last = elem(p, 0, "last");
  // Puts the older node 1 under node 2, the last one. Removing node 2 would leave node 1 with a
  // parent that no longer exists.
  p.relink_node(e, last, kNo);
  p.delete_last_node();
  EXPECT_EQ(p.get_error(), XmlParser::kErrUnknown);
  EXPECT_EQ(p.nb_nodes(), 3u);
  EXPECT_EQ(kids(p, 0), (Ids{last}));
}

TEST(XmlEdit, DeleteLastNodeRefusesANodeMissingFromItsParent) {
  XmlParser p;
  const uint32_t e = elem(p, 0, "e");
  // The node still names the root as its parent, but the root does not list it. The store must
  // keep its two records.
  p.unlink(0, e);
  p.delete_last_node();
  EXPECT_EQ(p.get_error(), XmlParser::kErrUnknown);
  EXPECT_EQ(p.nb_nodes(), 2u);
}

TEST(XmlEdit, RemoveXmlDeclarationLooksAtTheFirstCommentOnly) {
  XmlParser p;
  // A declaration is held as a comment node whose text is what stood between the angle brackets.
  // The capitals show that its name is matched without regard to case.
  comment(p, 0, "?XML version=\"1.0\"?");
  comment(p, 0, "!DOCTYPE html");
  elem(p, 0, "html");
  p.remove_xml_declaration();
  EXPECT_EQ(markup(p), "<!DOCTYPE html><html></html>");
  p.remove_xml_declaration();  // the first comment is no declaration now
  EXPECT_EQ(markup(p), "<!DOCTYPE html><html></html>");
}

TEST(XmlEdit, EraseEmptyNodesMarksBlankSubtrees) {
  XmlParser p;
  const uint32_t body = elem(p, 0, "body");
  const uint32_t div = elem(p, body, "div");
  text(p, div, " \n\t\r ");
  const uint32_t para = elem(p, body, "p");
  text(p, para, "text");
  const uint32_t br = empty_elem(p, body, "br");
  // An attribute is judged by its name, here a single blank, and its value does not count. So br,
  // with nothing else inside, is blank as well.
  const uint32_t blank_attr = attr(p, br, " ", "value ignored");
  // The result tells whether the node given is blank as a whole. One real text in p is enough to
  // make p, body and the root not blank, while div and br are still marked with 2.
  EXPECT_FALSE(p.erase_empty_nodes(0));
  EXPECT_EQ(p.get_node(div).write_mark, 2);
  EXPECT_EQ(p.get_node(br).write_mark, 2);
  EXPECT_EQ(p.get_node(blank_attr).write_mark, 2);
  EXPECT_EQ(p.get_node(para).write_mark, 0);
  EXPECT_EQ(p.get_node(body).write_mark, 0);
  EXPECT_EQ(p.get_node(0).write_mark, 0);
  EXPECT_EQ(p.get_node(div + 1).write_mark, 0);  // texts are not marked
  EXPECT_TRUE(p.erase_empty_nodes(div));
  EXPECT_FALSE(p.erase_empty_nodes(99));
  // The marks take effect only with this flag; the plain call after it writes the blank nodes as
  // before.
  EXPECT_EQ(markup(p, XmlParser::WRITE_SKIP_ERASED), "<body><p>text</p></body>");
  EXPECT_EQ(markup(p), "<body><div> \n\t\r </div><p>text</p><br  =\"value ignored\"/></body>");
}

TEST(XmlEdit, UniqueNodnameNamesTheAncestors) {
  XmlParser p;
  elem(p, 0, "x");                            // 1
  elem(p, 0, "x");                            // 2
  const uint32_t body = elem(p, 0, "body");   // 3
  elem(p, 0, "x");                            // 4
  const uint32_t div = elem(p, body, "div");  // 5
  while (p.nb_nodes() < 26) elem(p, 0, "x");
  // The store was filled up so that this index has a letter in hexadecimal: 26 is 1A. The name
  // runs from the node up to body, with an underscore after every part, and leaves out the root.
  const uint32_t para = elem(p, div, "p");  // 26
  ASSERT_EQ(body, 3u);
  ASSERT_EQ(div, 5u);
  ASSERT_EQ(para, 26u);
  String out;
  p.unique_nodname(out, para);
  EXPECT_EQ(bytes(out), "p_1A_div_5_body_3_");
  String untouched = str("same");
  // The root, an index out of range and a text node have no such name, and the string passed in
  // keeps its content.
  p.unique_nodname(untouched, 0);
  p.unique_nodname(untouched, 99);
  p.unique_nodname(untouched, text(p, para, "t"));
  EXPECT_EQ(bytes(untouched), "same");
}

TEST(XmlEdit, HarvestTextNodesDescendsOnlyThroughElements) {
  Para s;
  comment(s.p, s.para, "!-- no --");
  Storage_s<unsigned int> list;
  list[0] = 1000;  // appended behind what the list holds
  s.p.harvest_text_nodes(list, s.para);
  ASSERT_EQ(list.nb_elem(), 4u);
  EXPECT_EQ(list[0], 1000u);
  EXPECT_EQ(list[1], s.one);
  EXPECT_EQ(list[2], s.two);
  EXPECT_EQ(list[3], s.three);
  Storage_s<unsigned int> own;
  // Below an element attributes are passed over, but an attribute given as the starting node is
  // listed itself.
  s.p.harvest_text_nodes(own, s.cls);
  ASSERT_EQ(own.nb_elem(), 1u);
  EXPECT_EQ(own[0], s.cls);
  Storage_s<unsigned int> none;
  s.p.harvest_text_nodes(none, kNo);
  EXPECT_EQ(none.nb_elem(), 0u);
}

// A hostile document nested 100,000 deep: every subtree operation works
// without recursion.
TEST(XmlEdit, DeepTreesAreEditedWithoutRecursion) {
  const uint32_t depth = 100000;
  XmlParser p;
  const uint32_t inner = chain(p, depth);
  text(p, inner, "deep");

  XmlParser copy;
  const uint32_t top = copy.copy_node(p, 1);
  // The root, one element per level and the text make depth + 2 nodes.
  EXPECT_EQ(copy.nb_nodes(), depth + 2);
  EXPECT_EQ(copy.get_node(top).nb_children(), 1u);

  XmlParser inserted;
  inserted.insert_external_nodes(0, 0, p, false, kNo);
  EXPECT_EQ(inserted.nb_nodes(), depth + 2);

  Storage_s<unsigned int> texts;
  p.harvest_text_nodes(texts, 0);
  EXPECT_EQ(texts.nb_elem(), 1u);

  String all;
  EXPECT_TRUE(p.get_text_content(0, all, String::ENC_NONE, false));
  EXPECT_EQ(bytes(all), "deep");
  String full;
  p.get_full_content(1, full, true, String::ENC_NONE);
  // Seven bytes per level, as for a start and an end tag around a one-letter name, plus the four
  // letters of the text: 700,004 bytes.
  EXPECT_EQ(full.nb_bytes(), depth * 7 + 4);

  EXPECT_FALSE(p.erase_empty_nodes(0));
  EXPECT_EQ(p.get_write_size(0, String::ENC_UTF8, String()), 3 + depth * 7 + 4);

  inserted.delete_node(1, false);
  // The last record is the innermost text, so its mark shows that the deletion went down to the
  // bottom.
  EXPECT_EQ(inserted.get_node(inserted.nb_nodes() - 1).type, XmlNode::NODE_DELETED);
  EXPECT_EQ(inserted.get_node(0).nb_children(), 0u);
  copy.replace_node(0, 1, p, false);
  // Replacing the root's content clears the old nodes from the store; had they merely been marked,
  // the count would be about twice as high.
  EXPECT_EQ(copy.nb_nodes(), depth + 2);
}

// Every allocation of a copy fails once in turn: the copy is then either
// whole or the parser records the memory error; a child that was copied
// but could not be listed under its parent is never dropped in silence.
TEST(XmlEdit, CopyWithoutMemoryIsWholeOrRecorded) {
  Para s;
  bool failed_once = false;
  for (long n = 0; n < 200; ++n) {
    // A fresh target per round, so that the indexes of a whole copy start at 1 again. The source
    // is built before the failure is armed.
    XmlParser dst;
    f_fail_allocation_after(n);
    const uint32_t top = dst.copy_node(s.p, s.para);
    f_fail_allocation_after(-1);
    if (!dst.is_ok()) {
      EXPECT_EQ(dst.get_error(), XmlParser::kErrMemory) << n;
      failed_once = true;
      continue;
    }
    ASSERT_EQ(top, 1u) << n;
    EXPECT_EQ(kids(dst, top), (Ids{2, 3, 4, 6})) << n;
    EXPECT_EQ(kids(dst, 4), (Ids{5})) << n;
    if (failed_once) return;  // the first whole copy after failures: done
  }
  FAIL() << "no run copied the subtree whole";
}

TEST(XmlEdit, CopyAndDeleteSurviveAllocationFailures) {
  Para s;
  for (long n = 0; n < 60; ++n) {
    XmlParser dst;
    // The failure stays armed over three calls, and later ones work on what an earlier one left,
    // where node 1 may not exist. There is no expected tree; the calls just have to come back.
    f_fail_allocation_after(n);
    dst.insert_external_nodes(0, 0, s.p, false, kNo);
    dst.copy_node(s.p, s.para);
    dst.delete_node(1, false);
    f_fail_allocation_after(-1);
    dst.self_check();
  }
}

}  // namespace
