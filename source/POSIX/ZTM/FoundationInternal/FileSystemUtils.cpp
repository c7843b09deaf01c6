#include "ZTM/FoundationInternal/FileSystemUtils.h"

#include <sys/stat.h>
#include <unistd.h>

namespace ZTM {
namespace FoundationInternal {

bool FileSystemUtils::fileExist(const char* path) {
  return path && access(path, F_OK) == 0;
}

bool FileSystemUtils::makeDirectory(const char* path) {
  return path && mkdir(path, S_IRWXU) == 0;
}

}  // namespace FoundationInternal
}  // namespace ZTM
