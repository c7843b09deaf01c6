// libFuzzer target for the web engine's parser: the input is parsed as a
// document and, in a few contexts, as a fragment; the trees are serialised
// and parsed again, and every node's locations and byte map are checked.
// Any crash or sanitizer report is a fault, and so is a parsed node whose
// locations fall outside the input, end before they start, or whose map
// does not add up to the bytes its text spans.
//
// Run with a memory cap, e.g.
//   webdom_fuzzer -malloc_limit_mb=512 -rss_limit_mb=2048 fuzz/corpus/webdom
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/Range.h"

namespace {

using namespace WebCore;

constexpr int kStart = 1000;

void checkLocations(Node* root, size_t size) {
  const int64_t first = kStart, last = kStart + static_cast<int64_t>(size);
  for (Node* node = root->firstChild(); node; node = node->traverseNextNode(root)) {
    const IntPoint at = node->location();
    if (size == 0) continue;
    if (at.x < first || at.y >= last || at.y < at.x) __builtin_trap();
    if (!node->isTextNode()) {
      if (!node->getByteMap().empty()) __builtin_trap();
      continue;
    }
    const auto* text = static_cast<const CharacterData*>(node);
    if (node->getByteMap().empty() && text->length() == 0) continue;
    int64_t extra = 0, previousEnd = at.x - 1;
    for (const ByteMapEntry& entry : node->getByteMap()) {
      if (entry.length < 2 || entry.location <= previousEnd) __builtin_trap();
      previousEnd = int64_t{entry.location} + entry.length - 1;
      if (previousEnd > at.y) __builtin_trap();
      extra += entry.length - 1;
    }
    // A text whose source could not be paired up keeps an empty map; one
    // with a map accounts for every byte it spans.
    if (!node->getByteMap().empty() && text->length() + extra != int64_t{at.y} - at.x + 1)
      __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view markup(reinterpret_cast<const char*>(data), size);
  RefPtr<Document> document = Document::create(nullptr, KURL("brevel:/fuzz.html"));
  document->setStartCount(kStart);
  if (!document->writeUTF8(markup)) return 0;
  document->finishParsing();
  checkLocations(document.get(), size);
  (void)document->nodeAbsIndex(document->lastChild());
  String serialised;
  if (Element* root = document->documentElement()) serialised = root->outerHTML();

  // Fragments in the contexts the loader uses.
  for (std::u16string_view context : {u"body", u"table", u"tr", u"select", u"svg"}) {
    ExceptionCode ec = 0;
    RefPtr<Element> element = document->createElement(context, ec);
    if (!element) continue;
    RefPtr<Range> range = document->createRange();
    if (!range->selectNodeContents(element.get(), ec)) continue;
    RefPtr<DocumentFragment> fragment = range->createContextualFragmentUTF8(markup, ec);
    if (!fragment) continue;
    checkLocations(fragment.get(), size);
    (void)element->appendChild(fragment.get(), ec);
    const String inner = element->innerHTML();
    (void)element->setInnerHTML(inner, ec);
  }

  // What the serialiser wrote parses again.
  RefPtr<Document> again = Document::create(nullptr);
  if (again->write(serialised)) again->finishParsing();
  return 0;
}
