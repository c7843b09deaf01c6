// The rule model of the CSS engine: a rule with its kept selectors and its
// declarations, owned by the engine (or the parse cache) that parsed it.
//
// Precedence of declarations, wherever they are sorted: a stable sort,
// ascending, by (1) important (declarations without !important first),
// (2) specificity, (3) order; the last declaration of a property wins.
// Specificity of a matched selector: 100 for an id part, 10 for a class
// part, 1 for an element part.
//
// Failure: memory running out is the only failure. A selector or
// declaration that cannot be made whole is left out, and the rule records
// kErrMemory in its own Error state: a rule whose state is not clear is not
// the rule its text describes, and is not to be used.
//
// Thread safety: a rule belongs to one engine and one thread.
#pragma once

#include <cstdint>
#include <memory>

#include "Foundation/Error.h"
#include "Foundation/Storage.h"
#include "Unicode/String.h"

class CSSParser;
class IDataOutputStream;

// One kept selector; an empty part is a wildcard when matching.
struct CSSSelector {
  String element;
  String class_name;
  String id;
  String pseudo_class;
  // The first compound of a descendant selector ("div" of "div p"): it
  // matches the ancestor, which must not be hidden by what hides the
  // descendant.
  bool descendant = false;
};

struct CSSDeclaration {
  String property;
  String value;
  // Written when the rule matches an element.
  uint32_t specificity = 0;
  // The engine's declaration counter when the declaration was read.
  uint32_t order = 0;
  bool important = false;
};

class CSSRule : public Error {
 public:
  // A selector, declaration or copy that could not be made whole (2001).
  static constexpr Error::Code kErrMemory = Error::kErrContainerMemory;

  explicit CSSRule(CSSParser* owner = nullptr) : owner_(owner) {}
  // Copies the error state, the selectors and the declarations; when they
  // cannot be copied whole the copy has none of them, and kErrMemory.
  CSSRule(const CSSRule& other);
  CSSRule& operator=(const CSSRule& other);
  CSSRule(CSSRule&& other) noexcept = default;
  CSSRule& operator=(CSSRule&& other) noexcept;
  ~CSSRule() override;

  // Adds the selector the text describes: of its first compound selector
  // the element, class, id and pseudo-class parts are kept ("div p" keeps
  // div, "p.a.b" has class a.b, "#x.y" id x.y); a selector holding "+" or
  // ">" between compounds, a blank selector and one equal (ASCII case
  // ignored) to a selector the rule has are not added. An attribute part
  // makes the text from its "]" on the element part, which matches no
  // element. When the owner has a selector transformer, every element part
  // passes through it; rewritten (may be null) then receives the selector
  // text with the rewritten element parts. Gives the class part of the
  // added selector, or an empty String when nothing was added. A selector
  // text that could not be made, or a selector that cannot be read or kept
  // whole, is not added (a part left empty would match every element) and
  // records kErrMemory.
  String add_selector(const String& selector_text, String* rewritten);
  String add_selector(const String& selector_text) { return add_selector(selector_text, nullptr); }
  // The same, taking the selector text over.
  String add_selector(String&& selector_text, String* rewritten);
  // Appends a declaration (none when property or value is empty): a value
  // whose last "!"-separated piece is "important" loses that piece and
  // makes the declaration important. A property or value that could not be
  // made, or a declaration that cannot be kept whole, is not added and
  // records kErrMemory.
  void add_declaration(const String& property, const String& value, int32_t order);
  // The same, taking property and value over.
  void add_declaration(String&& property, String&& value, int32_t order);
  // True when some selector has, for each of its parts, an empty part or
  // one equal to the argument (ASCII case ignored); the first such
  // selector's specificity is written into every declaration.
  bool matches(const String& element, const String& class_name, const String& id,
               const String& pseudo_class);
  // True when some selector has an empty element part or one equal to
  // element (ASCII case ignored); sets the specificity the same way.
  bool has_element_selector(const String& element);
  // 100 for an id part, 10 for a class part, 1 for an element part.
  static uint32_t specificity(const CSSSelector& selector);

  // The selectors as rules files write them: element, "." class, "#" id,
  // ":" pseudo-class (empty parts left out), joined by ", ".
  void write_selectors(String& out) const;
  // Writes the rule: selectors, CR LF, "{", CR LF, a tab, property, ":",
  // value, ";", CR LF per declaration, "}", CR LF. With mode bit 0 set,
  // "font-family" declarations and "color" declarations whose value is
  // "#000000" (ASCII case ignored) are left out. Text bytes go out in the
  // encoding of each string. False when the stream refused bytes.
  [[nodiscard]] bool write(IDataOutputStream& out, int32_t mode) const;

  // The lists (made on first use: a rule is small until it has any).
  Storage_d<CSSSelector>& selectors();
  Storage_d<CSSDeclaration>& declarations();
  uint32_t selector_count() const { return selectors_ ? selectors_->nb_elem() : 0; }
  uint32_t declaration_count() const { return declarations_ ? declarations_->nb_elem() : 0; }
  // The engine that parsed the rule (through which its selector
  // transformer is reached).
  CSSParser* owner() const { return owner_; }
  void set_owner(CSSParser* owner) { owner_ = owner; }
  // Drops every selector and declaration and clears the error state: an
  // empty rule, whole.
  void clear();

 private:
  // The lists of other (none when they cannot be copied whole: kErrMemory).
  void copy_lists(const CSSRule& other);

  std::unique_ptr<Storage_d<CSSSelector>> selectors_;
  std::unique_ptr<Storage_d<CSSDeclaration>> declarations_;
  CSSParser* owner_ = nullptr;
};
