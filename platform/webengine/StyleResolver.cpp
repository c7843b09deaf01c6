/*
 * Turns a document's style sheets into matched rules and computed styles. A request for an
 * element's style first settles its parent's style, then refreshes the gathered sheets and the two
 * rule indexes, matches the candidate rules, sorts them and hands the cascade to buildStyle. Two
 * versions drive the laziness: the document's tree version empties the style cache and prompts a
 * look at the sheets, while a separate generation, raised only when sheets are really gathered
 * again, decides whether the author index is rebuilt. Sheets, rules and declarations are passed
 * around as plain pointers into the Owned storage, so they hold only until the next gathering.
 */
#include "platform/webengine/StyleResolver.h"

#include <algorithm>
#include <set>

#include "platform/webengine/CachedResource.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/StyleBuilder.h"

namespace WebCore {

namespace {

// Nesting of @import chains followed.
constexpr int kMaxImportDepth = 16;

// Both sheets are parsed on the first call, whichever is asked for, and are never freed, so
// pointers to their rules stay good for the life of the process.
const StyleSheetContents& userAgentSheet(bool quirks) {
  static const StyleSheetContents* standard = [] {
    auto* sheet = new StyleSheetContents();
    parseStyleSheet(userAgentStyleSheetText(), *sheet, false, true);
    return sheet;
  }();
  static const StyleSheetContents* quirksSheet = [] {
    auto* sheet = new StyleSheetContents();
    parseStyleSheet(quirksUserAgentStyleSheetText(), *sheet, true, true);
    return sheet;
  }();
  return quirks ? *quirksSheet : *standard;
}

// One matching rule with its cascade sort keys. Both pointers are borrowed from the sheet that
// holds the rule.
struct MatchedRule {
  const StylePropertySet* properties;
  StyleRule* rule;
  unsigned specificity;
  unsigned order;
};

// Alternate sheets load but do not apply.
bool isStyleSheetLink(const Element& element) {
  return element.hasTagName(u"link") && element.hasAttribute(u"href") &&
         element.hasToken(u"rel", u"stylesheet") && !element.hasToken(u"rel", u"alternate");
}

}  // namespace

// What the gathering of sheets keeps between calls. The sources map owns the sheets; the sheets
// vector and the font faces point into them, so all three must be renewed together.
struct StyleResolver::Owned {
  struct Source {
    String key;  // the style element's text or the link's URL
    String media, title;
    std::unique_ptr<CSSStyleSheet> sheet;
  };
  std::unordered_map<const Element*, Source> sources;
  std::vector<CSSStyleSheet*> sheets;
  std::vector<FontFaceSource> fontFaces;
  // The tree version the sheets were last checked against, which may be newer than the one they
  // were gathered at.
  uint64_t sheetsVersion = 0;
  // Moves each time the sheets are gathered again.
  uint64_t sheetsGeneration = 0;
};

StyleResolver::StyleResolver(Document& document)
    : document_(document), owned_(std::make_unique<Owned>()) {}

// Defined here because destroying the unique_ptr needs the complete Owned type, which the header
// only declares.
StyleResolver::~StyleResolver() = default;

namespace {

// Loads the imports of a sheet recursively and attaches each to its rule. The seen set is shared
// by the whole import tree of one top sheet, so a URL is followed once there, which also ends
// cycles. The first call passes depth 1, so imports at depths 1 to 15 are followed and those at 16
// are noted as repairs.
void loadImports(Document& document, StyleSheetContents& contents, int depth,
                 std::set<std::string>& seen) {
  for (auto& rule : contents.rules()) {
    if (rule->type() != StyleRuleBase::Import) continue;
    auto* import = static_cast<StyleRuleImport*>(rule.get());
    const KURL url(contents.baseURL(), toUTF8(import->href()));
    // The insertion comes last so that a URL turned down for its form or depth is not marked as
    // seen.
    if (!url.isValid() || depth >= kMaxImportDepth || !seen.insert(url.string()).second) {
      contents.repairs().push_back(u"@import not followed: " + import->href());
      continue;
    }
    CachedResource* resource = document.cachedResourceLoader()->requestCSSStyleSheet(url);
    // A failed load leaves the import rule without a sheet; the other imports still go on.
    if (!resource || resource->errorOccurred()) continue;
    // The imported sheet gets its own URL as base, against which its nested imports and font
    // sources resolve.
    auto imported = std::make_unique<StyleSheetContents>(url);
    parseStyleSheet(decodeStyleSheet(resource->data()), *imported, document.inQuirksMode());
    loadImports(document, *imported, depth + 1, seen);
    import->setImportedSheet(std::move(imported));
  }
}

}  // namespace

// Brings the sheets and font faces up to date with the tree. Every reader goes through here first,
// so the early return is the usual path.
void StyleResolver::updateSheets() {
  if (owned_->sheetsVersion == document_.domTreeVersion()) return;
  // Attributes changed on elements other than style and link elements
  // leave the sheets as they were: a script that rewrites many elements'
  // styles does not gather them again after each.
  const bool unchanged = document_.onlyAttributeChangesSince(
      owned_->sheetsVersion, [](const Document::AttributeChange& change) {
        return !change.element->hasTagName(u"style") && !change.element->hasTagName(u"link");
      });
  // Recorded even when the sheets stay as they are, so that the next check looks only at changes
  // made after this one.
  owned_->sheetsVersion = document_.domTreeVersion();
  if (unchanged) return;
  ++owned_->sheetsGeneration;
  // Sources still in use move into this map. Those left behind belong to elements that went away
  // or no longer qualify, and their sheets die when the map replaces the old one.
  std::unordered_map<const Element*, Owned::Source> kept;
  owned_->sheets.clear();
  for (Node* node = document_.firstChild(); node; node = node->traverseNextNode(&document_)) {
    const Element* element = toElement(node);
    if (!element || !element->isHTMLElement()) continue;
    const bool style = element->hasTagName(u"style");
    if (!style && !isStyleSheetLink(*element)) continue;
    if (style) {
      const String type = element->getAttribute(u"type");
      if (!type.empty() && !equalIgnoringASCIICase(type, u"text/css")) continue;
    }
    const String key = style ? element->textContent() : element->getAttribute(u"href");
    const String media = element->getAttribute(u"media"), title = element->getAttribute(u"title");
    auto previous = owned_->sources.find(element);
    Owned::Source source;
    // With the same text or href, media and title, the sheet object itself is kept, so its
    // disabled state survives and nothing is parsed again.
    if (previous != owned_->sources.end() && previous->second.key == key &&
        previous->second.media == media && previous->second.title == title) {
      source = std::move(previous->second);
    } else {
      source.key = key;
      source.media = media;
      source.title = title;
      KURL base = document_.url();
      String text;
      if (!style) {
        const KURL url = document_.completeURL(toUTF8(key));
        CachedResource* resource = document_.cachedResourceLoader()->requestCSSStyleSheet(url);
        // A link that fails leaves no source behind, so the next gathering requests it again.
        if (!resource || resource->errorOccurred()) continue;
        text = decodeStyleSheet(resource->data());
        base = url;
      } else {
        text = key;
      }
      auto contents = std::make_unique<StyleSheetContents>(base);
      parseStyleSheet(text, *contents, document_.inQuirksMode());
      // Seeding the set with the base URL keeps a linked sheet from importing itself.
      std::set<std::string> seen{base.string()};
      loadImports(document_, *contents, 1, seen);
      source.sheet = std::make_unique<CSSStyleSheet>(
          std::move(contents), const_cast<Element*>(element), style ? String() : key, title,
          MediaQuerySet::parse(media));
    }
    // The pointer stays right after the move below, since moving a unique_ptr does not move the
    // sheet.
    owned_->sheets.push_back(source.sheet.get());
    kept[element] = std::move(source);
  }
  owned_->sources = std::move(kept);
  // Font faces, loaded through the document's resources.
  owned_->fontFaces.clear();
  std::vector<const StyleSheetContents*> stack;
  for (CSSStyleSheet* sheet : owned_->sheets)
    if (!sheet->disabled()) stack.push_back(&sheet->contents());
  // The list grows while it is walked, so it is indexed rather than iterated: push_back may
  // reallocate it. Imported sheets are thus visited after all the top sheets.
  for (size_t i = 0; i < stack.size(); ++i) {
    for (const auto& rule : stack[i]->rules()) {
      if (rule->type() == StyleRuleBase::Import) {
        if (auto* imported = static_cast<StyleRuleImport*>(rule.get())->importedSheet())
          stack.push_back(imported);
      } else if (rule->type() == StyleRuleBase::FontFace) {
        const auto& descriptors = static_cast<StyleRuleFontFace*>(rule.get())->descriptors();
        // The first source that loads; a missing file passes to the next.
        CachedResource* resource = nullptr;
        // When every source fails, the face keeps the last one's resource; with no sources it
        // stays null.
        for (const String& source : descriptors.sources) {
          resource = document_.cachedResourceLoader()->requestFont(
              KURL(stack[i]->baseURL(), toUTF8(source)));
          if (resource && !resource->errorOccurred()) break;
        }
        owned_->fontFaces.push_back({&descriptors, resource});
      }
    }
  }
}

const std::vector<CSSStyleSheet*>& StyleResolver::styleSheets() {
  updateSheets();
  return owned_->sheets;
}

const std::vector<FontFaceSource>& StyleResolver::fontFaces() {
  updateSheets();
  return owned_->fontFaces;
}

namespace {

// Whether a selector of the rule matches, with the highest specificity of
// those that do.
bool ruleMatches(const StyleRule& rule, const Element& element, PseudoId pseudo,
                 unsigned& specificity) {
  // The loop does not stop at the first match, because a later selector in the list may be more
  // specific. For "p, .note" on a p of class note, the class selector's specificity counts.
  bool matched = false;
  specificity = 0;
  for (const ComplexSelector& selector : rule.selectors())
    if (StyleResolver::matches(selector, element, pseudo)) {
      matched = true;
      specificity = std::max(specificity, selector.specificity);
    }
  return matched;
}

// The rules of an index that match the element (a rule's place in the
// index is its order).
void collectIndexed(const RuleIndex& index, const Element& element, PseudoId pseudo,
                    std::vector<uint32_t>& candidates, std::vector<MatchedRule>& out) {
  index.candidates(element, pseudo, candidates);
  for (const uint32_t place : candidates) {
    StyleRule* style = index.rule(place);
    unsigned specificity = 0;
    if (ruleMatches(*style, element, pseudo, specificity))
      out.push_back({style->properties(), style, specificity, place + 1});
  }
}

// Puts the weakest rule first, so that later entries override earlier ones. Specificity 1 at order
// 9 comes before specificity 5 at order 2; with equal specificity, order 3 comes before order 7.
void sortRules(std::vector<MatchedRule>& rules) {
  std::stable_sort(rules.begin(), rules.end(), [](const MatchedRule& a, const MatchedRule& b) {
    return a.specificity != b.specificity ? a.specificity < b.specificity : a.order < b.order;
  });
}

}  // namespace

// Matches afresh on each call, without the style cache. User-agent rules and inline style are not
// included.
std::vector<StyleRule*> StyleResolver::matchedRules(const Element* element, PseudoId pseudo) {
  std::vector<StyleRule*> out;
  if (!element || !element->inDocument() || element->document() != &document_) return out;
  const ViewportSize view = document_.viewportSize();
  updateIndexes(view.width, view.height, document_.inQuirksMode());
  std::vector<uint32_t> candidates;
  std::vector<MatchedRule> matched;
  collectIndexed(authorIndex_, *element, pseudo, candidates, matched);
  sortRules(matched);
  for (const MatchedRule& m : matched) out.push_back(m.rule);
  return out;
}

std::shared_ptr<const RenderStyle> StyleResolver::styleForElement(const Element* element,
                                                                  PseudoId pseudo) {
  if (!element || !element->inDocument() || element->document() != &document_) return nullptr;
  // One version covers the caches of all pseudo-elements, so they are emptied together.
  if (version_ != document_.domTreeVersion()) {
    for (auto& cache : cache_) cache.clear();
    version_ = document_.domTreeVersion();
  }
  auto& cache = cache_[static_cast<int>(pseudo)];
  auto found = cache.find(element);
  // A null entry is an answer too: it records that the pseudo-element has no style and saves
  // matching again.
  if (found != cache.end()) return found->second;
  std::shared_ptr<const RenderStyle> parentStyle;
  // A pseudo-element inherits from its own element, an element from its parent element. The
  // recursion climbs to the root, which has no parent style.
  if (pseudo != PseudoId::None) {
    parentStyle = styleForElement(element, PseudoId::None);
  } else if (const Element* parent = toElement(element->parentNode())) {
    parentStyle = styleForElement(parent, PseudoId::None);
  }
  std::shared_ptr<const RenderStyle> style = compute(*element, pseudo, parentStyle.get());
  // Looked up anew, since compute may have added the root's style to this same map.
  cache[element] = style;
  return style;
}

std::shared_ptr<const RenderStyle> StyleResolver::styleForElementUnder(const Element* element,
                                                                       const RenderStyle& parent,
                                                                       PseudoId pseudo) {
  if (!element || !element->inDocument() || element->document() != &document_) return nullptr;
  return compute(*element, pseudo, &parent);
}

void StyleResolver::updateIndexes(int width, int height, bool quirks) {
  // The version stays 0 because the user-agent text never changes; only the view's size and the
  // quirks mode can outdate this index.
  const IndexKey userAgent{0, width, height, quirks};
  if (!(userAgentKey_ == userAgent)) {
    userAgentIndex_.clear(quirks);
    userAgentIndex_.add(userAgentSheet(false).rules(), width, height);
    // Added after the standard rules, so the quirks rules win at equal specificity.
    if (quirks) userAgentIndex_.add(userAgentSheet(true).rules(), width, height);
    userAgentKey_ = userAgent;
  }
  const std::vector<CSSStyleSheet*>& sheets = styleSheets();
  // Read after styleSheets(), which may have just raised the generation.
  const IndexKey author{owned_->sheetsGeneration, width, height, quirks};
  if (authorKey_ == author) return;
  authorIndex_.clear(quirks);
  for (CSSStyleSheet* sheet : sheets)
    if (!sheet->disabled() && sheet->media().matches(width, height))
      authorIndex_.add(sheet->contents().rules(), width, height);
  authorKey_ = author;
}

// The indexes are refreshed first, so the answer reflects the current sheets and view size.
bool StyleResolver::selectorsTestAttribute(const String& name) {
  const ViewportSize view = document_.viewportSize();
  updateIndexes(view.width, view.height, document_.inQuirksMode());
  return userAgentIndex_.testsAttribute(name) || authorIndex_.testsAttribute(name);
}

std::shared_ptr<const RenderStyle> StyleResolver::compute(const Element& element, PseudoId pseudo,
                                                          const RenderStyle* parent) {
  const ViewportSize view = document_.viewportSize();
  const bool quirks = document_.inQuirksMode();
  std::vector<MatchedRule> ua, author;
  updateIndexes(view.width, view.height, quirks);
  // candidates_ is a scratch buffer shared with nested compute calls. That works because the
  // parent's style is made before this function and the root's after both collections.
  collectIndexed(userAgentIndex_, element, pseudo, candidates_, ua);
  sortRules(ua);
  collectIndexed(authorIndex_, element, pseudo, candidates_, author);
  sortRules(author);
  if (pseudo != PseudoId::None && ua.empty() && author.empty()) return nullptr;

  CascadeInput input;
  for (const MatchedRule& m : ua) input.userAgent.push_back(m.properties);
  for (const MatchedRule& m : author) input.author.push_back(m.properties);
  // The cascade input only points at the hints, so they must outlive the buildStyle call.
  StylePropertySet hints;
  if (pseudo == PseudoId::None) {
    collectPresentationalHints(element, quirks, hints);
    input.presentational = &hints;
    input.inlineStyle = element.inlineStyle();
  }
  StyleBuilderContext context;
  context.quirks = quirks;
  context.viewWidth = view.width;
  context.viewHeight = view.height;
  context.defaultFontSize = static_cast<float>(document_.defaultFontSize());
  context.textZoom = document_.textZoomFactor();
  context.isRoot = pseudo == PseudoId::None && element.parentNode() == &document_;
  const Element* root = document_.documentElement();
  // The root element itself starts from the default size: 16 with a zoom of 1.5 gives 24. Other
  // elements take the root's computed size. Without the test against the root, computing its style
  // would ask for that style again without end.
  context.rootFontSize = context.defaultFontSize * context.textZoom;
  if (root && root != &element)
    if (auto rootStyle = styleForElement(root)) context.rootFontSize = rootStyle->fontSize();
  context.element = &element;
  context.pseudo = pseudo;
  std::shared_ptr<RenderStyle> style = buildStyle(input, parent, context);
  if (pseudo == PseudoId::None) {
    // The element's own language, else the one it inherits.
    const char16_t* attribute = element.hasAttribute(u"xml:lang") ? u"xml:lang"
                                : element.hasAttribute(u"lang")   ? u"lang"
                                                                  : nullptr;
    // Set after the build so that it replaces the inherited locale; xml:lang wins when both
    // attributes are present.
    if (attribute) style->setLocale(languageTag(element.getAttribute(attribute)));
  }
  if (pseudo == PseudoId::Before || pseudo == PseudoId::After) {
    const CSSValue* content = style->component(CSSPropertyContent);
    if (!content || content->isIdent(u"none") || content->isIdent(u"normal")) return nullptr;
  }
  return style;
}

}  // namespace WebCore
