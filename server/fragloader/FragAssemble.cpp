/*
 * Builds a page's HTML by putting fragments into their skeleton, and measures the text in such
 * markup. fragLoader_getAssembleHTML wraps fragLoader_buildAssembly, which fetches the skeleton
 * named by the first fragment, finds a byte index for each fragment in it and then inserts from
 * the last to the first. HTML_INFO carries the skeleton, the insertions with their final offsets,
 * the error count and the assembled text. A fragment that cannot be placed is counted and skipped,
 * whereas a missing skeleton fails the whole assembly.
 */
#include "server/fragloader/FragAssemble.h"

#include <glib.h>

#include <cstring>

#include "server/messages/FolioLensMessage.h"

using Tavo8SDK::IContentProvider;
using Tavo8SDK::IFragment;
using Tavo8SDK::ISkeleton;
using Tavo8SDK::ISkeletonLink;
using Tavo8SDK::ManagedPtr;

namespace {

// Both markers are printf formats, hence the doubled percent sign; the label goes in as an
// argument, so a percent sign inside it is harmless.
constexpr const char kBeginMarker[] =
    "<div style=\"width: 100%%; font-family: Arial; color: white; background-color: red;\">"
    "[BEGIN] %s</div>";
constexpr const char kEndMarker[] =
    "<div style=\"width: 100%%; font-family: Arial; color: white; background-color: blue;\">"
    "[END] %s</div>";

// Folds A to Z alone, whatever the locale, so bytes of multi-byte characters stay as they are.
char lowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool startsWithNoCase(const char* text, size_t available, const char* word) {
  const size_t n = std::strlen(word);
  if (available < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (lowerAscii(text[i]) != lowerAscii(word[i])) return false;
  return true;
}

bool isAsciiSpace(unsigned char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// The fragment's markup up to its length or its first zero byte.
std::string_view fragmentText(const ManagedPtr<IFragment>& fragment) {
  const char* content = fragment->getContent();
  if (!content) return {};
  // The view points into the fragment's own memory and must not outlive it.
  return std::string_view(content, strnlen(content, fragment->getContentLength()));
}

// Style sheet links carry the skeleton id; doctype declarations
// ("<!DOCTYPE", at least one byte other than ">", then ">") go. Matched by
// hand: the texts come from books and may be of any length.
void rewriteSkeletonText(std::string& text, uint32_t skeletonId) {
  // For skeleton 7, "mime=text/css" becomes "mime=text/css&sid=7"; the 13 skipped below is the
  // length of the matched text.
  const std::string tagged = "mime=text/css&sid=" + std::to_string(skeletonId);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const char* at = text.data() + i;
    const size_t left = text.size() - i;
    if (startsWithNoCase(at, left, "mime=text/css")) {
      out += tagged;
      i += 13;
      continue;
    }
    // The 9 bytes of "<!doctype" are followed by at[9], which must not be ">", so the search for
    // the end starts one byte later. A declaration that is never closed falls through and is
    // copied byte by byte.
    if (startsWithNoCase(at, left, "<!doctype") && left > 10 && at[9] != '>') {
      const size_t close = text.find('>', i + 10);
      if (close != std::string::npos) {
        i = close + 1;
        continue;
      }
    }
    out += text[i++];
  }
  text = std::move(out);
}

// The form //*[@aid=X] with X at least one byte and no line break.
bool isAnchorXPath(const char* xpath) {
  static constexpr char kHead[] = "//*[@aid=";
  const size_t n = std::strlen(xpath), head = sizeof kHead - 1;
  // The shortest accepted form has one byte for X and the closing bracket after the head, hence
  // head + 2.
  if (n < head + 2 || std::strncmp(xpath, kHead, head) != 0 || xpath[n - 1] != ']') return false;
  for (size_t i = head; i + 1 < n; ++i)
    if (xpath[i] == '\n' || xpath[i] == '\r') return false;
  return true;
}

// Scans forward from `from` for the end tag that closes an element named
// name opened before `from`; the index of its "<", or -1.
long findClosingTag(const std::string& s, size_t from, const std::string& name) {
  // Starts at 1 for the element already open. With name div, "<div></div></div>" goes to 2, back
  // to 1, and reaches 0 at index 11, which is returned.
  int depth = 1;
  const size_t n = name.size();
  for (size_t i = from; i < s.size(); ++i) {
    if (s[i] != '<') continue;
    const char* p = s.data() + i;
    const size_t left = s.size() - i;
    if (left >= n + 3 && p[1] == '/' && startsWithNoCase(p + 2, left - 2, name.c_str()) &&
        p[2 + n] == '>') {
      if (--depth == 0) return static_cast<long>(i);
    } else if (left >= n + 2 && startsWithNoCase(p + 1, left - 1, name.c_str()) &&
               (p[1 + n] == '>' || p[1 + n] == ' ')) {
      ++depth;
    }
  }
  return -1;
}

// The fragment's text as inserted: plain, or between the two markers.
std::string insertionText(const ManagedPtr<IFragment>& fragment, std::string_view content,
                          bool markers) {
  // With markers the inserted text, and so every offset computed from its length, includes them;
  // the Length in the label counts the content alone.
  if (!markers) return std::string(content);
  ManagedPtr<ISkeletonLink> link = fragment->getSkeletonLink();
  const char* xpath = link.get() && link->getXPath() ? link->getXPath() : "";
  const int type = link.get() ? link->getLinkType() : -1;
  gchar* label = g_strdup_printf(
      "Id:%d; xPath:%s(Type:%s); Position:%d; Length:%d;", static_cast<int>(fragment->id()), xpath,
      type == 1 ? "Right Sibling" : "Parent", static_cast<int>(fragment->getPosition()),
      static_cast<int>(content.size()));
  gchar* begin = g_strdup_printf(kBeginMarker, label);
  gchar* end = g_strdup_printf(kEndMarker, label);
  std::string text = std::string(begin) + "\n" + std::string(content) + "\n" + end;
  g_free(end);
  g_free(begin);
  g_free(label);
  return text;
}

}  // namespace

int fragLoader_findInsertionPoint(const std::string& skeleton, const char* xpath, int linkType) {
  if (!xpath || !isAnchorXPath(xpath)) {
    foliolens_message(MSG_ERROR, __func__, "ERROR: Unknown XPATH");
    return -1;
  }
  // //*[@aid='value'] -> aid="value"
  std::string attribute(xpath + 5, std::strlen(xpath) - 6);
  for (char& c : attribute)
    if (c == '\'') c = '"';
  const size_t at = skeleton.find(attribute);
  if (at == std::string::npos) {
    foliolens_message(MSG_ERROR, __func__, "ERROR: Can't locate XPATH in Skeleton");
    return -1;
  }
  const size_t open = skeleton.rfind('<', at);
  if (open == std::string::npos) {
    foliolens_message(MSG_ERROR, __func__, "ERROR: Can't locate XPATH NODE in Skeleton");
    return -1;
  }
  size_t nameEnd = skeleton.find(' ', open);
  // The name must end before the attribute, even when the next space lies further on or there is
  // none.
  if (nameEnd == std::string::npos || nameEnd > at) nameEnd = at;
  const std::string name = skeleton.substr(open + 1, nameEnd - open - 1);
  foliolens_message(MSG_DEBUG, __func__, "TAG: [%s]", name.c_str());
  const size_t bracket = skeleton.find('>', nameEnd);
  // Type 0 without a closing bracket goes on to the search for the end tag.
  if (linkType == 0 && bracket != std::string::npos) {
    foliolens_message(MSG_DEBUG, __func__, "Finding Closing bracket of: [%s]", name.c_str());
    return static_cast<int>(bracket + 1);
  }
  foliolens_message(MSG_DEBUG, __func__, "Finding Closing tag of: [%s]", name.c_str());
  // Starting at nameEnd, past the element's own "<", keeps its opening tag from being counted as a
  // nested one.
  const long close = name.empty() ? -1 : findClosingTag(skeleton, nameEnd, name);
  if (close < 0) {
    foliolens_message(MSG_ERROR, __func__, "ERROR: Can't locate insert position");
    return -1;
  }
  // The 3 covers "</" and ">" around the name.
  if (linkType == 1) return static_cast<int>(close + name.size() + 3);
  return static_cast<int>(close);
}

bool fragLoader_buildAssembly(const FragmentList& fragments, ManagedPtr<IContentProvider> provider,
                              bool markers, bool rewriteSkeleton, HTML_INFO& info) {
  // Clears results of an earlier call, so after a failure info holds nothing from it.
  info = HTML_INFO();
  if (fragments.empty() || !fragments.front().get() || !provider.get()) return false;
  const uint32_t skeletonId = fragments.front()->getSkeletonId();
  ManagedPtr<ISkeleton> skeleton;
  const int code = provider->getSkeleton(skeleton, skeletonId);
  if (code != 0 || !skeleton.get() || !skeleton->getContent()) {
    foliolens_message(MSG_ERROR, __func__, "ERROR: Can't get skeleton %u: result code %d",
                      skeletonId, code);
    return false;
  }
  const char* content = skeleton->getContent();
  info.skeleton.assign(content, strnlen(content, skeleton->getContentLength()));
  // Must run before any insertion point is looked up, since the rewrite changes the length and
  // shifts the indexes behind it.
  if (rewriteSkeleton) rewriteSkeletonText(info.skeleton, skeletonId);
  info.skeletonLength = static_cast<int>(info.skeleton.size());
  info.originalLength = info.skeletonLength;
  foliolens_message(MSG_DEBUG, __func__, "[ASSEMBLE]: Skeleton: %d Bytes", info.skeletonLength);

  for (const ManagedPtr<IFragment>& fragment : fragments) {
    if (!fragment.get()) {
      // Errors counted here do not change the return value; callers that need a complete page have
      // to check info.errors.
      ++info.errors;
      continue;
    }
    const std::string_view text = fragmentText(fragment);
    if (fragment->getContentLength() != text.size())
      foliolens_message(
          MSG_INFO, __func__,
          "INCONSISTENT FRAGMENT CONTENT LENGTH: (fragSDK says %ld while should be %d)",
          static_cast<long>(fragment->getContentLength()), static_cast<int>(text.size()));
    foliolens_message(MSG_DEBUG, __func__, "[ASSEMBLE]: Add Fragment: %d Bytes",
                      static_cast<int>(text.size()));
    ManagedPtr<ISkeletonLink> link = fragment->getSkeletonLink();
    // Searches the skeleton without the other fragments, so an anchor that exists only inside
    // another fragment is not found.
    const int index = link.get() ? fragLoader_findInsertionPoint(info.skeleton, link->getXPath(),
                                                                 link->getLinkType())
                                 : -1;
    if (index < 0) {
      ++info.errors;
      continue;
    }
    HTML_INSERTION insertion;
    insertion.text = insertionText(fragment, text, markers);
    insertion.index = index;
    insertion.length = static_cast<int>(insertion.text.size());
    insertion.finalIndex = index;
    insertion.fragmentId = fragment->id();
    insertion.fragmentPosition = fragment->getPosition();
    info.insertions.push_back(std::move(insertion));
  }

  // Later insertions go in first, each at its index in the unchanged
  // skeleton; an earlier one then pushes every later one along by its
  // length, so equal points keep list order.
  std::string out = info.skeleton;
  // Insertions at 10 (5 bytes) and 20 (7 bytes) end at 10 and 25; two at 10 end at 10 and 15. The
  // arithmetic relies on a list in ascending index order. The test k-- > 0 lets the unsigned
  // counter reach 0 without wrapping.
  for (size_t k = info.insertions.size(); k-- > 0;) {
    HTML_INSERTION& insertion = info.insertions[k];
    out.insert(static_cast<size_t>(insertion.index), insertion.text);
    for (size_t j = k + 1; j < info.insertions.size(); ++j)
      info.insertions[j].finalIndex += insertion.length;
  }
  for (const HTML_INSERTION& insertion : info.insertions) {
    foliolens_message(MSG_DEBUG, __func__, "Fragment (%d) Byte Offset: %d",
                      static_cast<int>(insertion.fragmentId), insertion.finalIndex);
    // A mismatch is only logged; the assembled text is still returned.
    if (out.compare(static_cast<size_t>(insertion.finalIndex), insertion.text.size(),
                    insertion.text) != 0)
      foliolens_message(MSG_INFO, __func__, "INCORRECT FRAGMENT BYTE OFFSET");
  }
  info.assembled = std::move(out);
  return true;
}

char* fragLoader_getAssembleHTML(const FragmentList& fragments,
                                 ManagedPtr<IContentProvider> provider, bool markers,
                                 bool rewriteSkeleton) {
  // Failures also come back as allocated text, never as null, so the caller frees every result
  // with g_free.
  if (fragments.empty()) return g_strdup("Invalid input for assembling");
  HTML_INFO info;
  if (!fragLoader_buildAssembly(fragments, provider, markers, rewriteSkeleton, info))
    return g_strdup("Can't assemble");
  char* text = static_cast<char*>(g_malloc(info.assembled.size() + 1));
  std::memcpy(text, info.assembled.data(), info.assembled.size());
  text[info.assembled.size()] = '\0';
  return text;
}

// Estimates the visible characters in len bytes from index, which the caller keeps inside html.
// Scanning starts as if outside a tag, so an index within one counts the rest of that tag as text.
// For "<p>Hi&nbsp;x</p>" the result is 4 and paragraphs is 0.
int getPureTextLengthInHTML(const char* html, long len, long index, int* paragraphs) {
  int counted = 0;
  int highBit = 0;
  // Starts at -1, so paragraphs reports one less than the number of "<p" tags seen, and -1 without
  // one.
  int paragraphCount = -1;
  if (html && len > 0 && index >= 0) {
    const char* p = html + index;
    bool inTag = false;
    for (long i = 0; i < len; ++i) {
      const long left = len - i;
      const char c = p[i];
      if (c == '<') {
        inTag = true;
        // An image counts as 50 characters, although it stands inside a tag.
        if (left >= 6 && startsWithNoCase(p + i + 1, static_cast<size_t>(left - 1), "img"))
          counted += 50;
        if (left >= 4 && p[i + 1] == 'p' && (p[i + 2] == ' ' || p[i + 2] == '>')) ++paragraphCount;
      } else if (c == '>') {
        inTag = false;
      } else if (!inTag) {
        if (c == '&' && left >= 7 && startsWithNoCase(p + i, static_cast<size_t>(left), "&nbsp;")) {
          ++counted;
          // Skips five bytes here and the sixth through the loop's step.
          i += 5;
          continue;
        }
        ++counted;
        if (static_cast<unsigned char>(c) & 0x80) ++highBit;
      }
    }
  }
  if (paragraphs) *paragraphs = paragraphCount;
  // Bytes with the high bit count as a third each, which suits three-byte characters: two of them
  // add 6 to both counters and give 6 - 6 + 2 = 2.
  return counted - highBit + highBit / 3;
}

// Tags count as content here: "<p></p>" is not empty, though isEmptyFragmentInnerText calls it
// empty.
bool isEmptyFragment(const ManagedPtr<IFragment>& fragment) {
  if (!fragment.get()) return true;
  for (unsigned char c : fragmentText(fragment))
    if (!isAsciiSpace(c)) return false;
  return true;
}

// Looks only at text outside tags, so a fragment holding just an image counts as empty, while
// "&nbsp;" counts as text. A null fragment is empty.
bool isEmptyFragmentInnerText(const ManagedPtr<IFragment>& fragment) {
  if (!fragment.get()) return true;
  bool inTag = false;
  for (unsigned char c : fragmentText(fragment)) {
    if (c == '<')
      inTag = true;
    else if (c == '>')
      inTag = false;
    else if (!inTag && !isAsciiSpace(c))
      return false;
  }
  return true;
}
