// HtmlParser's four write hooks and the order in which they dispatch to the
// rewriting rules (style markup, hidden content, dropped elements, pre
// text, monospace fonts, lists, page breaks; anchors and attribute rules
// in HtmlParserAnchors.cpp; the later families in their own files).
//
// The writer walks each streamed step from the root; every hook writes its
// markup at the stream file's current offset, so that it lands before or
// after the node's own markup according to the hook.
//
// Hidden-subtree states: hidden_depth 0 is "writing"; an element whose
// style says display:none moves to "hidden" (hidden_depth 1, every hook
// answers false); elements of the same name inside nest hidden_depth, and
// the end that brings it back to 0 replaces the subtree by its placeholder.
#include <cstdio>

#include "Foundation/XmlOutput.h"
#include "SystemUnix/RawFile.h"
#include "converter/css/CSSTagStyle.h"
#include "converter/generator/TavoGen.h"
#include "converter/v7builder/HtmlParser.h"
#include "converter/v7builder/NodeNames.h"

namespace {

constexpr int32_t kErrHiddenLimit = 3013;
// The count covers characters of non-blank text within one hidden element and starts again at 0
// for the next. Exactly 10000 is still within the limit.
constexpr int32_t kHiddenCharLimit = 10000;
constexpr uint8_t kSkipped = 2;
constexpr const char* kRemovedName = "data-NrvnRemoved";

// Zero bytes pass as blank, so ASCII blanks stored in two-byte units are recognised in either byte
// order. A text with no buffer or no bytes is blank too.
bool is_blank_text(const String& text) {
  const unsigned char* b = text.get_buffer();
  for (uint32_t i = 0; b != nullptr && i < text.nb_bytes(); ++i) {
    if (b[i] != 0 && !String::is_blank_char(b[i])) return false;
  }
  return true;
}

}  // namespace

// ---- Hooks ---------------------------------------------------------------------

bool HtmlParser::on_write_tag(RawFile* file, uint32_t node) {
  if (node >= nb_nodes()) return false;
  const XmlNode& n = get_node(node);
  if (hidden_depth > 0) {
    // Both this test and the closing one compare the written name with hidden_tag, so opens and
    // closes balance. With a div inside a hidden div, hidden_depth goes 1, 2, 1, 0, and only the
    // outer close triggers the placeholder.
    if (n.type == XmlNode::NODE_ELEMENT && n.text == hidden_tag)
      ++hidden_depth;
    else if (n.type == XmlNode::NODE_TEXT)
      count_hidden_text(node);
    return false;
  }
  switch (n.type) {
    case XmlNode::NODE_ATTRIBUTE:
      return dispatch_attribute(file, node);
    case XmlNode::NODE_ELEMENT:
      return dispatch_element(file, node);
    case XmlNode::NODE_TEXT:
      return dispatch_text(file, node);
    default:
      return true;
  }
}

bool HtmlParser::on_after_write_tag(Writable& sink, uint32_t node) {
  if (hidden_depth > 0 || node >= nb_nodes()) return false;
  // A self-closed element has no content, so the markup meant to stand just inside its start is
  // left out.
  if (!get_node(node).self_closed) write_css_after_start(sink.get_file(), node);
  return true;
}

bool HtmlParser::on_write_tag_close(RawFile* file, uint32_t node) {
  if (hidden_depth > 0 || node >= nb_nodes()) return false;
  const XmlNode& n = get_node(node);
  if (n.type == XmlNode::NODE_ELEMENT) {
    if (named(node, "ol") || named(node, "ul")) list_stack.pop(node);
    on_dictionary_close(file, node);
    // The offset is taken before the style's closing markup is written, so that markup lies beyond
    // the recorded form end.
    if (named(node, "form") && generator_ != nullptr) generator_->end_form(stream_offset(file));
    write_css_before_end(file, node);
    return true;
  }
  if (n.type == XmlNode::NODE_END_TAG) {
    // End-tag nodes never pass through dispatch_element, where elements are bound to their offset,
    // so they are bound here, before any closing markup moves the stream on.
    bind_node(*this, node, stream_offset(file));
    if (list_stack.is_list_close(node)) list_stack.pop(node);
    if (named(node, "form") && generator_ != nullptr) generator_->end_form(stream_offset(file));
    write_css_before_end(file, node);
    return true;
  }
  return true;
}

bool HtmlParser::on_after_write_tag_close(Writable& sink, uint32_t node) {
  if (node >= nb_nodes()) return false;
  const XmlNode& n = get_node(node);
  const bool element = n.type == XmlNode::NODE_ELEMENT;
  const bool end_tag = n.type == XmlNode::NODE_END_TAG;
  // This hook can't simply answer false while hidden as the others do: it is the one place where
  // hidden_depth goes down again.
  if (hidden_depth > 0) {
    if ((element || end_tag) && n.text == hidden_tag) {
      --hidden_depth;
      if (hidden_depth == 0) replace_hidden(sink, node);
      return true;
    }
    return false;
  }
  if (!element && !end_tag) return true;
  RawFile* file = sink.get_file();
  // For an element, the closing tt comes before the style's after-end markup. This mirrors
  // dispatch_element, which writes the style's before-start markup first and the opening tt later,
  // and so keeps the two nested.
  if (element) {
    on_pagebreak_end(sink, node);
    on_dictionary_after_close(sink, node);
    on_font_end(file, node);
  }
  write_css_after_end(file, node);
  on_frameset_end(sink, node);
  if (end_tag) on_font_end(file, node);
  return true;
}

// ---- Dispatch ----------------------------------------------------------------------

bool HtmlParser::dispatch_element(RawFile* file, uint32_t node) {
  // Style comes first: an element that turns out to be hidden must leave before it is pushed on
  // the list stack, opens a form or raises font_depth, because the matching closing steps are
  // skipped while hidden_depth is above 0.
  if (apply_css_start(file, node)) return false;
  if (list_stack.is_list_open(node))
    (void)list_stack.push(node);  // a refusal is the parser's memory error
  else if (list_stack.is_list_item(node))
    list_stack.number_item(node);
  on_dictionary_positions(file, node);
  if (!on_dictionary_start_tag(file, node)) return false;
  // "key" with or without a prefix: idx:key and tei-ms:key are dictionary
  // markup.
  if (has_local_name(node, String("key"))) return false;
  if (!on_slave_frame(file, node)) return false;
  if (!on_form_start(file, node)) return false;
  if (!on_form_widget(file, node)) return false;
  if (!on_frameset_start(file, node)) return false;
  if (!on_anchor_tag(file, node)) return false;
  if (drop_unsupported_element(node)) return false;
  if (named(node, "pre")) {
    // Only the pre tag itself is withheld. Its text nodes are rewritten in place before the walk
    // reaches them, with line breaks and spacing turned into markup that no longer depends on pre.
    convert_pre_subtree(node);
    return false;
  }
  if (!on_font_start(file, node)) return false;
  if (!on_image(file, node)) return false;
  if (!on_media_element(file, node)) return false;
  if (named(node, "style") || named(node, "link")) {
    // Answering false withholds only the element's own tag, so the children have to be marked as
    // well to keep their text out of the stream.
    mark_children_skipped(node);
    get_node(node).write_mark = kSkipped;
    return false;
  }
  if (is_media_source(node)) return false;
  // Binding comes last, so the recorded offset already counts any style markup and tt tag written
  // ahead of the element.
  if (!named(node, "img")) bind_node(*this, node, stream_offset(file));
  return true;
}

// ---- Style markup ---------------------------------------------------------------------

bool HtmlParser::apply_css_start(RawFile* file, uint32_t node) {
  CSSParser& styles = *get_style_parser();
  if (!styles.apply_to_tag(*this, node, true)) return false;
  CSSTagStyle* style = styles.top_tag_style();
  if (style == nullptr) return false;
  XmlNode& n = get_node(node);
  // For a hidden element none of the style's markup is written, and its style stays on the stack
  // until replace_hidden pops it. hidden_start keeps the element's source position, from which the
  // placeholder's length is worked out later.
  if (style->display == CSSTagStyle::kNone) {
    hidden_tag = n.text;
    hidden_tag.select_all();
    ++hidden_depth;
    hidden_start = static_cast<int32_t>(n.start);
    hidden_line = static_cast<int32_t>(n.line);
    n.write_mark = kSkipped;
    return true;
  }
  write_markup(file, style->markup_before_start);
  return false;
}

void HtmlParser::write_css_after_start(RawFile* file, uint32_t node) {
  if (CSSTagStyle* style = get_style_parser()->top_tag_style_for(get_node(node).text))
    write_markup(file, style->markup_after_start);
}

void HtmlParser::write_css_before_end(RawFile* file, uint32_t node) {
  if (CSSTagStyle* style = get_style_parser()->top_tag_style_for(get_node(node).text))
    write_markup(file, style->markup_before_end);
}

void HtmlParser::write_css_after_end(RawFile* file, uint32_t node) {
  CSSParser& styles = *get_style_parser();
  if (CSSTagStyle* style = styles.top_tag_style_for(get_node(node).text)) {
    write_markup(file, style->markup_after_end);
    // The pop ends the element's style, so this has to stay the last of the style writers: the two
    // before it look up the same top entry.
    styles.pop_tag_style();
  }
}

// ---- Hidden content ---------------------------------------------------------------------

void HtmlParser::count_hidden_text(uint32_t node) {
  String text(get_node(node).text);
  text.select_all();
  if (is_blank_text(text)) return;
  const int32_t before = hidden_chars;
  hidden_chars += static_cast<int32_t>(text.get_length());
  // The error is set only by the text that crosses the limit. Going from 9990 to 10010 reports it;
  // the next text starts from 10010 and stays silent.
  if (before <= kHiddenCharLimit && hidden_chars > kHiddenCharLimit) {
    // The limit is passed to the message as a registered name, so this literal has to be changed
    // together with kHiddenCharLimit.
    set_error(kErrHiddenLimit, static_cast<uint32_t>(register_name(String("10000"), PERSIST_SHORT)),
              source_parameter(), static_cast<uint32_t>(hidden_line));
  }
}

// Runs once hidden_depth is back at 0. It swaps the hidden element for a skipped node in the tree
// and writes the placeholder markup straight to the stream. Encoding, parent and source end are
// read from the closing node first, since delete_node removes it.
void HtmlParser::replace_hidden(Writable& sink, uint32_t node) {
  XmlNode& closing = get_node(node);
  const String::EEncoding encoding = closing.text.get_encoding();
  // The filler spans stand for the hidden source bytes, so that the text
  // keeps roughly its length.
  std::string placeholder = std::string("<") + kRemovedName + ">";
  // Each span takes 30 characters while its number has one hex digit. For 100 hidden bytes, left
  // runs 70, 40, 10, -20, which gives four spans; the wrapping element comes on top. If nothing is
  // left to cover, only the wrapper is written.
  int64_t left = static_cast<int64_t>(closing.end) - hidden_start;
  for (uint32_t n = 1; left > 0; ++n) {
    char span[64];
    const int length = std::snprintf(span, sizeof span, "<span data-NrvnRnd=\"%x\"></span>", n);
    placeholder += span;
    left -= length;
  }
  placeholder += std::string("</") + kRemovedName + ">";

  // The new element takes the closing node's place among its siblings, so
  // that the writer's walk goes on with the sibling after it.
  const uint32_t parent = closing.parent;
  // The index must be found before the deletion, while the node is still in its parent's list.
  uint32_t position = kNoNode;
  if (parent < nb_nodes()) {
    const XmlNode& p = get_node(parent);
    for (uint32_t i = 0; i < p.nb_children(); ++i) {
      if (p.child(i) == node) position = i;
    }
  }
  delete_node(node, false);
  if (parent < nb_nodes()) {
    XmlNode record;
    record.type = XmlNode::NODE_ELEMENT;
    record.text = String(kRemovedName, String::ENC_ASCII7);
    record.text.convert(encoding == String::ENC_NONE ? String::ENC_ASCII7 : encoding);
    record.closed = true;
    record.line = static_cast<uint32_t>(hidden_line);
    const uint32_t removed = add_child(parent, record, true);
    if (removed != kNoNode) {
      if (position != kNoNode) relink_node(removed, parent, position);
      // The markup goes out as text below, so the writer must not write this node a second time.
      // It is bound before that write, so its offset is the placeholder's first byte.
      get_node(removed).write_mark = kSkipped;
      bind_node(*this, removed, stream_offset(sink.get_file()));
    }
  }
  String text(placeholder.c_str(), String::ENC_ASCII7);
  if (encoding != String::ENC_NONE) text.convert(encoding);
  write_markup(sink.get_file(), text);
  // The hidden element never reaches write_css_after_end, so its style is popped here to keep the
  // stack balanced.
  get_style_parser()->pop_tag_style();
  hidden_tag.empty();
  hidden_chars = 0;
  hidden_line = 0;
}

// ---- Dropped elements -----------------------------------------------------------------------

bool HtmlParser::drop_unsupported_element(uint32_t node) {
  static const char* const kDropped[] = {"canvas", "command",  "datalist",
                                         "iframe", "noscript", "script"};
  bool dropped = false;
  for (const char* name : kDropped) dropped = dropped || named(node, name);
  if (!dropped) return false;
  // The subtree goes; the element stays in its parent's list (skipped), so
  // that the writer's walk of its siblings is not disturbed.
  delete_node(node, true);
  get_node(node).write_mark = kSkipped;
  return true;
}

bool HtmlParser::is_media_source(uint32_t node) const {
  if (!named(node, "source")) return false;
  const uint32_t parent = get_node(node).parent;
  return named(parent, "video") || named(parent, "audio");
}

// ---- Preformatted text ------------------------------------------------------------------------

void HtmlParser::convert_pre_subtree(uint32_t node) {
  // Texts at any depth under the element are converted, each on its own: column and space run
  // start afresh in every text node.
  Iterator it;
  for (uint32_t t = first_subnode(it, true, node, XmlNode::NODE_TEXT); t != kNoNode;
       t = it.get_next_node(true, XmlNode::NODE_TEXT)) {
    String converted;
    convert_pre_text(get_node(t).text, converted);
    converted.select_all();
    get_node(t).text.move_from(converted);
  }
}

void HtmlParser::convert_pre_text(const String& in, String& out) {
  String source(in);
  source.select_all();
  source.reset();
  out.empty();
  out.set_encoding(in.get_encoding());
  auto put = [&out](const char* markup) {
    for (; *markup; ++markup) out.concat(static_cast<uint32_t>(static_cast<uint8_t>(*markup)));
  };
  uint32_t column = 0;  // characters read since the last line feed
  uint32_t run = 0;     // spaces of the current run before this one
  for (;;) {
    const uint32_t c = source.read_next_char();
    if (c == 0) break;
    ++column;
    if (c != ' ') run = 0;
    switch (c) {
      case '\n':
        // Resetting column makes the next character number 1, so a space that opens the new line
        // is recognised. Carriage returns are dropped, so CR LF gives a single break.
        put("<br/>");
        column = 0;
        break;
      case '\r':
        break;
      case '\t':
        put("&nbsp; &nbsp; ");
        break;
      case ' ':
        // HTML collapses neighbouring spaces, so every second one of a run becomes non-breaking,
        // as does one in the first column. Four spaces after a letter give plain, nbsp, plain,
        // nbsp; three at a line start give nbsp, nbsp, plain.
        put(column == 1 || run % 2 == 1 ? "&nbsp;" : " ");
        ++run;
        break;
      default:
        out.concat(c);
        break;
    }
  }
  out.select_all();
}

// ---- Monospace fonts -------------------------------------------------------------------------

bool HtmlParser::on_font_start(RawFile* file, uint32_t node) {
  if (!named(node, "font")) return true;
  ++font_depth;
  String face;
  // A tt_font_depth of -1 means no tt is open, so a monospace font nested in another opens no
  // second one. The depth stored here tells on_font_end which close belongs to it.
  if (tt_font_depth == -1 && find_attribute(node, String("face"), face, true) &&
      f_is_monospace_font(face)) {
    write_markup(file, "<tt>");
    tt_font_depth = font_depth;
  }
  return true;
}

void HtmlParser::on_font_end(RawFile* file, uint32_t node) {
  if (!named(node, "font")) return;
  // Compared before the decrement, while font_depth is still the closing font's own level. With a
  // monospace font at depth 1 and another font inside, the inner close sees 2 and writes nothing;
  // the outer sees 1 and closes the tt.
  if (font_depth == tt_font_depth) {
    write_markup(file, "</tt>");
    tt_font_depth = -1;
  }
  if (font_depth > 0) --font_depth;
}

// ---- Page breaks -----------------------------------------------------------------------------

bool HtmlParser::on_pagebreak_attribute(uint32_t attribute) const {
  // Answers false only for crossable on a qlv pagebreak, where on_pagebreak_end reads the value
  // from the tree instead.
  if (attribute >= nb_nodes() || !f_node_name_is(get_node(attribute).attr_name.get(), "crossable"))
    return true;
  return !named(get_node(attribute).parent, "pagebreak", "qlv");
}

void HtmlParser::on_pagebreak_end(Writable& sink, uint32_t node) {
  if (!named(node, "pagebreak", "qlv")) return;
  String crossable;
  if (find_attribute(node, String("crossable"), crossable, true) && crossable == "no" &&
      generator_ != nullptr) {
    const uint32_t offset = stream_offset(sink.get_file());
    // The break is recorded one byte before the current offset, and at 0 when the stream is still
    // empty, since the unsigned subtraction would wrap.
    if (generator_->add_page_break(offset > 0 ? offset - 1 : 0, 0).failed())
      set_error(Error::kErrContainerMemory);
  }
  sink.init_clean_write(true);
}
