// libFuzzer target for the version-8 content pipeline: arbitrary bytes go
// through the stream parser, the listener chain and the cutter as one or
// more files (the input after its first byte, cut at zero bytes), with the
// fragment size the first byte gives (its low 6 bits; 0: the default).
// The stream and the index entries are then put back together and must
// fit: each skeleton starts where the previous file's fragments end, the
// offsets run on without gaps, each fragment goes back between skeleton
// bytes in order, and the assembled length is the cutter's. When the
// chain output holds nothing the cutter leaves out or makes up (comments,
// declarations, an html end tag, a body left open, the cutter's own
// marks), the assembled text without aids and wrappers equals it byte for
// byte. Any crash, leak, sanitizer report or failed check is a fault.
//
// Run with a memory cap, e.g.
//   v8cut_fuzzer -malloc_limit_mb=256 -rss_limit_mb=1024 -timeout=10 -max_len=16384
//   fuzz/corpus/v8cut
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "Foundation/ErrorSink.h"
#include "Foundation/XmlOutput.h"
#include "Foundation/XmlParser.h"
#include "converter/generator/TavoGenProvider.h"
#include "converter/pipeline/ContentPipeline.h"

namespace {

class FuzzContext : public TavoGenProvider {
 public:
  ~FuzzContext() override {
    for (const std::string& path : temp_files_) ::unlink(path.c_str());
  }
  uint16_t get_media_index(const String&) override { return 1; }
  uint16_t get_checked_media_index(const String&, const String&, int32_t, bool& rejected) override {
    rejected = false;
    return 2;
  }
  bool add_stream(const String&, const String&, int32_t) override { return true; }
  int32_t add_stream_record(const String&, const String&, int32_t) override { return 1; }
  int32_t find_stream(const String&) override { return 1; }
  void set_media_collection(MediaCollection*) override {}
  void add_temp_file(const String& path) override {
    String copy(path);
    copy.select_all();
    if (copy.nb_bytes() != 0)
      temp_files_.emplace_back(reinterpret_cast<const char*>(copy.get_buffer()), copy.nb_bytes());
  }
  MediaCollection* get_media_collection() override { return nullptr; }
  bool is_version8() override { return true; }
  bool get_build_flag() override { return false; }
  bool is_fixed_layout() override { return false; }

 private:
  std::vector<std::string> temp_files_;
};

struct Skeleton {
  int64_t start, length, count;
};
struct Fragment {
  int64_t insert, offset, length, file, sequence;
};

// The entries; a fragment's label is its insert position.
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

std::string bytes_of(const String& s) {
  return s.get_buffer() ? std::string(reinterpret_cast<const char*>(s.get_buffer()), s.nb_bytes())
                        : std::string();
}

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

std::string reassemble(const std::string& out, const Entries& entries, uint32_t files) {
  check(entries.skeletons.size() == files);
  std::string text;
  int64_t at = 0;
  size_t next = 0;
  for (uint32_t file = 0; file < files; ++file) {
    const Skeleton& s = entries.skeletons[file];
    check(s.start == at && s.length >= 0 && s.start + s.length <= static_cast<int64_t>(out.size()));
    const std::string skeleton = out.substr(s.start, s.length);
    const int64_t fragments_at = s.start + s.length;
    int64_t used = 0, offset = 0, count = 0;
    for (; next < entries.fragments.size() && entries.fragments[next].file == file; ++next) {
      const Fragment& f = entries.fragments[next];
      check(f.sequence == static_cast<int64_t>(next) && f.offset == offset);
      const int64_t need = f.insert - static_cast<int64_t>(text.size());
      check(need >= 0 && used + need <= s.length);
      text += skeleton.substr(used, need);
      used += need;
      check(fragments_at + f.offset + f.length <= static_cast<int64_t>(out.size()));
      text += out.substr(fragments_at + f.offset, f.length);
      offset += f.length;
      ++count;
    }
    check(count == s.count);
    text += skeleton.substr(used);
    at = fragments_at + offset;
  }
  check(next == entries.fragments.size() && at == static_cast<int64_t>(out.size()));
  return text;
}

std::string strip_cutter_marks(const std::string& text) {
  static const std::regex aid(" aid=\"[0-9A-V]+\"");
  static const std::regex empty_body("(<body\\b[^>]*>)\\n(</body>)", std::regex::icase);
  std::string plain = std::regex_replace(text, aid, "");
  const std::string wrapper = "<span class=\"NrvnBigTextBlock\">";
  std::string out;
  size_t at = 0;
  for (;;) {
    const size_t start = plain.find(wrapper, at);
    if (start == std::string::npos) break;
    const size_t end = plain.find("</span>", start);
    if (end == std::string::npos) break;
    out += plain.substr(at, start - at) +
           plain.substr(start + wrapper.size(), end - start - wrapper.size());
    at = end + 7;
  }
  out += plain.substr(at);
  return std::regex_replace(out, empty_body, "$1$2");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  const uint32_t fragment_size = data[0] & 63;
  ++data;
  --size;
  QuietSink quiet;
  ErrorSink* previous = f_get_error_handler();
  f_set_error_handler(&quiet);
  String stream, uncut;
  Entries entries;
  uint32_t files = 0;
  int64_t assembled = 0;
  {
    FuzzContext context;
    Writable output(nullptr, stream, String::ENC_UTF8, 0);
    Writable tap(nullptr, uncut, String::ENC_UTF8, XmlParser::WRITE_SKIP_ERASED);
    ContentPipeline pipeline(nullptr, &context, nullptr, nullptr, nullptr, 1, 0);
    pipeline.writer().set_index_sink(&entries);
    pipeline.set_chain_tap(&tap);
    size_t at = 0;
    while (at <= size) {
      const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(data + at, 0, size - at));
      const size_t end = zero ? static_cast<size_t>(zero - data) : size;
      String text;
      text.copy(data + at, static_cast<uint32_t>(end - at), String::ENC_UTF8);
      text.select_all();
      const uint32_t before = pipeline.file_count();
      const bool cut =
          pipeline.process_file(String("f.xhtml", String::ENC_UTF8), text, output, nullptr, nullptr,
                                String::ENC_UTF8, fragment_size, false);
      // A file the chain stopped leaves nothing behind but what it wrote
      // before; only the first case is checked further.
      if (!cut) {
        f_set_error_handler(previous);
        check(pipeline.file_count() == before);
        return 0;
      }
      check(pipeline.file_count() == before + 1);
      at = end + 1;
    }
    files = pipeline.file_count();
    assembled = pipeline.fragmentor().assembled_position();
  }
  f_set_error_handler(previous);
  const std::string text = reassemble(bytes_of(stream), entries, files);
  check(static_cast<int64_t>(text.size()) == assembled);
  const std::string chain = bytes_of(uncut);
  const std::string folded = lower(chain);
  // One body, opened and closed by tags the writer wrote as such.
  static const std::regex body_start("<body[\\s/>]");
  std::smatch start;
  const bool one_body = std::regex_search(folded, start, body_start) &&
                        folded.find("<body", start.position() + 1) == std::string::npos &&
                        folded.find("</body>") != std::string::npos &&
                        folded.find("</body>") > static_cast<size_t>(start.position()) &&
                        folded.find("<body/") == std::string::npos;
  const bool comparable = one_body && folded.find("<!") == std::string::npos &&
                          folded.find("<?") == std::string::npos &&
                          folded.find("</html") == std::string::npos &&
                          folded.find("nrvnbigtextblock") == std::string::npos &&
                          folded.find("aid=") == std::string::npos;
  if (comparable && files == 1) check(strip_cutter_marks(text) == strip_cutter_marks(chain));
  return 0;
}
