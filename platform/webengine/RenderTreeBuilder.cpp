#include "platform/webengine/RenderTreeBuilder.h"

#include <unicode/uchar.h>

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/webengine/CSSCounters.h"
#include "platform/webengine/CachedResource.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/EngineLimits.h"
#include "platform/webengine/HookPoints.h"
#include "platform/webengine/RenderBlock.h"
#include "platform/webengine/RenderCombineText.h"
#include "platform/webengine/RenderIFrame.h"
#include "platform/webengine/RenderImage.h"
#include "platform/webengine/RenderListItem.h"
#include "platform/webengine/RenderRuby.h"
#include "platform/webengine/RenderTable.h"
#include "platform/webengine/RenderText.h"
#include "platform/webengine/SVGPainter.h"
#include "platform/webengine/SVGSVGElement.h"
#include "platform/webengine/StyleResolver.h"

namespace WebCore {

namespace {

bool isInlineLevel(EDisplay d) {
  return d == EDisplay::Inline || d == EDisplay::InlineBlock || d == EDisplay::InlineTable ||
         d == EDisplay::InlineFlex || d == EDisplay::InlineGrid || d == EDisplay::InlineBox ||
         d == EDisplay::Ruby || d == EDisplay::RubyText;
}

class Builder {
 public:
  Builder(Document& document, StyleResolver& resolver) : document_(document), resolver_(resolver) {}

  RenderObject* createRenderer(Element& element, const std::shared_ptr<const RenderStyle>& style) {
    const EDisplay display = style->display();
    const bool outOfFlow = style->position() == EPosition::Absolute ||
                           style->position() == EPosition::Fixed ||
                           style->floating() != EFloat::None;
    const bool inlineLevel = isInlineLevel(display) && !outOfFlow;
    RenderObject* renderer;
    bool hidden = false;
    size_t made = 0;
    if (element.hasTagName(u"iframe")) {
      renderer = new RenderIFrame(&element, style);
    } else if (RenderObject* replaced =
                   createReplacedRenderer(element, style, document_, inlineLevel, hidden, made)) {
      renderer = replaced;
      count_ += made;
    } else if (hidden) {
      return nullptr;
    } else if (!element.isHTMLElement() && element.localName() == u"svg") {
      // An inline picture: a replaced box whose own size is that of its
      // width and height attributes, when they are no percentages, and
      // whose ratio is theirs or its viewBox's; the attributes also size
      // the box through its style. Its subtree is painted whole.
      renderer = new RenderReplaced(&element, style, SVGSVGElement::from(&element)->naturalSize());
    } else if (element.hasTagName(u"br")) {
      renderer = new RenderBR(&element, style);
    } else if (RenderObject* table = createTableRenderer(&element, style)) {
      renderer = table;
    } else if (display == EDisplay::ListItem) {
      auto* item = new RenderListItem(&element, style);
      if (auto marker = resolver_.styleForElement(&element, PseudoId::Marker)) {
        // The marker comes first in the item: the quotes its content opens
        // or closes count for the generated content after it (a marker
        // shows the strings, attributes and counters of its content).
        if (const CSSValue* content = marker->component(CSSPropertyContent)) {
          const void* self = marker.get();
          counters_.apply(*marker, self, &element);
          String text;
          bool given = content->isIdent(u"none");
          for (const CSSValue* v : partsOf(*content)) {
            if (v->kind == CSSValue::String) {
              text += v->text, given = true;
            } else if (v->kind == CSSValue::Function && v->text == u"attr") {
              text += attributeText(element, *v), given = true;
            } else if (v->kind == CSSValue::Function &&
                       (v->text == u"counter" || v->text == u"counters")) {
              text += counters_.text(*v, self, &element), given = true;
            } else if (v->isIdent(u"open-quote") || v->isIdent(u"no-open-quote")) {
              ++quoteDepth_;
            } else if ((v->isIdent(u"close-quote") || v->isIdent(u"no-close-quote")) &&
                       quoteDepth_ > 0) {
              --quoteDepth_;
            }
          }
          counters_.leave(self);
          if (given) item->setMarkerContentText(std::move(text));
        }
        item->setMarkerStyle(std::move(marker));
      }
      renderer = item;
    } else if (inlineLevel && display == EDisplay::Ruby) {
      renderer = new RenderRuby(&element, style);
    } else if (inlineLevel && (display == EDisplay::Inline || display == EDisplay::RubyText)) {
      renderer = new RenderInline(&element, style);
    } else {
      renderer = new RenderBlock(&element, style);
    }
    renderer->setInline(inlineLevel || renderer->isBR());
    return renderer;
  }

  // The quote marks of a language, as browsers take them for quotes: auto
  // (opening and closing, then those of the second level): of the whole
  // tag, else of its shorter prefixes, else the English marks.
  static std::vector<String> languageQuotes(std::u16string_view language) {
    static const struct {
      const char16_t* tag;
      const char16_t* marks;  // open, close, second open, second close
    } kQuotes[] = {
        {u"ar", u"\u201D\u201C\u2019\u2018"},      {u"bg", u"\u201E\u201C\u201E\u201C"},
        {u"ca", u"\u00AB\u00BB\u201C\u201D"},      {u"cs", u"\u201E\u201C\u201A\u2018"},
        {u"de", u"\u201E\u201C\u201A\u2018"},      {u"el", u"\u00AB\u00BB\u201C\u201D"},
        {u"et", u"\u201E\u201C\u201A\u2018"},      {u"fa", u"\u00AB\u00BB\u2039\u203A"},
        {u"fi", u"\u201D\u201D\u2019\u2019"},      {u"fr", u"\u00AB\u00BB\u00AB\u00BB"},
        {u"fr-ca", u"\u00AB\u00BB\u201C\u201D"},   {u"fr-ch", u"\u00AB\u00BB\u2039\u203A"},
        {u"he", u"\u201D\u201D\u2019\u2019"},      {u"hr", u"\u201E\u201C\u201A\u2018"},
        {u"hu", u"\u201E\u201D\u00BB\u00AB"},      {u"it", u"\u00AB\u00BB\u201C\u201D"},
        {u"ja", u"\u300C\u300D\u300E\u300F"},      {u"lt", u"\u201E\u201C\u201E\u201C"},
        {u"nb", u"\u00AB\u00BB\u2018\u2019"},      {u"nl", u"\u2018\u2019\u2018\u2019"},
        {u"no", u"\u00AB\u00BB\u2018\u2019"},      {u"pl", u"\u201E\u201D\u00AB\u00BB"},
        {u"pt-pt", u"\u00AB\u00BB\u201C\u201D"},   {u"ro", u"\u201E\u201D\u00AB\u00BB"},
        {u"ru", u"\u00AB\u00BB\u201E\u201C"},      {u"sk", u"\u201E\u201C\u201A\u2018"},
        {u"sl", u"\u201E\u201C\u201A\u2018"},      {u"sr", u"\u201E\u201C\u201A\u2018"},
        {u"sv", u"\u201D\u201D\u2019\u2019"},      {u"uk", u"\u00AB\u00BB\u201E\u201C"},
        {u"zh-hant", u"\u300C\u300D\u300E\u300F"},
    };
    std::u16string tag(language);
    for (char16_t& c : tag) c = c == u'_' ? u'-' : (c >= u'A' && c <= u'Z' ? c + 32 : c);
    while (!tag.empty()) {
      for (const auto& entry : kQuotes)
        if (tag == entry.tag) {
          const std::u16string_view m = entry.marks;
          return {String(m.substr(0, 1)), String(m.substr(1, 1)), String(m.substr(2, 1)),
                  String(m.substr(3, 1))};
        }
      const size_t dash = tag.rfind(u'-');
      tag.resize(dash == std::u16string::npos ? 0 : dash);
    }
    return {u"\u201C", u"\u201D", u"\u2018", u"\u2019"};
  }

  // The quote mark of a nesting depth: from the quotes property (pairs of
  // strings, the last pair for deeper levels), else those of the element's
  // language.
  static String quote(const RenderStyle& style, const Element& element, int depth, bool open) {
    std::vector<String> marks;
    if (const CSSValue* quotes = style.component(CSSPropertyQuotes)) {
      if (quotes->kind == CSSValue::List)
        for (const CSSValue& v : quotes->items)
          if (v.kind == CSSValue::String) marks.push_back(v.text);
      if (quotes->isIdent(u"none")) return {};
    }
    if (marks.size() < 2) marks = languageQuotes(languageOf(element));
    const size_t pairs = marks.size() / 2;
    const size_t pair = std::min<size_t>(static_cast<size_t>(depth), pairs - 1);
    return marks[pair * 2 + (open ? 0 : 1)];
  }

  // The list-item counter's implicit reset by a list and step by an li
  // shown as a list item.
  static ImplicitListItem implicitListItem(const Element& element, const RenderStyle& style) {
    ImplicitListItem implicit;
    implicit.reset = listItemCounterReset(element);
    if (element.isHTMLElement() && element.hasTagName(u"li") &&
        style.display() == EDisplay::ListItem)
      implicit.step = listItemCounterStep(element);
    return implicit;
  }

  // The value of attr(name) in content: the element's attribute of that
  // name, empty when it has none.
  static String attributeText(const Element& element, const CSSValue& function) {
    if (function.items.size() != 1 || function.items[0].kind != CSSValue::Ident) return {};
    return element.getAttribute(function.items[0].text);
  }

  // ::before and ::after: their content (strings, quotes, attributes,
  // counters and pictures) as texts and pictures inside a box of the
  // pseudo-element's style.
  void addGenerated(Element& element, RenderObject* parent, PseudoId pseudo) {
    std::shared_ptr<const RenderStyle> style = resolver_.styleForElement(&element, pseudo);
    if (!style || style->display() == EDisplay::None) return;
    const CSSValue* content = style->component(CSSPropertyContent);
    // Empty content still makes a box (a block that clears floats, a
    // square drawn by its size and background); none and normal make none.
    if (!content || content->isIdent(u"none") || content->isIdent(u"normal")) return;
    // The pseudo-element's own node for the counters: its style.
    const void* self = style.get();
    counters_.apply(*style, self, &element);
    // The content in order: runs of text and the pictures between them.
    struct Piece {
      String text;
      std::string url;  // a picture's, when not empty
      NaturalSize natural;
    };
    std::vector<Piece> pieces;
    auto addText = [&](const String& t) {
      if (t.empty()) return;
      if (pieces.empty() || !pieces.back().url.empty()) pieces.emplace_back();
      pieces.back().text += t;
    };
    auto add = [&](const CSSValue& v) {
      if (v.kind == CSSValue::String)
        addText(v.text);
      else if (v.kind == CSSValue::Url) {
        // A picture that does not load shows nothing.
        Piece picture;
        if (loadUnnamedPicture(element.document(), v.text, picture.url, picture.natural,
                               picturesOriented(*style)))
          pieces.push_back(std::move(picture));
      } else if (v.kind == CSSValue::Function && v.text == u"attr")
        addText(attributeText(element, v));
      else if (v.kind == CSSValue::Function)
        addText(counters_.text(v, self, &element));
      else if (v.isIdent(u"open-quote"))
        addText(quote(*style, element, quoteDepth_++, true));
      else if (v.isIdent(u"close-quote") && quoteDepth_ > 0)  // (none to close: no mark)
        addText(quote(*style, element, --quoteDepth_, false));
      else if (v.isIdent(u"no-open-quote"))
        ++quoteDepth_;
      else if (v.isIdent(u"no-close-quote") && quoteDepth_ > 0)
        --quoteDepth_;
    };
    if (content->kind == CSSValue::List)
      for (const CSSValue& v : content->items) add(v);
    else
      add(*content);
    counters_.leave(self);
    // Generated boxes are blocks or inlines: a table display is not kept,
    // so that only table renderers carry one.
    if (style->display() >= EDisplay::Table && style->display() <= EDisplay::TableCaption) {
      auto plain = std::make_shared<RenderStyle>(*style);
      plain->setKeyword(
          CSSPropertyDisplay,
          static_cast<int>(isInlineLevel(style->display()) ? EDisplay::Inline : EDisplay::Block));
      style = std::move(plain);
    }
    // Inline boxes flow with the text; inline blocks, like elements of
    // that display, are blocks placed in the line.
    const EDisplay display = style->display();
    RenderObject* box;
    if (display == EDisplay::Inline || display == EDisplay::RubyText || display == EDisplay::Ruby)
      box = new RenderInline(nullptr, style);
    else if (display == EDisplay::ListItem)
      box = new RenderListItem(nullptr, style);  // with a marker, as an element's
    else
      box = new RenderBlock(nullptr, style);
    box->setInline(isInlineLevel(display));
    box->setGenerated();
    generatedOwners_[box] = {&element, pseudo};
    for (Piece& piece : pieces) {
      if (piece.url.empty()) {
        box->addChild(new RenderText(nullptr, style, std::move(piece.text)));
        continue;
      }
      // A picture sized as an img of no size of its own, whatever the
      // box's size.
      auto pictureStyle = RenderStyle::createInheriting(*style);
      pictureStyle->setKeyword(CSSPropertyDisplay, static_cast<int>(EDisplay::Inline));
      auto* picture = new RenderImage(nullptr, std::move(pictureStyle), piece.natural);
      picture->setInline(true);
      picture->setSourceURL(std::move(piece.url));
      box->addChild(picture);
    }
    count_ += pieces.size();
    if (pseudo == PseudoId::Before)
      parent->addChild(box, parent->firstChild());
    else
      parent->addChild(box);
    ++count_;
  }

  std::unique_ptr<RenderView> build(FrameView* view) {
    auto viewStyle = RenderStyle::createInitial(static_cast<float>(document_.defaultFontSize()));
    auto root = std::make_unique<RenderView>(&document_, viewStyle, view);
    struct Item {
      Node* node;
      RenderObject* parent;
      int depth;
      std::shared_ptr<const RenderStyle> parentStyle;
      // An end marker (node null): this element's children are done; its
      // ::after is added when it made a renderer.
      Element* after = nullptr;
      bool addAfter = false;
    };
    std::vector<Item> stack;
    for (Node* c = document_.lastChild(); c; c = c->previousSibling())
      stack.push_back({c, root.get(), 1, viewStyle});
    while (!stack.empty()) {
      Item item = stack.back();
      stack.pop_back();
      if (count_ >= kMaxRenderers) break;
      Node* node = item.node;
      if (!node) {
        if (item.addAfter) addGenerated(*item.after, item.parent, PseudoId::After);
        counters_.leave(item.after);
        continue;
      }
      if (node->isTextNode()) {
        const String& data = static_cast<CharacterData*>(node)->data();
        if (data.empty() || item.parent->isReplaced()) continue;
        String shown =
            data.size() > kMaxLaidOutTextUnits ? data.substr(0, kMaxLaidOutTextUnits) : data;
        if (item.parentStyle->textCombineAll() && !item.parentStyle->isHorizontalWritingMode())
          item.parent->addChild(new RenderCombineText(node, item.parentStyle, std::move(shown)));
        else
          item.parent->addChild(new RenderText(node, item.parentStyle, std::move(shown)));
        ++count_;
        continue;
      }
      Element* element = toElement(node);
      if (!element) continue;
      std::shared_ptr<const RenderStyle> style = resolver_.styleForElement(element);
      if (!style || style->display() == EDisplay::None) continue;
      if (element->hasTagName(u"head") || element->hasTagName(u"script") ||
          element->hasTagName(u"style") || element->hasTagName(u"title"))
        continue;
      counters_.apply(*style, element, element->parentNode(), implicitListItem(*element, *style));
      RenderObject* parent = item.parent;
      RenderObject* renderer = nullptr;
      if (style->display() == EDisplay::RubyText && parent->isRuby()) {
        // An annotation: a block of its run (buildRubyRuns).
        renderer = new RenderRubyText(element, style);
        parent->addChild(renderer);
        ++count_;
      } else if (style->display() != EDisplay::Contents) {
        renderer = createRenderer(*element, style);
        if (!renderer) {  // shows nothing, nor does its content
          counters_.leave(element);
          continue;
        }
        parent->addChild(renderer);
        ++count_;
        if (renderer->isBoxModelObject())
          static_cast<RenderBoxModelObject*>(renderer)->updateLayer();
        if (renderer->isRenderBlock()) {
          if (auto firstLine = resolver_.styleForElement(element, PseudoId::FirstLine))
            static_cast<RenderBlock*>(renderer)->setFirstLineBlockStyle(firstLine);
          if (auto firstLetter = resolver_.styleForElement(element, PseudoId::FirstLetter))
            firstLetters_.push_back({static_cast<RenderBlock*>(renderer), firstLetter});
        }
        // A picture's alt text is all it shows.
        if (renderer->isReplaced() || renderer->isBR() || element->hasTagName(u"img")) {
          counters_.leave(element);
          continue;
        }
      }
      RenderObject* childParent = renderer ? renderer : parent;
      // Too deep: the children attach to the ancestor at the limit instead.
      const int depth = item.depth + 1;
      RenderObject* target = depth > kMaxRenderDepth ? parent : childParent;
      if (renderer) addGenerated(*element, renderer, PseudoId::Before);
      stack.push_back({nullptr, renderer, 0, nullptr, element, renderer != nullptr});
      // A closed details element shows its summary only.
      if (element->isHTMLElement() && element->hasTagName(u"details") &&
          !element->hasAttribute(u"open")) {
        for (Node* c = element->firstChild(); c; c = c->nextSibling())
          if (c->isElementNode() && toElement(c)->hasTagName(u"summary")) {
            stack.push_back({c, target, std::min(depth, kMaxRenderDepth + 1), style});
            break;
          }
        continue;
      }
      for (Node* c = element->lastChild(); c; c = c->previousSibling())
        stack.push_back({c, target, std::min(depth, kMaxRenderDepth + 1), style});
    }
    for (auto& [block, style] : firstLetters_) createFirstLetter(block, style);
    std::vector<RenderRuby*> rubies;
    for (RenderObject* o = root.get(); o; o = o->nextInPreOrder(root.get()))
      if (o->isRuby()) rubies.push_back(static_cast<RenderRuby*>(o));
    for (RenderRuby* ruby : rubies) count_ += buildRubyRuns(*ruby);
    count_ += prepareListMarkers(root.get());
    fixUp(root.get());
    applyFirstLineStyles(root.get());
    propagateWritingMode(root.get());
    root->setRendererCount(count_);
    return root;
  }

  // The root element takes the body's writing mode when it keeps the
  // initial one, and the view takes the root's: the document's lines then
  // run that way from the page box's edge.
  static void propagateWritingMode(RenderView* root) {
    RenderObject* html = root->firstChild();
    while (html && !html->node()) html = html->nextSibling();
    if (!html || html->isText()) return;
    auto setMode = [](RenderObject* o, EWritingMode mode) {
      if (o->writingMode() == mode) return;
      auto style = std::make_shared<RenderStyle>(o->physicalStyle());
      style->setKeyword(CSSPropertyWritingMode, static_cast<int>(mode));
      o->setStyle(std::move(style));
    };
    RenderObject* body = html->firstChild();
    while (body && !(body->node() && body->node()->isElementNode() &&
                     toElement(body->node())->hasTagName(u"body")))
      body = body->nextSibling();
    if (body && html->isHorizontalWritingMode()) setMode(html, body->writingMode());
    setMode(root, html->writingMode());
  }

  // The first letter of a block's first text (with the punctuation around
  // it) becomes a fragment inside a box of the ::first-letter style: an
  // inline box, or a floating block when the style floats (a drop cap).
  void createFirstLetter(RenderBlock* block, std::shared_ptr<const RenderStyle> style) {
    // (Spaces that collapse away before it are passed over, and so are
    // floats and positioned boxes, which are out of the flow.)
    RenderObject* o = block->firstChild();
    while (o && (!o->isText() || isCollapsibleWhitespaceText(o))) {
      if (o->isFloating() || o->isPositioned()) {
        o = o->nextInPreOrderAfterChildren(block);
        continue;
      }
      if (o->isRenderBlock() && o->isInline()) return;
      if (o->isReplaced() || o->isBR()) return;
      o = o->nextInPreOrder(block);
    }
    if (!o || o->isBR()) return;
    RenderText* text = static_cast<RenderText*>(o);
    const String& s = text->originalText();
    unsigned i = 0;
    while (i < s.size() && u_isUWhiteSpace(s[i])) ++i;
    const unsigned begin = i;
    // Punctuation and spaces before the letter belong to it, as browsers
    // take it (« A, ( ) x); a line break or tab before it means no first
    // letter, and so does a text of punctuation alone with nothing after
    // it in the block or a picture, an inline block, a break or a text
    // starting with a line break next (with text after, the punctuation is
    // the first letter).
    while (i < s.size() &&
           (u_ispunct(s[i]) || s[i] == ' ' || u_charType(s[i]) == U_SPACE_SEPARATOR))
      ++i;
    if (i >= s.size()) {
      RenderObject* after = text->nextInPreOrder(block);
      while (after && !after->isText() && !after->isBR() && !after->isReplaced() &&
             !(after->isRenderBlock() && after->isInline()))
        after = after->isFloating() || after->isPositioned()
                    ? after->nextInPreOrderAfterChildren(block)
                    : after->nextInPreOrder(block);
      if (!after || !after->isText() || after->isBR()) return;
      // (Nor does a line break or tab between them make one.)
      for (UChar c : static_cast<RenderText*>(after)->originalText()) {
        if (!u_isUWhiteSpace(c)) break;
        if (c != ' ' && u_charType(c) != U_SPACE_SEPARATOR) return;
      }
    } else {
      if (u_isUWhiteSpace(s[i])) return;
      i += U16_IS_LEAD(s[i]) && i + 1 < s.size() ? 2 : 1;
      while (i < s.size() && u_ispunct(s[i])) ++i;
    }
    if (i == begin) return;
    RenderObject* parent = text->parent();
    // Inside an inline the letter inherits from it (a bold first word's
    // letter is bold).
    const Element* owner =
        block->node() && block->node()->isElementNode() ? toElement(block->node()) : nullptr;
    if (parent != block && owner)
      if (auto under =
              resolver_.styleForElementUnder(owner, parent->style(), PseudoId::FirstLetter))
        style = std::move(under);
    if (RenderHelper* hook = document_.renderHelper()) {
      StringImpl impl(s);
      hook->RenderBlockFirstLetterProcess(&impl, static_cast<int>(begin),
                                          static_cast<int>(i - begin),
                                          const_cast<RenderStyle*>(style.get()));
    }
    RenderObject* letterBox;
    if (style->floating() != EFloat::None) {
      letterBox = new RenderBlock(nullptr, asBlock(*style));
      letterBox->setInline(false);
    } else {
      letterBox = new RenderInline(nullptr, style);
      letterBox->setInline(true);
    }
    if (owner) letterOwners_[letterBox] = owner;
    auto* letter = new RenderText(text->node(), style, s.substr(0, i), 0);
    letter->setFirstLetterFragment(true);
    letterBox->addChild(letter);
    parent->addChild(letterBox, text);
    auto* rest = new RenderText(text->node(), text->stylePtr(), s.substr(i), i);
    parent->addChild(rest, text);
    delete parent->removeChild(text);
    count_ += 2;
  }

  // A block's ::first-line style dresses the block's first formatted line:
  // its strut, the texts directly inside it, and the inline boxes in it,
  // each styled again under its parent's first-line style (so that an em
  // keeps its italics and takes the line's colour), with their texts. A
  // block of blocks passes it down to its first in-flow child, unless that
  // child has a first-line style of its own; the line's rules stand just
  // inside the block that holds the line, inheriting from it (its own font
  // size gives way to the line's, its lengths in em keep the size they were
  // given in).
  void applyFirstLineStyles(RenderView* root) {
    for (RenderObject* o = root; o; o = o->nextInPreOrder(root)) {
      if (!o->isRenderBlock()) continue;
      RenderBlock* block = static_cast<RenderBlock*>(o);
      if (!block->firstLineBlockStyle()) continue;
      std::shared_ptr<const RenderStyle> line = block->firstLineBlockStylePtr();
      while (!block->childrenInline()) {
        RenderObject* first = block->firstChild();
        while (first && (first->isFloating() || first->isPositioned() || holdsNoLine(first)))
          first = first->nextSibling();
        if (!first || !first->isRenderBlock() || first->isTable() || first->isInline()) break;
        block = static_cast<RenderBlock*>(first);
        if (block->firstLineBlockStyle()) break;
      }
      if (!block->childrenInline() || (block != o && block->firstLineBlockStyle())) continue;
      if (block != o && o->node() && o->node()->isElementNode())
        if (auto inside = resolver_.styleForElementUnder(toElement(o->node()), block->style(),
                                                         PseudoId::FirstLine))
          line = std::move(inside);
      block->setFirstLineStyle(line);
      dressFirstLine(block, line);
    }
  }

  // A floating first letter's box: its style as a block.
  static std::shared_ptr<const RenderStyle> asBlock(const RenderStyle& style) {
    auto block = std::make_shared<RenderStyle>(style);
    block->setKeyword(CSSPropertyDisplay, static_cast<int>(EDisplay::Block));
    return block;
  }

  // An anonymous block of floats, positioned boxes and collapsible spaces
  // only, which makes no line.
  static bool holdsNoLine(const RenderObject* o) {
    if (!o->isRenderBlock() || !o->isAnonymous()) return false;
    for (const RenderObject* c = o->firstChild(); c; c = c->nextSibling())
      if (!c->isFloating() && !c->isPositioned() && !isCollapsibleWhitespaceText(c)) return false;
    return true;
  }

  void dressFirstLine(RenderObject* parent, const std::shared_ptr<const RenderStyle>& line) {
    for (RenderObject* c = parent->firstChild(); c; c = c->nextSibling()) {
      // A list marker keeps its item's style on the line, as browsers draw
      // it (its size and colour are the item's).
      if (c->isListMarker()) continue;
      if (c->isText()) {
        c->setFirstLineStyle(line);
      } else if (c->isRenderInline()) {
        std::shared_ptr<const RenderStyle> own;
        if (c->node() && c->node()->isElementNode()) {
          own = resolver_.styleForElementUnder(toElement(c->node()), *line);
        } else if (auto letter = letterOwners_.find(c); letter != letterOwners_.end()) {
          // A first letter keeps its own style on the line, inheriting the
          // rest from it.
          own = resolver_.styleForElementUnder(letter->second, *line, PseudoId::FirstLetter);
          if (!own) own = c->stylePtr();
        } else if (auto generated = generatedOwners_.find(c); generated != generatedOwners_.end()) {
          // Generated content keeps its own style on the line, as an
          // element's child would.
          own = resolver_.styleForElementUnder(generated->second.first, *line,
                                               generated->second.second);
          if (!own) own = c->stylePtr();
        }
        if (!own) own = line;
        c->setFirstLineStyle(own);
        dressFirstLine(c, own);
      } else if (auto letter = letterOwners_.find(c);
                 letter != letterOwners_.end() && c->isRenderBlock() && c->firstChild()) {
        // A floating first letter stands on the first line: its style
        // inherits from the line's (its size is one of the line's).
        auto own = resolver_.styleForElementUnder(letter->second, *line, PseudoId::FirstLetter);
        if (!own) continue;
        c->setStyle(asBlock(*own));
        c->firstChild()->setStyle(own);
      }
    }
  }

  // Floats and positioned boxes sit in their parent's inline content
  // (where they were met) rather than splitting it.
  static bool isBlockLevel(const RenderObject* o) {
    return !o->isInline() && !o->isFloating() && !o->isPositioned();
  }

  // Inline boxes that hold blocks become blocks; blocks with both kinds of
  // children wrap each run of inline children in an anonymous block.
  void fixUp(RenderView* root) {
    std::vector<RenderObject*> order;
    for (RenderObject* o = root; o; o = o->nextInPreOrder(root)) order.push_back(o);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
      RenderObject* o = *it;
      if (o->isRenderInline()) {
        bool hasBlock = false;
        // Table parts go into an inline table of their own.
        for (RenderObject* c = o->firstChild(); c && !hasBlock; c = c->nextSibling())
          hasBlock = isBlockLevel(c) && !isTableInternal(c);
        if (hasBlock) {
          std::shared_ptr<const RenderStyle> style = o->stylePtr();
          *it = o = convertToBlock(static_cast<RenderInline*>(o));
          splitInlines_[o] = std::move(style);
        }
      }
      const size_t wrapped = wrapTableParts(o);
      count_ += wrapped;
      if (!isTableContainer(o)) {
        const size_t tables = wrapInAnonymousTables(o);
        count_ += tables;
        if (tables || wrapped) wrapAnonymousCells(o);
        if (o->isRenderBlock()) wrapInlineRuns(static_cast<RenderBlock*>(o));
      } else if (wrapped) {
        wrapAnonymousCells(o);
      }
    }
  }

  // The anonymous cells a table fix-up made hold what was there: table
  // parts of another level go into tables of their own, and inline runs
  // among blocks are wrapped, as in any block.
  void wrapAnonymousCells(RenderObject* o) {
    for (RenderObject* c = o->firstChild(); c; c = c->nextSibling()) {
      if (!c->isAnonymous() || !isTableInternal(c)) continue;
      if (c->style().display() != EDisplay::TableCell) {
        wrapAnonymousCells(c);
        continue;
      }
      if (const size_t tables = wrapInAnonymousTables(c)) {
        count_ += tables;
        wrapAnonymousCells(c);
      }
      wrapInlineRuns(static_cast<RenderBlock*>(c));
    }
  }

  // A block with both kinds of children wraps each run of inline children
  // in an anonymous block (a run of collapsible white space goes).
  void wrapInlineRuns(RenderBlock* block) {
    bool anyBlock = false, anyInline = false;
    for (RenderObject* c = block->firstChild(); c; c = c->nextSibling()) {
      if (isBlockLevel(c))
        anyBlock = true;
      else if (!isCollapsibleWhitespaceText(c))
        anyInline = true;
    }
    block->setChildrenInline(!anyBlock);
    if (!anyBlock) return;
    for (RenderObject* c = block->firstChild(); c;) {
      if (isBlockLevel(c)) {
        c = c->nextSibling();
        continue;
      }
      RenderObject* runEnd = c;
      bool content = false;
      while (runEnd && !isBlockLevel(runEnd)) {
        content |= !isCollapsibleWhitespaceText(runEnd);
        runEnd = runEnd->nextSibling();
      }
      if (!content || !anyInline) {
        while (c != runEnd) {
          RenderObject* next = c->nextSibling();
          delete block->removeChild(c);
          c = next;
        }
        continue;
      }
      RenderBlock* anonymous = newInlineRun(block, c);
      while (c != runEnd) {
        RenderObject* next = c->nextSibling();
        anonymous->addChild(block->removeChild(c));
        c = next;
      }
    }
    for (RenderObject* c = block->firstChild(); c; c = c->nextSibling())
      if (auto split = splitInlines_.find(c); split != splitInlines_.end())
        joinNeighbourLines(block, static_cast<RenderBlock*>(c), split->second);
  }

  // An anonymous block of inline content, inserted before `before`.
  RenderBlock* newInlineRun(RenderBlock* parent, RenderObject* before) {
    auto* run = new RenderBlock(nullptr, RenderStyle::createInheriting(parent->style()));
    parent->addChild(run, before);
    run->setChildrenInline(true);
    inlineRuns_.insert(run);
    ++count_;
    return run;
  }

  // An inline that held blocks became a block of them, its inline content
  // before, between and after them in anonymous blocks. As browsers lay
  // such content out, the content before the first block ends the line
  // before it and the content after the last begins the line after it, each
  // in a part of the inline, whose edges (margin, border and padding) stand
  // at the inline's start and end only; the parts between the blocks have
  // none. An inline with an edge at its start or end keeps a line for it
  // even where it has no content there.
  void joinNeighbourLines(RenderBlock* parent, RenderBlock* split,
                          const std::shared_ptr<const RenderStyle>& style) {
    RenderObject* first = split->firstChild();
    const bool leading = first && inlineRuns_.count(first);
    RenderObject* previous = split->previousSibling();
    RenderBlock* before =
        previous && inlineRuns_.count(previous) ? static_cast<RenderBlock*>(previous) : nullptr;
    std::vector<RenderObject*> parts;
    if (leading || before || hasInlineEdge(*style, true)) {
      RenderInline* part = newInlinePart(split, style, true, false);
      parts.push_back(part);
      if (leading) moveChildrenAndDelete(split, static_cast<RenderBlock*>(first), part);
      if (!before) before = newInlineRun(parent, split);
      before->addChild(part);
    }
    parts.push_back(split);
    RenderObject* last = split->lastChild();
    const bool trailing = last && inlineRuns_.count(last);
    RenderObject* next = split->nextSibling();
    RenderBlock* after =
        next && inlineRuns_.count(next) ? static_cast<RenderBlock*>(next) : nullptr;
    // (The next inline that held blocks puts its content before its first
    // block on the line this one ends on.)
    auto nextStartsALine = [&]() {
      const auto nextSplit = next ? splitInlines_.find(next) : splitInlines_.end();
      if (nextSplit == splitInlines_.end()) return false;
      RenderObject* nextFirst = next->firstChild();
      return (nextFirst && inlineRuns_.count(nextFirst)) || hasInlineEdge(*nextSplit->second, true);
    };
    RenderInline* end = nullptr;
    if (trailing || after || hasInlineEdge(*style, false) || nextStartsALine()) {
      RenderInline* part = end = newInlinePart(split, style, false, true);
      if (trailing) moveChildrenAndDelete(split, static_cast<RenderBlock*>(last), part);
      if (!after) after = newInlineRun(parent, split->nextSibling());
      after->addChild(part, after->firstChild());
    }
    for (RenderObject* c = split->firstChild(); c; c = c->nextSibling()) {
      if (!inlineRuns_.count(c)) continue;
      RenderInline* part = newInlinePart(split, style, false, false);
      while (RenderObject* moved = c->firstChild()) part->addChild(c->removeChild(moved));
      c->addChild(part);
      parts.push_back(part);
    }
    if (end) parts.push_back(end);
    for (size_t i = 0; i < parts.size(); ++i) {
      parts[i]->setSplitInlinePart();
      if (i) parts[i - 1]->setNextPart(parts[i]);
    }
  }

  void moveChildrenAndDelete(RenderBlock* parent, RenderBlock* run, RenderInline* to) {
    while (RenderObject* moved = run->firstChild()) to->addChild(run->removeChild(moved));
    inlineRuns_.erase(run);
    delete parent->removeChild(run);
  }

  // The physical side where an inline of that style starts (or ends).
  static CSSPropertyID inlineSide(const RenderStyle& style, bool start, CSSPropertyID left,
                                  CSSPropertyID right, CSSPropertyID top, CSSPropertyID bottom) {
    const bool forward = (style.direction() == EDirection::Ltr) == start;
    if (style.isHorizontalWritingMode()) return forward ? left : right;
    return forward ? top : bottom;
  }

  static bool hasInlineEdge(const RenderStyle& style, bool start) {
    auto side = [&](CSSPropertyID l, CSSPropertyID r, CSSPropertyID t, CSSPropertyID b) {
      return inlineSide(style, start, l, r, t, b);
    };
    const Length& margin = style.length(side(CSSPropertyMarginLeft, CSSPropertyMarginRight,
                                             CSSPropertyMarginTop, CSSPropertyMarginBottom));
    const Length& padding = style.length(side(CSSPropertyPaddingLeft, CSSPropertyPaddingRight,
                                              CSSPropertyPaddingTop, CSSPropertyPaddingBottom));
    // (An auto margin of an inline is none.)
    return margin.isNonZero() || padding.isNonZero() ||
           style.borderWidth(side(CSSPropertyBorderLeftWidth, CSSPropertyBorderRightWidth,
                                  CSSPropertyBorderTopWidth, CSSPropertyBorderBottomWidth)) > 0;
  }

  // A part of a split inline: its style without the edges it does not hold.
  RenderInline* newInlinePart(RenderBlock* split, const std::shared_ptr<const RenderStyle>& style,
                              bool start, bool end) {
    std::shared_ptr<const RenderStyle> partStyle = style;
    if (!start || !end) {
      auto cut = std::make_shared<RenderStyle>(*style);
      for (const bool side : {true, false}) {
        if (side ? start : end) continue;
        auto physical = [&](CSSPropertyID l, CSSPropertyID r, CSSPropertyID t, CSSPropertyID b) {
          return inlineSide(*style, side, l, r, t, b);
        };
        cut->resetProperty(physical(CSSPropertyMarginLeft, CSSPropertyMarginRight,
                                    CSSPropertyMarginTop, CSSPropertyMarginBottom));
        cut->resetProperty(physical(CSSPropertyPaddingLeft, CSSPropertyPaddingRight,
                                    CSSPropertyPaddingTop, CSSPropertyPaddingBottom));
        cut->resetProperty(physical(CSSPropertyBorderLeftStyle, CSSPropertyBorderRightStyle,
                                    CSSPropertyBorderTopStyle, CSSPropertyBorderBottomStyle));
      }
      partStyle = std::move(cut);
    }
    auto* part = new RenderInline(split->node(), std::move(partStyle));
    part->setInline(true);
    part->updateLayer();
    ++count_;
    return part;
  }

  RenderObject* convertToBlock(RenderInline* inlineBox) {
    RenderObject* parent = inlineBox->parent();
    // The block around the blocks takes none of the inline's box: its
    // sizes, overflow (an object's fallback content, which the user agent
    // sheet would clip, is not clipped), margins, borders, padding and
    // background belong to the inline's parts on the lines around it.
    // Its position and what its content inherits stay.
    auto style = std::make_shared<RenderStyle>(inlineBox->style());
    static constexpr CSSPropertyID kBox[] = {CSSPropertyWidth,
                                             CSSPropertyHeight,
                                             CSSPropertyMinWidth,
                                             CSSPropertyMinHeight,
                                             CSSPropertyMaxWidth,
                                             CSSPropertyMaxHeight,
                                             CSSPropertyOverflowX,
                                             CSSPropertyOverflowY,
                                             CSSPropertyMarginTop,
                                             CSSPropertyMarginRight,
                                             CSSPropertyMarginBottom,
                                             CSSPropertyMarginLeft,
                                             CSSPropertyPaddingTop,
                                             CSSPropertyPaddingRight,
                                             CSSPropertyPaddingBottom,
                                             CSSPropertyPaddingLeft,
                                             CSSPropertyBorderTopStyle,
                                             CSSPropertyBorderRightStyle,
                                             CSSPropertyBorderBottomStyle,
                                             CSSPropertyBorderLeftStyle,
                                             CSSPropertyBackgroundColor,
                                             CSSPropertyBackgroundImage,
                                             CSSPropertyBoxShadow,
                                             CSSPropertyOutlineStyle};
    for (CSSPropertyID id : kBox) style->resetProperty(id);
    auto* block = new RenderBlock(inlineBox->node(), std::move(style));
    block->setInline(false);
    while (RenderObject* c = inlineBox->firstChild()) block->addChild(inlineBox->removeChild(c));
    parent->addChild(block, inlineBox);
    delete parent->removeChild(inlineBox);
    block->updateLayer();
    return block;
  }

 private:
  Document& document_;
  StyleResolver& resolver_;
  size_t count_ = 0;
  int quoteDepth_ = 0;
  CounterScopes counters_;
  std::vector<std::pair<RenderBlock*, std::shared_ptr<const RenderStyle>>> firstLetters_;
  // The element whose ::first-letter style each first-letter box takes.
  std::unordered_map<const RenderObject*, const Element*> letterOwners_;
  // The element and pseudo-element each generated box was made for.
  std::unordered_map<const RenderObject*, std::pair<const Element*, PseudoId>> generatedOwners_;
  // The blocks that inlines holding blocks became, with the inline's style,
  // and the anonymous blocks of inline content made among blocks.
  std::unordered_map<const RenderObject*, std::shared_ptr<const RenderStyle>> splitInlines_;
  std::unordered_set<const RenderObject*> inlineRuns_;
};

}  // namespace

std::unique_ptr<RenderView> buildRenderTree(Document& document, FrameView* view) {
  Builder builder(document, document.styleResolver());
  return builder.build(view);
}

}  // namespace WebCore
