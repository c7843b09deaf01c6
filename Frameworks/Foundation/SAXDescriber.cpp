#include "Foundation/SAXDescriber.h"

#include <cstring>
#include <utility>

#include "Graphics2D/QLVColor.h"
#include "Unicode/Escaping.h"

namespace {

// The text as an optionally signed decimal number; false (value 0) for
// anything else, or when it does not fit in 64 bits.
bool read_decimal(const StrDescriptor& text, bool& negative, unsigned long long& value) {
  const unsigned char* d = text.get_data();
  const uint32_t n = text.get_length();
  negative = false;
  value = 0;
  uint32_t i = 0;
  if (i < n && (d[i] == '-' || d[i] == '+')) negative = d[i++] == '-';
  if (i == n) return false;
  for (; i < n; ++i) {
    if (d[i] < '0' || d[i] > '9') {
      value = 0;
      return false;
    }
    const unsigned digit = d[i] - '0';
    if (value > (~0ull - digit) / 10) {
      value = 0;
      return false;
    }
    value = value * 10 + digit;
  }
  return true;
}

template <typename T>
void map_number(const StrDescriptor& text, T& out) {
  bool negative = false;
  unsigned long long value = 0;
  read_decimal(text, negative, value);
  // Wraps like a C conversion for values beyond the type.
  out = negative ? static_cast<T>(0ull - value) : static_cast<T>(value);
}

int hex_value(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Appends the XML-escaped text; false when memory runs out (the escaping
// gives an empty text for a non-empty source then).
bool concat_escaped(StrDescriptor& out, const StrDescriptor& text) {
  if (text.is_empty()) return true;
  const StrDescriptor escaped = f_xml_encode(text);
  return !escaped.is_empty() && out.concat(escaped);
}

bool concat_text(StrDescriptor& out, const char* text) {
  return out.concat(reinterpret_cast<const unsigned char*>(text),
                    static_cast<uint32_t>(std::strlen(text)));
}

}  // namespace

void f_map_value(const StrDescriptor& text, int& out) {
  map_number(text, out);
}
void f_map_value(const StrDescriptor& text, unsigned& out) {
  map_number(text, out);
}
void f_map_value(const StrDescriptor& text, long& out) {
  map_number(text, out);
}
void f_map_value(const StrDescriptor& text, unsigned long& out) {
  map_number(text, out);
}

void f_map_value(const StrDescriptor& text, QLVColor& out) {
  const unsigned char* d = text.get_data();
  uint32_t rgb[3] = {};
  bool ok = text.get_length() == 7 && d[0] == '#';
  for (int k = 0; ok && k < 3; ++k) {
    const int high = hex_value(d[1 + 2 * k]);
    const int low = hex_value(d[2 + 2 * k]);
    ok = high >= 0 && low >= 0;
    rgb[k] = static_cast<uint32_t>(high * 16 + low);
  }
  if (ok)
    out.set_rgb(rgb[0], rgb[1], rgb[2]);
  else
    out.set_rgb(0, 0, 0);
}

// ---- ISAXDescriberNode -------------------------------------------------------

ISAXDescriberNode::~ISAXDescriberNode() = default;

ISAXDescriberNode* ISAXDescriberNode::get_new_child() {
  return children_.adopt(f_make<ISAXDescriberNode>(this));
}

bool ISAXDescriberNode::add_child(ISAXDescriberNode* node) {
  if (!node) return false;
  node->set_parent(this);
  return children_.adopt(FOwned<ISAXDescriberNode>(node)) != nullptr;
}

ISAXDescriberNode* ISAXDescriberNode::get_child(const StrDescriptor& name) const {
  for (uint32_t i = 0; i < children_.nb_elem(); ++i)
    if (children_[i]->get_name() == name) return children_[i];
  return nullptr;
}

bool ISAXDescriberNode::set_content_mapping(StrDescriptor& target) {
  FOwned<StrDescriptorMapping> mapping = f_make<StrDescriptorMapping>(target);
  if (!mapping) return false;
  set_content_mapping(mapping.release());
  return true;
}

void ISAXDescriberNode::set_content_mapping(IStringValueMapping* mapping) {
  if (mapping != content_mapping_.get()) content_mapping_.reset(mapping);
}

void ISAXDescriberNode::set_markup_mapping(IStringValueMapping* mapping) {
  if (mapping != markup_mapping_.get()) markup_mapping_.reset(mapping);
}

bool ISAXDescriberNode::add_attribute_mapping(const StrDescriptor& name,
                                              IStringValueMapping* mapping) {
  if (!mapping) return false;
  FOwned<IStringValueMapping> owned(mapping);
  const uint32_t count = attribute_mappings_.nb_elem();
  if (!attribute_names_.extends_to(count + 1)) return false;
  if (!attribute_mappings_.adopt(std::move(owned))) return false;
  attribute_names_[count] = name;
  return true;
}

void ISAXDescriberNode::set_attribute_value(const StrDescriptor& name, const StrDescriptor& value) {
  for (uint32_t i = 0; i < attribute_mappings_.nb_elem(); ++i) {
    if (attribute_names_[i] == name) {
      attribute_mappings_[i]->set_value(value);
      return;
    }
  }
}

void ISAXDescriberNode::release_content_value() {
  if (content_mapping_) content_mapping_->set_value(content_);
  content_.empty();
}

void ISAXDescriberNode::release_xml_content_value() {
  if (markup_mapping_) markup_mapping_->set_value(markup_);
  markup_.empty();
}

void ISAXDescriberNode::set_tag_callback(int32_t moment, ICallback* callback) {
  if (moment < kTagStart || moment > kTagEnd) {
    delete callback;
    return;
  }
  if (callbacks_[moment].get() != callback) callbacks_[moment].reset(callback);
}

void ISAXDescriberNode::call_tag_callback(int32_t moment) {
  if (moment >= kTagStart && moment <= kTagEnd && callbacks_[moment]) callbacks_[moment]->execute();
}

// ---- ISAXDescriberContentHandler ------------------------------------------------

bool ISAXDescriberContentHandler::start_document() {
  current_ = &root_;
  return true;
}

bool ISAXDescriberContentHandler::end_document(bool error) {
  const bool ok = current_ == &root_ && stack_count_ == 0 && !error;
  current_ = nullptr;
  stack_count_ = 0;
  return ok;
}

bool ISAXDescriberContentHandler::add_markup(const StrDescriptor& text) {
  for (uint32_t i = 0; i < stack_count_; ++i)
    if (!markup_stack_[i]->add_xml_content_value(text)) return false;
  return true;
}

bool ISAXDescriberContentHandler::add_start_markup(const StrDescriptor& name,
                                                   const SAXAttributes& attributes) {
  StrDescriptor tag;
  bool ok = concat_text(tag, "<") && concat_escaped(tag, name);
  for (uint32_t k = 0; ok && k < attributes.get_attribute_count(); ++k) {
    ok = concat_text(tag, " ") && concat_escaped(tag, attributes.get_name(k)) &&
         concat_text(tag, "=\"") && concat_escaped(tag, attributes.get_value(k)) &&
         concat_text(tag, "\"");
  }
  return ok && concat_text(tag, ">") && add_markup(tag);
}

bool ISAXDescriberContentHandler::start_element(const StrDescriptor& name,
                                                const SAXAttributes& attributes) {
  if (!current_) return false;
  ISAXDescriberNode* node = current_->get_child(name);
  if (!node) {
    node = current_->get_new_child();
    if (!node) return false;
    node->set_name(name);
  }
  current_ = node;
  node->call_tag_callback(ISAXDescriberNode::kTagStart);
  for (uint32_t k = 0; k < attributes.get_attribute_count(); ++k)
    node->set_attribute_value(attributes.get_name(k), attributes.get_value(k));
  node->call_tag_callback(ISAXDescriberNode::kTagAttributes);
  if (node->is_mapping_xml_content()) {
    if (!markup_stack_.extends_to(stack_count_ + 1)) return false;
    markup_stack_[stack_count_++] = node;
  }
  // The markup of a description holds its own tags too.
  if (stack_count_ > 0 && !add_start_markup(name, attributes)) return false;
  return true;
}

bool ISAXDescriberContentHandler::characters(const StrDescriptor& text) {
  if (!current_) return false;
  if (current_ == &root_) {
    for (uint32_t i = 0; i < text.get_length(); ++i) {
      const unsigned char c = text.get_data()[i];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
    }
    return true;
  }
  if (stack_count_ > 0) {
    StrDescriptor escaped;
    if (!concat_escaped(escaped, text) || !add_markup(escaped)) return false;
  }
  return current_->add_content_value(text);
}

void ISAXDescriberContentHandler::pop_markup(ISAXDescriberNode* node) {
  for (uint32_t i = 0; i < stack_count_; ++i) {
    if (markup_stack_[i] == node) {
      markup_stack_[i] = markup_stack_[stack_count_ - 1];
      --stack_count_;
      return;
    }
  }
}

bool ISAXDescriberContentHandler::end_element(const StrDescriptor& name) {
  if (!current_ || current_ == &root_ || !(current_->get_name() == name)) return false;
  ISAXDescriberNode* node = current_;
  if (stack_count_ > 0) {
    StrDescriptor tag;
    if (!concat_text(tag, "</") || !concat_escaped(tag, name) || !concat_text(tag, ">") ||
        !add_markup(tag))
      return false;
  }
  if (node->is_mapping_xml_content()) {
    pop_markup(node);
    node->release_xml_content_value();
  }
  node->release_content_value();
  node->call_tag_callback(ISAXDescriberNode::kTagEnd);
  current_ = node->get_parent();
  return true;
}
