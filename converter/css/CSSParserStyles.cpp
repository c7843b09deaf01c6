// Styles of elements: per-element style resolution and the tag-style stack
// of the CSS engine.
#include <algorithm>
#include <string>
#include <vector>

#include "Foundation/XmlParser.h"
#include "converter/css/CSSParser.h"
#include "converter/css/CSSTagStyle.h"
#include "converter/css/CssSelectorIndex.h"
#include "converter/css/CssStrings.h"

using css_internal::count_nocase;
using css_internal::from_utf8;
using css_internal::utf8;

namespace {

constexpr Error::EErrorCode kErrStorage = 2001;
// Specificity of the declarations of a style attribute.
constexpr uint32_t kInlineSpecificity = 1000;

bool attribute(XmlParser& parser, uint32_t node, const char* name, String& out) {
  return parser.find_attribute(node, String(name), out, true);
}

// The names of a class attribute: tabs count as blanks, every blank
// separates (two in a row give an empty name).
std::vector<String> class_names(const String& value) {
  std::vector<String> names;
  const std::string text = utf8(value);
  if (text.empty()) return names;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == ' ' || text[i] == '\t') {
      names.push_back(from_utf8(text.substr(start, i - start)));
      start = i + 1;
    }
  }
  return names;
}

// A declaration that applies to the element, with the specificity it has
// for it (the declaration itself stays in its rule).
struct Collected {
  const CSSDeclaration* declaration;
  uint32_t specificity;
};

// "display: none" through a descendant selector's first compound would
// hide the ancestor, and everything in it, for a rule meant to hide a
// descendant: it is left out.
bool hides(const CSSDeclaration& d) {
  return css_internal::equals_nocase(css_internal::utf8(d.property), "display") &&
         css_internal::equals_nocase(css_internal::utf8(d.value), "none");
}

void collect(Storage_d<CSSDeclaration>& from, std::vector<Collected>& into,
             const CssSelectorIndex::Match& match, uint32_t specificity) {
  for (uint32_t k = 0; k < from.nb_elem(); ++k)
    if (!match.descendant || !hides(from[k])) into.push_back({&from[k], specificity});
}

// The declarations of the store's rules whose selectors match the element,
// each with the specificity of its rule's first matching selector.
void match_rules(XmlParser& parser, uint32_t node, const String& name,
                 const std::map<String, int>& class_order, CssSelectorIndex& index,
                 Storage_d<CSSRule>& store, std::vector<Collected>& collected) {
  String class_value;
  String id;
  attribute(parser, node, "class", class_value);
  attribute(parser, node, "id", id);
  String href;
  const String pseudo =
      name == "a" && attribute(parser, node, "href", href) ? String("link") : String();

  // Class names with an order number are placed in ascending order of
  // their numbers, in the slots such names hold; the others keep theirs.
  std::vector<String> classes = class_names(class_value);
  std::vector<size_t> slots;
  std::vector<std::pair<int, String>> numbered;
  for (size_t i = 0; i < classes.size(); ++i) {
    if (classes[i].is_empty()) continue;
    const auto found = class_order.find(classes[i]);
    if (found == class_order.end()) continue;
    slots.push_back(i);
    numbered.emplace_back(found->second, classes[i]);
  }
  std::stable_sort(numbered.begin(), numbered.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t k = 0; k < slots.size(); ++k) classes[slots[k]] = numbered[k].second;

  const std::string name_key = CssSelectorIndex::key(name);
  const std::string id_key = CssSelectorIndex::key(id);
  const std::string pseudo_key = CssSelectorIndex::key(pseudo);
  std::vector<CssSelectorIndex::Match> matched;
  const std::string first_class =
      classes.empty() ? std::string() : CssSelectorIndex::key(classes[0]);
  index.match(name_key, first_class, id_key, pseudo_key, matched);
  for (const CssSelectorIndex::Match& m : matched)
    collect(store[m.rule].declarations(), collected, m, m.specificity);
  for (size_t position = 1; position < classes.size(); ++position) {
    if (classes[position].is_empty() || class_order.find(classes[position]) == class_order.end())
      continue;
    index.match(name_key, CssSelectorIndex::key(classes[position]), std::string(), pseudo_key,
                matched);
    for (const CssSelectorIndex::Match& m : matched)
      collect(store[m.rule].declarations(), collected, m,
              m.specificity + 2 * static_cast<uint32_t>(position));
  }
}

}  // namespace

bool CSSParser::apply_to_tag(XmlParser& parser, uint32_t node, bool write_back) {
  const XmlNode& element = parser.get_node(node);
  if (!element.is_element()) return false;
  // A name, attribute, match or declaration that could not be made leaves
  // the element's style short of a part: the memory error is recorded.
  const RefusedAllocationWatch watch;
  const auto record_loss = [&] {
    if (watch.any_refused() && get_error() != kErrStorage) set_error(kErrStorage);
  };
  String name(element.text);
  name.select_all();
  String style;
  attribute(parser, node, "style", style);

  // Matching goes through the index of the store's selectors (the same
  // test as CSSRule::matches, with the first matching selector's
  // specificity). With no rules nothing matches, and the element's class,
  // id and link are not read.
  std::vector<Collected> collected;
  Storage_d<CSSRule>& store = *active_rules_;
  selector_index_->update(store, rules_generation_);
  if (store.nb_elem() != 0)
    match_rules(parser, node, name, *classes_, *selector_index_, store, collected);

  CSSRule inline_rule(this);
  if (!style.is_empty()) {
    // Declarations read while an allocation was refused may have lost a
    // part: they are left out, with the memory error, as a rule of a sheet.
    String text(style);
    text.select_all();
    text.set_cursor(-1);
    int32_t offset = 0;
    parse_declarations(text, inline_rule, &offset, base_path_, nullptr);
    const bool whole = inline_rule.is_ok() && !watch.any_refused();
    if (!inline_rule.is_ok()) set_error(kErrStorage);
    record_loss();
    text.select_all();
    // A style that cannot be written back leaves the memory error on the
    // document's parser.
    (void)parser.set_attribute(node, String("style"), text, true);
    if (whole && inline_rule.declaration_count() != 0) {
      Storage_d<CSSDeclaration>& own = inline_rule.declarations();
      collect(own, collected, CssSelectorIndex::Match{0, kInlineSpecificity, false},
              kInlineSpecificity);
    }
  }

  String background;
  if (name == "body" && attribute(parser, node, "background", background) &&
      !background.is_empty()) {
    String text = from_utf8("url(" + utf8(background) + ")");
    String value(text);
    const std::string check = utf8(text);
    if (count_nocase(check, "data:") == 1 &&
        (count_nocase(check, ";image/") == 1 || count_nocase(check, ":image/") == 1))
      extract_data_uri(text, value, base_path_);
    if (is_version8()) {
      text.set_cursor(-1);
      value = text;
      int32_t offset = 0;
      rewrite_url_value(text, String("background-image"), value, base_path_, 0, &offset);
      // The attribute takes the reference inside url( ).
      std::string rewritten = utf8(text);
      if (rewritten.size() >= 5 && css_internal::starts_with_nocase(rewritten, "url(") &&
          rewritten.back() == ')')
        rewritten = rewritten.substr(4, rewritten.size() - 5);
      parser.set_attribute(node, String("background"), from_utf8(rewritten), true);
    } else {
      parser.remove_attribute(node, String("background"));
    }
  }

  if (collected.empty()) {
    record_loss();
    return false;
  }
  std::stable_sort(collected.begin(), collected.end(), [](const Collected& a, const Collected& b) {
    if (a.declaration->important != b.declaration->important) return !a.declaration->important;
    if (a.specificity != b.specificity) return a.specificity < b.specificity;
    return a.declaration->order < b.declaration->order;
  });
  auto* computed = new CSSTagStyle(name.get_encoding());
  for (const Collected& c : collected) computed->apply(*c.declaration);
  computed->tag_name = name;
  if (write_back) computed->write_html(parser, node, mode_);
  const bool hides = computed->display == CSSTagStyle::kNone;
  record_loss();
  // A stack that cannot grow leaves the style out (error 2001); the
  // element still received one.
  if (!push_tag_style(computed)) return true;
  if (hides) hidden_ = true;
  return true;
}

bool CSSParser::push_tag_style(CSSTagStyle* style) {
  if (!tag_styles_.extends_to(tag_style_count_ + 1)) {
    delete style;
    set_error(kErrStorage);
    return false;
  }
  tag_styles_[tag_style_count_++] = style;
  return true;
}

CSSTagStyle* CSSParser::top_tag_style() {
  return tag_style_count_ == 0 ? nullptr : tag_styles_[tag_style_count_ - 1];
}

CSSTagStyle* CSSParser::top_tag_style_for(const String& element) {
  CSSTagStyle* top = top_tag_style();
  if (top == nullptr || !(top->tag_name == element)) return nullptr;
  return top;
}

bool CSSParser::pop_tag_style() {
  if (tag_style_count_ == 0) return false;
  delete tag_styles_[--tag_style_count_];
  tag_styles_[tag_style_count_] = nullptr;
  return true;
}

void CSSParser::add_pre_margin_rule(int32_t encoding) {
  Storage_d<CSSRule>& store = *active_rules_;
  String pre("pre");
  for (uint32_t r = 0; r < store.nb_elem(); ++r)
    if (store[r].has_element_selector(pre)) return;
  String element;
  String property;
  String value;
  // A selector that failed to convert would be empty: a rule for every
  // element.
  if (!css_internal::to_encoding(String("pre"), encoding, element) ||
      !css_internal::to_encoding(String("margin-top"), encoding, property) ||
      !css_internal::to_encoding(String("0"), encoding, value)) {
    set_error(kErrStorage);
    return;
  }
  CSSRule rule(this);
  rule.add_selector(element);
  rule.add_declaration(property, value, declaration_counter_++);
  // Memory running out leaves a part out without a word: only a whole rule
  // is kept.
  const bool whole = rule.is_ok() && rule.selector_count() == 1 && rule.declaration_count() == 1 &&
                     rule.selectors()[0].element.nb_bytes() == element.nb_bytes() &&
                     rule.declarations()[0].property.nb_bytes() == property.nb_bytes() &&
                     rule.declarations()[0].value.nb_bytes() == value.nb_bytes();
  const uint32_t count = store.nb_elem();
  if (whole) store[count] = std::move(rule);
  if (store.nb_elem() != count + 1) set_error(kErrStorage);
}

void CSSParser::clear_tag_styles() {
  while (pop_tag_style()) {
  }
  tag_styles_.empty();
}
