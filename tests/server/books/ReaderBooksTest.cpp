// The reflowable reader over every corpus book of the sdk_books fixture,
// under its own Xvfb display: after the first fragment of each skeleton
// the view's DOM equals `bookdump srvassemble` of it (tests/oracles/
// html_same.py), and the fragment window moved to each skeleton's end and
// back stays in that skeleton, never empties, keeps about two screens on
// the far side, and after every step holds the same DOM as the engine's
// parse of the window's assembly.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../reader/ReaderHarness.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameLoader.h"
#include "platform/webengine/Markup.h"
#include "platform/webengine/Page.h"
#include "server/fragloader/FragAssemble.h"
#include "tavo8sdk/BookManager.h"

namespace {

using namespace readertest;
using Tavo8SDK::IFragment;
using Tavo8SDK::ManagedPtr;

std::vector<std::string> books() {
  std::vector<std::string> out;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(booksDir(), ignored))
    if (entry.path().extension() == ".qxj3") out.push_back(entry.path().string());
  std::sort(out.begin(), out.end());
  return out;
}

// The position of the first fragment of each skeleton, walking the book.
std::vector<long> skeletonStarts(const std::string& path) {
  std::vector<long> out;
  ManagedPtr<Tavo8SDK::IBookManager> manager;
  ManagedPtr<Tavo8SDK::IContentProvider> provider;
  ManagedPtr<IFragment> fragment;
  if (Tavo8SDK::BookManagerFactory::getBookManager(manager, path.c_str()) != 0 ||
      manager->getContentProvider(provider) != 0 || provider->getFragment(fragment, 0) != 0)
    return out;
  long skeleton = -1;
  for (int guard = 0; fragment.get() && guard < 100000; ++guard) {
    if (static_cast<long>(fragment->getSkeletonId()) != skeleton) {
      skeleton = fragment->getSkeletonId();
      out.push_back(fragment->getPosition());
    }
    ManagedPtr<IFragment> next;
    if (!fragment->hasNextFragment() || fragment->getNextFragment(next) != 0) break;
    fragment = next;
  }
  return out;
}

struct QuietClient : WebCore::FrameLoaderClient {
  void committedLoad(WebCore::DocumentLoader*, const char*, int) override {}
  void finishedLoading(WebCore::DocumentLoader*) override {}
  void dispatchDecidePolicyForNavigationAction(const WebCore::FramePolicyFunction& f,
                                               const WebCore::ResourceRequest&) override {
    f(WebCore::PolicyUse);
  }
  void dispatchDecidePolicyForNewWindowAction(const WebCore::FramePolicyFunction& f,
                                              const WebCore::ResourceRequest&) override {
    f(WebCore::PolicyIgnore);
  }
  void dispatchDecidePolicyForResponse(const WebCore::FramePolicyFunction& f,
                                       const WebCore::ResourceResponse&,
                                       const WebCore::ResourceRequest&) override {
    f(WebCore::PolicyUse);
  }
  WebCore::RefPtr<WebCore::DocumentLoader> createDocumentLoader(
      const WebCore::ResourceRequest& r, const WebCore::SubstituteData& d) override {
    return WebCore::RefPtr<WebCore::DocumentLoader>(new WebCore::DocumentLoader(r, d));
  }
  WebCore::ResourceError cancelledError(const WebCore::ResourceRequest&) override {
    return WebCore::ResourceError();
  }
};

// The engine's parse of markup, serialised as the view's DOM is.
std::string parsed(const std::string& markup) {
  QuietClient client;
  auto page = std::make_unique<WebCore::Page>(WebCore::PageClients());
  WebCore::Frame* frame = WebCore::Frame::create(page.get(), nullptr, &client).get();
  frame->loader()->init();
  WebCore::DocumentWriter* writer = frame->loader()->writer();
  // Only the tree matters here: no sub-resource is fetched for it.
  WebCore::ResourceHandleManager* loads = WebCore::ResourceHandleManager::sharedInstance();
  const WebCore::ParseCustomUrlFunction hook = loads->parseCustomUrl();
  loads->setParseCustomUrl(nullptr);
  writer->begin(WebCore::KURL("about:blank"));
  writer->addData(markup.data(), markup.size());
  writer->end();
  loads->setParseCustomUrl(hook);
  WebCore::Element* root = frame->document()->documentElement();
  std::string out = root ? WebCore::toUTF8(WebCore::serializeNode(*root)) : std::string();
  frame->loader()->detachFromParent();
  return out;
}

// The start tags (attributes sorted) and texts (white space collapsed,
// white-space-only texts left out) of a serialisation, in order, as
// tests/oracles/html_same.py reads them: end tags are left out, since
// fragments cut an element apart and the parser closes it at the end of
// its fragment in the live DOM but further on in the assembled text; the
// white-space placeholders of the live DOM are left out too.
std::vector<std::string> events(const std::string& html) {
  std::vector<std::string> out;
  std::string text;
  const auto flush = [&] {
    std::string collapsed;
    for (char c : text) {
      const bool space = c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f';
      if (space) {
        if (!collapsed.empty() && collapsed.back() != ' ') collapsed += ' ';
      } else {
        collapsed += c;
      }
    }
    while (!collapsed.empty() && collapsed.back() == ' ') collapsed.pop_back();
    if (!collapsed.empty()) out.push_back("text " + collapsed);
    text.clear();
  };
  for (size_t i = 0; i < html.size();) {
    if (html[i] != '<') {
      text += html[i++];
      continue;
    }
    flush();
    if (html.compare(i, 4, "<!--") == 0) {
      const size_t end = html.find("-->", i + 4);
      i = end == std::string::npos ? html.size() : end + 3;
      continue;
    }
    const size_t end = html.find('>', i);
    const std::string tag =
        html.substr(i + 1, (end == std::string::npos ? html.size() : end) - i - 1);
    i = end == std::string::npos ? html.size() : end + 1;
    if (tag.empty() || tag[0] == '/' || tag[0] == '!') continue;
    if (tag.find("tavo8-all-white-space-range-placeholder") != std::string::npos) continue;
    // name, then name="value" pairs as the serialiser writes them.
    const size_t nameEnd = tag.find(' ');
    std::vector<std::string> attributes;
    for (size_t at = nameEnd; at != std::string::npos && at < tag.size();) {
      const size_t start = tag.find_first_not_of(' ', at);
      if (start == std::string::npos) break;
      const size_t quote = tag.find('"', start);
      const size_t close =
          quote == std::string::npos ? std::string::npos : tag.find('"', quote + 1);
      const size_t stop = close == std::string::npos ? tag.find(' ', start) : close + 1;
      attributes.push_back(
          tag.substr(start, stop == std::string::npos ? std::string::npos : stop - start));
      at = stop;
    }
    std::sort(attributes.begin(), attributes.end());
    std::string event = "start " + tag.substr(0, nameEnd);
    for (const std::string& a : attributes) event += " " + a;
    out.push_back(event);
  }
  flush();
  return out;
}

std::string windowAssembly(FRAG_LISTS* lists) {
  HTML_INFO info;
  EXPECT_TRUE(fragLoader_buildAssembly(fragLoader_windowFragments(lists), reader->getFragProvider(),
                                       false, false, info));
  return parsed(info.assembled);
}

// One move of the window and the checks after it; false when it did not
// move.
bool step(const std::string& label, bool forward, uint32_t skeleton) {
  FRAG_LISTS* lists = reader->getFragDOMList();
  FRAG_INFO* front = lists->window.front().get();
  FRAG_INFO* back = lists->window.back().get();
  FRAG_INFO* current = forward ? back : front;
  const long offset = forward ? current->endByte : current->startByte;
  // Whether this move adds the book's last fragment.
  ManagedPtr<IFragment> next;
  const bool addsBookEnd = forward && back->fragment->hasNextFragment() &&
                           back->fragment->getNextFragment(next) == 0 && next.get() &&
                           next->getSkeletonId() == skeleton && !next->hasNextFragment();
  WebKitWebView* view = reader->webKitWebView();
  if (!fragLoader_keepMovingWindowBasedOnYOffset(view, webkit_web_view_get_dom_document(view),
                                                 lists, offset, forward))
    return false;
  EXPECT_FALSE(lists->window.empty()) << label;
  if (lists->window.empty()) return false;
  EXPECT_EQ(fragLoader_getFragListSkeletonId(lists), static_cast<int>(skeleton)) << label;
  for (const auto& info : lists->window)
    EXPECT_EQ(info->fragment->getSkeletonId(), skeleton) << label;
  // Trimmed once the window passes three: about two screens beyond the
  // current fragment on the far side of the end that grew (forward at the
  // book's empty end, the window grows at the top as it does backward, and
  // keeps the end it has just added, which weighs nothing).
  const auto indexOf = [lists](const FRAG_INFO* info) {
    size_t i = 0;
    while (i < lists->window.size() && lists->window[i].get() != info) ++i;
    return i;
  };
  const size_t oldFront = indexOf(front), oldBack = indexOf(back);
  const bool grewAtTop = oldFront != lists->window.size() && oldFront > 0;
  const bool grewAtBottom = oldBack + 1 < lists->window.size();
  const int limit = 2 * fragLoader_screenCharacters();
  const bool endsBook = !lists->window.back()->fragment->hasNextFragment();
  if (addsBookEnd) {
    EXPECT_TRUE(endsBook) << label << ": the book's end, just added, was trimmed again";
  }
  if (lists->window.size() > 3 && (grewAtTop || grewAtBottom)) {
    const bool topSide = !grewAtTop;
    const FRAG_INFO* far = topSide ? lists->window.front().get() : lists->window.back().get();
    // The current fragment itself does not count.
    const int behind =
        topSide ? getPureTextLength(lists, lists->window.front()->startByte, current->startByte - 1)
                : getPureTextLength(lists, current->endByte + 1, lists->window.back()->endByte);
    EXPECT_TRUE(far == current || behind <= limit)
        << label << ": " << behind << " > " << limit << " in a window of " << lists->window.size();
  }
  const std::vector<std::string> live = events(parsed(domHTML()));
  const std::vector<std::string> assembled = events(windowAssembly(lists));
  size_t at = 0;
  while (at < live.size() && at < assembled.size() && live[at] == assembled[at]) ++at;
  if (at != live.size() || at != assembled.size()) {
    ADD_FAILURE() << label << ": the DOM differs from the assembly at event " << at << " of "
                  << live.size() << "\n  DOM: " << (at < live.size() ? live[at] : "(end)")
                  << "\n  assembly: " << (at < assembled.size() ? assembled[at] : "(end)");
    return false;
  }
  return true;
}

TEST(ReaderBooks, FirstFragmentOfEachSkeletonAndTheWindowMoves) {
  const std::vector<std::string> all = books();
  ASSERT_FALSE(all.empty()) << "no books in " << booksDir();
  for (const std::string& path : all) {
    const std::string name = std::filesystem::path(path).filename().string();
    const std::vector<long> starts = skeletonStarts(path);
    ASSERT_FALSE(starts.empty()) << name;
    for (size_t k = 0; k < starts.size(); ++k) {
      const std::string label = name + " skeleton " + std::to_string(k);
      ASSERT_TRUE(openAndShow(path, starts[k])) << label;
      FRAG_LISTS* lists = reader->getFragDOMList();
      ASSERT_EQ(lists->window.size(), 1u) << label;
      const uint32_t skeleton = lists->window.front()->fragment->getSkeletonId();
      const std::string verdict = compareWithAssembly(path, starts[k], 1);
      EXPECT_EQ(verdict.compare(0, 5, "same "), 0) << label << "\n" << verdict;
      int moves = 0;
      while (step(label + " forward " + std::to_string(moves), true, skeleton))
        ASSERT_LT(++moves, 5000);
      ManagedPtr<IFragment> next;
      long offset = 0;
      if (fragLoader_isNewSkelForNextFrag(lists, &offset, &next)) {
        EXPECT_NE(next->getSkeletonId(), skeleton) << label;
      }
      moves = 0;
      while (step(label + " back " + std::to_string(moves), false, skeleton))
        ASSERT_LT(++moves, 5000);
      EXPECT_EQ(lists->window.front()->fragment->getPosition(), static_cast<uint32_t>(starts[k]))
          << label;
    }
    reader->closeBook();
  }
}

}  // namespace

int main(int argc, char** argv) {
  return readertest::runReaderTests(argc, argv);
}
