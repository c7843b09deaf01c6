/*
 * Keeps a sliding window of parsed fragments inside a skeleton's live DOM. An insertion finds the
 * fragment's anchor by XPath, parses the content, places the nodes next to or under the anchor and
 * then adds a record to the front or back of the window. A move looks up the fragment at the
 * reading offset, inserts a neighbour and trims the far end by text weight. Window order has to
 * match byte order, since lookup and weighing rely on it. The fragLoader_isNewSkel functions
 * report a neighbour that belongs to another skeleton, which a move refuses to insert.
 */
#include "server/fragloader/FragLoader.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/webengine/Element.h"
#include "platform/webengine/Markup.h"
#include "server/engine/FolioWebDom.h"
#include "server/fragloader/FragAssemble.h"
#include "server/messages/FolioLensMessage.h"

using Tavo8SDK::IFragment;
using Tavo8SDK::ISkeletonLink;
using Tavo8SDK::ManagedPtr;
using WebCore::Node;
using WebCore::RefPtr;

namespace {

// Parsed in place of a fragment that is empty or all white space, so that it still has an element
// in the tree that its range and later removal can hold on to.
constexpr char kPlaceholder[] =
    "<span rel='tavo8-all-white-space-range-placeholder' "
    "style='visibility:hidden !important'/>";
// The one %s takes the element id. The script does nothing when no such element exists, so it can
// be injected before every insertion.
constexpr char kRemoveElementScript[] =
    "var element = document.getElementById(\"%s\");if(element)element.parentNode.removeChild("
    "element);";

// Not owned and may be null: measures then assume a 600 by 800 page at zoom 1, and no script is
// injected.
FragLoaderHost* g_host = nullptr;

// Bytes of the UTF-8 sequence a lead byte begins (1 for any other byte).
int sequenceLength(unsigned char lead) {
  // ASCII and continuation bytes (0x80 to 0xBF) match none of these ranges and count as 1; 0xE4,
  // for example, gives 3.
  if (lead >= 0xC0 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF7) return 4;
  return 1;
}

// Parses the fragment in the context of its anchor into a new FRAG_INFO.
std::unique_ptr<FRAG_INFO> loadFrag(WebCore::Document* document,
                                    const ManagedPtr<IFragment>& fragment, bool whiteSpaceOnly) {
  ManagedPtr<ISkeletonLink> link = fragment->getSkeletonLink();
  const char* xpath = link.get() ? link->getXPath() : nullptr;
  Node* anchor = webkit_dom_document_evaluate_first_node(document, xpath, document, nullptr);
  foliolens_message(MSG_DEBUG, __func__, "refNode: %p xPath %s", static_cast<void*>(anchor),
                    xpath ? xpath : "(null)");
  // Without an anchor nothing has been changed yet; the null makes fragLoader_insertFrag return
  // false and leaves the window as it was.
  if (!anchor) return nullptr;
  // This range serves twice: here it gives the parser its context, and place() later moves it onto
  // the inserted nodes.
  RefPtr<WebCore::Range> range = webkit_dom_document_create_range(document);
  if (!range || !webkit_dom_range_select_node(range.get(), anchor, nullptr)) {
    foliolens_message(MSG_ERROR, __func__, "Can't create Range in the DOM");
    return nullptr;
  }
  RefPtr<WebCore::DocumentFragment> parsed;
  if (whiteSpaceOnly) {
    parsed = webkit_dom_range_create_contextual_fragment(range.get(), kPlaceholder,
                                                         sizeof kPlaceholder - 1, nullptr);
    foliolens_message(MSG_DEBUG, __func__,
                      "Adding placeholder element for creating range range=%p; domFrag=%p",
                      static_cast<void*>(range.get()), static_cast<void*>(parsed.get()));
  } else {
    const char* content = fragment->getContent();
    // Stops at a zero byte or at the stated content length, whichever comes first, so content
    // without a terminator is not overrun.
    const size_t length = content ? strnlen(content, fragment->getContentLength()) : 0;
    parsed = webkit_dom_range_create_contextual_fragment(range.get(), content ? content : "",
                                                         length, nullptr);
    foliolens_message(MSG_DEBUG, __func__, "range=%p; fragLen=%ld; domFrag=%p",
                      static_cast<void*>(range.get()), static_cast<long>(length),
                      static_cast<void*>(parsed.get()));
  }
  if (!parsed) return nullptr;
  auto info = std::make_unique<FRAG_INFO>();
  info->fragment = fragment;
  info->anchor = RefPtr<Node>(anchor);
  info->range = range;
  info->domFragment = parsed;
  info->startByte = fragment->getPosition();
  // endByte is inclusive: position 100 with length 50 gives 149. Neighbouring fragments therefore
  // do not share a byte, and a zero-length one ends one before its start.
  info->endByte = static_cast<long>(fragment->getPosition()) +
                  static_cast<long>(fragment->getContentLength()) - 1;
  foliolens_message(MSG_DEBUG, __func__, "XPath is %s; fragInfo: %p", xpath,
                    static_cast<void*>(info.get()));
  return info;
}

// Puts the parsed nodes before reference (or at the end of parent) and
// records the first and last of them.
bool place(FRAG_INFO* info, Node* parent, Node* reference) {
  // Both ends have to be read before the insertion, because inserting a document fragment moves
  // its children out and leaves it empty.
  info->firstNode = RefPtr<Node>(info->domFragment->firstChild());
  info->lastNode = RefPtr<Node>(info->domFragment->lastChild());
  const bool ok =
      reference ? webkit_dom_node_insert_before(parent, info->domFragment.get(), reference, nullptr)
                : webkit_dom_node_append_child(parent, info->domFragment.get(), nullptr);
  if (!ok) return false;
  // The range starts inside the first node and ends at the beginning of the last, so it does not
  // contain those two nodes whole; domRemoveSingleFrag takes them out separately. Content that
  // parsed to no nodes leaves both null.
  if (info->firstNode && info->lastNode) {
    (void)webkit_dom_range_set_start(info->range.get(), info->firstNode.get(), 0, nullptr);
    (void)webkit_dom_range_set_end(info->range.get(), info->lastNode.get(), 0, nullptr);
  }
  return true;
}

// Inserts under the anchor, ahead of the children the skeleton itself put there. With one original
// child X, adding B and C at the bottom gives B C X, and adding A at the top then gives A B C X.
bool placeUnderParent(FRAG_INFO* info, FRAG_LISTS* lists, bool atTop) {
  Node* anchor = info->anchor.get();
  auto found = std::find_if(lists->parentAnchors.begin(), lists->parentAnchors.end(),
                            [anchor](const PARENT_ANCHOR& a) { return a.anchor.get() == anchor; });
  if (found == lists->parentAnchors.end()) {
    // The first child is recorded before the first insertion under this anchor, while it is still
    // the skeleton's own. It is null for an empty anchor, and bottom insertions then append.
    lists->parentAnchors.push_back({info->anchor, RefPtr<Node>(anchor->firstChild()), {}});
    found = std::prev(lists->parentAnchors.end());
  }
  foliolens_message(MSG_DEBUG, __func__,
                    "HTMLFragment::PARENT refParentNodeListPointer %p, fragInfo [%d--->%d] ",
                    static_cast<void*>(&*found), static_cast<int>(info->startByte),
                    static_cast<int>(info->endByte));
  foliolens_message(MSG_DEBUG, __func__,
                    "HTMLFragment::PARENT pParentInfo refNode %p refChildNode %p refLeftChildNode "
                    "%p",
                    static_cast<void*>(anchor), static_cast<void*>(found->firstChild.get()),
                    static_cast<void*>(found->currentFirstChild.get()));
  Node* reference;
  if (atTop) {
    // Read anew each time, since earlier insertions and removals change which node comes first.
    found->currentFirstChild = RefPtr<Node>(anchor->firstChild());
    reference = found->currentFirstChild.get();
  } else {
    reference = found->firstChild.get();
    // A recorded child that left the anchor can no longer be the reference.
    if (reference && reference->parentNode() != anchor) reference = nullptr;
  }
  return place(info, anchor, reference);
}

// Inserts between the anchor and the node that followed it in the skeleton: at the top directly
// after the anchor, at the bottom just before that recorded node, so later fragments line up
// behind earlier ones.
bool placeAfterSibling(FRAG_INFO* info, FRAG_LISTS* lists, bool atTop) {
  Node* anchor = info->anchor.get();
  auto found = std::find_if(lists->siblingAnchors.begin(), lists->siblingAnchors.end(),
                            [anchor](const SIBLING_ANCHOR& a) { return a.anchor.get() == anchor; });
  if (found == lists->siblingAnchors.end()) {
    lists->siblingAnchors.push_back(
        {info->anchor, RefPtr<Node>(anchor->nextSibling()), RefPtr<Node>(anchor->parentNode())});
    found = std::prev(lists->siblingAnchors.end());
  }
  Node* parent = found->parent.get();
  // An anchor that had no parent when recorded cannot have siblings, so the insertion fails and
  // the fragment stays out of the window.
  if (!parent) return false;
  Node* reference = atTop ? anchor->nextSibling() : found->nextSibling.get();
  // A null reference makes place() append to the parent. That also covers an anchor that was the
  // parent's last child.
  if (reference && reference->parentNode() != parent) reference = nullptr;
  return place(info, parent, reference);
}

// Takes the fragment's nodes out of the tree and destroys its record, so pointers to that
// FRAG_INFO are dead afterwards. The index has to be within the window; anchor records are kept
// for later insertions.
void domRemoveSingleFrag(FRAG_LISTS* lists, size_t at) {
  FRAG_INFO* info = lists->window[at].get();
  foliolens_message(MSG_DEBUG, __func__, "Delete range %p  fragInfo [%d---->%d] ",
                    static_cast<void*>(info->range.get()), static_cast<int>(info->startByte),
                    static_cast<int>(info->endByte));
  if (info->firstNode && info->lastNode) {
    // The nodes the insertion added are siblings from the first to the
    // last: taking them out one by one removes what the range covers
    // without walking the rest of the document.
    Node* first = info->firstNode.get();
    Node* last = info->lastNode.get();
    Node* parent = first->parentNode();
    Node* walk = first;
    while (walk && walk != last) walk = walk->nextSibling();
    // The walk has shown that last can be reached from first before anything is removed. If nodes
    // were moved meanwhile, the range-based branch is used instead.
    if (parent && walk == last) {
      for (Node* node = first; node;) {
        // The next sibling has to be fetched before the removal, which cuts the node's sibling
        // links.
        Node* next = node == last ? nullptr : node->nextSibling();
        (void)webkit_dom_node_remove_child(parent, node, nullptr);
        node = next;
      }
    } else {
      // Deleting the range clears what lies between the two end nodes, and the loop below removes
      // the ends themselves. When both are the same node, its second turn finds no parent and does
      // nothing.
      if (first != last) (void)webkit_dom_range_delete_contents(info->range.get(), nullptr);
      for (Node* node : {first, last})
        if (Node* up = node->parentNode()) (void)webkit_dom_node_remove_child(up, node, nullptr);
    }
  }
  lists->window.erase(lists->window.begin() + static_cast<long>(at));
}

// Relies on the window being in byte order. With fragments 100-149 and 150-199, offset 150 finds
// the second, offset 20 the first, and offset 200 gives null.
FRAG_INFO* currentFragment(FRAG_LISTS* lists, long offset) {
  for (const std::unique_ptr<FRAG_INFO>& info : lists->window)
    if (info->endByte >= offset) return info.get();
  return nullptr;
}

// Bytes inside tags are ignored, so a fragment holding only an image counts as having no visible
// text.
bool hasVisibleText(const ManagedPtr<IFragment>& fragment) {
  return !isEmptyFragmentInnerText(fragment);
}

}  // namespace

void fragLoader_setHost(FragLoaderHost* host) {
  g_host = host;
}

int fragLoader_lineCharacters() {
  const float zoom = g_host ? g_host->zoomLevel() : 1.0f;
  // The floor of 8 pixels keeps the divisor above zero at very small zooms. Without a host a
  // character is 24 pixels and a line holds 600 / 24 = 25.
  const int characterPx = std::max(8, static_cast<int>(24 * zoom));
  const int width =
      g_host ? g_host->screenWidth() - g_host->marginLeft() - g_host->marginRight() : 600;
  return width / characterPx;
}

int fragLoader_screenCharacters() {
  const float zoom = g_host ? g_host->zoomLevel() : 1.0f;
  const int characterPx = std::max(8, static_cast<int>(24 * zoom));
  const int width =
      g_host ? g_host->screenWidth() - g_host->marginLeft() - g_host->marginRight() : 600;
  const int height = g_host ? g_host->screenHeight() : 800;
  // A level or ratio that is zero or negative is replaced by 1, which avoids a division by zero
  // below.
  const float level = g_host && g_host->lineHeightLevel() > 0 ? g_host->lineHeightLevel() : 1.0f;
  const float ratio = g_host && g_host->lineHeightRatio() > 0 ? g_host->lineHeightRatio() : 1.0f;
  // Page area divided by the area of one character cell, stretched by the line height. Without a
  // host this is 600 * 800 / 576, cut to 833.
  const float characters = static_cast<float>(width) * static_cast<float>(height) /
                           (static_cast<float>(characterPx * characterPx) * level * ratio);
  return static_cast<int>(characters);
}

bool fragLoader_insertFrag(WebKitWebView*, WebCore::Document* document,
                           ManagedPtr<IFragment> fragment, FRAG_LISTS* lists, long, bool atTop) {
  if (!document || !fragment.get() || !lists) {
    foliolens_message(MSG_ERROR, __func__, "ERROR: WebKitDOMDocument or Fragment is empty object");
    return false;
  }
  foliolens_message(MSG_DEBUG, __func__,
                    "\33[44mInsert fragment to %s\33[0m. Set frag byte position to: "
                    "***\33[44m%ld\33[0m***",
                    atTop ? "TOP" : "BOTTOM", static_cast<long>(fragment->getPosition()));
  // Nodes parsed next carry byte locations from the fragment's position;
  // a fragment that begins inside a multi-byte character counts from the
  // character's last byte.
  const long position = fragment->getPosition();
  // Has to be set before loadFrag parses, as the count applies to nodes created from then on.
  document->setStartCount(static_cast<int>(position));
  const char* content = fragment->getContent();
  if (content && fragment->getContentLength() > 0) {
    // A three-byte lead such as 0xE4 at position 1000 moves the count to 1002; an ASCII or
    // continuation byte leaves it at 1000.
    const int bytes = sequenceLength(static_cast<unsigned char>(content[0]));
    if (bytes > 1) document->setStartCount(static_cast<int>(position + bytes - 1));
  }
  const bool whiteSpaceOnly = isEmptyFragment(fragment);
  std::unique_ptr<FRAG_INFO> info = loadFrag(document, fragment, whiteSpaceOnly);
  if (!info) return false;
  // The element is left in place only when a white-space fragment is the last one of all. This
  // runs after parsing has succeeded, so a missing anchor does not remove it.
  if (!(whiteSpaceOnly && !fragment->hasNextFragment()) && g_host) {
    gchar* script = g_strdup_printf(kRemoveElementScript, "nrvnSpace");
    g_host->injectScript("Remove Element By ID", script);
    g_free(script);
  }
  ManagedPtr<ISkeletonLink> link = fragment->getSkeletonLink();
  // A missing link becomes -1, which matches neither type and ends in the warning and a false
  // return.
  const int type = link.get() ? link->getLinkType() : -1;
  bool placed = false;
  if (type == 0) {
    foliolens_message(MSG_DEBUG, __func__, "HTMLFragment::PARENT");
    placed = placeUnderParent(info.get(), lists, atTop);
  } else if (type == 1) {
    foliolens_message(MSG_DEBUG, __func__, "HTMLFragment::SIBLING");
    placed = placeAfterSibling(info.get(), lists, atTop);
  } else {
    foliolens_message(MSG_WARNING, __func__, "Invalid Fragment Type");
  }
  // A fragment that is not in the tree stays out of the window too.
  if (!placed) return false;
  // The end of the window matches the end of the document the nodes went to. Records live on the
  // heap, so a FRAG_INFO pointer held by a caller survives this growth.
  if (atTop)
    lists->window.push_front(std::move(info));
  else
    lists->window.push_back(std::move(info));
  return true;
}

bool fragLoader_removeFrag(WebKitWebView*, WebCore::Document*, FRAG_LISTS* lists, bool fromTop,
                           long) {
  // The last remaining fragment is not removed here; the false return also ends the trimming loops
  // that call this.
  if (!lists || lists->window.size() < 2) return false;
  foliolens_message(MSG_DEBUG, __func__, "\33[44mRemove fragment from %s\33[0m",
                    fromTop ? "TOP" : "BOTTOM");
  domRemoveSingleFrag(lists, fromTop ? 0 : lists->window.size() - 1);
  return true;
}

// Unlike fragLoader_removeFrag this empties the window completely, working from the back.
void fragLoader_removeAllFrag(FRAG_LISTS* lists) {
  if (!lists) return;
  while (!lists->window.empty()) domRemoveSingleFrag(lists, lists->window.size() - 1);
}

void fragLoader_removeFragmentsBasedOnFragmentWeight(WebKitWebView* view,
                                                     WebCore::Document* document,
                                                     FRAG_INFO* current, FRAG_LISTS* lists,
                                                     long offset, bool fromTop) {
  if (!lists || !current) return;
  // About two screens of text stay on the far side of the current
  // fragment, which itself does not count: a current fragment longer than
  // two screens would otherwise leave nothing beyond it, the current page
  // at the edge of the window, and the next move would add back what was
  // just removed. The book's white-space end weighs nothing and stays.
  const int limit = 2 * fragLoader_screenCharacters();
  if (fromTop) {
    // The weight between the front and the current fragment is measured again after each removal.
    // With 900, 800 and 500 ahead of the current one and a limit of 1666, the 900 goes and the
    // remaining 1300 stays.
    while (!lists->window.empty() && lists->window.front().get() != current &&
           getPureTextLength(lists, lists->window.front()->startByte, current->startByte - 1) >
               limit) {
      if (!fragLoader_removeFrag(view, document, lists, true, offset)) break;
      foliolens_message(MSG_DEBUG, __func__, "Removed from Top");
    }
  } else {
    while (!lists->window.empty() && lists->window.back().get() != current &&
           getPureTextLength(lists, current->endByte + 1, lists->window.back()->endByte) > limit) {
      if (!fragLoader_removeFrag(view, document, lists, false, offset)) break;
      foliolens_message(MSG_DEBUG, __func__, "Removed from Bottom");
    }
  }
}

bool fragLoader_keepMovingWindowBasedOnYOffset(WebKitWebView* view, WebCore::Document* document,
                                               FRAG_LISTS* lists, long offset, bool forward) {
  if (!document || !lists || lists->window.empty()) {
    foliolens_message(MSG_ERROR, __func__, "ERROR: WebKitDOMDocument or Fragment is empty object");
    return false;
  }
  // Found before the insertion, so that trimming is measured from the fragment being read and not
  // from the new one.
  FRAG_INFO* current = currentFragment(lists, offset);
  if (!current) return false;
  bool result = false;
  if (forward) {
    ManagedPtr<IFragment> last = lists->window.back()->fragment;
    ManagedPtr<IFragment> next;
    // A return of 0 means the neighbour was fetched. One from another skeleton is refused, because
    // its anchor belongs to a different document.
    if (!last->hasNextFragment() || last->getNextFragment(next) != 0 || !next.get() ||
        next->getSkeletonId() != last->getSkeletonId() ||
        !fragLoader_insertFrag(view, document, next, lists, offset, false))
      return result;
    foliolens_message(MSG_DEBUG, __func__, "Added Successfully To Bottom");
    // Kept for the case where control falls through and nothing can be added at the top: the move
    // then counts as successful only if the new fragment shows text.
    result = hasVisibleText(next);
    // When the final fragment has arrived and it or the one before it is blank, a forward move
    // goes on to add a fragment at the top as well.
    const bool endReachedEmpty =
        !next->hasNextFragment() && (!hasVisibleText(next) || !hasVisibleText(last));
    if (!endReachedEmpty) {
      // Trimming starts at four fragments and works on the end opposite to the one that just grew.
      if (lists->window.size() > 3)
        fragLoader_removeFragmentsBasedOnFragmentWeight(view, document, current, lists, offset,
                                                        true);
      return true;
    }
  }
  ManagedPtr<IFragment> first = lists->window.front()->fragment;
  ManagedPtr<IFragment> previous;
  if (!first->hasPreviousFragment() || first->getPreviousFragment(previous) != 0 ||
      !previous.get() || previous->getSkeletonId() != first->getSkeletonId() ||
      !fragLoader_insertFrag(view, document, previous, lists, offset, true))
    return result;
  foliolens_message(MSG_DEBUG, __func__, "Added Successfully To Top");
  if (lists->window.size() > 3)
    fragLoader_removeFragmentsBasedOnFragmentWeight(view, document, current, lists, offset, false);
  return true;
}

bool fragLoader_isNewSkelForNextFrag(FRAG_LISTS* lists, long* offset,
                                     ManagedPtr<IFragment>* fragment) {
  if (!lists || lists->window.empty()) return false;
  ManagedPtr<IFragment> last = lists->window.back()->fragment;
  ManagedPtr<IFragment> next;
  if (!last->hasNextFragment() || last->getNextFragment(next) != 0 || !next.get() ||
      next->getSkeletonId() == last->getSkeletonId())
    return false;
  // Both outputs are optional and are written only when true is returned; the offset is the first
  // byte of the new skeleton's fragment.
  if (offset) *offset = next->getPosition();
  if (fragment) *fragment = next;
  return true;
}

bool fragLoader_isNewSkelForPrevFrag(FRAG_LISTS* lists, long* offset,
                                     ManagedPtr<IFragment>* fragment) {
  if (!lists || lists->window.empty()) return false;
  ManagedPtr<IFragment> first = lists->window.front()->fragment;
  ManagedPtr<IFragment> previous;
  if (!first->hasPreviousFragment() || first->getPreviousFragment(previous) != 0 ||
      !previous.get() || previous->getSkeletonId() == first->getSkeletonId())
    return false;
  // Going backwards the offset is the previous fragment's last byte: position 500 with length 100
  // gives 599.
  if (offset)
    *offset = static_cast<long>(previous->getPosition()) +
              static_cast<long>(previous->getContentLength()) - 1;
  if (fragment) *fragment = previous;
  return true;
}

int fragLoader_getFragListSkeletonId(FRAG_LISTS* lists) {
  if (!lists) {
    foliolens_message(MSG_ERROR, __func__, "ERROR: Fragment list is empty");
    return -1;
  }
  if (lists->window.empty()) return -1;
  // The front fragment speaks for the whole window, as moves add only fragments of the same
  // skeleton.
  return static_cast<int>(lists->window.front()->fragment->getSkeletonId());
}

// Tells whether the fragment's anchor is already in the document by searching the serialized
// markup for its attribute. The whole document is serialized on each call that gets that far, so
// the cost grows with its size.
bool fragLoader_checkDOMReady(WebCore::Document* document, ManagedPtr<IFragment> fragment) {
  if (!document || !fragment.get()) return false;
  ManagedPtr<ISkeletonLink> link = fragment->getSkeletonLink();
  const char* xpath = link.get() ? link->getXPath() : nullptr;
  if (!xpath || std::strlen(xpath) <= 4) return false;
  // //*[@aid='value'] -> ' aid="value"'
  std::string attribute(xpath + 4);
  // Eight characters are what remains of an XPath with an empty value, so such an anchor is never
  // reported as ready.
  if (attribute.size() <= 8) return false;
  attribute[0] = ' ';
  attribute.pop_back();
  const size_t equals = attribute.find('=');
  if (equals == std::string::npos || equals + 1 >= attribute.size()) return false;
  // The serializer writes attribute values in double quotes while the XPath has single ones. For
  // the value 5A the search text becomes a space followed by aid="5A".
  attribute[equals + 1] = '"';
  attribute.back() = '"';
  WebCore::Element* root = document->documentElement();
  if (!root) return false;
  return WebCore::toUTF8(WebCore::serializeNode(*root)).find(attribute) != std::string::npos;
}

// Weighs the text between two byte positions across the window, adding a share of a line for
// paragraph breaks. An empty or reversed span gives 0.
int getPureTextLength(FRAG_LISTS* lists, long first, long last) {
  if (!lists || first >= last) return 0;
  int weight = 0, paragraphs = 0;
  for (const std::unique_ptr<FRAG_INFO>& info : lists->window) {
    if (info->endByte < first || info->startByte > last) continue;
    const long s = std::max(first, info->startByte);
    const long e = std::min(last, info->endByte);
    if (e - s <= 0) continue;
    const char* content = info->fragment->getContent();
    const long available =
        content ? static_cast<long>(strnlen(content, info->fragment->getContentLength())) : 0;
    int count = 0;
    if (s == info->startByte && e == info->endByte) {
      // A negative value means not measured yet. Whole-fragment weights are cached because the
      // trimming loops ask for them again after each removal; partial spans are computed each
      // time.
      if (info->pureTextLength < 0)
        info->pureTextLength =
            getPureTextLengthInHTML(content, available, 0, &info->paragraphCount);
      weight += info->pureTextLength;
      count = info->paragraphCount;
    } else {
      const long from = s - info->startByte;
      // Limited to the bytes present after from, so content that ends early at a zero byte is not
      // read past its end.
      const long length = std::min(e - s, available - from);
      if (length > 0) weight += getPureTextLengthInHTML(content, length, from, &count);
    }
    // The count is the number of p tags less one, so a piece without any gives -1, which must not
    // lower the total.
    if (count > 0) paragraphs += count;
  }
  // Each break weighs a quarter of a line. Multiplying first keeps the fraction: 25 characters and
  // 4 breaks add 25, where dividing first would add 24.
  return weight + fragLoader_lineCharacters() * paragraphs / 4;
}

// Copies the fragment pointers in window order, so the result can be used after the window
// changes; null lists give an empty vector.
std::vector<ManagedPtr<IFragment>> fragLoader_windowFragments(const FRAG_LISTS* lists) {
  std::vector<ManagedPtr<IFragment>> out;
  if (lists)
    for (const std::unique_ptr<FRAG_INFO>& info : lists->window) out.push_back(info->fragment);
  return out;
}
