#include "converter/css/CSSRule.h"

#include <string>

#include "Foundation/SAXParser.h"
#include "converter/css/CSSParser.h"
#include "converter/css/CSSSelectorTransformer.h"
#include "converter/css/CssStrings.h"
#include "converter/css/CssWorkText.h"

using css_internal::char_at;
using css_internal::utf8;

namespace {

template <typename T>
void copy_storage(Storage_d<T>& to, const Storage_d<T>& from) {
  to.reset(from.nb_elem());
  for (uint32_t i = 0; i < from.nb_elem(); ++i) to[i] = from[i];
}

template <typename T>
void move_storage(Storage_d<T>& to, Storage_d<T>& from) {
  to.reset(from.nb_elem());
  for (uint32_t i = 0; i < from.nb_elem(); ++i) to[i] = std::move(from[i]);
  from.reset(0);
}

// The parts of one selector as the reader finds them.
enum class SelectorState { kElement, kClass, kId, kPseudo, kAttribute };

// Reads one selector text (see CSSRule::add_selector). False when the
// selector is not to be added.
class SelectorReader {
 public:
  SelectorReader(CssWorkText& text, CSSSelectorTransformer* transformer)
      : text_(text), c_(text, 0, nullptr), transformer_(transformer) {}

  bool read(CSSSelector& out) {
    css_skip_blanks_and_comments(c_);
    if (c_.at_end()) return false;
    start_part(SelectorState::kElement);
    while (!c_.at_end()) {
      const uint32_t ch = c_.cur();
      if (state_ == SelectorState::kAttribute) {
        if (ch == ']') start_part(SelectorState::kElement);  // the "]" begins the element part
        c_.advance();
        continue;
      }
      if (css_is_blank(ch) || (ch == '/' && c_.next() == '*')) {
        end_part();
        recording_ = false;  // the first compound selector is closed
        css_skip_blanks_and_comments(c_);
        start_part(SelectorState::kElement);
        continue;
      }
      switch (state_) {
        case SelectorState::kElement:
          if (ch == '+' || ch == '>') return false;
          if (ch == '.' || ch == '#' || ch == ':' || ch == '[') {
            end_part();
            c_.advance();
            start_part(ch == '.'   ? SelectorState::kClass
                       : ch == '#' ? SelectorState::kId
                       : ch == ':' ? SelectorState::kPseudo
                                   : SelectorState::kAttribute);
            continue;
          }
          break;
        case SelectorState::kClass:
          if (ch == ':' || ch == '#') {
            end_part();
            c_.advance();
            start_part(ch == ':' ? SelectorState::kPseudo : SelectorState::kId);
            continue;
          }
          break;
        default:
          break;
      }
      c_.advance();
    }
    end_part();
    out = parts_;
    return true;
  }

  bool rewritten() const { return rewritten_; }

 private:
  void start_part(SelectorState state) {
    state_ = state;
    part_start_ = c_.pos;
  }

  void end_part() {
    if (state_ == SelectorState::kAttribute) return;
    String part = text_.slice(part_start_, c_.pos);
    if (state_ == SelectorState::kElement && transformer_ != nullptr && !part.is_empty()) {
      const std::string before = utf8(part);
      transformer_->transform_selector(part, text_.encoding());
      part.select_all();
      if (utf8(part) != before && c_.replace(part_start_, c_.pos, part, nullptr)) rewritten_ = true;
    }
    if (!recording_) return;
    switch (state_) {
      case SelectorState::kElement:
        parts_.element = part;
        break;
      case SelectorState::kClass:
        parts_.class_name = part;
        break;
      case SelectorState::kId:
        parts_.id = part;
        break;
      case SelectorState::kPseudo:
        parts_.pseudo_class = part;
        break;
      default:
        break;
    }
  }

  CssWorkText& text_;
  CssCursor c_;
  CSSSelectorTransformer* transformer_;
  SelectorState state_ = SelectorState::kElement;
  uint32_t part_start_ = 0;
  bool recording_ = true;
  bool rewritten_ = false;
  CSSSelector parts_;
};

bool same_selector(const CSSSelector& a, const CSSSelector& b) {
  return a.element == b.element && a.class_name == b.class_name && a.id == b.id &&
         a.pseudo_class == b.pseudo_class;
}

bool part_matches(const String& part, const String& value) {
  return part.is_empty() || part == value;
}

// Appends the bytes of s (its whole text) to the stream.
bool put(IDataOutputStream& out, const String& s) {
  if (s.nb_bytes() == 0) return true;
  return out.Write(s.get_buffer(), s.nb_bytes()) == s.nb_bytes();
}

bool put(IDataOutputStream& out, const char* ascii) {
  const uint32_t n = static_cast<uint32_t>(std::char_traits<char>::length(ascii));
  return out.Write(reinterpret_cast<const unsigned char*>(ascii), n) == n;
}

}  // namespace

CSSRule::CSSRule(const CSSRule& other) : Error(other), owner_(other.owner_) {
  copy_storage(selectors_, other.selectors_);
  copy_storage(declarations_, other.declarations_);
}

CSSRule& CSSRule::operator=(const CSSRule& other) {
  if (this == &other) return *this;
  Error::operator=(other);
  copy_storage(selectors_, other.selectors_);
  copy_storage(declarations_, other.declarations_);
  owner_ = other.owner_;
  return *this;
}

CSSRule& CSSRule::operator=(CSSRule&& other) noexcept {
  if (this == &other) return *this;
  Error::operator=(other);
  move_storage(selectors_, other.selectors_);
  move_storage(declarations_, other.declarations_);
  owner_ = other.owner_;
  return *this;
}

void CSSRule::clear() {
  if (selectors_.nb_elem() != 0) selectors_.reset(0);
  if (declarations_.nb_elem() != 0) declarations_.reset(0);
}

String CSSRule::add_selector(const String& selector_text, String* rewritten) {
  String work(selector_text);
  work.select_all();
  CssWorkText text(work);
  CSSSelectorTransformer* transformer =
      owner_ != nullptr ? owner_->get_selector_transformer() : nullptr;
  SelectorReader reader(text, transformer);
  CSSSelector selector;
  const bool keep = reader.read(selector);
  if (rewritten != nullptr && reader.rewritten()) text.finish(*rewritten);
  if (!keep) return String();
  for (uint32_t i = 0; i < selectors_.nb_elem(); ++i)
    if (same_selector(selectors_[i], selector)) return String();
  String class_name = selector.class_name;
  selectors_[selectors_.nb_elem()] = std::move(selector);
  return class_name;
}

void CSSRule::add_declaration(const String& property, const String& value, int32_t order) {
  if (property.nb_bytes() == 0 || value.nb_bytes() == 0) return;
  CSSDeclaration declaration;
  declaration.property = property;
  declaration.property.select_all();
  declaration.order = static_cast<uint32_t>(order);
  // The last "!" of the value, read character by character so that no
  // byte of a double-byte character is taken for one.
  int64_t bang = -1;
  bool two_pieces = false;
  uint32_t length;
  for (uint32_t p = 0; p < value.nb_bytes();) {
    const uint32_t c = char_at(value, p, length);
    if (length == 0) break;
    if (c == '!') {
      two_pieces = true;
      bang = p;
    }
    p += length;
  }
  bool important = false;
  if (two_pieces) {
    String after;
    after.copy(value.get_buffer() + bang + 1, value.nb_bytes() - static_cast<uint32_t>(bang) - 1,
               value.get_type(), value.get_encoding());
    after.select_all();
    if (css_internal::equals_nocase(css_internal::trim_blanks(utf8(after)), "important"))
      important = true;
  }
  if (important) {
    String before;
    before.set_encoding(value.get_encoding());
    if (bang > 0)
      before.copy(value.get_buffer(), static_cast<uint32_t>(bang), value.get_type(),
                  value.get_encoding());
    // Trimmed of blanks, in the value's encoding.
    uint32_t a = 0;
    uint32_t b = before.nb_bytes();
    uint32_t last_end = 0;
    bool leading = true;
    for (uint32_t p = 0; p < b;) {
      const uint32_t c = char_at(before, p, length);
      if (length == 0) break;
      if (leading && css_internal::is_blank(c)) a = p + length;
      if (!css_internal::is_blank(c)) {
        leading = false;
        last_end = p + length;
      }
      p += length;
    }
    declaration.value.set_encoding(value.get_encoding());
    if (last_end > a)
      declaration.value.copy(before.get_buffer() + a, last_end - a, before.get_type(),
                             before.get_encoding());
    declaration.value.select_all();
  } else {
    declaration.value = value;
    declaration.value.select_all();
  }
  declaration.important = important;
  declarations_[declarations_.nb_elem()] = std::move(declaration);
}

uint32_t CSSRule::specificity(const CSSSelector& selector) {
  return (selector.id.is_empty() ? 0 : 100) + (selector.class_name.is_empty() ? 0 : 10) +
         (selector.element.is_empty() ? 0 : 1);
}

bool CSSRule::matches(const String& element, const String& class_name, const String& id,
                      const String& pseudo_class) {
  for (uint32_t i = 0; i < selectors_.nb_elem(); ++i) {
    const CSSSelector& s = selectors_[i];
    if (part_matches(s.element, element) && part_matches(s.class_name, class_name) &&
        part_matches(s.id, id) && part_matches(s.pseudo_class, pseudo_class)) {
      const uint32_t weight = specificity(s);
      for (uint32_t k = 0; k < declarations_.nb_elem(); ++k) declarations_[k].specificity = weight;
      return true;
    }
  }
  return false;
}

bool CSSRule::has_element_selector(const String& element) {
  for (uint32_t i = 0; i < selectors_.nb_elem(); ++i) {
    const CSSSelector& s = selectors_[i];
    if (part_matches(s.element, element)) {
      const uint32_t weight = specificity(s);
      for (uint32_t k = 0; k < declarations_.nb_elem(); ++k) declarations_[k].specificity = weight;
      return true;
    }
  }
  return false;
}

void CSSRule::write_selectors(String& out) const {
  std::string text;
  for (uint32_t i = 0; i < selectors_.nb_elem(); ++i) {
    const CSSSelector& s = selectors_[i];
    if (i != 0) text += ", ";
    text += utf8(s.element);
    if (!s.class_name.is_empty()) text += "." + utf8(s.class_name);
    if (!s.id.is_empty()) text += "#" + utf8(s.id);
    if (!s.pseudo_class.is_empty()) text += ":" + utf8(s.pseudo_class);
  }
  out = css_internal::from_utf8(text);
}

bool CSSRule::write(IDataOutputStream& out, int32_t mode) const {
  bool ok = true;
  for (uint32_t i = 0; i < selectors_.nb_elem(); ++i) {
    const CSSSelector& s = selectors_[i];
    if (i != 0) ok = put(out, ", ") && ok;
    ok = put(out, s.element) && ok;
    if (!s.class_name.is_empty()) ok = put(out, ".") && put(out, s.class_name) && ok;
    if (!s.id.is_empty()) ok = put(out, "#") && put(out, s.id) && ok;
    if (!s.pseudo_class.is_empty()) ok = put(out, ":") && put(out, s.pseudo_class) && ok;
  }
  ok = put(out, "\r\n{\r\n") && ok;
  for (uint32_t k = 0; k < declarations_.nb_elem(); ++k) {
    const CSSDeclaration& d = declarations_[k];
    if ((mode & 1) != 0) {
      const std::string property = utf8(d.property);
      if (css_internal::equals_nocase(property, "font-family")) continue;
      if (css_internal::equals_nocase(property, "color") &&
          css_internal::equals_nocase(utf8(d.value), "#000000"))
        continue;
    }
    ok = put(out, "\t") && put(out, d.property) && put(out, ":") && put(out, d.value) &&
         put(out, ";\r\n") && ok;
  }
  return put(out, "}\r\n") && ok;
}
