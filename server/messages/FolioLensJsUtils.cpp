#include "server/messages/FolioLensJsUtils.h"

#include <sys/stat.h>

#include <cerrno>
#include <fstream>

#include "server/messages/FolioLensMessage.h"

std::string FolioLensJsUtils::getJsStringFromFile(const char* path) {
  struct stat info;
  const bool found = path && stat(path, &info) == 0;
  if (!found && (!path || errno == ENOENT || errno == ENOTDIR)) {
    foliolens_message(MSG_ERROR, "getJsStringFromFile", "Error, file does not exist\n");
    return {};
  }
  std::ifstream file;
  // A folder opens as a stream but cannot be read: refused like any file
  // that cannot be opened.
  if (found && S_ISREG(info.st_mode)) file.open(path);
  if (!file.is_open()) {
    foliolens_message(MSG_ERROR, "getJsStringFromFile", "Error , can not open file\n");
    return {};
  }
  // Every read, the last one too, adds a line: after a final line end the
  // last read finds the end of the file and adds an empty line.
  std::string text;
  std::string line;
  for (;;) {
    std::getline(file, line);
    if (file.bad()) break;
    text += line;
    text += '\n';
    if (file.eof()) break;
  }
  return text;
}
