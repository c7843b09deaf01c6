/*
 * Writes rules back as CSS text and carries out script edits of a sheet's rule list. Edits through
 * a rule's style object, rule insertion and deletion, and the disabled switch all end in
 * didMutate(), which tells the owner node's document that styles changed. A sheet without an owner
 * node still changes, but notifies no document.
 */
#include "platform/webengine/CSSStyleSheet.h"

#include "platform/webengine/CSSStyleDeclaration.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Node.h"

namespace WebCore {

StyleRuleBase::~StyleRuleBase() = default;

CSSStyleDeclaration* StyleRuleBase::style(CSSStyleSheet* sheet) {
  if (!properties_) return nullptr;
  // Made once and kept: later calls return the same object, and the sheet given on the first call
  // stays the one notified.
  if (!styleObject_) {
    styleObject_ =
        std::make_unique<PropertySetCSSStyleDeclaration>(properties_.get(), nullptr, [sheet]() {
          if (sheet) sheet->didMutate();
        });
  }
  return styleObject_.get();
}

StyleRule::StyleRule(SelectorList selectors, std::unique_ptr<StylePropertySet> properties)
    : StyleRuleBase(Style), selectors_(std::move(selectors)) {
  properties_ = std::move(properties);
}

String StyleRule::cssText() const {
  const String body = properties_->asText();
  return selectorText() + (body.empty() ? u" { }" : u" { " + body + u" }");
}

// Defined here because StyleSheetContents is still incomplete where the header declares this
// class, and destroying sheet_ needs the full type.
StyleRuleImport::~StyleRuleImport() = default;

void StyleRuleImport::setImportedSheet(std::unique_ptr<StyleSheetContents> sheet) {
  sheet_ = std::move(sheet);
}

String StyleRuleImport::cssText() const {
  String out = u"@import url(" + serializeString(href_) + u")";
  if (!media_.text.empty()) out += u" " + media_.text;
  return out + u";";
}

String StyleRuleMedia::cssText() const {
  String out = u"@media " + media_.text + u" {\n";
  // Each child writes its own text, so a nested @media rule recurses through this method.
  for (const auto& rule : rules_) out += u"  " + rule->cssText() + u"\n";
  return out + u"}";
}

String StyleRuleFontFace::cssText() const {
  return descriptors_.text.empty() ? String(u"@font-face { }")
                                   : u"@font-face { " + descriptors_.text + u" }";
}

StyleRulePage::StyleRulePage(std::unique_ptr<StylePropertySet> properties) : StyleRuleBase(Page) {
  properties_ = std::move(properties);
}

String StyleRulePage::cssText() const {
  const String body = properties_->asText();
  return body.empty() ? String(u"@page { }") : u"@page { " + body + u" }";
}

String StyleRuleNamespace::cssText() const {
  String out = u"@namespace ";
  if (!prefix_.empty()) out += serializeIdentifier(prefix_) + u" ";
  return out + u"url(" + serializeString(uri_) + u");";
}

CSSStyleSheet::CSSStyleSheet(std::unique_ptr<StyleSheetContents> contents, Node* ownerNode,
                             String href, String title, MediaQuerySet media)
    : contents_(std::move(contents)),
      ownerNode_(ownerNode),
      href_(std::move(href)),
      title_(std::move(title)),
      media_(std::move(media)) {}

CSSStyleSheet::~CSSStyleSheet() = default;

void CSSStyleSheet::setDisabled(bool disabled) {
  // Setting the current state again does not notify the document.
  if (disabled_ == disabled) return;
  disabled_ = disabled;
  didMutate();
}

void CSSStyleSheet::didMutate() {
  if (ownerNode_ && ownerNode_->document()) ownerNode_->document()->styleChanged();
}

StyleRuleBase* CSSStyleSheet::item(unsigned index) const {
  return index < contents_->rules().size() ? contents_->rules()[index].get() : nullptr;
}

unsigned CSSStyleSheet::insertRule(std::u16string_view text, unsigned index, int& ec) {
  ec = 0;
  // An index equal to the rule count is allowed and appends: with 3 rules, 3 is valid and 4 fails.
  if (index > contents_->rules().size()) {
    ec = 1;  // INDEX_SIZE_ERR
    return 0;
  }
  const bool quirks =
      ownerNode_ && ownerNode_->document() && ownerNode_->document()->inQuirksMode();
  std::unique_ptr<StyleRuleBase> rule = parseRule(text, *contents_, quirks);
  // Insertion waits for a successful parse. The 0 returned on failure is also a valid index, so
  // callers must look at ec to tell the two apart.
  if (!rule) {
    ec = 12;  // SYNTAX_ERR
    return 0;
  }
  contents_->rules().insert(contents_->rules().begin() + index, std::move(rule));
  didMutate();
  return index;
}

bool CSSStyleSheet::deleteRule(unsigned index, int& ec) {
  ec = 0;
  if (index >= contents_->rules().size()) {
    ec = 1;
    return false;
  }
  // Destroys the rule together with its style object and moves later rules down by one index, so
  // pointers to either must not be used afterwards.
  contents_->rules().erase(contents_->rules().begin() + index);
  didMutate();
  return true;
}

}  // namespace WebCore
