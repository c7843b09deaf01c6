// A generation context that records every call, for tests of the CSS
// engine, the pipeline's listeners, the version-7 builder and the
// navigation builder without a build.
//
// It behaves like a small build: media paths get item numbers in the order
// first asked (fonts listed in rejected_fonts are refused); streams are
// kept in memory and numbered from 1 (blank text gives -1, a name already
// stored gives its number without storing again, find_stream compares
// names exactly); the media collection pointer and the temporary files are
// stored; the three build queries answer the fields below.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Unicode/String.h"
#include "converter/generator/TavoGenProvider.h"
#include "support/fakes/CallLog.h"

namespace fakes {

class RecordingTavoGenProvider : public TavoGenProvider {
 public:
  struct Stream {
    std::string name;  // as the log writes it
    std::string text;  // as the log writes it
    int32_t code_page;
    std::string bytes;  // the text's bytes as given
  };

  explicit RecordingTavoGenProvider(CallLog& log) : log_(log) {}

  uint16_t get_media_index(const String& path) override {
    log_.add("get_media_index", {arg(path)});
    return media_number(arg(path));
  }
  uint16_t get_checked_media_index(const String& font_path, const String& unused_text,
                                   int32_t unused_value, bool& rejected) override {
    log_.add("get_checked_media_index", {arg(font_path), arg(unused_text), arg(unused_value)});
    const std::string key = arg(font_path);
    for (const std::string& refused : rejected_fonts) {
      if (arg(String(refused.c_str(), String::ENC_UTF8)) == key) {
        rejected = true;
        return 0xFFFF;
      }
    }
    rejected = false;
    return media_number(key);
  }
  bool add_stream(const String& text, const String& name, int32_t code_page) override {
    log_.add("add_stream", {arg(text), arg(name), arg(code_page)});
    return store(text, name, code_page) != -1;
  }
  int32_t add_stream_record(const String& text, const String& name, int32_t code_page) override {
    log_.add("add_stream_record", {arg(text), arg(name), arg(code_page)});
    return store(text, name, code_page);
  }
  int32_t find_stream(const String& name) override {
    log_.add("find_stream", {arg(name)});
    const std::string key = arg(name);
    if (name.nb_bytes() == 0) return -1;
    for (size_t i = 0; i < streams.size(); ++i) {
      if (streams[i].name == key) return static_cast<int32_t>(i + 1);
    }
    return -1;
  }
  void set_media_collection(MediaCollection* media) override {
    log_.add("set_media_collection", {arg(static_cast<const void*>(media))});
    media_ = media;
  }
  void add_temp_file(const String& path) override {
    log_.add("add_temp_file", {arg(path)});
    temp_files.push_back(arg(path));
  }
  MediaCollection* get_media_collection() override {
    log_.add("get_media_collection");
    return media_;
  }
  bool is_version8() override {
    log_.add("is_version8");
    return version8;
  }
  bool get_build_flag() override {
    log_.add("get_build_flag");
    return build_flag;
  }
  bool is_fixed_layout() override {
    log_.add("is_fixed_layout");
    return fixed_layout;
  }

  // Behaviour the test chooses.
  bool version8 = true;
  bool build_flag = false;
  bool fixed_layout = false;
  std::vector<std::string> rejected_fonts;  // UTF-8 paths
  // What the calls left.
  std::vector<std::string> media;  // logged paths, item n at n
  std::vector<Stream> streams;     // stream n at n - 1
  std::vector<std::string> temp_files;

 private:
  uint16_t media_number(const std::string& key) {
    for (size_t i = 0; i < media.size(); ++i) {
      if (media[i] == key) return static_cast<uint16_t>(i);
    }
    media.push_back(key);
    return static_cast<uint16_t>(media.size() - 1);
  }
  int32_t store(const String& text, const String& name, int32_t code_page) {
    bool blank = true;
    for (uint32_t i = 0; i < text.nb_bytes(); ++i) {
      const unsigned char c = text.get_buffer()[i];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != 0) blank = false;
    }
    if (blank) return -1;
    const std::string key = arg(name);
    if (name.nb_bytes() != 0) {
      for (size_t i = 0; i < streams.size(); ++i) {
        if (streams[i].name == key) return static_cast<int32_t>(i + 1);
      }
    }
    streams.push_back(
        {name.nb_bytes() != 0 ? key : "\"#" + std::to_string(streams.size() + 1) + "\"", arg(text),
         code_page,
         text.get_buffer() != nullptr
             ? std::string(reinterpret_cast<const char*>(text.get_buffer()), text.nb_bytes())
             : std::string()});
    return static_cast<int32_t>(streams.size());
  }

  CallLog& log_;
  MediaCollection* media_ = nullptr;
};

}  // namespace fakes
