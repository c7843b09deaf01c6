// Shared helpers of the media tests: a scratch folder, files in it, and
// String conversions.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Unicode/String.h"

namespace media_test {

inline std::string utf8(const String& s) {
  if (s.get_buffer() == nullptr) return std::string();
  return std::string(reinterpret_cast<const char*>(s.get_buffer()), s.nb_bytes());
}

inline String u8(const std::string& s) {
  String out;
  out.copy(s.data(), static_cast<uint32_t>(s.size()), String::ENC_UTF8);
  out.select_all();
  return out;
}

// A fresh folder removed with everything in it at the end.
class ScratchFolder {
 public:
  ScratchFolder() {
    char name[] = "/tmp/media-test-XXXXXX";
    path_ = ::mkdtemp(name) != nullptr ? name : "";
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  // Writes bytes to the file name (folders on the way made); its path.
  std::string write(const std::string& name, const std::string& bytes) const {
    const std::string full = path_ + "/" + name;
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::ofstream(full, std::ios::binary) << bytes;
    return full;
  }
  std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    return write(name, std::string(bytes.begin(), bytes.end()));
  }

 private:
  std::string path_;
};

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace media_test
