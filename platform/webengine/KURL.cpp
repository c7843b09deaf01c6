/*
 * Splits off a URL's scheme and resolves references by cutting and joining text. The resolving
 * constructor first lets a reference with its own scheme stand alone, then cuts the base into
 * prefix, path and the rest, and picks a case by how the reference starts. The joined text goes
 * through the one-argument constructor again, which sets text, scheme and validity together.
 * Nothing is percent-encoded or otherwise normalised but dot segments.
 */
#include "platform/webengine/KURL.h"

#include <cctype>
#include <vector>

namespace WebCore {

namespace {

// Length of the scheme at the start of text (without ':'), or 0.
size_t schemeLength(std::string_view text) {
  if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return 0;
  for (size_t i = 1; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == ':') return i;
    // A '/', '?' or '#' before the first ':' ends the search, so "a/b:c" counts as a relative
    // reference.
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return 0;
  }
  return 0;
}

// Removes "." and ".." segments of a path (RFC 3986 5.2.4); ".." never
// climbs above the root.
std::string removeDotSegments(std::string_view path) {
  std::vector<std::string_view> out;
  size_t i = 0;
  const bool absolute = !path.empty() && path[0] == '/';
  if (absolute) i = 1;
  bool trailingSlash = false;
  // The bound includes path.size(), so a path ending in '/' gives one last empty segment, which
  // keeps that slash: "/a/b/" becomes "a", "b", "" and is joined to "/a/b/" again.
  while (i <= path.size()) {
    size_t end = path.find('/', i);
    if (end == std::string_view::npos) end = path.size();
    std::string_view segment = path.substr(i, end - i);
    trailingSlash = false;
    if (segment == "..") {
      // With nothing left to remove, ".." is dropped: "/a/../../b" gives "/b".
      if (!out.empty()) out.pop_back();
      trailingSlash = true;
    } else if (segment == ".") {
      trailingSlash = true;
    } else {
      out.push_back(segment);
    }
    i = end + 1;
  }
  std::string result = absolute ? "/" : "";
  for (size_t k = 0; k < out.size(); ++k) {
    if (k) result += '/';
    result += out[k];
  }
  // A path ending in a dot segment names a directory: "/a/b/.." gives "/a/".
  if (trailingSlash && !out.empty()) result += '/';
  return result;
}

}  // namespace

KURL::KURL(std::string_view text) : text_(text) {
  const size_t n = schemeLength(text);
  // The text is kept even without a scheme, so an invalid URL need not be empty.
  if (n == 0) return;
  valid_ = true;
  for (size_t i = 0; i < n; ++i)
    scheme_ += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
}

KURL::KURL(const KURL& base, std::string_view reference) {
  if (schemeLength(reference) != 0) {
    *this = KURL(reference);
    return;
  }
  // Returning early here or below leaves the result empty and invalid.
  if (!base.valid_) return;
  const std::string& b = base.text_;
  // Lower-casing keeps the scheme's length, so this is the index just past ':' in the base text.
  const size_t afterScheme = base.scheme_.size() + 1;
  if (afterScheme >= b.size() || b[afterScheme] != '/') return;
  // Split the base into authority prefix, path, query.
  size_t pathStart = afterScheme;
  if (b.compare(afterScheme, 2, "//") == 0) {
    pathStart = b.find('/', afterScheme + 2);
    if (pathStart == std::string::npos) pathStart = b.size();
  }
  size_t pathEnd = b.find_first_of("?#", pathStart);
  if (pathEnd == std::string::npos) pathEnd = b.size();
  const std::string prefix = b.substr(0, pathStart);
  const std::string basePath = b.substr(pathStart, pathEnd - pathStart);

  std::string result;
  if (reference.empty()) {
    // An empty reference means the base itself without its fragment; with no '#', the whole text
    // is taken.
    size_t hash = b.find('#');
    result = b.substr(0, hash);
  } else if (reference.compare(0, 2, "//") == 0) {
    result = base.scheme_ + ":" + std::string(reference);
  } else if (reference[0] == '/') {
    // The query and fragment are set aside, so that dots and slashes in them are left alone.
    size_t q = reference.find_first_of("?#");
    std::string_view path = reference.substr(0, q);
    result = prefix + removeDotSegments(path);
    if (q != std::string_view::npos) result += reference.substr(q);
  } else if (reference[0] == '?' || reference[0] == '#') {
    // A new query replaces the old query and fragment; a new fragment leaves the base's query in
    // place.
    size_t cut = reference[0] == '?' ? pathEnd : b.find('#');
    result = b.substr(0, cut) + std::string(reference);
  } else {
    size_t q = reference.find_first_of("?#");
    std::string_view path = reference.substr(0, q);
    size_t slash = basePath.rfind('/');
    std::string merged =
        (slash == std::string::npos ? std::string("/") : basePath.substr(0, slash + 1)) +
        std::string(path);
    result = prefix + removeDotSegments(merged);
    if (q != std::string_view::npos) result += reference.substr(q);
  }
  *this = KURL(result);
}

bool KURL::protocolIs(std::string_view scheme) const {
  if (scheme.size() != scheme_.size()) return false;
  // scheme_ is already lower case, so only the argument is lowered.
  for (size_t i = 0; i < scheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(scheme[i])) != scheme_[i]) return false;
  return true;
}

std::string KURL::query() const {
  const size_t q = text_.find('?');
  if (q == std::string::npos) return std::string();
  const size_t hash = text_.find('#', q);
  return text_.substr(q + 1, hash == std::string::npos ? std::string::npos : hash - q - 1);
}

}  // namespace WebCore
