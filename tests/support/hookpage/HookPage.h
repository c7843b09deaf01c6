// A page of its own whose main frame shows one HTML document laid out in a
// page box, for the tools and tests that drive the document hook the way
// the server does: a frame in reader mode with settings, a view and a
// script controller.
//
// Ownership: the page owns its frame, view and document; the markup is
// parsed with byte locations from startCount.
#pragma once

#include <memory>
#include <string>

namespace WebCore {
class Document;
class DocumentHelperImpl;
class Frame;
class FrameView;
class Page;
}  // namespace WebCore

class HookPage {
 public:
  // Lays markup out in a width x height page box; url names the document
  // (resources resolve against it).
  HookPage(const std::string& markup, int width, int height,
           const std::string& url = "brevel:/book/page.html", int startCount = 0);
  ~HookPage();
  HookPage(const HookPage&) = delete;
  HookPage& operator=(const HookPage&) = delete;

  WebCore::Document* document() const;
  WebCore::Frame* frame() const { return frame_; }
  WebCore::FrameView* view() const;
  // The document's hook when the layout hooks are registered, else null.
  WebCore::DocumentHelperImpl* hook() const;
  // Paints the view at its scroll position into a PNG; false on failure.
  bool writePNG(const std::string& path) const;

 private:
  struct Clients;
  std::unique_ptr<Clients> clients_;
  std::unique_ptr<WebCore::Page> page_;
  WebCore::Frame* frame_ = nullptr;
};
