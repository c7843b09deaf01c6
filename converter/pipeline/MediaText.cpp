/*
 * Compares and cuts paths as plain bytes, and decides whether a path lies below a folder. That
 * test makes both sides absolute from the current directory, then canonical, and then compares
 * prefixes. Only the text of the paths counts, so a path need not exist to be tested.
 */
#include "converter/pipeline/MediaText.h"

#include <unistd.h>

#include <vector>

#include "TavoFormat/BrevelUriText.h"

namespace media_internal {

std::string fold(std::string_view text) {
  std::string out(text);
  // Bytes of multi-byte UTF-8 characters lie above the ASCII range and pass unchanged.
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

bool equals_nocase(std::string_view a, std::string_view b) {
  return brevel_text::equal_ci(a, b);
}

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equals_nocase(text.substr(0, prefix.size()), prefix);
}

std::string suffix_of(std::string_view path) {
  const size_t slash = path.rfind('/');
  // The dot is looked for in the last component only: "/a.b/c" has no suffix, "x.tar.gz" has "gz".
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

namespace {

// Resolves "." and ".." by text: "/a/./b//../c" gives "/a/c", and a ".." with nothing left to
// remove is dropped.
std::string canonical(std::string_view path) {
  std::vector<std::string> parts;
  size_t at = 0;
  while (at <= path.size()) {
    size_t slash = path.find('/', at);
    if (slash == std::string_view::npos) slash = path.size();
    const std::string_view part = path.substr(at, slash - at);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    at = slash + 1;
  }
  std::string out;
  for (const std::string& part : parts) out += "/" + part;
  return out.empty() ? std::string("/") : out;
}

std::string from_current_folder(std::string_view path) {
  if (!path.empty() && path.front() == '/') return std::string(path);
  char buffer[4096];
  if (::getcwd(buffer, sizeof buffer) == nullptr) return std::string(path);
  return std::string(buffer) + "/" + std::string(path);
}

}  // namespace

bool inside_folder(std::string_view path, std::string_view folder) {
  if (folder.empty()) return true;
  if (path.empty()) return false;
  std::string f = canonical(from_current_folder(folder));
  const std::string p = canonical(from_current_folder(path));
  // The closing slash keeps "/book2/a.png" from counting as inside "/book"; the folder itself is
  // not inside either.
  if (f.back() != '/') f += '/';
  return p.size() > f.size() && p.compare(0, f.size(), f) == 0;
}

}  // namespace media_internal
