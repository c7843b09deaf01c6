// Loading of script text from files.
#pragma once

#include <string>

class FolioLensJsUtils {
 public:
  // The file's lines, each followed by "\n" (a file that ends with a line
  // end gives one further "\n"). When the file cannot be opened: logs
  // "Error, file does not exist\n" (no such file) or "Error , can not open
  // file\n" (any other reason) at level 1 and returns an empty text.
  static std::string getJsStringFromFile(const char* path);
};
