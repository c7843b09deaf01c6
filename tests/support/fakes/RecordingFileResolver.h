// A file resolver that serves texts from memory and records every call, for
// tests of the loaders and the pre-processing worker.
//
// load answers the text set for the path with code 0 (the String labelled
// UTF-8), the code set in errors, or 3011 for a path it does not know.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "Unicode/FilenameString.h"
#include "Unicode/String.h"
#include "converter/importers/FileResolver.h"
#include "support/fakes/CallLog.h"

namespace fakes {

class RecordingFileResolver : public FileResolver {
 public:
  explicit RecordingFileResolver(CallLog& log) : log_(log) {}

  int32_t load(const FilenameString& path, String& text) override {
    log_.add("load", {arg(path)});
    const std::string key(reinterpret_cast<const char*>(path.get_buffer()), path.nb_bytes());
    const auto error = errors.find(key);
    if (error != errors.end()) return error->second;
    const auto file = files.find(key);
    if (file == files.end()) return 3011;
    text.copy(file->second.data(), static_cast<uint32_t>(file->second.size()), String::ENC_UTF8);
    text.select_all();
    return 0;
  }
  void set_base_dir(const String& directory) override {
    log_.add("set_base_dir", {arg(directory)});
    base_dir = arg(directory);
  }

  // Paths (bytes as given) to their texts or error codes.
  std::map<std::string, std::string> files;
  std::map<std::string, int32_t> errors;
  std::string base_dir;

 private:
  CallLog& log_;
};

}  // namespace fakes
