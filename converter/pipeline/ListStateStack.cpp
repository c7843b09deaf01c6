// Numbering of ordered lists.
//
// A "start" or "value" that is not an integer as HTML reads one (blanks
// around, an optional sign, then decimal digits; the digits after them are
// ignored) is ignored: the list counts from 1, or on from its own count.
#include "converter/pipeline/ListStateStack.h"

#include <string>

#include "Foundation/XmlParser.h"

namespace {

bool is_named(const XmlNode& node, const char* a, const char* b = nullptr) {
  return node.text == a || (b != nullptr && node.text == b);
}

// HTML's rules for parsing integers over the decoded attribute value:
// leading blanks skipped, an optional sign, at least one digit; false
// otherwise. Values past the int32 range are clamped.
bool html_integer(const String& value, int32_t& out) {
  String utf8(value);
  utf8.select_all();
  if (utf8.get_encoding() != String::ENC_UTF8 && utf8.get_encoding() != String::ENC_NONE &&
      utf8.get_encoding() != String::ENC_ASCII7)
    utf8.convert(String::ENC_UTF8);
  const unsigned char* b = utf8.get_buffer();
  const uint32_t n = utf8.nb_bytes();
  uint32_t i = 0;
  while (i < n && (b[i] == ' ' || b[i] == '\t' || b[i] == '\n' || b[i] == '\r' || b[i] == '\f'))
    ++i;
  bool negative = false;
  if (i < n && (b[i] == '-' || b[i] == '+')) negative = b[i++] == '-';
  if (i >= n || b[i] < '0' || b[i] > '9') return false;
  int64_t v = 0;
  for (; i < n && b[i] >= '0' && b[i] <= '9'; ++i) {
    if (v < 0x80000000LL) v = v * 10 + (b[i] - '0');
  }
  if (negative) v = -v;
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  out = static_cast<int32_t>(v);
  return true;
}

}  // namespace

bool ListStateStack::is_list_open(uint32_t node) const {
  if (!parser_ || node >= parser_->nb_nodes()) return false;
  const XmlNode& n = static_cast<const XmlParser*>(parser_)->get_node(node);
  return n.type == XmlNode::NODE_ELEMENT && !n.self_closed && is_named(n, "ol", "ul");
}

bool ListStateStack::is_list_close(uint32_t node) const {
  if (!parser_ || node >= parser_->nb_nodes()) return false;
  const XmlNode& n = static_cast<const XmlParser*>(parser_)->get_node(node);
  return n.type == XmlNode::NODE_END_TAG && is_named(n, "ol", "ul");
}

bool ListStateStack::is_list_item(uint32_t node) const {
  if (!parser_ || node >= parser_->nb_nodes()) return false;
  const XmlNode& n = static_cast<const XmlParser*>(parser_)->get_node(node);
  return n.type == XmlNode::NODE_ELEMENT && is_named(n, "li");
}

bool ListStateStack::push(uint32_t node) {
  if (!parser_ || node >= parser_->nb_nodes()) return true;
  SListState state;
  if (parser_->get_node(node).text == "ol") {
    state.kind = 1;
    state.number = 1;
    String start;
    int32_t value = 0;
    if (parser_->find_attribute(node, String("start"), start, true) && html_integer(start, value))
      state.number = value;
  } else {
    state.kind = 2;
    state.number = -1;
  }
  const uint32_t depth = static_cast<uint32_t>(depth_ + 1);
  if (depth < states_.get_count()) {
    states_[depth] = state;
  } else if (states_.push(state) == CombTable::kNoIndex) {
    parser_->set_error(XmlParser::kErrMemory);
    return false;
  }
  ++depth_;
  return true;
}

void ListStateStack::pop(uint32_t /*node*/) {
  if (depth_ >= 0 && static_cast<uint32_t>(depth_) < states_.get_count()) {
    states_[static_cast<uint32_t>(depth_)] = SListState();
  }
  if (depth_ >= 0) --depth_;
}

void ListStateStack::number_item(uint32_t node) {
  if (!parser_ || node >= parser_->nb_nodes() || depth_ < 0 ||
      static_cast<uint32_t>(depth_) >= states_.get_count())
    return;
  SListState& state = states_[static_cast<uint32_t>(depth_)];
  if (state.kind != 1) return;
  String value;
  if (parser_->find_attribute(node, String("value"), value, true)) {
    int32_t number = 0;
    if (html_integer(value, number)) state.number = number < INT32_MAX ? number + 1 : number;
    return;
  }
  String text;
  text.set_encoding(parser_->get_node(node).text.get_encoding());
  text.cat_signed_num(state.number, 10);
  text.select_all();
  if (!parser_->set_attribute(node, String("value"), text, false)) return;
  if (state.number < INT32_MAX) ++state.number;
}
