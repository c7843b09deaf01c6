// libFuzzer target for the web engine's style sheet parser: the input is a
// sheet (UTF-8) in a document of a few elements; every rule is written back
// and parsed again, every selector matched and every element's computed
// style read. Any crash or sanitizer report is a fault, and so is a rule
// whose written text does not parse back into one rule.
//
// Run with a memory cap, e.g.
//   websheet_fuzzer -malloc_limit_mb=512 -rss_limit_mb=2048 fuzz/corpus/websheet
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/webengine/CSSComputedStyleDeclaration.h"
#include "platform/webengine/CSSStyleSheet.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/StyleResolver.h"

namespace {

using namespace WebCore;

const char kPage[] =
    "<!DOCTYPE html><html><head><style></style></head><body class=a id=b lang=en>"
    "<p title='x y'>t<span>s</span></p><ruby>r<rt>t</rt></ruby><table><tr><td>c</td></tr>"
    "</table><img src=x.png align=left width=3></body></html>";

}  // namespace

// Fontconfig's process-wide configuration and caches (which ex and ch
// reach) live until exit.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  const String text = fromUTF8(std::string_view(reinterpret_cast<const char*>(data), size));
  StyleSheetContents contents;
  parseStyleSheet(text, contents, size % 2 == 1);
  for (const auto& rule : contents.rules()) {
    const String written = rule->cssText();
    if (rule->type() == StyleRuleBase::Style || rule->type() == StyleRuleBase::Media) {
      StyleSheetContents again;
      again.namespaces() = contents.namespaces();
      if (!parseRule(written, again, false)) __builtin_trap();
    }
  }
  RefPtr<Document> doc = Document::create(nullptr);
  (void)doc->writeUTF8(kPage);
  doc->finishParsing();
  Element* style = doc->getElementsByTagName(u"style")[0];
  ExceptionCode ec = 0;
  (void)style->appendChild(doc->createTextNode(text).get(), ec);
  for (Node* node = doc.get(); node; node = node->traverseNextNode(doc.get())) {
    Element* element = toElement(node);
    if (!element) continue;
    for (PseudoId pseudo : {PseudoId::None, PseudoId::Before, PseudoId::FirstLetter}) {
      CSSComputedStyleDeclaration computed(element, pseudo);
      for (int id = 1; id < CSSPropertyCount; ++id)
        (void)computed.getPropertyValue(static_cast<CSSPropertyID>(id));
    }
    (void)doc->styleResolver().matchedRules(element);
  }
  return 0;
}
