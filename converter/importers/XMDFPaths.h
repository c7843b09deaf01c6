// Paths of the XMDF import's working files: a name from a stylesheet or a
// text object stays inside the package's base directory.
#pragma once

#include <string>

// The path of file inside base_dir (UTF-8), or empty when file is empty,
// absolute or has a ".." component. An empty base_dir gives file itself.
std::string f_xmdf_path_inside(const std::string& base_dir, const std::string& file);
