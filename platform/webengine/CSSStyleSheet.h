// Style sheets and their rules: what the parser builds from a sheet's text
// (StyleSheetContents) and the object scripts see (CSSStyleSheet).
//
// Ownership: a sheet owns its rules; an import rule owns the sheet it
// loaded; a CSSStyleSheet owns its contents and does not own its owner
// node. Rule objects stay valid while their sheet holds them.
#pragma once

#include <memory>
#include <vector>

#include "platform/webengine/CSSSelector.h"
#include "platform/webengine/CSSStyleDeclaration.h"
#include "platform/webengine/KURL.h"
#include "platform/webengine/StylePropertySet.h"

namespace WebCore {

class CSSStyleDeclaration;
class Document;
class Node;
class StyleSheetContents;

// A media query list: each query a media type (or all) with "not"/"only"
// and width, height and orientation features.
struct MediaQuery {
  bool negated = false;
  String type = u"all";
  struct Feature {
    String name;  // "min-width", "orientation", ...
    double px = 0;
    String keyword;
    bool hasValue = false;  // (name: value) rather than (name)
  };
  std::vector<Feature> features;
  bool valid = true;
};

struct MediaQuerySet {
  std::vector<MediaQuery> queries;  // empty: all
  String text;                      // as written, for mediaText

  static MediaQuerySet parse(std::u16string_view text);
  static MediaQuerySet parse(const CSSToken* begin, const CSSToken* end);
  // Whether the set holds on a screen of that size.
  bool matches(int width, int height) const;
};

class StyleRuleBase {
 public:
  enum Type { Style = 1, Import = 3, Media = 4, FontFace = 5, Page = 6, Namespace = 10 };
  explicit StyleRuleBase(Type type) : type_(type) {}
  virtual ~StyleRuleBase();
  Type type() const { return type_; }
  virtual String cssText() const = 0;

  // The style object of a style, font-face or page rule (made on first
  // use); null for other rules.
  CSSStyleDeclaration* style(class CSSStyleSheet* sheet);
  StylePropertySet* properties() { return properties_.get(); }
  const StylePropertySet* properties() const { return properties_.get(); }

 protected:
  std::unique_ptr<StylePropertySet> properties_;
  std::unique_ptr<CSSStyleDeclaration> styleObject_;

 private:
  Type type_;
};

class StyleRule final : public StyleRuleBase {
 public:
  StyleRule(SelectorList selectors, std::unique_ptr<StylePropertySet> properties);
  const SelectorList& selectors() const { return selectors_; }
  String selectorText() const { return selectorListText(selectors_); }
  String cssText() const override;

 private:
  SelectorList selectors_;
};

class StyleRuleImport final : public StyleRuleBase {
 public:
  StyleRuleImport(String href, MediaQuerySet media)
      : StyleRuleBase(Import), href_(std::move(href)), media_(std::move(media)) {}
  ~StyleRuleImport() override;
  const String& href() const { return href_; }
  const MediaQuerySet& media() const { return media_; }
  StyleSheetContents* importedSheet() const { return sheet_.get(); }
  void setImportedSheet(std::unique_ptr<StyleSheetContents> sheet);
  String cssText() const override;

 private:
  String href_;
  MediaQuerySet media_;
  std::unique_ptr<StyleSheetContents> sheet_;
};

class StyleRuleMedia final : public StyleRuleBase {
 public:
  explicit StyleRuleMedia(MediaQuerySet media) : StyleRuleBase(Media), media_(std::move(media)) {}
  const MediaQuerySet& media() const { return media_; }
  std::vector<std::unique_ptr<StyleRuleBase>>& childRules() { return rules_; }
  const std::vector<std::unique_ptr<StyleRuleBase>>& childRules() const { return rules_; }
  String cssText() const override;

 private:
  MediaQuerySet media_;
  std::vector<std::unique_ptr<StyleRuleBase>> rules_;
};

// @font-face: its descriptors, kept as a property set of its own names.
struct FontFaceDescriptors {
  String family;
  std::vector<String> sources;  // url() references as written, in order
  std::vector<std::pair<unsigned, unsigned>> unicodeRanges;  // empty: all
  String weight = u"normal", style = u"normal", stretch = u"normal";
  String text;  // the block as written back
};

class StyleRuleFontFace final : public StyleRuleBase {
 public:
  explicit StyleRuleFontFace(FontFaceDescriptors descriptors)
      : StyleRuleBase(FontFace), descriptors_(std::move(descriptors)) {}
  const FontFaceDescriptors& descriptors() const { return descriptors_; }
  String cssText() const override;

 private:
  FontFaceDescriptors descriptors_;
};

class StyleRulePage final : public StyleRuleBase {
 public:
  explicit StyleRulePage(std::unique_ptr<StylePropertySet> properties);
  String cssText() const override;
};

class StyleRuleNamespace final : public StyleRuleBase {
 public:
  StyleRuleNamespace(String prefix, String uri)
      : StyleRuleBase(Namespace), prefix_(std::move(prefix)), uri_(std::move(uri)) {}
  String cssText() const override;

 private:
  String prefix_, uri_;
};

// The parsed text of one sheet.
class StyleSheetContents {
 public:
  explicit StyleSheetContents(KURL baseURL = KURL()) : baseURL_(std::move(baseURL)) {}
  const KURL& baseURL() const { return baseURL_; }
  std::vector<std::unique_ptr<StyleRuleBase>>& rules() { return rules_; }
  const std::vector<std::unique_ptr<StyleRuleBase>>& rules() const { return rules_; }
  NamespaceMap& namespaces() { return namespaces_; }
  const NamespaceMap& namespaces() const { return namespaces_; }
  // What the parser repaired or dropped, one message per unit.
  std::vector<String>& repairs() { return repairs_; }
  const std::vector<String>& repairs() const { return repairs_; }

 private:
  KURL baseURL_;
  std::vector<std::unique_ptr<StyleRuleBase>> rules_;
  NamespaceMap namespaces_;
  std::vector<String> repairs_;
};

// A sheet as the document's style sheet list holds it.
class CSSStyleSheet {
 public:
  CSSStyleSheet(std::unique_ptr<StyleSheetContents> contents, Node* ownerNode, String href,
                String title, MediaQuerySet media);
  ~CSSStyleSheet();
  StyleSheetContents& contents() { return *contents_; }
  const StyleSheetContents& contents() const { return *contents_; }
  Node* ownerNode() const { return ownerNode_; }
  void clearOwnerNode() { ownerNode_ = nullptr; }
  const String& href() const { return href_; }
  const String& title() const { return title_; }
  const MediaQuerySet& media() const { return media_; }

  bool disabled() const { return disabled_; }
  void setDisabled(bool disabled);

  // CSSOM: the top-level rules, insertion and deletion. insertRule fails
  // with SYNTAX_ERR for text that is not one rule and INDEX_SIZE_ERR for an
  // index past the end; deleteRule with INDEX_SIZE_ERR.
  unsigned length() const { return static_cast<unsigned>(contents_->rules().size()); }
  StyleRuleBase* item(unsigned index) const;
  unsigned insertRule(std::u16string_view rule, unsigned index, int& ec);
  bool deleteRule(unsigned index, int& ec);
  // A rule's declarations changed.
  void didMutate();

 private:
  std::unique_ptr<StyleSheetContents> contents_;
  Node* ownerNode_;
  String href_, title_;
  MediaQuerySet media_;
  bool disabled_ = false;
};

struct CSSParserContext;

// Parses a whole sheet into contents. quirks: the document's mode;
// userAgent: the user agent's own sheet.
void parseStyleSheet(std::u16string_view text, StyleSheetContents& contents, bool quirks,
                     bool userAgent = false);
// Parses the text of one rule (insertRule); null when it is not one rule.
std::unique_ptr<StyleRuleBase> parseRule(std::u16string_view text, StyleSheetContents& contents,
                                         bool quirks);

// Style sheet text from bytes: an @charset or a byte-order mark names the
// encoding (UTF-8 otherwise; UTF-16 by mark).
String decodeStyleSheet(const std::string& bytes);

}  // namespace WebCore
