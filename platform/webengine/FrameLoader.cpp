/*
 * Turns a request or ready markup into the frame's document. A load by URL collects the whole
 * resource synchronously, picks a MIME type and passes the bytes to the load that takes substitute
 * data; that one asks the client's policy, commits, and lets the client feed the bytes back
 * through the DocumentWriter. The writer streams UTF-8 HTML straight to the parser, but buffers
 * SVG and other encodings until end. The MIME type has to be set before begin, which fixes how the
 * document will be read.
 */
#include "platform/webengine/FrameLoader.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <string_view>

#include "platform/webengine/Document.h"
#include "platform/webengine/EngineLimits.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/SVGDocumentParser.h"
#include "platform/webengine/SubframeLoader.h"

namespace WebCore {

namespace {

// The type of a document its host names none for: an SVG picture when its
// name ends in ".svg" (a resource provider gives bytes alone), else none
// (read as HTML).
std::string typeFromName(const KURL& url) {
  std::string_view path = url.string();
  // A missing mark gives npos, the largest value, so min picks whichever mark comes first, or
  // keeps the whole string. "a/Pic.SVG?x=1" is cut to "a/Pic.SVG", whose lowered ending ".svg"
  // gives the SVG type.
  path = path.substr(0, std::min(path.find('?'), path.find('#')));
  if (path.size() < 4) return std::string();
  std::string end(path.substr(path.size() - 4));
  // tolower is undefined for negative values other than EOF, hence the cast for bytes above 127.
  for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return end == ".svg" ? "image/svg+xml" : std::string();
}

}  // namespace

namespace {

bool isUTF8(const std::string& name) {
  // ICU's comparison ignores case, hyphens and underscores, so "utf8" and "UTF_8" match as well.
  return name.empty() || ucnv_compareNames(name.c_str(), "UTF-8") == 0;
}

// Bytes of another encoding as UTF-16; an unknown encoding reads as UTF-8.
String decode(const std::string& bytes, const std::string& encoding) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(encoding.c_str(), &status);
  if (U_FAILURE(status) || bytes.size() > INT32_MAX / 2) {
    if (converter) ucnv_close(converter);
    return fromUTF8(bytes);
  }
  // Room for two UTF-16 units per byte plus two: 10 bytes get 22 units. Should the result still
  // not fit, ICU reports a failure and the bytes are read as UTF-8; otherwise the string is
  // trimmed to the length ICU returns.
  String out(bytes.size() * 2 + 2, u'\0');
  const int32_t length = ucnv_toUChars(converter, out.data(), static_cast<int32_t>(out.size()),
                                       bytes.data(), static_cast<int32_t>(bytes.size()), &status);
  ucnv_close(converter);
  if (U_FAILURE(status)) return fromUTF8(bytes);
  out.resize(static_cast<size_t>(length));
  return out;
}

}  // namespace

void DocumentWriter::begin(const KURL& url) {
  // The frames of the document shown until now go with it.
  frame_->tree()->detachChildren();
  RefPtr<Document> document = Document::create(frame_, url);
  // A child frame's requests belong to the book of the page it is in.
  if (Frame* parent = frame_->tree()->parent())
    if (Document* parentDocument = parent->document())
      document->setFirstPartyForCookies(parentDocument->firstPartyForCookies());
  frame_->setDocument(document);
  // Bytes buffered for a document that never reached end must not leak into this one. The
  // encoding, by contrast, carries over from one document to the next.
  pending_.clear();
  // Fixed here for the whole document: a later setMIMEType affects only the next begin.
  svg_ = mimeType_ == "image/svg+xml";
}

void DocumentWriter::setEncoding(const std::string& name, bool userChosen) {
  encoding_ = name.empty() ? "UTF-8" : name;
  userChosen_ = userChosen;
}

// Data reaches the parser at once only for UTF-8 HTML. Other encodings are gathered so that a
// character split between two chunks is still converted whole, using the encoding in force at end.
// A chunk that would take the buffer past kMaxWriteBytes is left out entirely.
void DocumentWriter::addData(const char* data, size_t length) {
  Document* document = frame_->document();
  if (!document || !data || !length) return;
  if (svg_) {
    // XML reads its own encoding declaration.
    if (pending_.size() + length <= kMaxWriteBytes) pending_.append(data, length);
  } else if (isUTF8(encoding_)) {
    (void)document->writeUTF8(std::string_view(data, length));
  } else if (pending_.size() + length <= kMaxWriteBytes) {
    pending_.append(data, length);
  }
}

void DocumentWriter::end() {
  Document* document = frame_->document();
  if (!document) return;
  if (svg_) {
    (void)parseSVGDocument(*document, pending_);
    pending_.clear();
    // A picture ends here: it has no HTML parse to finish, and no subframes are loaded for it.
    return;
  }
  if (!pending_.empty()) {
    (void)document->write(decode(pending_, encoding_));
    pending_.clear();
  }
  document->finishParsing();
  // Runs after parsing has finished, so frame elements from the last bytes are in the document
  // too. Child loads thus happen inside the parent's load, before its client hears
  // dispatchDidFinishLoad.
  SubframeLoader(frame_).loadSubframes();
}

// The frame is still being constructed when this runs, so its pointer is only stored, not used.
FrameLoader::FrameLoader(Frame* frame, FrameLoaderClient* client)
    : frame_(frame), client_(client), writer_(frame) {}

// By now the frame's document, view and tree are already destroyed, since they are declared after
// the loader; only the client is used here.
FrameLoader::~FrameLoader() {
  if (client_) client_->frameLoaderDestroyed();
}

void FrameLoader::init() {
  // Comes first so that the client can make the view before the document exists. No policy is
  // asked and no DocumentLoader is made for this first document.
  if (client_) client_->transitionToCommittedForNewPage();
  writer_.begin(KURL("about:blank"));
  writer_.end();
}

namespace {

// Collects what the resource hook delivers for a frame's document.
class MainResourceCollector : public ResourceHandleClient {
 public:
  void didReceiveResponse(ResourceHandle*, const ResourceResponse& response) override {
    response_ = response;
  }
  void didReceiveData(ResourceHandle*, const char* data, int length, int) override {
    // Once failed_ is set, later chunks are ignored, so a body over the limit cannot start growing
    // again from empty.
    if (!data || length <= 0 || failed_) return;
    if (bytes_.size() + static_cast<size_t>(length) > kMaxResourceBytes) {
      failed_ = true;
      error_ = ResourceError("Frame", 0, std::string(), "The document is too large");
      bytes_.clear();
      return;
    }
    bytes_.append(data, static_cast<size_t>(length));
  }
  void didFinishLoading(ResourceHandle*, double) override { finished_ = true; }
  void didFail(ResourceHandle*, const ResourceError& error) override {
    failed_ = true;
    error_ = error;
  }
  // Both flags count: a handle that finishes after the size limit was hit is still a failure.
  bool succeeded() const { return finished_ && !failed_; }
  std::string& bytes() { return bytes_; }
  const ResourceResponse& response() const { return response_; }
  const ResourceError& error() const { return error_; }

 private:
  ResourceResponse response_;
  std::string bytes_;
  ResourceError error_;
  bool finished_ = false, failed_ = false;
};

}  // namespace

bool FrameLoader::load(const ResourceRequest& request) {
  if (!client_) return false;
  // The blank page needs no resource: an empty document.
  if (request.url().string() == "about:blank") {
    writer_.setMIMEType("text/html");
    return load(request, SubstituteData());
  }
  MainResourceCollector collector;
  // The collector lives on this stack and is read as soon as create returns, so the hook has to
  // deliver everything within that call.
  RefPtr<ResourceHandle> handle = ResourceHandle::create(request, &collector);
  if (!collector.succeeded()) {
    ResourceError error = collector.error();
    // A hook that neither finished nor reported a failure leaves a null error, so a general one is
    // made up.
    if (error.isNull())
      error = ResourceError("Frame", 0, request.url().string(), "The resource is not available");
    // Stored before the client is told, so loadError() already answers inside dispatchDidFailLoad.
    loadError_ = error;
    writer_.setMIMEType("text/html");
    writer_.begin(request.url());
    writer_.end();
    client_->dispatchDidFailLoad(error);
    return false;
  }
  const ResourceResponse& response = collector.response();
  SubstituteData data;
  data.content = std::move(collector.bytes());
  // The response's own type wins, then the name: an untyped "cover.svg" becomes "image/svg+xml",
  // while an untyped "ch1.xhtml" gets nothing here and falls back to "text/html".
  data.mimeType = response.hasMimeType() && !response.mimeType().empty()
                      ? response.mimeType()
                      : typeFromName(request.url());
  writer_.setMIMEType(data.mimeType.empty() ? "text/html" : data.mimeType);
  data.textEncoding = response.textEncodingName();
  return load(request, data);
}

bool FrameLoader::load(const ResourceRequest& request, const SubstituteData& data) {
  if (!client_) return false;
  loading_ = true;
  // Clears the loading flag on every way out, including the early returns below.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{loading_};
  loadError_ = ResourceError();
  // Starts as a refusal, so a client that never answers stops the load. The callback refers to
  // this local, so the answer has to come before the dispatch returns.
  bool allowed = false;
  client_->dispatchDecidePolicyForNavigationAction(
      [&allowed](PolicyAction action) { allowed = action == PolicyUse; }, request);
  if (!allowed) return false;
  documentLoader_ = client_->createDocumentLoader(request, data);
  // Up to this point nothing has been committed, so a refused load leaves the current document in
  // place.
  if (!documentLoader_) return false;
  ResourceResponse response;
  response.setURL(request.url());
  if (!data.mimeType.empty()) response.setMimeType(data.mimeType);
  response.setTextEncodingName(data.textEncoding);
  documentLoader_->setResponse(response);
  // The client reaches the writer through the loader, so response and writer are set before any
  // data is handed over. The text encoding is only recorded in the response; this method does not
  // pass it to the writer.
  documentLoader_->setWriter(&writer_);
  client_->transitionToCommittedForNewPage();
  // The data is read as its type says (an SVG picture as XML), as a
  // response's body is.
  writer_.setMIMEType(data.mimeType.empty() ? "text/html" : data.mimeType);
  writer_.begin(request.url());
  // committedLoad takes an int length, so larger content is not delivered and the document stays
  // empty.
  if (data.content.size() <= static_cast<size_t>(INT_MAX))
    client_->committedLoad(documentLoader_.get(), data.content.data(),
                           static_cast<int>(data.content.size()));
  client_->finishedLoading(documentLoader_.get());
  // Follows finishedLoading, so whatever the client writes there still belongs to this document.
  writer_.end();
  client_->dispatchDidFinishLoad();
  return true;
}

void FrameLoader::detachFromParent() {
  if (Document* document = frame_->document()) document->detachFrame();
}

void FrameLoader::postLayoutComplete() {
  if (client_) client_->dispatchPagination();
}

}  // namespace WebCore
