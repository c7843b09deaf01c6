// The cascade: which declarations apply to an element, and the computed
// style they give.
//
// Sheets, in cascade order: the user-agent sheet (UserAgentStyleSheet.cpp),
// then the document's style elements and style-sheet links in tree order
// with their imports, loaded through the document's resource loader.
// Presentational attributes count as author declarations of specificity 0
// before every author rule; inline style follows the author rules.
//
// Styles are cached per element until the document's style version moves
// (any tree, attribute or sheet change). Only elements in the document have
// a style.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/webengine/CSSSelector.h"
#include "platform/webengine/CSSStyleSheet.h"
#include "platform/webengine/RenderStyle.h"
#include "platform/webengine/RuleIndex.h"

namespace WebCore {

class CachedResource;
class Document;
class Element;

struct FontFaceSource {
  const FontFaceDescriptors* descriptors;
  // The first source's load (null when it named no URL).
  CachedResource* resource;
};

class StyleResolver {
 public:
  explicit StyleResolver(Document& document);
  ~StyleResolver();

  // The computed style of an element in the document (null otherwise); of
  // a pseudo-element, null when no rule gives it content (::before,
  // ::after) or when no rule matches it (::first-line, ::first-letter).
  std::shared_ptr<const RenderStyle> styleForElement(const Element* element,
                                                     PseudoId pseudo = PseudoId::None);
  // The element's style under another parent style (an inline's on a
  // block's first line, under that line's style); not kept.
  std::shared_ptr<const RenderStyle> styleForElementUnder(const Element* element,
                                                          const RenderStyle& parent,
                                                          PseudoId pseudo = PseudoId::None);
  // The author style rules that match the element, in cascade order (the
  // least specific first).
  std::vector<StyleRule*> matchedRules(const Element* element, PseudoId pseudo = PseudoId::None);
  // The document's author sheets in tree order.
  const std::vector<CSSStyleSheet*>& styleSheets();
  // The @font-face rules of the author sheets that apply.
  const std::vector<FontFaceSource>& fontFaces();

  // Whether a selector of the user-agent or the author sheets that apply
  // tests the attribute (its name in lower case).
  bool selectorsTestAttribute(const String& name);

  // Whether a selector matches the element (pseudo: the pseudo-element
  // the selector must name, None for the element itself).
  static bool matches(const ComplexSelector& selector, const Element& element, PseudoId pseudo);

 private:
  struct Owned;
  void updateSheets();
  std::shared_ptr<const RenderStyle> compute(const Element& element, PseudoId pseudo,
                                             const RenderStyle* parent);
  // The indexes of the user-agent and the author rules, made again when the
  // view's size, the quirks mode or (for the author rules) the style
  // version moved.
  void updateIndexes(int width, int height, bool quirks);

  Document& document_;
  std::unique_ptr<Owned> owned_;
  uint64_t version_ = 0;
  std::unordered_map<const Element*, std::shared_ptr<const RenderStyle>> cache_[kPseudoIdCount];
  struct IndexKey {
    uint64_t version = 0;
    int width = -1, height = -1;
    bool quirks = false;
    bool operator==(const IndexKey&) const = default;
  };
  RuleIndex userAgentIndex_, authorIndex_;
  IndexKey userAgentKey_, authorKey_;
  std::vector<uint32_t> candidates_;
};

// The user-agent sheet text (HTML's rendering rules), and its parsed form.
std::u16string_view userAgentStyleSheetText();
std::u16string_view quirksUserAgentStyleSheetText();

}  // namespace WebCore
