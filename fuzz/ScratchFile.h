// A scratch file of a fuzzing process: made (empty) on first use from a
// mkstemp template, removed when the process ends.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace fuzzing {

class ScratchFile {
 public:
  // name: a mkstemp template ("/tmp/NAME-XXXXXX"); without a file made the
  // path is the template as mkstemp left it.
  explicit ScratchFile(const char* name) : path_(name) {
    const int fd = mkstemp(path_.data());
    made_ = fd >= 0;
    if (made_) close(fd);
  }
  ~ScratchFile() {
    if (made_) unlink(path_.c_str());
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  bool made_ = false;
};

}  // namespace fuzzing
