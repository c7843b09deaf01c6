// Speech breakers: the paragraphs, headings and list items of the loaded
// document, where a read-aloud voice pauses. An item of an ordered list is
// numbered within its list ("li=3" for the third); nested lists number
// their own items.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Vistrel/ReaderView.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"

namespace speech_breakers {

char* mallocCopy(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// Walks the ordered lists alongside the list items in document order. The
// cursor stays on the innermost list that can still hold the next item;
// lists that ended before an item are dropped for good.
class OlCursor {
 public:
  explicit OlCursor(std::vector<OlTag> lists) : lists_(std::move(lists)) {}

  // The item's number within its ordered list, or 0 when it lies in none.
  int numberOf(int start, int end) {
    if (lists_.empty()) return 0;
    lists_.erase(std::remove_if(lists_.begin() + static_cast<std::ptrdiff_t>(cursor_), lists_.end(),
                                [&](const OlTag& list) { return list.end <= start; }),
                 lists_.end());
    // Every list ended before this item: there is no entry left to stand
    // on, and no later item can lie in one.
    if (lists_.empty()) return 0;
    if (cursor_ >= lists_.size()) cursor_ = lists_.size() - 1;
    while (cursor_ + 1 < lists_.size() && lists_[cursor_ + 1].start <= start) ++cursor_;
    while (cursor_ > 0 && end <= lists_[cursor_].start) --cursor_;
    OlTag& list = lists_[cursor_];
    if (start < list.start || end > list.end) return 0;
    return ++list.counter;
  }

 private:
  std::vector<OlTag> lists_;
  size_t cursor_ = 0;
};

}  // namespace speech_breakers

void getOlTags(std::vector<OlTag>& list, WebCore::Document* document) {
  if (!document) return;
  for (WebCore::Element* ol : document->getElementsByTagName(u"ol"))
    list.push_back({ol->location().x, ol->location().y, 0});
}

void ReaderView::getSpeechBreakers() {
  speechBreakers.clear();
  WebCore::Document* doc = document();
  if (!doc) return;
  static const char16_t* const kTags[] = {u"p", u"h1", u"h2", u"h3", u"h4", u"h5", u"h6", u"li"};
  for (const char16_t* tag : kTags) {
    const std::u16string name(tag);
    std::vector<OlTag> lists;
    if (name == u"li") getOlTags(lists, doc);
    speech_breakers::OlCursor cursor(std::move(lists));
    const std::string tagName = WebCore::toUTF8(name);
    for (WebCore::Element* element : doc->getElementsByTagName(name)) {
      WebCorePageElement breaker;
      breaker.type = 6;
      breaker.startPosition = element->location().x;
      breaker.endPosition = element->location().y;
      const int number =
          name == u"li" ? cursor.numberOf(breaker.startPosition, breaker.endPosition) : 0;
      breaker.setSrcValue(
          speech_breakers::mallocCopy(number > 0 ? "li=" + std::to_string(number) : tagName));
      speechBreakers.push_back(breaker);
    }
  }
  std::stable_sort(speechBreakers.begin(), speechBreakers.end(), pageElementBefore);
}

const WebCorePageElement* ReaderView::getSpeechBreaker(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= speechBreakers.size()) return nullptr;
  return &speechBreakers[static_cast<size_t>(index)];
}
