// The recording build and message sink that the converter-build
// subcommands of bookdump run the CSS engine under.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "ConvSubcommands.h"
#include "Foundation/ErrorSink.h"
#include "Unicode/String.h"
#include "Unicode/Utf8Text.h"
#include "converter/generator/TavoGenProvider.h"

namespace bookdump_conv {

// Keeps every message the engine raises, with its texts.
class RecordingSink : public ErrorSink {
 public:
  void report_error(int32_t code, uint32_t p1, uint32_t p2, uint32_t p3) override {
    add("error", code, {p1, p2, p3});
  }
  void report_warning(int32_t code, uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4) override {
    add("warning", code, {p1, p2, p3, p4});
  }
  void report_info(int32_t code, uint32_t p1, uint32_t p2, uint32_t p3) override {
    add("info", code, {p1, p2, p3});
  }
  // Ids are indexes into names_, so the first name gets 0. The persistence argument is ignored:
  // names stay for the sink's whole life, and a repeated text gets a new id.
  int register_name(const String& text, EIdPersistance) override {
    names_.push_back(f_utf8_text(text));
    return static_cast<int>(names_.size() - 1);
  }
  void flush() override {}

  // One entry per message in the order raised, each already split into fields; the subcommands
  // join them with tabs once the previous handler is back.
  std::vector<std::vector<std::string>> messages;

 private:
  void add(const char* kind, int32_t code, std::initializer_list<uint32_t> params) {
    std::vector<std::string> fields = {"message", kind, std::to_string(code)};
    for (const uint32_t p : params) {
      // An unset parameter leaves no empty field, so any set one after it moves one place left.
      if (p == Error::kNoValue) continue;
      // With two names registered, parameter 1 prints the second name and parameter 2 prints as
      // "2".
      fields.push_back(p < names_.size() ? f_tool_field(names_[p]) : std::to_string(p));
    }
    messages.push_back(fields);
  }
  std::vector<std::string> names_;
};

// A generation context that keeps what the engine registers: media items
// numbered from 0 in the order first asked, streams from 1 (blank text
// gives none, a name already stored its number), names compared exactly,
// with the byte length of each stream's text.
class RecordingContext : public TavoGenProvider {
 public:
  RecordingContext(bool version8, bool fixed_layout)
      : version8_(version8), fixed_layout_(fixed_layout) {}
  // Runs after the CSS parser is gone, since bookdump_css declares the context first. Failed
  // unlinks are ignored.
  ~RecordingContext() override {
    for (const std::string& path : temp_files_) ::unlink(path.c_str());
  }

  // An unreadable file returns before media_number, so it is not recorded and uses up no number.
  uint16_t get_media_index(const String& path) override {
    if (::access(f_utf8_text(path).c_str(), R_OK) != 0) return 0xFFFF;
    return media_number(f_utf8_text(path));
  }
  // Unlike get_media_index, this does not look for the file: a font is numbered whether or not it
  // exists, from the same list as the images.
  uint16_t get_checked_media_index(const String& font_path, const String&, int32_t,
                                   bool& rejected) override {
    rejected = false;
    return media_number(f_utf8_text(font_path));
  }
  // A name already stored counts as success, because add_stream_record then returns its number;
  // blank text alone gives false.
  [[nodiscard]] bool add_stream(const String& text, const String& name,
                                int32_t code_page) override {
    return add_stream_record(text, name, code_page) != -1;
  }
  int32_t add_stream_record(const String& text, const String& name, int32_t) override {
    // text is const, so the selection is changed on a copy.
    String copy(text);
    copy.select_all();
    if (copy.is_all_blanks()) return -1;
    const std::string key = f_utf8_text(name);
    if (!key.empty()) {
      for (size_t i = 0; i < streams.size(); ++i)
        if (streams[i] == key) return static_cast<int32_t>(i + 1);
    }
    // An unnamed stream is stored under its own number: with two streams present it becomes "#3"
    // and 3 is returned.
    streams.push_back(key.empty() ? "#" + std::to_string(streams.size() + 1) : key);
    // Pushed together with the name, so both vectors share an index, which is the stream number
    // less one.
    stream_bytes.push_back(copy.nb_bytes());
    return static_cast<int32_t>(streams.size());
  }
  // Only looks up, never registers; an empty name gives -1.
  int32_t find_stream(const String& name) override {
    const std::string key = f_utf8_text(name);
    for (size_t i = 0; i < streams.size(); ++i)
      if (!key.empty() && streams[i] == key) return static_cast<int32_t>(i + 1);
    return -1;
  }
  void set_media_collection(MediaCollection*) override {}
  void add_temp_file(const String& path) override { temp_files_.push_back(f_utf8_text(path)); }
  MediaCollection* get_media_collection() override { return nullptr; }
  bool is_version8() override { return version8_; }
  bool get_build_flag() override { return false; }
  bool is_fixed_layout() override { return fixed_layout_; }

  std::vector<std::string> media;
  std::vector<std::string> streams;
  std::vector<uint32_t> stream_bytes;

 private:
  // Linear search, so a path asked for twice keeps its first number and media stays free of
  // duplicates.
  uint16_t media_number(const std::string& key) {
    for (size_t i = 0; i < media.size(); ++i)
      if (media[i] == key) return static_cast<uint16_t>(i);
    media.push_back(key);
    return static_cast<uint16_t>(media.size() - 1);
  }

  bool version8_;
  bool fixed_layout_;
  std::vector<std::string> temp_files_;
};

}  // namespace bookdump_conv
