// bookdump assemble [-v7] [-pagebreak] OUT ITEM...: one content assembler
// (version 8, or version 7 with -v7) over the items, in order, with a build
// of that version whose text stream is copied to OUT at the end. An item is
// a path (ContentAssembler::parse_file) or "image:PATH" (an image page).
// -pagebreak asks for the page break after each item. The version-7 run
// writes the head first (no guide) and keeps the file anchors (as for a
// book with server pages or media). Tab-separated lines:
//   item N KIND START END RESULT  per item: the source kind (0 for an image
//                                 page), the stream offsets before and after
//                                 it, 1 or 0
//   anchor PATH KIND RECORD START END
//                                 version 7: per anchor record of the build,
//                                 in the order added (PATH as the build
//                                 names it)
//   message KIND CODE PARAMS      the messages raised, after the items
// Exit 0 when every item succeeded, 1 otherwise, 2 on bad usage.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "ConvRecording.h"
#include "ConvSubcommands.h"
#include "SystemUnix/RawFile.h"
#include "converter/generator/EntryFunctions.h"
#include "converter/generator/IndexCollection.h"
#include "converter/generator/MemBuildIndex.h"
#include "converter/generator/TavoGen.h"
#include "converter/pipeline/ContentAssembler.h"
#include "converter/pipeline/ImageUtils.h"
#include "converter/pipeline/LinkResolver.h"
#include "converter/pipeline/MediaCollection.h"

using bookdump_conv::RecordingSink;

namespace {

// An image page is parsed as a markup source.
constexpr int32_t kImagePageKind = 0;
// Tag codes of an anchor entry: kind, start and length, value.
constexpr uint32_t kKindCode = 325;
constexpr uint32_t kSpanCode = 613;
constexpr uint32_t kValueCode = 261;

int assemble_usage() {
  std::fprintf(stderr, "usage: bookdump assemble [-v7] [-pagebreak] OUT ITEM...\n");
  return 2;
}

// The build's text stream, from its start.
bool copy_stream(RawFile& stream, const char* out_path) {
  const int32_t end = stream.Seek(0, RAWFILE_SEEK_END);
  std::string bytes(end > 0 ? static_cast<size_t>(end) : 0, '\0');
  stream.Seek(0, RAWFILE_SEEK_SET);
  if (!bytes.empty() && stream.Read(bytes.data(), static_cast<uint32_t>(bytes.size())) !=
                            static_cast<uint32_t>(bytes.size()))
    return false;
  std::ofstream out(out_path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

// The anchor records of the build's anchors index, in entry order.
void print_anchors(TavoGen& build) {
  IndexCollection* indexes = build.get_index_collection();
  if (indexes == nullptr) return;
  MemBuildIndex& anchors = indexes->get_anchors_index();
  for (uint32_t entry = 0; entry < anchors.get_entry_count(); ++entry) {
    const MemIndexNode* node = anchors.get_entry(static_cast<int32_t>(entry));
    if (node == nullptr) continue;
    uint32_t length = 0;
    const unsigned char* label = anchors.get_string(entry, length);
    int64_t kind = 0, value = 0, start = 0, end = -1;
    node->for_each_group([&](uint32_t code, uint32_t first, uint32_t count) {
      if (code == kKindCode && count >= 1) kind = node->values[first];
      if (code == kValueCode && count >= 1) value = node->values[first];
      if (code == kSpanCode && count >= 2) {
        start = node->values[first];
        end = start + static_cast<int64_t>(node->values[first + 1]);
      }
    });
    f_tool_line(
        {"anchor",
         f_tool_field(label != nullptr ? std::string(reinterpret_cast<const char*>(label), length)
                                       : std::string()),
         std::to_string(kind), std::to_string(value), std::to_string(start), std::to_string(end)});
  }
}

}  // namespace

int bookdump_assemble(int argc, char** argv) {
  bool version7 = false;
  bool page_break = false;
  int i = 0;
  for (; i < argc && argv[i][0] == '-'; ++i) {
    if (std::strcmp(argv[i], "-v7") == 0)
      version7 = true;
    else if (std::strcmp(argv[i], "-pagebreak") == 0)
      page_break = true;
    else
      return assemble_usage();
  }
  if (argc - i < 2) return assemble_usage();
  const char* out_path = argv[i++];

  RecordingSink sink;
  ErrorSink* previous = f_get_error_handler();
  f_set_error_handler(&sink);
  bool all_ok = true;
  bool written = false;
  {
    LinkResolver links;
    TavoGen build(version7 ? 0 : 1, &links, nullptr);
    build.has_scripts_or_media = version7;
    if (!build.reset() || !build.reset_indexes(String::ENC_UTF8, 0, String(), String())) {
      f_set_error_handler(previous);
      std::fprintf(stderr, "bookdump assemble: cannot open the build's streams\n");
      return 1;
    }
    MediaCollection media(nullptr, true, nullptr, true, false, false);
    const std::string first(argv[i]);
    const std::string first_path = first.rfind("image:", 0) == 0 ? first.substr(6) : first;
    const size_t slash = first_path.rfind('/');
    media.book_folder = String(
        slash == std::string::npos ? "." : first_path.substr(0, slash).c_str(), String::ENC_UTF8);
    ContentAssembler assembler(build, &media, &links, !version7, false, 1, 0, true, 128);
    RawFile& stream = build.get_text_stream();
    if (version7) assembler.write_head(true);
    for (int n = 0; i < argc; ++i, ++n) {
      const std::string item(argv[i]);
      const bool image = item.rfind("image:", 0) == 0;
      const String path((image ? item.substr(6) : item).c_str(), String::ENC_UTF8);
      const int32_t start = stream.Seek(0, RAWFILE_SEEK_END);
      const bool ok = image ? assembler.add_image_page(path, -1, page_break, nullptr)
                            : assembler.parse_file(path, -1, false, true, true, page_break, 0);
      const int32_t end = stream.Seek(0, RAWFILE_SEEK_END);
      all_ok = all_ok && ok;
      f_tool_line({"item", std::to_string(n),
                   std::to_string(image ? kImagePageKind : f_get_source_kind(path)),
                   std::to_string(start), std::to_string(end), ok ? "1" : "0"});
    }
    assembler.finish_links();
    if (version7) print_anchors(build);
    written = copy_stream(stream, out_path);
  }
  f_remove_image_temp_dir();
  f_set_error_handler(previous);
  for (const std::vector<std::string>& fields : sink.messages) {
    std::string out;
    for (const std::string& f : fields) out += (out.empty() ? "" : "\t") + f;
    out += '\n';
    std::fwrite(out.data(), 1, out.size(), stdout);
  }
  if (!written) {
    std::fprintf(stderr, "bookdump assemble: cannot write %s\n", out_path);
    return 1;
  }
  return all_ok ? 0 : 1;
}
