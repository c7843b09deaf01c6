// Shared helpers of the version-8 pipeline tests: a message log, a
// recording index sink, and a run of the content pipeline over markup
// strings held in memory.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "Foundation/ErrorSink.h"
#include "Foundation/XmlOutput.h"
#include "Foundation/XmlParser.h"
#include "Unicode/String.h"
#include "converter/pipeline/ContentPipeline.h"
#include "converter/pipeline/FragmentWriter.h"
#include "support/MessageLog.h"
#include "support/fakes/CallLog.h"
#include "support/fakes/RecordingTavoGenProvider.h"

namespace pipeline_test {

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

using MessageLog = testsupport::MessageLog;

// The index entries as lines:
//   "skel LABEL START LENGTH COUNT", "frag SEQ LABEL OFFSET LENGTH FILE SELECTOR".
class RecordingEntries : public FragmentIndexSink {
 public:
  void add_skeleton_entry(int64_t start, int64_t length, const String& label,
                          int64_t count) override {
    lines.push_back("skel " + utf8(label) + " " + std::to_string(start) + " " +
                    std::to_string(length) + " " + std::to_string(count));
  }
  void add_fragment_entry(const String& selector, const String& label, int64_t offset,
                          int64_t length, int64_t file, int64_t sequence) override {
    lines.push_back("frag " + std::to_string(sequence) + " " + utf8(label) + " " +
                    std::to_string(offset) + " " + std::to_string(length) + " " +
                    std::to_string(file) + " " + utf8(selector));
  }
  std::vector<std::string> lines;
};

// A pipeline with a recording context, writing into strings.
class Cutter {
 public:
  Cutter() : context_(calls_), pipeline_(nullptr, &context_, nullptr, nullptr, nullptr, 1, 0) {
    pipeline_.writer().set_index_sink(&entries_);
    pipeline_.set_chain_tap(&tap_);
  }

  // Cuts one file; false when the pipeline stopped it.
  bool cut(const std::string& markup, uint32_t size = 0) {
    return pipeline_.process_file(u8("c.xhtml"), u8(markup), output_, nullptr, nullptr,
                                  String::ENC_UTF8, size, false);
  }

  std::string stream() const { return utf8(stream_); }
  std::string uncut() const { return utf8(uncut_); }
  std::vector<std::string>& entries() { return entries_.lines; }
  ContentPipeline& pipeline() { return pipeline_; }
  fakes::RecordingTavoGenProvider& context() { return context_; }

 private:
  fakes::CallLog calls_;
  fakes::RecordingTavoGenProvider context_;
  String stream_;
  String uncut_;
  Writable output_{nullptr, stream_, String::ENC_UTF8, 0};
  Writable tap_{nullptr, uncut_, String::ENC_UTF8, XmlParser::WRITE_SKIP_ERASED};
  RecordingEntries entries_;
  ContentPipeline pipeline_;
};

}  // namespace pipeline_test
