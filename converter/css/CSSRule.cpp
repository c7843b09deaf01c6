#include "converter/css/CSSRule.h"

#include <string>

#include "Foundation/Memory.h"
#include "Foundation/SAXParser.h"
#include "converter/css/CSSParser.h"
#include "converter/css/CSSSelectorTransformer.h"
#include "converter/css/CssStrings.h"
#include "converter/css/CssWorkText.h"

using css_internal::char_at;
using css_internal::utf8;

namespace {

template <typename T>
std::unique_ptr<Storage_d<T>> copy_of(const std::unique_ptr<Storage_d<T>>& from) {
  if (!from || from->nb_elem() == 0) return nullptr;
  auto to = std::make_unique<Storage_d<T>>(from->nb_elem());
  for (uint32_t i = 0; i < from->nb_elem(); ++i) (*to)[i] = (*from)[i];
  return to;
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
        // The first compound selector alone is kept: "div p" is kept as
        // div. The rest is still read, for the selector transformer and
        // for the combinators, which leave the selector out.
        end_part();
        recording_ = false;
        css_skip_blanks_and_comments(c_);
        if (!c_.at_end()) parts_.descendant = true;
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

// A text given to the rule that could not be made (its own memory error).
bool is_lost(const String& text) {
  return text.get_error() == String::kErrMemory;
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
  copy_lists(other);
}

CSSRule& CSSRule::operator=(const CSSRule& other) {
  if (this == &other) return *this;
  Error::operator=(other);
  copy_lists(other);
  owner_ = other.owner_;
  return *this;
}

void CSSRule::copy_lists(const CSSRule& other) {
  // A selector part that could not be copied would be empty, a wildcard:
  // a copy that is not whole keeps nothing.
  const RefusedAllocationWatch watch;
  selectors_ = copy_of(other.selectors_);
  declarations_ = copy_of(other.declarations_);
  if (!watch.any_refused()) return;
  selectors_.reset();
  declarations_.reset();
  set_error(kErrMemory);
}

CSSRule& CSSRule::operator=(CSSRule&& other) noexcept {
  if (this == &other) return *this;
  Error::operator=(other);
  selectors_ = std::move(other.selectors_);
  declarations_ = std::move(other.declarations_);
  owner_ = other.owner_;
  return *this;
}

CSSRule::~CSSRule() = default;

Storage_d<CSSSelector>& CSSRule::selectors() {
  // Rules mostly have one selector and a few declarations: the lists start
  // small (a sheet of many rules would otherwise hold mostly empty slots).
  if (!selectors_) selectors_ = std::make_unique<Storage_d<CSSSelector>>(1);
  return *selectors_;
}

Storage_d<CSSDeclaration>& CSSRule::declarations() {
  if (!declarations_) declarations_ = std::make_unique<Storage_d<CSSDeclaration>>(3);
  return *declarations_;
}

void CSSRule::clear() {
  selectors_.reset();
  declarations_.reset();
  reset_ok();
}

String CSSRule::add_selector(const String& selector_text, String* rewritten) {
  if (is_lost(selector_text)) {
    set_error(kErrMemory);
    return String();
  }
  String work(selector_text);
  return add_selector(std::move(work), rewritten);
}

String CSSRule::add_selector(String&& selector_text, String* rewritten) {
  // A text that could not be made reads as blank; a part that could not be
  // sliced reads as empty, which matches every element.
  if (is_lost(selector_text)) {
    set_error(kErrMemory);
    return String();
  }
  const RefusedAllocationWatch watch;
  selector_text.select_all();
  CssWorkText text(selector_text);
  CSSSelectorTransformer* transformer =
      owner_ != nullptr ? owner_->get_selector_transformer() : nullptr;
  SelectorReader reader(text, transformer);
  CSSSelector selector;
  const bool keep = reader.read(selector);
  if (watch.any_refused()) {
    set_error(kErrMemory);
    return String();
  }
  if (rewritten != nullptr && reader.rewritten()) text.finish(*rewritten);
  if (!keep) return String();
  Storage_d<CSSSelector>& list = selectors();
  for (uint32_t i = 0; i < list.nb_elem(); ++i) {
    if (!same_selector(list[i], selector)) continue;
    // "div p, div": the rule matches div as a selector of its own too.
    if (!selector.descendant) list[i].descendant = false;
    return String();
  }
  String class_name = selector.class_name;
  const uint32_t count = list.nb_elem();
  if (!watch.any_refused()) list[count] = std::move(selector);
  if (list.nb_elem() != count + 1) {
    set_error(kErrMemory);
    return String();
  }
  return class_name;
}

void CSSRule::add_declaration(const String& property, const String& value, int32_t order) {
  if (is_lost(property) || is_lost(value)) {
    set_error(kErrMemory);
    return;
  }
  String p(property);
  String v(value);
  add_declaration(std::move(p), std::move(v), order);
}

void CSSRule::add_declaration(String&& property, String&& value, int32_t order) {
  // A property or value that could not be made reads as empty, which would
  // leave the declaration out without a word.
  if (is_lost(property) || is_lost(value)) {
    set_error(kErrMemory);
    return;
  }
  if (property.nb_bytes() == 0 || value.nb_bytes() == 0) return;
  const RefusedAllocationWatch watch;
  CSSDeclaration declaration;
  declaration.property = std::move(property);
  declaration.property.select_all();
  declaration.order = static_cast<uint32_t>(order);
  // The last "!" of the value, read character by character so that no
  // byte of a double-byte character is taken for one.
  int64_t bang = -1;
  uint32_t length;
  for (uint32_t p = 0; p < value.nb_bytes();) {
    const uint32_t c = char_at(value, p, length);
    if (length == 0) break;
    if (c == '!') bang = p;
    p += length;
  }
  // Two pieces or more, the last one (trimmed) "important": the value is
  // the text before the last "!", trimmed.
  bool important = false;
  uint32_t keep_end = value.nb_bytes();
  if (bang >= 0) {
    char_at(value, static_cast<uint32_t>(bang), length);
    String after;
    after.copy(value.get_buffer() + bang + length,
               value.nb_bytes() - static_cast<uint32_t>(bang) - length, value.get_type(),
               value.get_encoding());
    after.select_all();
    if (css_internal::equals_nocase(css_internal::trim_blanks(utf8(after)), "important")) {
      important = true;
      keep_end = static_cast<uint32_t>(bang);
    }
  }
  if (important) {
    // Trimmed of blanks, in the value's encoding.
    uint32_t a = 0;
    uint32_t last_end = 0;
    bool leading = true;
    for (uint32_t p = 0; p < keep_end;) {
      const uint32_t c = char_at(value, p, length);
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
      declaration.value.copy(value.get_buffer() + a, last_end - a, value.get_type(),
                             value.get_encoding());
    declaration.value.select_all();
  } else {
    declaration.value = std::move(value);
    declaration.value.select_all();
  }
  declaration.important = important;
  Storage_d<CSSDeclaration>& list = declarations();
  // A value cut, or an "!important" not seen, is not the declaration read.
  const uint32_t count = list.nb_elem();
  if (!watch.any_refused()) list[count] = std::move(declaration);
  if (list.nb_elem() != count + 1) set_error(kErrMemory);
}

uint32_t CSSRule::specificity(const CSSSelector& selector) {
  return (selector.id.is_empty() ? 0 : 100) + (selector.class_name.is_empty() ? 0 : 10) +
         (selector.element.is_empty() ? 0 : 1);
}

bool CSSRule::matches(const String& element, const String& class_name, const String& id,
                      const String& pseudo_class) {
  for (uint32_t i = 0; i < selector_count(); ++i) {
    const CSSSelector& s = (*selectors_)[i];
    if (part_matches(s.element, element) && part_matches(s.class_name, class_name) &&
        part_matches(s.id, id) && part_matches(s.pseudo_class, pseudo_class)) {
      const uint32_t weight = specificity(s);
      for (uint32_t k = 0; k < declaration_count(); ++k) (*declarations_)[k].specificity = weight;
      return true;
    }
  }
  return false;
}

bool CSSRule::has_element_selector(const String& element) {
  for (uint32_t i = 0; i < selector_count(); ++i) {
    const CSSSelector& s = (*selectors_)[i];
    if (part_matches(s.element, element)) {
      const uint32_t weight = specificity(s);
      for (uint32_t k = 0; k < declaration_count(); ++k) (*declarations_)[k].specificity = weight;
      return true;
    }
  }
  return false;
}

void CSSRule::write_selectors(String& out) const {
  std::string text;
  for (uint32_t i = 0; i < selector_count(); ++i) {
    const CSSSelector& s = (*selectors_)[i];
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
  for (uint32_t i = 0; i < selector_count(); ++i) {
    const CSSSelector& s = (*selectors_)[i];
    if (i != 0) ok = put(out, ", ") && ok;
    ok = put(out, s.element) && ok;
    if (!s.class_name.is_empty()) ok = put(out, ".") && put(out, s.class_name) && ok;
    if (!s.id.is_empty()) ok = put(out, "#") && put(out, s.id) && ok;
    if (!s.pseudo_class.is_empty()) ok = put(out, ":") && put(out, s.pseudo_class) && ok;
  }
  ok = put(out, "\r\n{\r\n") && ok;
  for (uint32_t k = 0; k < declaration_count(); ++k) {
    const CSSDeclaration& d = (*declarations_)[k];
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
