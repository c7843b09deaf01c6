// The two file-system calls the framework makes.
#pragma once

namespace ZTM {
namespace FoundationInternal {

class FileSystemUtils {
 public:
  // Whether the path exists; false for null.
  static bool fileExist(const char* path);
  // Creates one directory level, for its owner only (mode 0700); the parent
  // must exist. False when it could not be made (an existing path
  // included) or for null.
  static bool makeDirectory(const char* path);
};

}  // namespace FoundationInternal
}  // namespace ZTM
