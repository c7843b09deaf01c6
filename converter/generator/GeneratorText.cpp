#include "converter/generator/GeneratorText.h"

#include <unistd.h>

#include <climits>
#include <vector>

#include "Unicode/Utf8Text.h"

namespace gen_text {

std::string utf8(const String& s) {
  return f_utf8_text(s);
}

String from_utf8(std::string_view bytes) {
  return f_string_from_utf8(bytes);
}

bool equals_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string extension_of(std::string_view path) {
  const size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

std::string absolute_path(std::string_view path, std::string_view base_file) {
  std::string joined;
  if (!path.empty() && path[0] == '/') {
    joined = path;
  } else {
    std::string base(base_file);
    if (base.empty() || base[0] != '/') {
      char cwd[PATH_MAX];
      const std::string here = getcwd(cwd, sizeof(cwd)) ? cwd : "";
      base = here + "/" + base;
    }
    joined = base.substr(0, base.rfind('/') + 1) + std::string(path);
  }
  // "." and ".." removed; ".." at the root stays at the root.
  std::vector<std::string> parts;
  size_t from = 0;
  while (from <= joined.size()) {
    size_t to = joined.find('/', from);
    if (to == std::string::npos) to = joined.size();
    const std::string part = joined.substr(from, to - from);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    from = to + 1;
  }
  std::string out;
  for (const std::string& part : parts) out += "/" + part;
  return out.empty() ? "/" : out;
}

}  // namespace gen_text
