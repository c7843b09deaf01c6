// bookdump v8cut [-size BYTES] [-simple] [-links] [-uncut FILE2] OUT FILE...:
// the version-8 content pipeline over FILE... (read as UTF-8, files 0, 1,
// ... in order) under a recording context. OUT receives the text stream
// (per file its skeleton, then its fragments); FILE2 the chain's output
// before the cutter. -simple cuts input pre-cut with qlv:fragment
// elements. -links follows links through a link resolver: after the last
// file OUT is patched with their URIs. Media references are registered
// with a media collection whose book folder is the folder of the first
// FILE. Tab-separated lines ("\t", "\n" and "\\" escaped):
//   file N PATH                  before each file (N: the number it gets)
//   frag SEQ INSERT OFFSET LENGTH FILENUM SELECTOR
//                                per fragment (INSERT: the 10-digit label)
//   skel LABEL START LENGTH COUNT at the end of each file
//   failed N PATH                a file the pipeline stopped
//   media N KIND PLACEHOLDER PATH after the last file, per media item in
//                                item order (PLACEHOLDER: 1 for a built-in
//                                placeholder, else 0)
//   regionmag 0|1                whether some file marks magnification
//                                regions
//   stream N NAME BYTES          per stream the chain registered (style
//                                sheets and style elements), after the
//                                files: N its number, NAME its path ("#N"
//                                for a style element's), BYTES its length
//   message KIND CODE PARAMS     the messages raised, after the files
//   anchor SEQ OFFSET FILE#NAME  -links: per anchor handed over
//   link POS FILE#NAME URI       -links: per hyperlink (URI: the bytes now
//                                at POS, or unresolved)
//   mediaid POS NAME URI         -links: per media-id reference
//   length A                     the assembled position after the last file
// Exit 0 when every file was cut, 1 otherwise, 2 on bad usage.
#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ConvRecording.h"
#include "ConvSubcommands.h"
#include "Foundation/OpenFlags.h"
#include "Foundation/XmlOutput.h"
#include "Foundation/XmlParser.h"
#include "SystemUnix/RawFile.h"
#include "converter/pipeline/ContentPipeline.h"
#include "converter/pipeline/ImageUtils.h"
#include "converter/pipeline/LinkResolver.h"
#include "converter/pipeline/MediaCollection.h"
#include "converter/pipeline/RegionMagnificationListener.h"

using bookdump_conv::RecordingContext;
using bookdump_conv::RecordingSink;

namespace {

class PrintingIndexSink : public FragmentIndexSink {
 public:
  void add_skeleton_entry(int64_t start, int64_t length, const String& label,
                          int64_t fragment_count) override {
    f_tool_line({"skel", f_utf8_text(label), std::to_string(start), std::to_string(length),
                 std::to_string(fragment_count)});
  }
  void add_fragment_entry(const String& selector, const String& label, int64_t offset,
                          int64_t length, int64_t file_number, int64_t sequence) override {
    f_tool_line({"frag", std::to_string(sequence), f_utf8_text(label), std::to_string(offset),
                 std::to_string(length), std::to_string(file_number),
                 f_tool_field(f_utf8_text(selector))});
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

// Asks for huge pages under the 2 MB blocks of a large buffer not touched
// yet: touching a fresh buffer of many megabytes page by page costs more
// than reading the file into it.
void advise_huge_pages(void* data, size_t size) {
  constexpr uintptr_t kHuge = uintptr_t{2} << 20;
  const uintptr_t first = reinterpret_cast<uintptr_t>(data);
  const uintptr_t start = (first + kHuge - 1) & ~(kHuge - 1);
  const uintptr_t end = (first + size) & ~(kHuge - 1);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

// The file's bytes as UTF-8 text, all selected, read at once into the
// text's own buffer.
bool read_text(const char* path, String& text) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  if (size < 0 || size > 0x7FFFFFF0) return false;
  in.seekg(0);
  const uint32_t n = static_cast<uint32_t>(size);
  if (n == 0) {
    text.copy("", 0, String::ENC_UTF8);
  } else {
    text.set_encoding(String::ENC_UTF8);
    unsigned char* bytes = text.get_byte_range(0, n);
    if (bytes == nullptr) return false;
    advise_huge_pages(bytes, n);
    if (!in.read(reinterpret_cast<char*>(bytes), n)) return false;
  }
  text.reset();
  text.select_all();
  return true;
}

bool write_file(const char* path, const String& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  if (text.get_buffer() != nullptr)
    out.write(reinterpret_cast<const char*>(text.get_buffer()), text.nb_bytes());
  return static_cast<bool>(out.flush());
}

// Flushes and closes OUT written as the cutter went; false when a write
// failed.
bool finish_file(RawFile& file, const Error& errors) {
  const int32_t end = file.Seek(0, RAWFILE_SEEK_END);
  const bool whole =
      errors.get_error() == 0 && end >= 0 && file.Size() == static_cast<uint32_t>(end);
  file.Close();
  return whole;
}

int v8cut_usage() {
  std::fprintf(
      stderr,
      "usage: bookdump v8cut [-size BYTES] [-simple] [-links] [-uncut FILE2] OUT FILE...\n");
  return 2;
}

std::string target_of(const Tag& record) {
  return f_utf8_text(record.file) + "#" + f_utf8_text(record.name);
}

// What OUT holds at position (length bytes), or "unresolved" for a link
// bound to no anchor.
template <typename Link>
std::string uri_at(const Link& link, const std::string& patched, uint32_t length) {
  if (link.anchor == nullptr) return "unresolved";
  if (link.position.offset + static_cast<uint64_t>(length) > patched.size()) return "outside";
  return patched.substr(link.position.offset, length);
}

// Patches OUT with the resolver's URIs and prints what it holds.
bool patch_links(const char* out_path, LinkResolver& resolver) {
  {
    RawFile file;
    if (!file.Open(out_path, OPEN_READ_WRITE, 0)) return false;
    resolver.write_link_uris(file);
    resolver.write_media_id_links(file);
    file.Close();
  }
  return true;
}

void print_links(const char* out_path, LinkResolver& resolver) {
  std::string patched;
  read_file(out_path, patched);
  const CombStorage<Tag>& anchors = resolver.get_anchors();
  for (uint32_t i = 0; i < anchors.get_count(); ++i)
    f_tool_line({"anchor", std::to_string(anchors[i].position.fragment),
                 std::to_string(anchors[i].position.fragment_offset),
                 f_tool_field(target_of(anchors[i]))});
  const CombStorage<HyperlinkTag>& links = resolver.get_hyperlinks();
  for (uint32_t i = 0; i < links.get_count(); ++i)
    f_tool_line({"link", std::to_string(links[i].position.offset),
                 f_tool_field(target_of(links[i])),
                 f_tool_field(uri_at(links[i], patched, LinkResolver::kPositionTemplateLength))});
  const CombStorage<MediaIdTag>& media = resolver.get_media_id_links();
  for (uint32_t i = 0; i < media.get_count(); ++i)
    f_tool_line({"mediaid", std::to_string(media[i].position.offset),
                 f_tool_field(f_utf8_text(media[i].name)),
                 f_tool_field(uri_at(media[i], patched, LinkResolver::kEmbedTemplateLength))});
}

}  // namespace

int bookdump_v8cut(int argc, char** argv) {
  uint32_t size = 0;
  const char* uncut_path = nullptr;
  bool simple = false;
  bool links = false;
  int i = 0;
  for (; i < argc && argv[i][0] == '-'; ++i) {
    if (std::strcmp(argv[i], "-size") == 0 && i + 1 < argc) {
      char* end = nullptr;
      const unsigned long value = std::strtoul(argv[++i], &end, 10);
      if (end == argv[i] || *end != '\0' || value > 0xFFFFFFFFul) return v8cut_usage();
      size = static_cast<uint32_t>(value);
    } else if (std::strcmp(argv[i], "-simple") == 0) {
      simple = true;
    } else if (std::strcmp(argv[i], "-links") == 0) {
      links = true;
    } else if (std::strcmp(argv[i], "-uncut") == 0 && i + 1 < argc) {
      uncut_path = argv[++i];
    } else {
      return v8cut_usage();
    }
  }
  if (argc - i < 2) return v8cut_usage();
  const char* out_path = argv[i++];

  RecordingSink sink;
  ErrorSink* previous = f_get_error_handler();
  f_set_error_handler(&sink);
  bool all_cut = true;
  String stream;
  String uncut;
  RawFile out_file;
  Error out_errors;
  bool direct = false;
  int64_t assembled = 0;
  LinkResolver resolver;
  {
    MediaCollection media(nullptr, true, nullptr, true, false, false);
    const std::string first(argv[i]);
    const size_t slash = first.rfind('/');
    media.book_folder =
        String(slash == std::string::npos ? "." : first.substr(0, slash).c_str(), String::ENC_UTF8);
    RecordingContext context(true, false);
    // OUT is written as the cutter goes; when it cannot be opened the text
    // is gathered in memory and the write below reports the failure.
    direct = out_file.Open(out_path, OPEN_NEW_FILE, 0);
    Writable output(&out_errors, stream, String::ENC_UTF8, 0);
    Writable file_output(&out_errors, out_file, String(out_path, String::ENC_UTF8),
                         String::ENC_UTF8, 0);
    Writable tap(nullptr, uncut, String::ENC_UTF8, XmlParser::WRITE_SKIP_ERASED);
    ContentPipeline pipeline(nullptr, &context, nullptr, &media, links ? &resolver : nullptr,
                             simple ? 2 : 1, 0);
    Writable& out = direct ? file_output : output;
    // A region listener of the tool's own, to read whether regions were met.
    RegionMagnificationListener region(nullptr);
    pipeline.set_listener(ContentPipeline::kRegion, &region);
    PrintingIndexSink entries;
    pipeline.writer().set_index_sink(&entries);
    if (uncut_path != nullptr) pipeline.set_chain_tap(&tap);
    for (; i < argc; ++i) {
      const std::string number = std::to_string(pipeline.file_count());
      String text;
      if (!read_text(argv[i], text)) {
        std::fprintf(stderr, "bookdump v8cut: cannot read %s\n", argv[i]);
        all_cut = false;
        continue;
      }
      f_tool_line({"file", number, f_tool_field(argv[i])});
      region.begin_file(String(argv[i], String::ENC_UTF8));
      if (!pipeline.process_file(String(argv[i], String::ENC_UTF8), text, out, nullptr, nullptr,
                                 String::ENC_UTF8, size, false)) {
        f_tool_line({"failed", number, f_tool_field(argv[i])});
        all_cut = false;
      }
    }
    assembled = pipeline.fragmentor().assembled_position();
    if (links) pipeline.finish_links();
    for (uint32_t n = 0; n < media.get_item_count(); ++n) {
      const SMediaReference item = media.get_item(n);
      f_tool_line({"media", std::to_string(n), std::to_string(item.desc.kind),
                   item.placeholder ? "1" : "0", f_tool_field(f_utf8_text(item.path))});
    }
    f_tool_line({"regionmag", region.found_regions() ? "1" : "0"});
    for (size_t n = 0; n < context.streams.size(); ++n)
      f_tool_line({"stream", std::to_string(n + 1), f_tool_field(context.streams[n]),
                   std::to_string(context.stream_bytes[n])});
  }
  // The converted images the cutter measured.
  f_remove_image_temp_dir();
  bool written = direct ? finish_file(out_file, out_errors) : write_file(out_path, stream);
  written = written && (uncut_path == nullptr || write_file(uncut_path, uncut));
  if (written && links) written = patch_links(out_path, resolver);
  f_set_error_handler(previous);
  for (const std::vector<std::string>& fields : sink.messages) {
    std::string out;
    for (const std::string& f : fields) out += (out.empty() ? "" : "\t") + f;
    out += '\n';
    std::fwrite(out.data(), 1, out.size(), stdout);
  }
  if (written && links) print_links(out_path, resolver);
  f_tool_line({"length", std::to_string(assembled)});
  if (!written) {
    std::fprintf(stderr, "bookdump v8cut: cannot write the output\n");
    return 1;
  }
  return all_cut ? 0 : 1;
}
