/*
 * Joins a file name to a base directory after checking the name's text alone, without looking at
 * the disk.
 */
#include "converter/importers/XMDFPaths.h"

namespace {

bool has_parent_step(const std::string& file) {
  std::size_t start = 0;
  while (start <= file.size()) {
    const std::size_t end = file.find_first_of("/\\", start);
    const std::size_t stop = end == std::string::npos ? file.size() : end;
    // Whole components are compared, so "a/../b" is caught at its second component while "a..b"
    // and "..." pass.
    if (file.compare(start, stop - start, "..") == 0 && stop - start == 2) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

}  // namespace

std::string f_xmdf_path_inside(const std::string& base_dir, const std::string& file) {
  // A null byte would cut the path short once it is handed on as a C string.
  if (file.empty() || file.find('\0') != std::string::npos) return std::string();
  if (file[0] == '/' || file[0] == '\\' || has_parent_step(file)) return std::string();
  if (base_dir.empty()) return file;
  return base_dir + "/" + file;
}
