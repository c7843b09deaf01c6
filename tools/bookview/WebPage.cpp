/*
 * Loads one web file from memory into an engine page with a single main frame, and keeps the
 * pieces alive together for the caller. WebPage::open reads the file, wires the clients to the
 * page and frame, and hands the bytes to the frame's loader as substitute data. The loader calls
 * back into ToolLoaderClient, which lets navigation proceed and passes the bytes to the document's
 * writer. The document is then checked before a WebPage is returned.
 */
#include "WebPage.h"

#include <cstdio>

#include "BookFolder.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/EngineLimits.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameLoader.h"
#include "platform/webengine/Page.h"

namespace {

using namespace WebCore;

// Writes what each load delivers, lets every load go ahead and makes a
// child frame (served by itself) for every frame element.
class ToolLoaderClient : public FrameLoaderClient {
 public:
  // Keeps the pointer and not a copy, so the command's text must outlive the client.
  explicit ToolLoaderClient(const char* command) : command_(command) {}
  // Without this hand-over the document would stay empty; a delivery without data is skipped.
  void committedLoad(DocumentLoader* loader, const char* data, int length) override {
    if (loader->writer() && data && length > 0)
      loader->writer()->addData(data, static_cast<size_t>(length));
  }
  void finishedLoading(DocumentLoader*) override {}
  // The decision is given within the call, so the load is not left waiting for an answer.
  void dispatchDecidePolicyForNavigationAction(const FramePolicyFunction& decide,
                                               const ResourceRequest&) override {
    decide(PolicyUse);
  }
  void dispatchDecidePolicyForNewWindowAction(const FramePolicyFunction& decide,
                                              const ResourceRequest&) override {
    // New windows are refused, as there is only the one page to show them in.
    decide(PolicyIgnore);
  }
  void dispatchDecidePolicyForResponse(const FramePolicyFunction& decide, const ResourceResponse&,
                                       const ResourceRequest&) override {
    decide(PolicyUse);
  }
  RefPtr<DocumentLoader> createDocumentLoader(const ResourceRequest& request,
                                              const SubstituteData& data) override {
    return RefPtr<DocumentLoader>(new DocumentLoader(request, data));
  }
  ResourceError cancelledError(const ResourceRequest& request) override {
    return ResourceError("bookview", 1, request.url().string(), "Request cancelled");
  }
  Frame* createFrame(const KURL&, const std::string&, Element* owner) override {
    // Child frames share this client, so they are loaded and reported like the main frame. leakRef
    // passes the reference on to the caller instead of dropping it on return.
    return Frame::create(owner->document()->frame()->page(), owner, this).leakRef();
  }
  void dispatchDidFailLoad(const ResourceError& error) override {
    std::fprintf(stderr, "bookview %s: frame %s: %s\n", command_, error.failingURL().c_str(),
                 error.localizedDescription().c_str());
  }
  void dispatchDidRefuseFrame(Frame*, Element*, const ResourceError& error) override {
    std::fprintf(stderr, "bookview %s: frame %s: %s\n", command_, error.failingURL().c_str(),
                 error.localizedDescription().c_str());
  }

 private:
  const char* command_;
};

}  // namespace

// Members are destroyed in reverse order, so the clients outlive the page and frame that hold
// pointers to them. This matters when open returns null, as Parts then goes away without the
// WebPage destructor.
struct WebPage::Parts {
  explicit Parts(const char* command) : client(command) {}
  EmptyChromeClient chrome;
  ToolLoaderClient client;
  std::unique_ptr<Page> page;
  RefPtr<Frame> frame;
};

WebPage::WebPage(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

// The frame is detached while its page still exists, then its reference is dropped, and the page
// goes last.
WebPage::~WebPage() {
  parts_->frame->loader()->detachFromParent();
  parts_->frame = RefPtr<Frame>();
  parts_->page.reset();
}

std::unique_ptr<WebPage> WebPage::open(const char* command, const std::string& file,
                                       const std::string& root, int width, int height) {
  std::string bytes, url;
  if (!f_read_web_file(command, file, root, bytes, url)) return nullptr;
  auto parts = std::make_unique<Parts>(command);
  PageClients clients;
  clients.chromeClient = &parts->chrome;
  parts->page = std::make_unique<Page>(clients);
  parts->frame = Frame::create(parts->page.get(), nullptr, &parts->client);
  Frame* frame = parts->frame.get();
  // The view is made and the loader initialised before anything is loaded.
  frame->createView(width, height, Color(0xFFFFFFFF), false, ScrollbarAlwaysOff, true,
                    ScrollbarAlwaysOff, true);
  frame->loader()->init();
  // An .svg file is an SVG picture (image/svg+xml), read as XML.
  const bool svg = file.size() > 4 && (file.compare(file.size() - 4, 4, ".svg") == 0 ||
                                       file.compare(file.size() - 4, 4, ".SVG") == 0);
  SubstituteData data{std::move(bytes), svg ? "image/svg+xml" : "text/html", "UTF-8"};
  (void)frame->loader()->load(ResourceRequest(KURL(url)), data);
  // Read straight after the load, which relies on the substitute data having been parsed by the
  // time load returns.
  Document* document = frame->document();
  // Input that yields no root element has nothing to draw. This comes before the nesting test so
  // that such a file gets the fitting message.
  if (svg && (!document || !document->documentElement())) {
    std::fprintf(stderr, "bookview %s: %s: not an SVG picture\n", command, file.c_str());
    return nullptr;
  }
  if (!document || document->parseRefused()) {
    std::fprintf(stderr, "bookview %s: %s: elements nest deeper than the engine takes (%zu)\n",
                 command, file.c_str(), kMaxParseNesting);
    return nullptr;
  }
  return std::unique_ptr<WebPage>(new WebPage(std::move(parts)));
}

// This pointer and the two below are borrowed and end with the WebPage.
Frame* WebPage::frame() const {
  return parts_->frame.get();
}

// Asked of the frame on each call, so it follows the document the frame holds now.
Document* WebPage::document() const {
  return parts_->frame->document();
}

FrameView* WebPage::view() const {
  return parts_->frame->view();
}
