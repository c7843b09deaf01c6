/*
 * Keeps a frame's children in step with the iframe elements of its document. loadSubframes drops
 * children whose element is gone, then has loadFrame make and load one for each iframe that lacks
 * a child. loadFrame also navigates a child that already exists; the nesting and count limits
 * apply only to new ones. Refusals are reported to the client and come back as false.
 */
#include "platform/webengine/SubframeLoader.h"

#include <string>
#include <vector>

#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/EngineLimits.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameLoader.h"

namespace WebCore {

namespace {

// A URL without its fragment: a frame at the URL of a document above it
// with another fragment shows that same document again.
std::string withoutFragment(const KURL& url) {
  const std::string& text = url.string();
  // Without a '#', find gives npos and the whole text is kept.
  return text.substr(0, text.find('#'));
}

// The walk starts at the frame itself, so a document cannot frame its own URL either.
bool isAncestorURL(Frame* frame, const KURL& url) {
  const std::string wanted = withoutFragment(url);
  for (Frame* f = frame; f; f = f->tree()->parent())
    if (f->document() && withoutFragment(f->document()->url()) == wanted) return true;
  return false;
}

std::string frameName(const Element& owner) {
  const String name = owner.getAttribute(u"name");
  return toUTF8(name.empty() ? owner.getIdAttribute() : name);
}

}  // namespace

// Null when the element has no document, the document no frame, or no child was made for the
// element.
Frame* contentFrame(const Element& owner) {
  Document* document = owner.document();
  Frame* frame = document ? document->frame() : nullptr;
  return frame ? frame->tree()->childForOwner(&owner) : nullptr;
}

// Returns false in every case, so that callers can report and leave in one statement.
bool SubframeLoader::refuse(Element& owner, int code, const char* why) {
  FrameLoaderClient* client = frame_->loader()->client();
  if (client)
    client->dispatchDidRefuseFrame(
        frame_, &owner, ResourceError("Frame", code, toUTF8(owner.getAttribute(u"src")), why));
  return false;
}

void SubframeLoader::loadSubframes() {
  Document* document = frame_->document();
  if (!document) return;
  FrameTree* tree = frame_->tree();
  // Runs backwards because a removal shifts the children after it; the ones still to be visited
  // keep their places.
  for (size_t i = tree->childCount(); i-- > 0;) {
    Frame* child = tree->child(i);
    Element* owner = child->ownerElement();
    if (!owner || owner->document() != document || !owner->inDocument()) tree->removeChild(child);
  }
  // The element list is copied: loading a frame never changes this
  // document, but the references keep each element while its frame loads.
  std::vector<RefPtr<Element>> frames;
  for (Element* element : document->getElementsByTagName(u"iframe"))
    if (element->isHTMLElement()) frames.emplace_back(element);
  // Elements that already have a frame are left alone, and one failure does not stop the rest.
  for (const RefPtr<Element>& element : frames)
    if (!tree->childForOwner(element.get())) (void)loadFrame(*element);
}

bool SubframeLoader::loadFrame(Element& owner) {
  Document* document = frame_->document();
  FrameLoaderClient* client = frame_->loader()->client();
  if (!document || owner.document() != document || !client) return false;
  const String source = owner.getAttribute(u"src");
  const KURL url = source.empty() ? KURL("about:blank") : document->completeURL(toUTF8(source));
  if (!url.isValid()) return refuse(owner, FrameLoader::FrameInvalidURL, "Invalid frame URL");
  RefPtr<Frame> child(frame_->tree()->childForOwner(&owner));
  if (!child) {
    if (frame_->tree()->depth() + 1 > kMaxFrameDepth)
      return refuse(owner, FrameLoader::FrameDepthExceeded, "Frames nest too deeply");
    // Counted from the top frame, so all branches of the page share one allowance.
    if (frame_->tree()->top()->tree()->descendantCount() >= kMaxFramesPerPage)
      return refuse(owner, FrameLoader::TooManyFrames, "Too many frames in the page");
  }
  // An empty src is exempt: otherwise a blank frame inside an about:blank document would be
  // refused.
  if (!source.empty() && isAncestorURL(frame_, url))
    return refuse(owner, FrameLoader::FrameRecursion, "A frame may not show a document above it");
  if (!child) {
    // The client hands its reference over.
    if (Frame* made = client->createFrame(url, frameName(owner), &owner)) {
      child = RefPtr<Frame>(made);
      // The RefPtr has taken its own reference by now, so dropping the client's leaves exactly
      // one; dropping it earlier could destroy the frame.
      made->deref();
    }
    if (!child || child.get() == frame_ || child->ownerElement() != &owner)
      return refuse(owner, FrameLoader::FrameNotCreated, "No frame was made");
    child->setName(frameName(owner));
    child->setTextZoomFactor(frame_->textZoomFactor());
    // Joined to the tree before loading, since the ancestor check for frames inside the child
    // climbs through parent().
    frame_->tree()->appendChild(child);
    // Until layout sizes it to the element's content box: the default
    // object size. Child frames are transparent over their element.
    if (!child->view())
      child->createView(300, 150, Color(), true, ScrollbarAlwaysOff, true, ScrollbarAlwaysOff,
                        true);
    child->loader()->init();
  }
  if (source.empty()) return true;
  ResourceRequest request(url);
  // The framed page is loaded under the embedding document's first party, not its own URL.
  request.setFirstPartyForCookies(document->firstPartyForCookies());
  return child->loader()->load(request);
}

}  // namespace WebCore
