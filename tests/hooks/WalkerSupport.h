// Lays markup out in a frame of its own (600 x 800 by default) and walks
// it into page elements and regions; records are written as bookview
// hooks-elements writes them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "hooks/FontHelperImpl.h"
#include "hooks/LanguageOptions.h"
#include "hooks/LayoutHookRegistration.h"
#include "hooks/RenderTreeAsBElementImpl.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/FontCache.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/WebKitExtension.h"

namespace walker_test {

// The layout hooks registered as the hosts register them (the font hook
// measures the true cap heights), with a fresh font cache around each
// test.
inline void installHooks() {
  // Releasing the registry first keeps an earlier test's registrations out of the ones made here.
  WebCore::WebKitExtensionRegistry::Release();
  (void)WebCore::registerLayoutHooks();
  // Invalidated after the hooks are in place, so that fonts cached before them are not reused by
  // the page about to be laid out.
  WebCore::FontCache::singleton().invalidate();
}
inline void removeHooks() {
  WebCore::WebKitExtensionRegistry::Release();
  // The font helper sits in a provider of its own, so it is cleared separately from the registry.
  WebCore::WebKitExtensionProvider<WebCore::FontHelper, WebCore::FontHelperImpl>::Instance()
      ->SetStaticExtensionImpl(nullptr);
  WebCore::FontCache::singleton().invalidate();
}

// Base must be a gtest fixture. Its own SetUp and TearDown are not called from here, and a fixture
// that overrides these again has to call them to keep the hooks.
template <class Base>
class WithHooks : public Base {
 protected:
  void SetUp() override { installHooks(); }
  void TearDown() override { removeHooks(); }
};

// Owns what a laid-out page needs. The document is given a raw pointer to the options, so options
// is declared before frame: members are destroyed in reverse order, and the options go last.
struct WalkedPage {
  std::unique_ptr<LanguageOptions> options;
  WebCore::RefPtr<WebCore::Frame> frame;
  std::vector<WebCore::BElement> elements;
  std::vector<WebCore::ActiveRegion> regions;

  WalkedPage() = default;
  // The destructor below suppresses the implicit move, so it is asked for here; pages can be moved
  // but not copied.
  WalkedPage(WalkedPage&&) = default;
  ~WalkedPage() {
    if (frame) frame->setDocument(nullptr);
  }
  // Needs a page from layOutPage or walkPage; a default-constructed one has a null frame.
  WebCore::Document* document() const { return frame->document(); }
};

inline WalkedPage layOutPage(const std::string& markup, const char* locale, int width = 600) {
  WalkedPage page;
  page.options.reset(LanguageOptions::getOptionsFor(locale));
  page.frame = WebCore::Frame::create(nullptr, nullptr, nullptr);
  page.frame->setPageWidth(width);
  page.frame->setPageHeight(800);
  WebCore::RefPtr<WebCore::Document> document = WebCore::Document::create(page.frame.get());
  (void)document->writeUTF8(markup);
  document->finishParsing();
  // The options are set before layout() runs below, and the caller must keep the page alive while
  // using its document.
  document->setLanguageOptions(page.options.get());
  page.frame->setDocument(document);
  page.frame->createView(width, 800, WebCore::Color(0xFFFFFFFF), false, WebCore::ScrollbarAlwaysOff,
                         true, WebCore::ScrollbarAlwaysOff, true);
  page.frame->view()->layout();
  return page;
}

inline WalkedPage walkPage(const std::string& markup, const char* locale, int width = 600,
                           bool debug = false, unsigned behaviour = 0) {
  WalkedPage page = layOutPage(markup, locale, width);
  WebCore::RenderTreeAsBElementImpl().belementRepresentation(
      page.frame.get(), page.elements, page.regions, page.options.get(), debug, behaviour);
  return page;
}

// Type 1 at x 7, y 0, 40 wide and 19 high, positions 0 to 4, writing mode 0, not split, text abcd
// gives "1 7 0 40 19 0 4 0 0 [abcd]".
inline std::string line(const WebCore::BElement& e) {
  std::string out = std::to_string(e.type()) + " " + std::to_string(e.x()) + " " +
                    std::to_string(e.y()) + " " + std::to_string(e.width()) + " " +
                    std::to_string(e.height()) + " " + std::to_string(e.startPos()) + " " +
                    std::to_string(e.endPos()) + " " + std::to_string(e.writingMode()) + " " +
                    (e.isSplitWord() ? "1" : "0") + " [" + WebCore::toUTF8(e.strTxt()) + "]";
  // Link, id and source are appended in this order and only when not empty, so plain text elements
  // end at the bracket.
  if (!e.strLnk().empty()) out += " link=" + WebCore::toUTF8(e.strLnk());
  if (!e.debugId().empty()) out += " id=" + WebCore::toUTF8(e.debugId());
  if (!e.strSrc().empty()) out += " src=" + WebCore::toUTF8(e.strSrc());
  return out;
}

inline std::vector<std::string> lines(const std::vector<WebCore::BElement>& elements) {
  std::vector<std::string> out;
  for (const WebCore::BElement& e : elements) out.push_back(line(e));
  return out;
}

}  // namespace walker_test
