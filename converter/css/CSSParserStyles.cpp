// Styles of elements: the tag-style stack of the CSS engine. Computed
// styles arrive with the element styling; until then no element gets a
// style and the stack stays empty.
#include "converter/css/CSSParser.h"

bool CSSParser::apply_to_tag(XmlParser& /*parser*/, uint32_t /*node*/, bool /*write_back*/) {
  return false;
}

CSSTagStyle* CSSParser::top_tag_style() {
  return nullptr;
}

CSSTagStyle* CSSParser::top_tag_style_for(const String& /*element*/) {
  return nullptr;
}

bool CSSParser::pop_tag_style() {
  return false;
}

void CSSParser::add_pre_margin_rule(int32_t /*encoding*/) {}

void CSSParser::clear_tag_styles() {
  tag_styles_.empty();
}
