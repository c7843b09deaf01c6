/*
 * Records which stylesheets include which others, and lists the files that can be reached from one
 * of them. Registering a stylesheet numbers it, loads it and registers its includes in turn before
 * its own edges are stored. The listing works on the stored edges alone and opens no file, so a
 * stylesheet has to be registered before its dependencies are asked for. Paths are converted to
 * the system code page before each lookup, so that one file keeps one number.
 */
#include "converter/driver/XslIncludeGraph.h"

#include "Foundation/Storage.h"
#include "Foundation/XmlParser.h"
#include "Foundation/XslRequest.h"
#include "Unicode/Escaping.h"
#include "Unicode/FilenameString.h"

namespace {

// The path in the system code page, as the registration key.
String system_path(const String& path) {
  String out(path);
  out.select_all();
  out.convert_to_system();
  out.select_all();
  return out;
}

std::string key_of(const String& path) {
  return std::string(reinterpret_cast<const char*>(path.get_buffer()), path.nb_bytes());
}

}  // namespace

int32_t XslIncludeGraph::find_file(const String& path) const {
  const auto found = numbers_.find(key_of(system_path(path)));
  return found == numbers_.end() ? -1 : found->second;
}

bool XslIncludeGraph::add_stylesheet(const String& path) {
  const String key = system_path(path);
  if (numbers_.count(key_of(key)) != 0) return true;
  const int32_t file = static_cast<int32_t>(paths_.size());
  // The number is given before the file is loaded, so a stylesheet that includes itself, directly
  // or through others, is found registered and the recursion ends. Its range stays (-1, -1) until
  // all its includes are known; collect refuses such a file.
  numbers_.emplace(key_of(key), file);
  paths_.push_back(key);
  ranges_.emplace_back(-1, -1);

  XmlParser stylesheet;
  if (stylesheet.load(key, XmlParser::PARSE_XML, String::ENC_NONE) == String::ENC_NONE ||
      !stylesheet.is_ok())
    return false;
  Storage_s<unsigned int> matches;
  if (XslParser::run_xsl_request(stylesheet, String(kIncludeRequest, String::ENC_UTF8), 0,
                                 matches) != 0)
    return false;
  // Held locally because the nested calls append to edges_ themselves, and a file's edges must be
  // contiguous. If A includes B and C, and B includes D, edges_ becomes D, B, C, with [0, 1) for B
  // and [1, 3) for A.
  std::vector<int32_t> includes;
  for (uint32_t i = 0; i < matches.nb_elem(); ++i) {
    String href(stylesheet.get_node(matches[i]).text);
    href.select_all();
    String included;
    if (!f_url_string_code(href, included, false)) included = href;
    included.select_all();
    if (included.is_empty()) return false;
    FilenameString::absolutize(included, key, true);
    included.select_all();
    if (!add_stylesheet(included)) return false;
    includes.push_back(find_file(included));
  }
  ranges_[static_cast<size_t>(file)].first = static_cast<int32_t>(edges_.size());
  edges_.insert(edges_.end(), includes.begin(), includes.end());
  ranges_[static_cast<size_t>(file)].second = static_cast<int32_t>(edges_.size());
  return true;
}

bool XslIncludeGraph::collect(int32_t file, CombStorage<SXMProductDependency>& records,
                              bool skip_self, std::vector<bool>& on_path) {
  if (file < 0 || static_cast<size_t>(file) >= ranges_.size()) return false;
  const auto [first, end] = ranges_[static_cast<size_t>(file)];
  if (first < 0) return false;
  if (!skip_self) {
    SXMProductDependency record;
    record.kind = SXMProductDependency::kDependency;
    record.href = paths_[static_cast<size_t>(file)];
    if (records.push(record) == CombStorage<SXMProductDependency>::kNoIndex) return false;
  }
  // Marks just the files between the start and this one, and is cleared on the way back. If A
  // includes B and C, which both include D, the records are A, B, D, C, D.
  on_path[static_cast<size_t>(file)] = true;
  bool ok = true;
  for (int32_t e = first; e < end && ok; ++e) {
    const int32_t next = edges_[static_cast<size_t>(e)];
    // A stylesheet that includes one on the way to it: the cycle ends here.
    if (on_path[static_cast<size_t>(next)]) continue;
    // skip_self holds for the starting file only; the files below it are listed.
    ok = collect(next, records, false, on_path);
  }
  on_path[static_cast<size_t>(file)] = false;
  return ok;
}

bool XslIncludeGraph::collect_dependencies(int32_t file, CombStorage<SXMProductDependency>& records,
                                           bool skip_self) {
  // Sized for the files registered now, which is enough as the walk registers none.
  std::vector<bool> on_path(ranges_.size(), false);
  return collect(file, records, skip_self, on_path);
}

bool XslIncludeGraph::collect_dependencies_of(const String& path,
                                              CombStorage<SXMProductDependency>& records,
                                              bool skip_self) {
  const int32_t file = find_file(path);
  return file >= 0 && collect_dependencies(file, records, skip_self);
}

bool XslIncludeGraph::add_with_includes(const String& path,
                                        CombStorage<SXMProductDependency>& records,
                                        bool include_self) {
  if (!add_stylesheet(path)) return false;
  return collect_dependencies_of(path, records, !include_self);
}
