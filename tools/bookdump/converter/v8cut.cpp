// bookdump v8cut [-size BYTES] [-uncut FILE2] OUT FILE...: the version-8
// content pipeline over FILE... (read as UTF-8, files 0, 1, ... in order)
// under a recording context. OUT receives the text stream (per file its
// skeleton, then its fragments); FILE2 the chain's output before the
// cutter. Tab-separated lines ("\t", "\n" and "\\" escaped):
//   file N PATH                  before each file (N: the number it gets)
//   frag SEQ INSERT OFFSET LENGTH FILENUM SELECTOR
//                                per fragment (INSERT: the 10-digit label)
//   skel LABEL START LENGTH COUNT at the end of each file
//   failed N PATH                a file the pipeline stopped
//   stream N NAME BYTES          per stream the chain registered (style
//                                sheets and style elements), after the
//                                files: N its number, NAME its path ("#N"
//                                for a style element's), BYTES its length
//   message KIND CODE PARAMS     the messages raised, after the files
//   length A                     the assembled position after the last file
// Exit 0 when every file was cut, 1 otherwise, 2 on bad usage.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ConvRecording.h"
#include "ConvSubcommands.h"
#include "Foundation/XmlOutput.h"
#include "Foundation/XmlParser.h"
#include "converter/pipeline/ContentPipeline.h"

using bookdump_conv::line;
using bookdump_conv::RecordingContext;
using bookdump_conv::RecordingSink;
using bookdump_conv::utf8;

namespace {

class PrintingIndexSink : public FragmentIndexSink {
 public:
  void add_skeleton_entry(int64_t start, int64_t length, const String& label,
                          int64_t fragment_count) override {
    line({"skel", utf8(label), std::to_string(start), std::to_string(length),
          std::to_string(fragment_count)});
  }
  void add_fragment_entry(const String& selector, const String& label, int64_t offset,
                          int64_t length, int64_t file_number, int64_t sequence) override {
    line({"frag", std::to_string(sequence), utf8(label), std::to_string(offset),
          std::to_string(length), std::to_string(file_number), f_tool_field(utf8(selector))});
  }
};

bool read_file(const char* path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  out = buffer.str();
  return true;
}

bool write_file(const char* path, const String& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  if (text.get_buffer() != nullptr)
    out.write(reinterpret_cast<const char*>(text.get_buffer()), text.nb_bytes());
  return static_cast<bool>(out.flush());
}

int usage() {
  std::fprintf(stderr, "usage: bookdump v8cut [-size BYTES] [-uncut FILE2] OUT FILE...\n");
  return 2;
}

}  // namespace

int bookdump_v8cut(int argc, char** argv) {
  uint32_t size = 0;
  const char* uncut_path = nullptr;
  int i = 0;
  for (; i < argc && argv[i][0] == '-'; ++i) {
    if (std::strcmp(argv[i], "-size") == 0 && i + 1 < argc) {
      char* end = nullptr;
      const unsigned long value = std::strtoul(argv[++i], &end, 10);
      if (end == argv[i] || *end != '\0' || value > 0xFFFFFFFFul) return usage();
      size = static_cast<uint32_t>(value);
    } else if (std::strcmp(argv[i], "-uncut") == 0 && i + 1 < argc) {
      uncut_path = argv[++i];
    } else {
      return usage();
    }
  }
  if (argc - i < 2) return usage();
  const char* out_path = argv[i++];

  RecordingSink sink;
  ErrorSink* previous = f_get_error_handler();
  f_set_error_handler(&sink);
  bool all_cut = true;
  String stream;
  String uncut;
  int64_t assembled = 0;
  {
    RecordingContext context(true, false);
    Writable output(nullptr, stream, String::ENC_UTF8, 0);
    Writable tap(nullptr, uncut, String::ENC_UTF8, XmlParser::WRITE_SKIP_ERASED);
    ContentPipeline pipeline(nullptr, &context, nullptr, nullptr, nullptr, 1, 0);
    PrintingIndexSink entries;
    pipeline.writer().set_index_sink(&entries);
    if (uncut_path != nullptr) pipeline.set_chain_tap(&tap);
    for (; i < argc; ++i) {
      std::string bytes;
      const std::string number = std::to_string(pipeline.file_count());
      if (!read_file(argv[i], bytes)) {
        std::fprintf(stderr, "bookdump v8cut: cannot read %s\n", argv[i]);
        all_cut = false;
        continue;
      }
      line({"file", number, f_tool_field(argv[i])});
      String text;
      text.copy(bytes.data(), static_cast<uint32_t>(bytes.size()), String::ENC_UTF8);
      text.select_all();
      if (!pipeline.process_file(String(argv[i], String::ENC_UTF8), text, output, nullptr, nullptr,
                                 String::ENC_UTF8, size, false)) {
        line({"failed", number, f_tool_field(argv[i])});
        all_cut = false;
      }
    }
    assembled = pipeline.fragmentor().assembled_position();
    for (size_t n = 0; n < context.streams.size(); ++n)
      line({"stream", std::to_string(n + 1), f_tool_field(context.streams[n]),
            std::to_string(context.stream_bytes[n])});
  }
  f_set_error_handler(previous);
  for (const std::vector<std::string>& fields : sink.messages) {
    std::string out;
    for (const std::string& f : fields) out += (out.empty() ? "" : "\t") + f;
    out += '\n';
    std::fwrite(out.data(), 1, out.size(), stdout);
  }
  line({"length", std::to_string(assembled)});
  if (!write_file(out_path, stream) || (uncut_path != nullptr && !write_file(uncut_path, uncut))) {
    std::fprintf(stderr, "bookdump v8cut: cannot write the output\n");
    return 1;
  }
  return all_cut ? 0 : 1;
}
