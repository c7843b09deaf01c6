// bookdump srcpack INPUT OUT.zip: packs the sources of an HTML file, an
// OPF package or a folder (its first package document, else its first
// HTML file) as the converter would, copies the archive to OUT.zip and
// prints, tab-separated ("\t", "\n" and "\\" escaped):
//   header HEX                       the 16 bytes of the record header
//   file CATEGORY PSEUDONYM PATH     per packed file
//   ref PSEUDONYM POSITION OLD NEW   per rewritten reference
//   message KIND CODE PARAMS         the messages raised
// Exit 0 when the archive was made, 1 otherwise, 2 on bad usage.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "ConvRecording.h"
#include "ConvSubcommands.h"
#include "SystemUnix/FileSystem.h"
#include "converter/pipeline/MediaText.h"
#include "converter/pipeline/SourceAdder.h"

namespace {

// The first package document below folder, else the first HTML file.
std::string main_file(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder, error))
    if (e.is_regular_file(error)) files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  for (const char* kind : {"opf", "html", "htm", "xhtml"})
    for (const std::string& f : files)
      if (media_internal::equals_nocase(media_internal::suffix_of(f), kind)) return f;
  return std::string();
}

}  // namespace

int bookdump_srcpack(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bookdump srcpack INPUT OUT.zip\n");
    return 2;
  }
  std::error_code error;
  const std::string input = std::filesystem::absolute(argv[0], error).lexically_normal().string();
  const bool folder = std::filesystem::is_directory(input, error);
  std::string main = folder ? main_file(input) : input;
  if (main.empty()) {
    std::fprintf(stderr, "bookdump srcpack: no package or HTML file in %s\n", argv[0]);
    return 1;
  }
  const std::string suffix = media_internal::fold(media_internal::suffix_of(main));
  const int32_t kind = folder            ? 3
                       : suffix == "opf" ? SourceAdder::kKindPackage
                                         : SourceAdder::kKindHtml;

  bookdump_conv::RecordingSink sink;
  ErrorSink* previous = f_get_error_handler();
  f_set_error_handler(&sink);
  bool made = false;
  {
    SourceAdder adder(media_internal::from_utf8(input));
    adder.set_mode(true, kind);
    if (folder) adder.source_folder = media_internal::from_utf8(input);
    made = adder.add_sources(media_internal::from_utf8(main)) && adder.build_archive() &&
           f_copy_file(media_internal::from_utf8(adder.archive_path()),
                       media_internal::from_utf8(argv[1]));
    std::string hex;
    for (const unsigned char c : adder.record_header()) {
      static const char* const kDigits = "0123456789abcdef";
      hex += kDigits[c >> 4];
      hex += kDigits[c & 15];
    }
    f_tool_line({"header", hex});
    for (int32_t k = 0; k < SourceAdder::kCategoryCount; ++k)
      for (const SourceAdder::FileInfo& file : adder.packed(k))
        f_tool_line({"file", SourceAdder::category_name(k), f_tool_field(file.pseudonym),
                     f_tool_field(file.name)});
    for (int32_t k = 0; k < SourceAdder::kCategoryCount; ++k)
      for (const SourceAdder::FileInfo& file : adder.packed(k))
        for (const SourceAdder::FileRefInfo& ref : file.references) {
          const std::string now = adder.new_reference(file, ref);
          if (!now.empty())
            f_tool_line({"ref", f_tool_field(file.pseudonym), std::to_string(ref.position),
                         f_tool_field(ref.url), f_tool_field(now)});
        }
  }
  f_set_error_handler(previous);
  for (const std::vector<std::string>& message : sink.messages) {
    std::string out;
    for (const std::string& f : message) out += (out.empty() ? "" : "\t") + f;
    std::printf("%s\n", out.c_str());
  }
  return made ? 0 : 1;
}
