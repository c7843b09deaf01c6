// libFuzzer target for the cutter of pre-cut input (qlv:fragment): arbitrary
// bytes go through the stream parser, the listener chain and the pre-cut
// cutter as one or more files (cut at zero bytes). When the cutter raised
// no error, the entries must account for the stream: each skeleton starts
// where the previous file's fragments end, fragment offsets run on without
// gaps, sequence numbers count up, every fragment goes back between
// skeleton bytes in order, and the assembled length is the cutter's. Any
// crash, leak, sanitizer report or failed check is a fault. The cutter's
// own lines on standard output are sent to /dev/null.
//
// Run with a memory cap, e.g.
//   v8simple_fuzzer -malloc_limit_mb=256 -rss_limit_mb=1024 -timeout=10 -max_len=16384
//   fuzz/corpus/v8simple
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Foundation/ErrorSink.h"
#include "Foundation/XmlOutput.h"
#include "converter/generator/TavoGenProvider.h"
#include "converter/pipeline/ContentPipeline.h"

namespace {

class FuzzContext : public TavoGenProvider {
 public:
  uint16_t get_media_index(const String&) override { return 1; }
  uint16_t get_checked_media_index(const String&, const String&, int32_t, bool& rejected) override {
    rejected = false;
    return 2;
  }
  bool add_stream(const String&, const String&, int32_t) override { return true; }
  int32_t add_stream_record(const String&, const String&, int32_t) override { return 1; }
  int32_t find_stream(const String&) override { return 1; }
  void set_media_collection(MediaCollection*) override {}
  void add_temp_file(const String&) override {}
  MediaCollection* get_media_collection() override { return nullptr; }
  bool is_version8() override { return true; }
  bool get_build_flag() override { return false; }
  bool is_fixed_layout() override { return false; }
};

struct Skeleton {
  int64_t start, length, count;
};
struct Fragment {
  int64_t insert, offset, length, file, sequence;
};

class Entries : public FragmentIndexSink {
 public:
  void add_skeleton_entry(int64_t start, int64_t length, const String&, int64_t count) override {
    skeletons.push_back({start, length, count});
  }
  void add_fragment_entry(const String&, const String& label, int64_t offset, int64_t length,
                          int64_t file, int64_t sequence) override {
    const std::string digits(reinterpret_cast<const char*>(label.get_buffer()), label.nb_bytes());
    fragments.push_back(
        {std::strtoll(digits.c_str(), nullptr, 10), offset, length, file, sequence});
  }
  std::vector<Skeleton> skeletons;
  std::vector<Fragment> fragments;
};

class QuietSink : public ErrorSink {
 public:
  void report_error(int32_t, uint32_t, uint32_t, uint32_t) override {}
  void report_warning(int32_t, uint32_t, uint32_t, uint32_t, uint32_t) override {}
  void report_info(int32_t, uint32_t, uint32_t, uint32_t) override {}
  int register_name(const String&, EIdPersistance) override { return -1; }
  void flush() override {}
};

void check(bool ok) {
  if (!ok) std::abort();
}

// Standard output goes to /dev/null while it lives.
class QuietStdout {
 public:
  QuietStdout() {
    std::fflush(stdout);
    saved_ = ::dup(1);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      ::dup2(null, 1);
      ::close(null);
    }
  }
  ~QuietStdout() {
    std::fflush(stdout);
    if (saved_ >= 0) {
      ::dup2(saved_, 1);
      ::close(saved_);
    }
  }

 private:
  int saved_ = -1;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  QuietSink quiet;
  ErrorSink* previous = f_get_error_handler();
  f_set_error_handler(&quiet);
  String stream;
  Entries entries;
  uint32_t files = 0;
  int64_t assembled = 0;
  bool clean = true;
  {
    QuietStdout silence;
    FuzzContext context;
    Writable output(nullptr, stream, String::ENC_UTF8, 0);
    ContentPipeline pipeline(nullptr, &context, nullptr, nullptr, nullptr, 2, 0);
    pipeline.writer().set_index_sink(&entries);
    size_t at = 0;
    while (at <= size) {
      const uint8_t* zero =
          size > at ? static_cast<const uint8_t*>(std::memchr(data + at, 0, size - at)) : nullptr;
      const size_t end = zero ? static_cast<size_t>(zero - data) : size;
      String text;
      text.copy(data + at, static_cast<uint32_t>(end - at), String::ENC_UTF8);
      text.select_all();
      const uint32_t before = pipeline.file_count();
      const bool cut = pipeline.process_file(String("f.xhtml", String::ENC_UTF8), text, output,
                                             nullptr, nullptr, String::ENC_UTF8, 0, false);
      check(pipeline.file_count() == before + (cut ? 1u : 0u));
      if (!cut) clean = false;
      at = end + 1;
    }
    files = pipeline.file_count();
    assembled = pipeline.fragmentor().assembled_position();
    clean = clean && pipeline.get_error() == 0;
  }
  f_set_error_handler(previous);
  if (!clean) return 0;
  // Without an error every file has its entry and the stream is accounted for.
  const std::string out(
      stream.get_buffer() ? reinterpret_cast<const char*>(stream.get_buffer()) : "",
      stream.nb_bytes());
  check(entries.skeletons.size() == files);
  int64_t stream_at = 0;
  int64_t text = 0;
  size_t next = 0;
  for (uint32_t file = 0; file < files; ++file) {
    const Skeleton& s = entries.skeletons[file];
    check(s.start == stream_at && s.length >= 0);
    int64_t used = 0, offset = 0, count = 0;
    for (; next < entries.fragments.size() && entries.fragments[next].file == file; ++next) {
      const Fragment& f = entries.fragments[next];
      check(f.sequence == static_cast<int64_t>(next) && f.offset == offset && f.length > 0);
      const int64_t need = f.insert - text;
      check(need >= 0 && used + need <= s.length);
      used += need;
      text += need + f.length;
      offset += f.length;
      ++count;
    }
    check(count == s.count);
    text += s.length - used;
    stream_at = s.start + s.length + offset;
  }
  check(next == entries.fragments.size());
  check(stream_at == static_cast<int64_t>(out.size()));
  check(text == assembled);
  return 0;
}
