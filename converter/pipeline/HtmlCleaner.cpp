// The HTML cleaner's readings and its writer; the tag rules of the balanced
// reading are in HtmlCleanerRules.cpp.
#include "converter/pipeline/HtmlCleaner.h"

#include <cstring>
#include <memory>

#include "Foundation/XmlOutput.h"
#include "Foundation/XmlParser.h"
#include "converter/css/HtmlWordTree.h"
#include "converter/pipeline/HtmlTagTable.h"
#include "converter/pipeline/TavoHyphenator.h"

namespace {

// ASCII letters compared without case; the name's bytes must be the
// ASCII text's whole length.
bool same_ascii(const String& name, const char* ascii) {
  return name.c_compare(ascii, -1, String::ENC_UTF8, false, false) == 0;
}

String utf8_literal(const char* text) {
  String s;
  s.copy(text, static_cast<uint32_t>(std::strlen(text)), String::ENC_UTF8);
  s.select_all();
  return s;
}

// A copy of all of a text's bytes (not only its selection), all selected.
String whole(const String& text) {
  // The code page is set before the copy, so a text without a buffer still comes back as an empty
  // string in its own code page.
  String s;
  s.set_encoding(text.get_encoding());
  if (text.get_buffer() != nullptr) s.copy(text.get_buffer(), text.nb_bytes(), text.get_encoding());
  s.select_all();
  return s;
}

// Makes room for n more bytes, growing by half at least, so that a long
// text written piece by piece (the output beyond its reservation, the
// hyphenated text) is not copied again at every piece.
void make_room(String& dst, uint32_t n) {
  const uint64_t used = dst.nb_bytes();
  if (uint64_t{dst.get_capacity()} >= used + n + 2) return;
  // Sums are in 64 bits so they cannot wrap. With 1000 bytes used, 1000 of capacity and 10 more
  // wanted, the need of 1010 is raised to 1000 + 500 + 256 = 1756. Near the upper limit the growth
  // falls back to the exact need, and beyond it nothing is reserved here.
  uint64_t want = used + n;
  if (want < used + used / 2 + 256) want = used + used / 2 + 256;
  if (want > 0x7FFFFFF0u) want = used + n;
  if (want <= 0x7FFFFFF0u) dst.allocate_bytes(static_cast<uint32_t>(want));
}

// Appends all of src's bytes to dst, converted to dst's code page; an empty
// dst takes src's.
void append_string(String& dst, const String& src) {
  if (src.nb_bytes() == 0 || src.get_buffer() == nullptr) return;
  make_room(dst, src.nb_bytes());
  if (dst.nb_bytes() == 0 && dst.get_encoding() != src.get_encoding())
    dst.set_encoding(src.get_encoding());
  if (dst.get_encoding() == src.get_encoding()) {
    dst.concat(src.get_buffer(), src.nb_bytes(), src.get_encoding());
    return;
  }
  // The room made above counts src's bytes before conversion. 100 ASCII bytes become 200 in
  // UTF-16, so this append can need more than was reserved.
  dst.concatc(whole(src));
}

}  // namespace

// make_tag calls this before filling a record, and html_start_ is filled again at a second <html>.
// A new field must be put back to its default here, or it keeps the value of the previous tag.
void HtmlTag::clear() {
  spare_text.reuse();
  prefix.reuse();
  source_start = 0;
  source_end = 0;
  closes = false;
  self_closed = false;
  depth = 0;
  parent = -1;
  id = 0;
  raw_name.reuse();
  attributes.reuse();
  text.reuse();
  deleted = false;
  rejected = false;
  implicitly_empty = false;
  unknown = false;
  prefix_folded = false;
}

// Only a pointer to input is kept: the caller's string must live through the reading, and
// start_reading changes its selection. The code page is read once, here, and is the one that later
// text is converted to.
HtmlCleaner::HtmlCleaner(String& input) : body_(4), head_(4), unhyphenated_(4), input_(&input) {
  document_name_ = static_cast<uint32_t>(input.get_name_id());
  code_page_ = input.get_encoding();
  // Nothing to write until an <html> start tag is read.
  html_start_.deleted = true;
  // While the end tag stays deleted, write falls back on a literal </html>.
  html_end_.deleted = true;
  for (const uint16_t id : kHtmlUnhyphenatedTags) unhyphenated_.push(id);
}

HtmlCleaner::~HtmlCleaner() = default;

// Returns 0 for a name that is not in the word tree, and also for an empty name or a failed
// conversion. Only the selected bytes are looked up, so callers select the whole name first.
uint32_t HtmlCleaner::lookup_tag_id(const String& name) {
  if (name.nb_bytes() == 0 || name.get_buffer() == nullptr) return 0;
  const String* text = &name;
  String converted;
  if (name.get_encoding() == String::ENC_UTF16) {
    converted = name;
    if (!converted.convert(String::ENC_UTF8)) return 0;
    text = &converted;
  }
  const uint32_t start = text->get_selection_start();
  uint32_t end = text->get_selection_end();
  // A selection may reach past the stored bytes; clipping it keeps the lookup inside the buffer.
  if (end > text->nb_bytes()) end = text->nb_bytes();
  if (start >= end) return 0;
  HtmlWordRef node;
  f_HTMLWordsRootNode(node);
  uint32_t id = 0;
  if (!f_follow_up_word_tree(node, text->get_buffer() + start, end - start, id)) return 0;
  return id;
}

// ---- Reading --------------------------------------------------------------------

uint32_t HtmlCleaner::top_node() const {
  // Each parse step empties the store down to the root, so the node just read is the root's first
  // child. Its index holds only until the next f_parse_next_node. For an empty step callers
  // compare the result with nb_nodes() before using it.
  const XmlNode& root = parser_.get_node(0);
  return root.nb_children() > 0 ? root.child(0) : XmlParser::kNoNode;
}

bool HtmlCleaner::is_start_named(uint32_t node, const char* name) const {
  const XmlNode& n = parser_.get_node(node);
  return n.type == XmlNode::NODE_ELEMENT && same_ascii(whole(n.text), name);
}

bool HtmlCleaner::is_end_named(uint32_t node, const char* name) const {
  const XmlNode& n = parser_.get_node(node);
  return n.type == XmlNode::NODE_END_TAG && same_ascii(whole(n.text), name);
}

// A separate pass before the real reading, which picks out the XML declaration and the doctype. If
// one of them occurs more than once, the last one read is kept.
void HtmlCleaner::scan_declarations() {
  f_set_parse_text(parser_, *input_);
  const String xml_mark = utf8_literal("?xml");
  const String doctype_mark = utf8_literal("!DOCTYPE");
  while (f_parse_next_node(parser_)) {
    const uint32_t node = top_node();
    if (node >= parser_.nb_nodes()) continue;
    const XmlNode& n = parser_.get_node(node);
    if (n.type == XmlNode::NODE_ELEMENT) {
      const uint32_t id = lookup_tag_id(whole(n.text));
      // The search ends at the first element that is a known tag, so the rest of the document is
      // not parsed twice. Unknown elements are passed over.
      if (f_html_tag_has(id, kHtmlTagIsTag)) break;
      continue;
    }
    if (n.type != XmlNode::NODE_COMMENT) continue;
    String text = whole(n.text);
    // Declarations arrive as comment nodes without their angle brackets. That is why the marks
    // begin with ? and !, and why write puts < and > around the stored text.
    if (text.compare(xml_mark, true, false)) {
      xml_declaration_ = text;
      if (code_page_ != String::ENC_NONE) xml_declaration_.convert(code_page_);
    } else if (text.count_substrings(doctype_mark, false) > 0) {
      doctype_ = text;
      if (code_page_ != String::ENC_NONE) doctype_.convert(code_page_);
    }
  }
}

bool HtmlCleaner::start_reading() {
  scan_declarations();
  // f_set_parse_text copies only the selection, so all of the input is selected before the text is
  // handed over. The scan has already consumed part of its own copy, so the parser is reset and
  // given the text again from its first byte.
  input_->select_all();
  input_size_ = input_->nb_bytes();
  parser_.reset();
  f_set_parse_text(parser_, *input_);
  return true;
}

void HtmlCleaner::make_tag(HtmlTag& record, uint32_t node, bool as_end) {
  const XmlNode& n = parser_.get_node(node);
  record.clear();
  record.source_start = n.start;
  record.source_end = n.end;
  const String written = whole(n.text);
  String local = XmlParser::local_name(written);
  local.select_all();
  // The parser's own prefix for the node comes first; the part before the colon in the written
  // name is used only when that is empty.
  String prefix = parser_.get_node_prefix(node);
  if (prefix.nb_bytes() == 0) prefix = XmlParser::name_prefix(written);
  prefix.select_all();
  uint32_t id = lookup_tag_id(local);
  // Decides whether prefix and local name together form one known word. In <x:p> the local name p
  // is known by itself, so the prefix stays separate and is written back. With an unknown local
  // name the joined name is looked up. For idx it is looked up even when the local name is known.
  if (prefix.nb_bytes() != 0 && (id == 0 || same_ascii(prefix, "idx"))) {
    String folded(prefix);
    append_string(folded, utf8_literal(":"));
    append_string(folded, local);
    folded.select_all();
    // A prefixed name that is no word keeps its prefix and its local id,
    // so that plain reading writes it as it was read.
    const uint32_t folded_id = lookup_tag_id(folded);
    if (folded_id != 0) {
      id = folded_id;
      record.prefix_folded = true;
    }
  }
  record.id = static_cast<int32_t>(id);
  if (!record.prefix_folded) record.prefix = prefix;
  // The written name is kept only when the tag table cannot supply one. A nonzero id is not enough
  // for that, because the tree also holds words that are not tags.
  if (id == 0 || !f_html_tag_has(id, kHtmlTagIsTag)) record.raw_name = local;
  // The end record of an element read whole comes from the same node as its start record.
  // Returning here keeps the attributes from being written a second time in the end tag.
  if (as_end) {
    record.closes = true;
    return;
  }
  for (uint32_t i = 0; i < n.nb_children(); ++i) {
    const uint32_t child = n.child(i);
    if (child >= parser_.nb_nodes() || !parser_.get_node(child).is_attribute()) continue;
    // Attributes are collected as finished markup. write_tag_text puts this string directly behind
    // the tag name and adds no space of its own.
    Writable sink(this, record.attributes, code_page_, 0);
    parser_.write_node(sink, child);
  }
  if (n.type == XmlNode::NODE_END_TAG) {
    record.closes = true;
  } else if (n.self_closed) {
    // The two flags together tell three forms apart: <br> has neither, </p> has closes only, <br/>
    // has both. Code that looks for real end tags must test self_closed as well.
    record.closes = true;
    record.self_closed = true;
  }
}

uint32_t HtmlCleaner::append_record(TagList& list, uint32_t node, bool as_end) {
  HtmlTag* top = list.new_top();
  if (top == nullptr) {
    set_error(Error::kErrContainerMemory);
    // 0 is also the index of a real first record, so the failure shows only in the error that was
    // set; write checks for it before it writes anything.
    return 0;
  }
  make_tag(*top, node, as_end);
  return list.get_count() - 1;
}

void HtmlCleaner::append_text(TagList& list, uint32_t node) {
  // A record owns the text between its tag and the next one, so text read before the list has a
  // record is not kept. Declarations ahead of the first record are dropped here too, and write
  // outputs them from their own strings instead.
  if (list.get_count() == 0) return;
  const XmlNode& n = parser_.get_node(node);
  String& text = list[list.get_count() - 1].text;
  if (n.type == XmlNode::NODE_TEXT) {
    append_string(text, whole(n.text));
  } else {
    // A comment node's text lacks only the angle brackets: "!-- a --" goes back as "<!-- a -->".
    append_literal(text, "<");
    append_string(text, whole(n.text));
    append_literal(text, ">");
  }
}

bool HtmlCleaner::read_whole(uint32_t node) const {
  const XmlNode& n = parser_.get_node(node);
  return n.type == XmlNode::NODE_ELEMENT && n.closed && !n.self_closed;
}

void HtmlCleaner::append_content(TagList& list, uint32_t node) {
  if (list.get_count() == 0) return;
  String content;
  // The source bytes are taken as they stand, so the content of a style element is not escaped
  // again. This must run after the start record is appended and before the end record, since the
  // text goes to the last record in the list.
  if (f_get_element_source(parser_, node, content))
    append_string(list[list.get_count() - 1].text, content);
}

void HtmlCleaner::append_node(uint32_t node, TagList& list) {
  const XmlNode& n = parser_.get_node(node);
  if (n.type == XmlNode::NODE_ELEMENT || n.type == XmlNode::NODE_END_TAG) {
    // A further <html> or </html> is never written; the text after it is,
    // so that plain reading loses none of the document's text.
    const bool whole_element = read_whole(node);
    for (const bool as_end : {false, true}) {
      if (as_end && !whole_element) break;
      if (as_end) append_content(list, node);
      const uint32_t index = append_record(list, node, as_end);
      // A rejected record loses its tag but keeps its text in the output, whereas a deleted one
      // loses both.
      if (list.get_count() > index && list[index].id == kHtmlIdHtml) list[index].rejected = true;
    }
  } else if (n.type == XmlNode::NODE_TEXT || n.type == XmlNode::NODE_COMMENT) {
    append_text(list, node);
  }
}

uint32_t HtmlCleaner::append_body_start() {
  // Reads the node of the current parse step, so it must be called before the next
  // f_parse_next_node. It makes the first record of body_.
  const uint32_t index = append_record(body_, top_node(), false);
  // The body element holds the rest of the document: a self-closed body
  // start tag opens it all the same.
  if (index < body_.get_count()) {
    body_[index].closes = false;
    body_[index].self_closed = false;
  }
  return index;
}

void HtmlCleaner::take_html_start(uint32_t node) {
  // make_tag clears the deleted flag, which is what makes write use this tag instead of the
  // literal <html>. A further <html> before the body replaces the earlier one, attributes
  // included.
  make_tag(html_start_, node, false);
  // Written as the document's start tag, closed by its one </html>: never
  // self-closed.
  html_start_.closes = false;
  html_start_.self_closed = false;
}

bool HtmlCleaner::parse_balanced() {
  start_reading();
  bool head_end_seen = false;
  // Index of the last record appended but not yet checked, or -1. The rules run one tag late: in
  // <p>a<b>, the text "a" is added to the p record first, and p is checked and linked only when
  // <b> arrives, before the record for b is appended.
  int64_t pending = -1;
  bool body_found = false;
  while (f_parse_next_node(parser_)) {
    const uint32_t node = top_node();
    if (node >= parser_.nb_nodes()) continue;
    const XmlNode::ENodeType type = parser_.get_node(node).type;
    if (is_start_named(node, "html")) {
      take_html_start(node);
      continue;
    }
    if (is_start_named(node, "body")) {
      body_found = true;
      break;
    }
    if (is_end_named(node, "head")) head_end_seen = true;
    if (type == XmlNode::NODE_ELEMENT || type == XmlNode::NODE_END_TAG) {
      // An element the parser read whole (content and end tag) is taken as
      // its start tag, its content and its end tag.
      const bool whole_element = read_whole(node);
      for (const bool as_end : {false, true}) {
        if (as_end && !whole_element) break;
        if (as_end) append_content(head_, node);
        if (pending >= 0) link_tag(head_, check_head_tag(static_cast<uint32_t>(pending)));
        pending = append_record(head_, node, as_end);
      }
    } else if (type == XmlNode::NODE_TEXT || type == XmlNode::NODE_COMMENT) {
      append_text(head_, node);
    }
  }
  if (!body_found) {
    set_error(kErrNoBody, document_name_);
    return false;
  }
  // The last head record has had no following tag to trigger its check, so it is handled here,
  // before finish_head.
  if (pending >= 0) link_tag(head_, check_head_tag(static_cast<uint32_t>(pending)));
  finish_head(head_end_seen);
  current_open_ = -1;
  pending = append_body_start();
  bool body_end_seen = false;
  while (f_parse_next_node(parser_)) {
    const uint32_t node = top_node();
    if (node >= parser_.nb_nodes()) continue;
    const XmlNode::ENodeType type = parser_.get_node(node).type;
    if (is_end_named(node, "body")) body_end_seen = true;
    if (type == XmlNode::NODE_ELEMENT || type == XmlNode::NODE_END_TAG) {
      const bool whole_element = read_whole(node);
      for (const bool as_end : {false, true}) {
        if (as_end && !whole_element) break;
        if (as_end) append_content(body_, node);
        // From here on pending always holds an index, starting with the body's own record, so the
        // head's test for -1 is not needed. The later steps use the index that the check returns,
        // not pending itself.
        const uint32_t index = check_body_tag(static_cast<uint32_t>(pending));
        track_paragraph(index);
        link_tag(body_, index);
        pending = append_record(body_, node, as_end);
      }
    } else if (type == XmlNode::NODE_TEXT || type == XmlNode::NODE_COMMENT) {
      append_text(body_, node);
    }
  }
  // The end of the text settles the last record. Even an empty body has one, its start tag.
  const uint32_t index = check_body_tag(static_cast<uint32_t>(pending));
  track_paragraph(index);
  link_tag(body_, index);
  finish_body(body_end_seen);
  return true;
}

// Reads the same way as parse_balanced, but runs no tag rules and links nothing: records stay in
// source order, and only extra html tags are rejected.
bool HtmlCleaner::parse_plain() {
  start_reading();
  bool body_found = false;
  while (f_parse_next_node(parser_)) {
    const uint32_t node = top_node();
    if (node >= parser_.nb_nodes()) continue;
    if (is_start_named(node, "html")) {
      take_html_start(node);
    } else if (is_start_named(node, "body")) {
      body_found = true;
      break;
    } else {
      append_node(node, head_);
    }
  }
  if (!body_found) {
    set_error(kErrNoBody, document_name_);
    return false;
  }
  append_body_start();
  current_open_ = -1;
  while (f_parse_next_node(parser_)) {
    const uint32_t node = top_node();
    if (node < parser_.nb_nodes()) append_node(node, body_);
  }
  // Clearing the record also removes the deleted flag set by the constructor. Since append_node
  // rejects each </html> it reads, this is the single one that gets written.
  html_end_.clear();
  html_end_.closes = true;
  html_end_.id = kHtmlIdHtml;
  return true;
}

// ---- Writing --------------------------------------------------------------------

void HtmlCleaner::append_literal(String& out, const char* text) const {
  const uint32_t n = static_cast<uint32_t>(std::strlen(text));
  if (code_page_ == String::ENC_UTF16) {
    append_string(out, utf8_literal(text));
    return;
  }
  // ASCII is itself in every other code page the parser reads.
  if (out.nb_bytes() == 0 && out.get_encoding() != code_page_) out.set_encoding(code_page_);
  make_room(out, n);
  out.concat(text, n, out.get_encoding());
}

bool HtmlCleaner::write_tag(const HtmlTag& record, String& out) const {
  // The result tells write whether it must supply a literal tag instead.
  if (record.deleted || record.rejected) return false;
  write_tag_text(record, out);
  return true;
}

void HtmlCleaner::write_tag_text(const HtmlTag& record, String& out) const {
  append_literal(out, "<");
  if (record.closes && !record.self_closed) append_literal(out, "/");
  if (record.prefix.nb_bytes() != 0 && !record.prefix_folded) {
    append_string(out, whole(record.prefix));
    append_literal(out, ":");
  }
  // Known tags take the table's spelling, whatever the case in the source. Other names are
  // lowercased, except in UTF-16, where they stay as read.
  if (f_html_tag_has(static_cast<uint32_t>(record.id), kHtmlTagIsTag)) {
    append_literal(out, kHtmlTagTable[record.id].name);
  } else {
    String name = whole(record.raw_name);
    if (name.get_encoding() != String::ENC_UTF16 && name.nb_bytes() != 0) name.to_lower_char();
    name.select_all();
    append_string(out, name);
  }
  append_string(out, whole(record.attributes));
  if (record.self_closed) append_literal(out, "/");
  append_literal(out, ">");
}

void HtmlCleaner::write_list(const TagList& list, String& out, TavoHyphenator* hyphenator) {
  // Open elements whose content stays unhyphenated. A stray end tag never
  // takes the count below 0, so it cannot switch hyphenation off for the
  // rest of the document.
  uint32_t open_unhyphenated = 0;
  String hyphenated;
  for (uint32_t i = 0; i < list.get_count(); ++i) {
    const HtmlTag& record = list[i];
    if (record.deleted) continue;
    if (!record.rejected) {
      bool unhyphenated = false;
      for (uint32_t k = 0; k < unhyphenated_.get_count(); ++k) {
        if (static_cast<int32_t>(unhyphenated_[k]) == record.id) unhyphenated = true;
      }
      // Counts nesting: two listed elements, one inside the other, take the count 1, 2, 1, 0, and
      // hyphenation resumes only after the outer end tag. Self-closed tags change nothing, and
      // neither do rejected ones, whose tags are not written.
      if (unhyphenated) {
        if (!record.closes) {
          ++open_unhyphenated;
        } else if (!record.self_closed && open_unhyphenated > 0) {
          --open_unhyphenated;
        }
      }
      write_tag(record, out);
    }
    // The record's text follows its tag, so the count already includes that tag: text right after
    // a listed start tag is left whole.
    if (record.text.nb_bytes() == 0) continue;
    String text = whole(record.text);
    if (hyphenator == nullptr || open_unhyphenated != 0) {
      append_string(out, text);
      continue;
    }
    hyphenated.reuse();
    if (hyphenator->hyphenate(text, hyphenated)) {
      hyphenated.select_all();
      append_string(out, hyphenated);
    } else {
      append_string(out, text);
    }
  }
}

int32_t HtmlCleaner::write(String& out, uint16_t language, bool hyphenate) {
  // An error from the reading, such as a missing body, ends the call before out is touched.
  if (get_error() != 0) {
    const String failed(": Failed to clean Html ", String::ENC_UTF8);
    set_warning(kWarnFailedToClean, static_cast<uint32_t>(register_name(failed, PERSIST_SHORT)),
                document_name_, parser_.get_line());
    return kErrCleanFailed;
  }
  if (input_size_ != 0) {
    // Computed in 64 bits: no wrap-around for large inputs.
    const uint64_t room = uint64_t{input_size_} * 105 / 100;
    if (room < 0x7FFFFFFFu) out.allocate_bytes(static_cast<uint32_t>(room));
  }
  if (out.nb_bytes() == 0 && code_page_ != String::ENC_NONE) out.set_encoding(code_page_);
  const String xml_mark = utf8_literal("?xml");
  const String doctype_mark = utf8_literal("!DOCTYPE");
  // The declaration is written only if the mark occurs in it exactly once; the doctype below
  // follows the same rule.
  if (xml_declaration_.nb_bytes() != 0 &&
      whole(xml_declaration_).count_substrings(xml_mark, false) == 1) {
    append_literal(out, "<");
    append_string(out, whole(xml_declaration_));
    append_literal(out, ">");
  }
  if (doctype_.nb_bytes() != 0 && whole(doctype_).count_substrings(doctype_mark, false) == 1) {
    append_literal(out, "<");
    append_string(out, whole(doctype_));
    append_literal(out, ">");
  }
  if (!write_tag(html_start_, out)) append_literal(out, "<html>");
  std::unique_ptr<HunspellHyphenator> hyphenator;
  // The unique_ptr owns the created hyphenator. If it stays null, write_list copies the text
  // unchanged, which is also how the head is always written.
  if (hyphenate) hyphenator.reset(f_create_hyphenator(language));
  write_list(head_, out, nullptr);
  write_list(body_, out, hyphenator.get());
  if (!write_tag(html_end_, out)) append_literal(out, "</html>");
  out.select_all();
  return 0;
}
