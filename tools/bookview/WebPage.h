// A page of the web engine with one main frame that shows an HTML file, for
// the subcommands that lay out or paint it: its frame elements get child
// frames, loaded through the folder's resource hook like everything else
// the file names.
#pragma once

#include <memory>
#include <string>

namespace WebCore {
class Document;
class Frame;
class FrameView;
}  // namespace WebCore

class WebPage {
 public:
  // Reads and loads FILE (served from its folder, or from root when root is
  // not empty) into a frame whose view is width x height; null after
  // reporting why on standard error.
  static std::unique_ptr<WebPage> open(const char* command, const std::string& file,
                                       const std::string& root, int width, int height);
  ~WebPage();
  WebPage(const WebPage&) = delete;
  WebPage& operator=(const WebPage&) = delete;

  WebCore::Frame* frame() const;
  WebCore::Document* document() const;
  WebCore::FrameView* view() const;

 private:
  struct Parts;
  explicit WebPage(std::unique_ptr<Parts> parts);
  std::unique_ptr<Parts> parts_;
};
