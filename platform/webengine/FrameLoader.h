// How a frame gets its documents: the loader, its writer, its policy checks
// and the client through which the host answers the engine's questions.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/webengine/KURL.h"
#include "platform/webengine/RefPtr.h"
#include "platform/webengine/ResourceHandle.h"

namespace WebCore {

class Document;
class DocumentLoader;
class Element;
class Frame;
class FrameNetworkingContext;
class Page;
class Widget;

// What an object or embed element shows.
enum ObjectContentType {
  ObjectContentNone = 0,
  ObjectContentImage,
  ObjectContentFrame,
  ObjectContentNetscapePlugin,
  ObjectContentOtherPlugin
};

enum PolicyAction { PolicyUse = 0, PolicyDownload, PolicyIgnore };
using FramePolicyFunction = std::function<void(PolicyAction)>;

// Markup handed over instead of a load.
struct SubstituteData {
  std::string content;
  std::string mimeType;
  std::string textEncoding;
  bool isValid() const { return !content.empty(); }
};

// Writes bytes into the frame's document: begin makes a new document, the
// data goes to its parser, end finishes parsing.
class DocumentWriter {
 public:
  explicit DocumentWriter(Frame* frame) : frame_(frame) {}
  void begin(const KURL& url);
  // The encoding of the bytes that follow ("UTF-8" when empty or unknown);
  // chosen by the user when userChosen.
  void setEncoding(const std::string& name, bool userChosen);
  const std::string& encoding() const { return encoding_; }
  bool encodingWasChosenByUser() const { return userChosen_; }
  // The type of the documents begun from now on: "image/svg+xml" bytes
  // are parsed as an SVG picture at end, anything else as HTML.
  void setMIMEType(std::string type) { mimeType_ = std::move(type); }
  const std::string& mimeType() const { return mimeType_; }
  void addData(const char* data, size_t length);
  void end();

 private:
  Frame* frame_;
  std::string encoding_ = "UTF-8";
  bool userChosen_ = false;
  std::string mimeType_ = "text/html";
  std::string pending_;  // bytes of another encoding or of a picture, read at end
  bool svg_ = false;     // the current document is an SVG picture
};

class DocumentLoader {
 public:
  DocumentLoader(ResourceRequest request, SubstituteData data)
      : request_(std::move(request)), substituteData_(std::move(data)) {}
  void ref() { ++refCount_; }
  void deref() {
    if (--refCount_ == 0) delete this;
  }
  const ResourceRequest& request() const { return request_; }
  const SubstituteData& substituteData() const { return substituteData_; }
  const ResourceResponse& response() const { return response_; }
  void setResponse(ResourceResponse response) { response_ = std::move(response); }
  // The encoding the user forced, or empty.
  const std::string& overrideEncoding() const { return overrideEncoding_; }
  void setOverrideEncoding(std::string encoding) { overrideEncoding_ = std::move(encoding); }
  void setDeferMainResourceDataLoad(bool defer) { deferMainResourceData_ = defer; }
  bool deferMainResourceDataLoad() const { return deferMainResourceData_; }
  DocumentWriter* writer() const { return writer_; }
  void setWriter(DocumentWriter* writer) { writer_ = writer; }

 private:
  int refCount_ = 0;
  ResourceRequest request_;
  SubstituteData substituteData_;
  ResourceResponse response_;
  std::string overrideEncoding_;
  bool deferMainResourceData_ = true;
  DocumentWriter* writer_ = nullptr;
};

// The host's side of loading. Operations without a body here have the
// defaults stated beside them.
class FrameLoaderClient {
 public:
  virtual ~FrameLoaderClient() = default;
  virtual bool hasHTMLView() const { return true; }
  virtual bool hasWebView() const { return true; }
  virtual void frameLoaderDestroyed() {}
  // The frame is about to show a new document: make its view.
  virtual void transitionToCommittedForNewPage() {}
  // Document bytes arrived for the loader's document.
  virtual void committedLoad(DocumentLoader*, const char* data, int length) = 0;
  virtual void finishedLoading(DocumentLoader*) = 0;
  // Each answers through the function; one that never calls it stops the
  // load.
  virtual void dispatchDecidePolicyForNavigationAction(const FramePolicyFunction&,
                                                       const ResourceRequest&) = 0;
  virtual void dispatchDecidePolicyForNewWindowAction(const FramePolicyFunction&,
                                                      const ResourceRequest&) = 0;
  virtual void dispatchDecidePolicyForResponse(const FramePolicyFunction&, const ResourceResponse&,
                                               const ResourceRequest&) = 0;
  virtual RefPtr<DocumentLoader> createDocumentLoader(const ResourceRequest&,
                                                      const SubstituteData&) = 0;
  virtual std::string userAgent(const KURL&) { return std::string(); }
  virtual ResourceError cancelledError(const ResourceRequest&) = 0;
  virtual ResourceError blockedError(const ResourceRequest&) { return ResourceError(); }
  virtual ResourceError cannotShowURLError(const ResourceRequest&) { return ResourceError(); }
  virtual ResourceError interruptForPolicyChangeError(const ResourceRequest&) {
    return ResourceError();
  }
  virtual ResourceError cannotShowMIMETypeError(const ResourceResponse&) { return ResourceError(); }
  virtual ResourceError fileDoesNotExistError(const ResourceResponse&) { return ResourceError(); }
  virtual ResourceError pluginWillHandleLoadError(const ResourceResponse&) {
    return ResourceError();
  }
  virtual bool canHandleRequest(const ResourceRequest&) const { return true; }
  virtual bool canShowMIMEType(const std::string&) const { return true; }
  virtual bool canShowMIMETypeAsHTML(const std::string&) const { return true; }
  virtual bool representationExistsForURLScheme(const std::string&) const { return false; }
  virtual std::string generatedMIMETypeForURLScheme(const std::string&) const {
    return std::string();
  }
  virtual bool shouldUseCredentialStorage(DocumentLoader*, unsigned long identifier) {
    (void)identifier;
    return false;
  }
  virtual bool canAuthenticateAgainstProtectionSpace(DocumentLoader*, unsigned long identifier) {
    (void)identifier;
    return false;
  }
  virtual bool dispatchDidLoadResourceFromMemoryCache(DocumentLoader*, const ResourceRequest&,
                                                      const ResourceResponse&, int length) {
    (void)length;
    return false;
  }
  virtual bool dispatchWillSendResourceLocalOverride(DocumentLoader*, const ResourceRequest&) {
    return false;
  }
  virtual bool shouldGoToHistoryItem() const { return false; }
  virtual bool shouldStopLoadingForHistoryItem() const { return false; }
  virtual bool shouldFallBack(const ResourceError&) { return false; }
  virtual bool canCachePage() const { return false; }
  // A page for a new window, or null (no new window opens).
  virtual Page* dispatchCreatePage() { return nullptr; }
  // What an object or embed element of that URL and MIME type shows.
  virtual ObjectContentType objectContentType(const KURL&, const std::string& mimeType) {
    (void)mimeType;
    return ObjectContentNone;
  }
  // The media type style sheets match instead of "screen", or empty.
  virtual std::string overrideMediaType() const { return std::string(); }
  // A child frame for a frame or iframe element, a plug-in for an object or
  // embed element, an applet, the networking context: null for none.
  // A child frame is one made by Frame::create with the page of the
  // element's frame, ownerElement and the client that is to serve it, its
  // reference handed over (RefPtr::leakRef), which the engine adopts; the
  // engine attaches it, gives it a view when the client made none, and
  // loads it (SubframeLoader.h).
  virtual Frame* createFrame(const KURL&, const std::string& name, Element* ownerElement) {
    (void)name, (void)ownerElement;
    return nullptr;
  }
  virtual Widget* createPlugin(Element* pluginElement, const KURL&, const std::string& mimeType) {
    (void)pluginElement, (void)mimeType;
    return nullptr;
  }
  virtual Widget* createJavaAppletWidget(Element* appletElement, const KURL& baseURL) {
    (void)appletElement, (void)baseURL;
    return nullptr;
  }
  virtual FrameNetworkingContext* createNetworkingContext() { return nullptr; }
  virtual void dispatchDidFinishLoad() {}
  // The frame's load failed (the resource hook had nothing for it): the
  // frame shows an empty document.
  virtual void dispatchDidFailLoad(const ResourceError&) {}
  // A frame element of parent's document got no frame: error says why
  // (domain "Frame", codes FrameLoader::FrameError).
  virtual void dispatchDidRefuseFrame(Frame* parent, Element* ownerElement,
                                      const ResourceError& error) {
    (void)parent, (void)ownerElement, (void)error;
  }
  virtual void dispatchDidFirstLayout() {}
  // The engine laid a document out for pagination.
  virtual void dispatchPagination() {}
};

class FrameLoader {
 public:
  FrameLoader(Frame* frame, FrameLoaderClient* client);
  ~FrameLoader();

  // Gives the frame its first, empty document.
  void init();
  FrameLoaderClient* client() const { return client_; }
  DocumentWriter* writer() { return &writer_; }
  DocumentLoader* documentLoader() const { return documentLoader_.get(); }

  // Loads markup handed over as data into a new document at url: asks the
  // client's navigation policy, then commits, writes and finishes. False
  // when the policy did not let the load go ahead.
  bool load(const ResourceRequest& request, const SubstituteData& data);
  // Loads the document at the request's URL through the host's resource
  // hook (the engine reads nothing itself), as its response's MIME type
  // ("text/html" when it names none). A load the hook has nothing for
  // leaves an empty document at the URL, tells the client
  // dispatchDidFailLoad and returns false (loadError says why).
  // "about:blank" is an empty document, asked of nobody.
  bool load(const ResourceRequest& request);

  // Whether a load of this frame is under way (loads end inside the call
  // that starts them, so only code running in one sees true), and the
  // error of the last load (null when it succeeded).
  bool isLoading() const { return loading_; }
  const ResourceError& loadError() const { return loadError_; }

  // Why a frame element got no child frame.
  enum FrameError {
    FrameDepthExceeded = 1,  // nested deeper than kMaxFrameDepth
    TooManyFrames = 2,       // the page holds kMaxFramesPerPage frames already
    FrameRecursion = 3,      // the URL is that of the frame or one above it
    FrameNotCreated = 4,     // the client made no frame
    FrameInvalidURL = 5,     // the source is not a valid URL
  };

  // Stops loading (nothing is ever in flight: loads end where they start).
  void stopForUserCancel(bool deferCheckLoadComplete = false) { (void)deferCheckLoadComplete; }
  void detachFromParent();
  void setDefersLoading(bool defers) { defersLoading_ = defers; }
  bool defersLoading() const { return defersLoading_; }

  // Layout for pagination ended: the client hears dispatchPagination.
  void postLayoutComplete();

 private:
  Frame* frame_;
  FrameLoaderClient* client_;
  DocumentWriter writer_;
  RefPtr<DocumentLoader> documentLoader_;
  bool defersLoading_ = false;
  bool loading_ = false;
  ResourceError loadError_;
};

}  // namespace WebCore
