/*
 * Cuts one file's nodes into a skeleton and fragments. Markup outside the body goes straight to
 * the skeleton; inside it, nodes become pending pieces whose bytes lie in pending_. An element
 * that ends while still pending collapses into text, and text that reaches the fragment size
 * pushes the start tags before it into the skeleton and leaves as a fragment. A fragment's
 * selector is read from the skeleton stack at that moment, so the order of flushing and emitting
 * matters. assembled_ grows when a piece is added, skeleton_bytes_ when skeleton bytes are
 * written.
 */
#include "converter/pipeline/FullFragmentor.h"

#include <algorithm>
#include <utility>

#include "Foundation/Error.h"
#include "Foundation/XmlParser.h"
#include "converter/generator/TavoGenProvider.h"
#include "converter/importers/PositionMap.h"
#include "converter/pipeline/FragmentWriter.h"
#include "converter/pipeline/LinkListener.h"

namespace {

constexpr const char* kBigTextSpan = "<span class=\"NrvnBigTextBlock\">";

// Folds A to Z only, whatever the locale, so bytes of other characters compare exactly.
char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

bool same(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// Both names must end together: "br" against "b" stops at i = 1 with a byte of a left over, which
// gives false.
bool same(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return i == a.size() && b[i] == '\0';
}

std::string bytes_of(const String& s) {
  if (s.get_buffer() == nullptr) return std::string();
  return std::string(reinterpret_cast<const char*>(s.get_buffer()), s.nb_bytes());
}

// Appends all the bytes of s.
void append_bytes(std::string& out, const String& s) {
  if (s.get_buffer() != nullptr)
    out.append(reinterpret_cast<const char*>(s.get_buffer()), s.nb_bytes());
}

// Upper-case base 32 (0-9, A-V), no leading zeros.
std::string base32(int64_t value) {
  static const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
  uint64_t v = static_cast<uint64_t>(value);
  std::string out;
  // The loop runs at least once, so 0 gives "0". 1000000 leaves the remainders 0, 18, 16 and 30,
  // each put in front of the last, which gives "UGI0".
  do {
    out.insert(out.begin(), kDigits[v & 31]);
    v >>= 5;
  } while (v != 0);
  return out;
}

// Decimal, left-padded with "0" to 10 digits.
std::string padded10(int64_t value) {
  // Negative values count as 0, and 12345 becomes "0000012345". A number with more than 10 digits
  // keeps them all.
  std::string out = std::to_string(value < 0 ? 0 : value);
  if (out.size() < 10) out.insert(0, 10 - out.size(), '0');
  return out;
}

String utf8(const std::string& bytes) {
  String out;
  out.copy(bytes.data(), static_cast<uint32_t>(bytes.size()), String::ENC_UTF8);
  out.select_all();
  return out;
}

bool is_keep_whole(const std::string& name) {
  return same(name, "table") || same(name, "ruby");
}

bool standalone_name(const std::string& name) {
  return same(name, "br") || same(name, "hr") || same(name, "wbr") || same(name, "qlv:pagebreak") ||
         same(name, "img");
}

// Attributes are children too, so an element that has only attributes counts as empty here.
bool has_content(const XmlParser& parser, const XmlNode& node) {
  for (uint32_t i = 0; i < node.nb_children(); ++i) {
    const uint32_t c = node.child(i);
    if (c < parser.nb_nodes() && !parser.get_node(c).is_attribute()) return true;
  }
  return false;
}

}  // namespace

FullFragmentor::FullFragmentor(Error& messages, TavoGenProvider* info, IndexCollection* indexes,
                               FragmentWriter& writer, LinkListener& links, uint32_t fragment_size,
                               MediaCollection* media, int32_t image_size_limit)
    : Fragmentor(messages, indexes, writer, links),
      weights_(media, image_size_limit, info != nullptr && info->is_fixed_layout()) {
  fragment_size_ = fragment_size == 0 ? kDefaultFragmentSize : fragment_size;
}

void FullFragmentor::set_max_fragment_size(uint32_t bytes) {
  fragment_size_ = bytes == 0 ? kDefaultFragmentSize : bytes;
}

void FullFragmentor::reset() {
  Fragmentor::reset();
  pending_.clear();
  keep_whole_ = false;
  keep_depth_ = 0;
  keep_name_.clear();
  in_body_ = false;
  body_self_closed_ = false;
}

void FullFragmentor::begin_file(int32_t code_page) {
  code_page_ = code_page;
  // Nodes rebuilt by walk_nodes are turned into markup from scratch_, so it needs the file's code
  // page as well.
  scratch_.code_page = code_page;
  // Selectors find elements by aid, so aids must differ between files. File 1 starts at 1000000,
  // written "UGI0", and each file has a million numbers before it reaches the next file's range.
  // The file number must therefore be set before this call.
  aid_counter_ = file_number_ * 1000000;
}

// ---- Taking nodes ------------------------------------------------------------------

bool FullFragmentor::on_node(XmlParser& parser, const String& file_path) {
  if (failed_) return false;
  const XmlNode& root = static_cast<const XmlParser&>(parser).get_node(0);
  uint32_t count = 0;
  uint32_t only = XmlParser::kNoNode;
  // Erased children do not count, so a step with one live node still takes the short way below.
  for (uint32_t i = 0; i < root.nb_children(); ++i) {
    const uint32_t c = root.child(i);
    if (c >= parser.nb_nodes() || parser.get_node(c).is_deleted()) continue;
    ++count;
    only = c;
  }
  if (count == 1) {
    const XmlNode& node = static_cast<const XmlParser&>(parser).get_node(only);
    // The normal stream case: one start tag with its attributes, one text,
    // one end tag, one comment. An element that came whole (with content,
    // or closed by its own end tag) is handed over node by node instead.
    const bool whole_element =
        node.is_element() && (has_content(parser, node) || (node.closed && !node.self_closed));
    // The parser's own node is handed over without a copy, so an aid added later is written into
    // the parser's store.
    if (!whole_element && node.write_mark == 0) return take_node(parser, only, file_path);
  }
  return walk_nodes(parser, file_path);
}

// Hands every node of the store over on its own, a node before its
// children, an element's end tag after them; erased nodes are left out as
// the writer leaves them out.
bool FullFragmentor::walk_nodes(XmlParser& parser, const String& file_path) {
  // One open element of the walk: next is the child to visit, and end_due tells whether an end tag
  // follows the last child.
  struct Frame {
    uint32_t node;
    uint32_t next;
    bool end_due;
  };
  std::vector<Frame> stack;
  stack.push_back({0, 0, false});
  while (!stack.empty()) {
    Frame& frame = stack.back();
    const XmlNode& parent = static_cast<const XmlParser&>(parser).get_node(frame.node);
    if (frame.next >= parent.nb_children()) {
      // Copied because pop_back ends the life of what frame refers to.
      const Frame done = frame;
      stack.pop_back();
      // The root frame and elements that were never closed end without a tag.
      if (!done.end_due) continue;
      scratch_.delete_all_nodes();
      XmlNode end;
      end.type = XmlNode::NODE_END_TAG;
      end.text = parser.get_node(done.node).text;
      end.closed = true;
      if (scratch_.add_child(0, end, true) == XmlParser::kNoNode) {
        fail_memory();
        return false;
      }
      // The store was just emptied, so the end tag is node 1, right behind the document node 0.
      if (!take_node(scratch_, 1, file_path)) return false;
      continue;
    }
    // next moves on before anything is pushed, because a push can move the frames and leave this
    // reference dangling.
    const uint32_t c = parent.child(frame.next++);
    if (c >= parser.nb_nodes()) continue;
    const XmlNode& node = static_cast<const XmlParser&>(parser).get_node(c);
    if (node.is_attribute() || node.is_deleted() || node.type == XmlNode::NODE_DOCUMENT) continue;
    // No frame is pushed for a node skipped here, so everything below it is left out too.
    if (node.write_mark == 2) continue;
    if (stack.size() > parser.nb_nodes()) break;  // child lists that form a cycle
    scratch_.delete_all_nodes();
    XmlNode copy;
    copy.copy_plain_fields(node);
    copy.text = node.text;
    copy.text.select_all();
    const bool content = node.is_element() && has_content(parser, node);
    // A self-closed element without content needs no end tag. One that is marked self-closed but
    // has content is opened normally and gets one.
    const bool end_due = node.is_element() && node.closed && !(node.self_closed && !content);
    if (node.is_element()) {
      copy.self_closed = node.self_closed && !content && node.closed;
      // closed without self_closed would make the writer add the end tag to the start tag, while
      // the walk hands that tag over later.
      copy.closed = copy.self_closed;
    }
    const uint32_t top = scratch_.add_child(0, copy, true);
    if (top == XmlParser::kNoNode) {
      fail_memory();
      return false;
    }
    if (node.is_element()) {
      // Only attributes travel with the start tag; the other children get their own turn through
      // the frame pushed below.
      for (uint32_t i = 0; i < node.nb_children(); ++i) {
        const uint32_t a = node.child(i);
        if (a >= parser.nb_nodes() || !parser.get_node(a).is_attribute()) continue;
        XmlNode attribute(parser.get_node(a));
        if (scratch_.add_child(top, attribute, true) == XmlParser::kNoNode) {
          fail_memory();
          return false;
        }
      }
    }
    if (!take_node(scratch_, top, file_path)) return false;
    // An element that is empty but closed by its own tag also gets a frame, whose first turn hands
    // over the end tag.
    if (node.is_element() && (content || end_due)) stack.push_back({c, 0, end_due});
  }
  return true;
}

bool FullFragmentor::take_node(XmlParser& parser, uint32_t n, const String& /*file_path*/) {
  const XmlNode& node = static_cast<const XmlParser&>(parser).get_node(n);
  const XmlNode::ENodeType type = node.type;
  const std::string name = type == XmlNode::NODE_ELEMENT || type == XmlNode::NODE_END_TAG
                               ? bytes_of(node.text)
                               : std::string();
  // The body start tag passes on to the code below and becomes a piece. Everything else outside
  // the body is written at once, so assembled_ is raised here by hand instead of by a piece.
  if (!in_body_) {
    if (type == XmlNode::NODE_ELEMENT && same(name, "body")) {
      in_body_ = true;
      body_seen_ = true;
      links_.add_file_anchor(assembled_);
    } else {
      const std::string markup = markup_of(parser, n);
      write_skeleton(markup);
      assembled_ += static_cast<int64_t>(markup.size());
      // The html end tag is written to the skeleton and then ends the file.
      return !(type == XmlNode::NODE_END_TAG && same(name, "html")) && !failed_;
    }
  }
  Position position;
  // Taken before the node's markup is added, so it is the position of the node's first byte.
  position.offset = static_cast<uint32_t>(assembled_);
  PositionMap::instance().add_version8_node(parser, n, position);
  switch (type) {
    case XmlNode::NODE_ELEMENT:
      take_start_tag(parser, n);
      break;
    case XmlNode::NODE_END_TAG:
      // Reached with the body still open: the tag is not written, and end_file closes what is
      // pending.
      if (same(name, "html")) return false;
      take_end_tag(parser, n);
      break;
    case XmlNode::NODE_TEXT: {
      const std::string text = markup_of(parser, n);
      if (keep_whole_)
        add_text_piece(text, 0);
      else
        take_text(text);
      break;
    }
    default:
      break;  // comments and declarations inside the body are dropped
  }
  return !failed_;
}

void FullFragmentor::take_start_tag(XmlParser& parser, uint32_t n) {
  const XmlNode& node = static_cast<const XmlParser&>(parser).get_node(n);
  const std::string name = bytes_of(node.text);
  const int64_t weight = weights_.weight_of_node(parser, n);
  // The link calls come before the tag becomes a piece, because adding the piece moves assembled_
  // past the tag.
  if (!same(name, "form") && !same(name, "input") && !same(name, "select"))
    links_.add_anchors(parser, n, assembled_);
  if (same(name, "a") || same(name, "reference") || same(name, "metadata"))
    links_.add_hyperlinks(parser, n, assembled_);
  if (same(name, "img")) links_.add_media_ids(parser, n, assembled_);
  // A self-closed table or ruby holds nothing to keep together.
  const bool opens = !node.self_closed;
  if (is_keep_whole(name) && !keep_whole_ && opens) {
    keep_whole_ = true;
    keep_depth_ = 1;
    keep_name_ = name;
  } else if (keep_whole_ && opens && same(name, keep_name_)) {
    // Counts nested elements of the same name: a table inside a table takes the depth to 2, and
    // its end tag brings it back to 1. A ruby inside a table is not counted, since keep_name_ is
    // "table".
    ++keep_depth_;
  }
  // Inside a keep-whole element every tag is plain text: it gets no aid and no weight, and
  // check_size is not called, so no cut can fall inside.
  if (keep_whole_) {
    add_text_piece(markup_of(parser, n), 0);
    return;
  }
  open_element(parser, n, name, weight);
}

void FullFragmentor::take_end_tag(XmlParser& parser, uint32_t n) {
  const std::string name = bytes_of(parser.get_node(n).text);
  const std::string markup = markup_of(parser, n);
  const bool body = same(name, "body");
  // The body's end closes a keep-whole element left open in it, so that
  // nothing stays pending once the body is left.
  if (body && keep_whole_) {
    keep_whole_ = false;
    keep_depth_ = 0;
    keep_name_.clear();
  }
  if (keep_whole_)
    add_text_piece(markup, 0);
  else
    close_element(name, markup);
  // The flag falls only after the end tag was added above, so the closing tag still joins the kept
  // text.
  if (keep_whole_ && same(name, keep_name_) && --keep_depth_ == 0) {
    keep_whole_ = false;
    keep_name_.clear();
  }
  if (body) {
    in_body_ = false;
    // Markup after the body goes straight to the skeleton, so leftover pieces have to go out
    // before it.
    if (pieces_.get_count() > 0) flush_pieces();
  }
}

void FullFragmentor::take_text(const std::string& text) {
  if (text.size() <= fragment_size_) {
    add_text_piece(text, 0);
    return;
  }
  // With the size at 8192, 20000 bytes of ASCII text without references give parts of 8192, 8192
  // and 3616 bytes. The first joins the pending text, and each later one is wrapped in a span.
  const std::vector<std::string> parts = split_text(text, fragment_size_);
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i == 0) {
      add_text_piece(parts[i], 0);
      continue;
    }
    // Sends the part before it out if it reached the size. close_element below folds the span into
    // text, so the next round can measure it in the same way.
    check_size();
    add_start_piece(kBigTextSpan, next_aid(), "span", 0);
    add_text_piece(parts[i], 0);
    close_element("span", "</span>");
  }
}

std::vector<std::string> FullFragmentor::split_text(const std::string& text, uint32_t size) {
  std::vector<std::string> pieces;
  const size_t n = text.size();
  if (size == 0) size = kDefaultFragmentSize;
  size_t previous = 0;
  while (previous < n) {
    // The last part takes whatever is left, and cut equal to n skips the search for a reference.
    size_t cut = previous + size < n ? previous + size : n;
    if (cut < n) {
      // The nearest "&" among the 9 bytes before the cut, when a ";"
      // follows within a 10-byte reference: cut before the "&".
      for (size_t k = 0; k <= 8 && cut >= k + 1; ++k) {
        const size_t amp = cut - 1 - k;
        if (amp < previous) break;
        if (text[amp] != '&') continue;
        bool closed = false;
        for (size_t j = cut; j <= cut + 8 - k && j < n; ++j) {
          if (text[j] == ';') {
            closed = true;
            break;
          }
        }
        // With the "&" at the very start of the part the cut stays where it is; moving it there
        // would give an empty part and the loop would never advance.
        if (closed && amp > previous) cut = amp;
        break;
      }
    }
    // Never split a UTF-8 character: take the continuation bytes along.
    while (cut < n && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) ++cut;
    pieces.push_back(text.substr(previous, cut - previous));
    previous = cut;
  }
  return pieces;
}

// ---- Elements --------------------------------------------------------------------------

void FullFragmentor::open_element(XmlParser& parser, uint32_t n, const std::string& name,
                                  int64_t weight) {
  // Comes before the new tag is added, because only the last piece is measured and the start tag
  // would hide the text under it.
  check_size();
  const XmlNode& node = static_cast<const XmlParser&>(parser).get_node(n);
  const bool body = same(name, "body");
  const bool page_break =
      same(name, "div") &&
      parser.find_attribute_node(n, String("data-NrvnPageBreak")) != XmlParser::kNoNode;
  // A self-closed body still opens the body: the skeleton needs it at the
  // bottom of its stack for the fragments that follow.
  if (!body && (node.self_closed || standalone_name(name) || page_break)) {
    // These tags never go on the skeleton stack. Their weight counts towards the fragment size
    // along with the text they join.
    add_text_piece(markup_of(parser, n), weight);
    return;
  }
  const std::string aid = next_aid();
  // The aid has to be in the node before markup_of below makes the tag's text.
  if (!set_aid(parser, n, aid)) {
    fail_memory();
    return;
  }
  add_start_piece(markup_of(parser, n), aid, name, weight);
  if (body) {
    body_self_closed_ = node.self_closed;
    // The body's tag goes to the skeleton at once, so fragments inside it find an aid to name.
    flush_pieces();
  }
}

// Ends an element in one of two ways. If its start tag is still pending, the element becomes text:
// "<p>", "Hi" and "</p>" end up as one text piece. If the tag already went to the skeleton, the
// pending pieces leave as one fragment and the end tag goes to the skeleton. An end tag that
// matches neither is kept as text.
void FullFragmentor::close_element(const std::string& name, const std::string& markup) {
  // The whole element is still pending: it becomes text.
  for (uint32_t i = pieces_.get_count(); i-- > 0;) {
    if (pieces_[i].kind != FragmentNode::kStartTag || !same(pieces_[i].name, name)) continue;
    add_text_piece(markup, 0);
    // Joined into the text before it when there is one: the same as joining
    // from i and then from i - 1, with the bytes copied once.
    join_from(i > 0 && pieces_[i - 1].kind == FragmentNode::kText ? i - 1 : i);
    return;
  }
  uint32_t open = skeleton_.get_count();
  while (open > 0 && !same(skeleton_[open - 1].name, name)) --open;
  if (open == 0) {
    add_text_piece(markup, 0);
    return;
  }
  // Inner elements left open leave the stack without an end tag.
  skeleton_.truncate(open);
  // A body without any content gets a fragment of one byte, so that its file still has a fragment
  // entry.
  if (same(name, "body") && fragment_count_ == 0 && pieces_.get_count() == 0)
    add_text_piece("\n", 0);
  if (pieces_.get_count() > 0) {
    // Start tags still pending here had no end tag; they become part of the fragment's text.
    join_from(0);
    const int64_t position = pieces_[0].position;
    // Copied out first, because drop_pieces clears the bytes it is read from.
    std::string joined = piece_text(pieces_[0]);
    drop_pieces();
    emit_fragment(position, std::move(joined));
  }
  add_end_piece(markup, name);
  flush_pieces();
  // The element leaves the stack only after its end tag was written. Its parent keeps its aid in
  // last_child, which the next selector uses.
  skeleton_.truncate(skeleton_.get_count() > 0 ? skeleton_.get_count() - 1 : 0);
}

// ---- Pieces ---------------------------------------------------------------------------

void FullFragmentor::add_start_piece(const std::string& text, const std::string& aid,
                                     const std::string& name, int64_t weight) {
  FragmentNode* piece = pieces_.new_top();
  if (piece == nullptr) {
    fail_memory();
    return;
  }
  piece->kind = FragmentNode::kStartTag;
  piece->start = pending_.size();
  piece->length = text.size();
  pending_ += text;
  piece->aid = aid;
  piece->name = name;
  piece->position = assembled_;
  piece->weight = weight;
  assembled_ += static_cast<int64_t>(text.size());
}

void FullFragmentor::add_end_piece(const std::string& text, const std::string& name) {
  FragmentNode* piece = pieces_.new_top();
  if (piece == nullptr) {
    fail_memory();
    return;
  }
  piece->kind = FragmentNode::kEndTag;
  piece->start = pending_.size();
  piece->length = text.size();
  pending_ += text;
  piece->aid.clear();
  piece->name = name;
  piece->position = assembled_;
  piece->weight = 0;
  assembled_ += static_cast<int64_t>(text.size());
}

void FullFragmentor::add_text_piece(const std::string& text, int64_t weight) {
  const uint32_t count = pieces_.get_count();
  // Text joins a text or an end tag piece before it, and that piece keeps its kind. Only a start
  // tag or an empty list calls for a new piece, so start tags stay separate until their element
  // ends.
  if (count > 0 && pieces_[count - 1].kind != FragmentNode::kStartTag) {
    pending_ += text;
    pieces_[count - 1].length += text.size();
    pieces_[count - 1].weight += weight;
    assembled_ += static_cast<int64_t>(text.size());
    return;
  }
  FragmentNode* piece = pieces_.new_top();
  if (piece == nullptr) {
    fail_memory();
    return;
  }
  piece->kind = FragmentNode::kText;
  piece->start = pending_.size();
  piece->length = text.size();
  pending_ += text;
  piece->aid.clear();
  piece->name.clear();
  piece->position = assembled_;
  piece->weight = weight;
  assembled_ += static_cast<int64_t>(text.size());
}

void FullFragmentor::join_from(uint32_t index) {
  const uint32_t count = pieces_.get_count();
  if (index >= count) return;
  // The first piece keeps its start and position, so the joined text still begins at the right
  // assembled position.
  FragmentNode& into = pieces_[index];
  into.kind = FragmentNode::kText;
  // The pieces behind it follow it in the pending text up to its end.
  into.length = pending_.size() - into.start;
  for (uint32_t j = index + 1; j < count; ++j) into.weight += pieces_[j].weight;
  pieces_.truncate(index + 1);
}

void FullFragmentor::check_size() {
  const uint32_t count = pieces_.get_count();
  if (count == 0) return;
  FragmentNode& last = pieces_[count - 1];
  if (last.kind != FragmentNode::kText) return;
  // Bytes and weight count together: at a size of 8192, a text of 3000 bytes goes out with a
  // weight of 5192 and stays pending with 5191.
  if (static_cast<int64_t>(last.length) + last.weight < static_cast<int64_t>(fragment_size_))
    return;
  const int64_t position = last.position;
  // Copied before the flush, which clears pending_. The flush then puts the start tags before this
  // text on the skeleton stack, so that emit_fragment names the element the text lies in.
  std::string taken = piece_text(last);
  pieces_.truncate(count - 1);
  flush_pieces();
  emit_fragment(position, std::move(taken));
}

void FullFragmentor::flush_pieces() {
  for (uint32_t i = 0; i < pieces_.get_count(); ++i) {
    FragmentNode& piece = pieces_[i];
    if (piece.kind == FragmentNode::kText) {
      emit_fragment(piece.position, piece_text(piece));
    } else if (piece.kind == FragmentNode::kStartTag) {
      const uint32_t depth = skeleton_.get_count();
      // Set before the new element is pushed, while the top of the stack is still its parent.
      if (depth > 0) skeleton_[depth - 1].last_child = piece.aid;
      SkeletonNode* element = skeleton_.new_top();
      if (element == nullptr) {
        fail_memory();
        return;
      }
      element->aid = piece.aid;
      element->name = piece.name;
      element->last_child.clear();
      write_skeleton(piece_text(piece));
    } else {
      write_skeleton(piece_text(piece));
    }
  }
  // Runs only after the last piece was handled, since each piece's text is read out of pending_.
  drop_pieces();
}

std::string FullFragmentor::piece_text(const FragmentNode& piece) const {
  return pending_.substr(piece.start, piece.length);
}

void FullFragmentor::drop_pieces() {
  pieces_.truncate(0);
  pending_.clear();
}

bool FullFragmentor::is_standalone_tag(const std::string& name) {
  return standalone_name(name);
}

std::string FullFragmentor::digits10(int64_t value) {
  return padded10(value);
}

std::string FullFragmentor::selector() const {
  const uint32_t depth = skeleton_.get_count();
  if (depth == 0) return "P-//*[@aid='']";
  if (skeleton_[depth - 1].last_child.empty())
    return "P-//*[@aid='" + skeleton_[depth - 1].aid + "']";
  return "S-//*[@aid='" + skeleton_[depth - 1].last_child + "']";
}

void FullFragmentor::emit_fragment(int64_t position, std::string&& text) {
  const std::string selector = this->selector();
  const int64_t insert = position;
  // Read before add_fragment_text raises it: after a first fragment of 5000 bytes at offset 0, the
  // second gets offset 5000.
  const int64_t offset = fragment_text_size_;
  // The length is taken here because the text is moved away further down.
  const int64_t length = static_cast<int64_t>(text.size());
  PositionMap::instance().add_fragment_position(static_cast<uint32_t>(file_number_),
                                                static_cast<uint32_t>(insert));
  links_.place_anchors(sequence_, insert, length);
  links_.place_hyperlinks(skeleton_bytes_, insert, length, offset);
  links_.place_media_ids(skeleton_bytes_, insert, length, offset);
  writer_.add_fragment_entry(utf8(selector), utf8(FullFragmentor::digits10(insert)), offset, length,
                             file_number_, sequence_);
  add_fragment_text(std::move(text));
  // This count belongs to the file and goes into its skeleton entry, while sequence_ runs on
  // across files.
  ++fragment_count_;
  ++sequence_;
}

// ---- The end of a file ------------------------------------------------------------------

void FullFragmentor::end_file(XmlParser& /*parser*/) {
  in_body_ = false;
  if (pieces_.get_count() > 0) {
    // The body was not closed: its end is made up (nothing is written for
    // a body that closed itself in its start tag).
    close_element("body", body_self_closed_ ? std::string() : std::string("</body>"));
    if (pieces_.get_count() > 0) flush_pieces();
  }
  const int64_t start = writer_.start_offset();
  // The fragment text has not been written yet, so this offset is the end of the skeleton and the
  // start of the fragments. Calling write_fragment_text earlier would count the fragments into the
  // skeleton length.
  const int64_t skeleton_end = writer_.tell();
  writer_.add_skeleton_entry(start, skeleton_end - start,
                             utf8("SKEL" + FullFragmentor::digits10(file_number_)),
                             fragment_count_);
  write_fragment_text();
  links_.finish_hyperlinks(start, skeleton_end, skeleton_bytes_, assembled_);
  links_.finish_media_ids(start, skeleton_end, skeleton_bytes_, assembled_);
  PositionMap::instance().set_version8_length(static_cast<uint32_t>(assembled_));
  if (!body_seen_) messages_.set_error(kErrNoBody);
}

// ---- Helpers -----------------------------------------------------------------------------

// The aid becomes the element's last attribute; an aid the source wrote
// already takes the new value instead (no attribute twice).
bool FullFragmentor::set_aid(XmlParser& parser, uint32_t n, const std::string& aid) {
  // The aid is plain ASCII with one byte per character, so its bytes cannot be labelled UTF-16.
  const String::EEncoding encoding = code_page_ == String::ENC_UTF16
                                         ? String::ENC_UTF8
                                         : static_cast<String::EEncoding>(code_page_);
  String value;
  value.copy(aid.data(), static_cast<uint32_t>(aid.size()), encoding);
  value.select_all();
  String name;
  name.copy("aid", 3, encoding);
  name.select_all();
  const XmlNode& element = static_cast<const XmlParser&>(parser).get_node(n);
  bool present = false;
  for (uint32_t i = 0; i < element.nb_children() && !present; ++i) {
    const uint32_t c = element.child(i);
    if (c >= parser.nb_nodes()) continue;
    const XmlNode& attribute = static_cast<const XmlParser&>(parser).get_node(c);
    // "aid" takes at most 6 bytes, two per character in UTF-16, so longer names are ruled out
    // before the comparison.
    present = attribute.is_attribute() && attribute.attr_name.get().nb_bytes() <= 6 &&
              attribute.attr_name == name;
  }
  if (present) return parser.set_attribute(n, name, value, false);
  XmlNode attribute;
  attribute.type = XmlNode::NODE_ATTRIBUTE;
  attribute.attr_name = std::move(name);
  attribute.text.move_from(value);
  attribute.closed = true;
  return parser.add_child(n, attribute, true) != XmlParser::kNoNode;
}

std::string FullFragmentor::next_aid() {
  // Each call uses up one number, whether the element ends up in the skeleton or in a fragment.
  return base32(aid_counter_++);
}

// The markup the writer gives for one node of a step, made directly for
// the common nodes whose texts are already in the file's code page; any
// other node goes through the writer.
std::string FullFragmentor::markup_of(XmlParser& parser, uint32_t node) {
  std::string fast;
  if (direct_markup(parser, node, fast)) return fast;
  String out;
  f_write_node_to_string(parser, out, node);
  return bytes_of(out);
}

bool FullFragmentor::direct_markup(const XmlParser& parser, uint32_t n, std::string& out) const {
  const XmlNode& node = parser.get_node(n);
  const auto in_code_page = [this](const String& s) {
    // An empty string passes whatever its encoding, since it adds no bytes.
    return s.nb_bytes() == 0 || s.get_encoding() == code_page_;
  };
  if (node.write_mark != 0 || !in_code_page(node.text) || code_page_ == String::ENC_UTF16)
    return false;
  switch (node.type) {
    case XmlNode::NODE_TEXT:
      append_bytes(out, node.text);
      return true;
    case XmlNode::NODE_COMMENT:
      out += '<';
      append_bytes(out, node.text);
      out += '>';
      return true;
    case XmlNode::NODE_END_TAG:
      out.reserve(node.text.nb_bytes() + 3);
      out += "</";
      append_bytes(out, node.text);
      out += '>';
      return true;
    case XmlNode::NODE_ELEMENT:
      break;
    default:
      return false;
  }
  // An element: its start tag only (one whose end tag the writer would add
  // goes through the writer).
  if (node.closed && !node.self_closed) return false;
  // The 3 extra bytes are "<", "/" and ">"; the 4 for each attribute below are the space, the "="
  // and two quotes.
  size_t size = node.text.nb_bytes() + 3;
  for (uint32_t i = 0; i < node.nb_children(); ++i) {
    const uint32_t c = node.child(i);
    if (c >= parser.nb_nodes()) continue;
    const XmlNode& attribute = parser.get_node(c);
    // All refusals happen in this first loop, before anything is appended, so out is still empty
    // when the writer has to take over.
    if (!attribute.is_attribute()) return false;
    if (attribute.write_mark != 0 || !in_code_page(attribute.attr_name) ||
        !in_code_page(attribute.text))
      return false;
    size += attribute.attr_name.get().nb_bytes() + attribute.text.nb_bytes() + 4;
  }
  out.reserve(size);
  out += '<';
  append_bytes(out, node.text);
  for (uint32_t i = 0; i < node.nb_children(); ++i) {
    const uint32_t c = node.child(i);
    if (c >= parser.nb_nodes()) continue;
    const XmlNode& attribute = parser.get_node(c);
    out += ' ';
    append_bytes(out, attribute.attr_name);
    out += "=\"";
    append_bytes(out, attribute.text);
    out += '"';
  }
  if (node.closed) out += '/';
  out += '>';
  return true;
}

// Skeleton bytes have to pass through here: skeleton_bytes_ tells the link calls how much skeleton
// lies before a fragment, and a direct write would leave it behind the stream.
void FullFragmentor::write_skeleton(const std::string& bytes) {
  writer_.write_bytes(bytes);
  skeleton_bytes_ += static_cast<int64_t>(bytes.size());
}
