// bookdump unpack SOURCE: what the importer unpacks from an EPUB file, a
// zip archive or a folder.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ConvRecording.h"
#include "converter/importers/Import.h"

namespace {

// Regular files below folder as (path relative to base, size).
void list_files(const std::string& base, const std::string& relative,
                std::vector<std::pair<std::string, long long>>& out) {
  // Only the outermost call has an empty relative; deeper calls extend it, so the reported paths
  // never contain base.
  const std::string folder = relative.empty() ? base : base + "/" + relative;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string child = relative.empty() ? name : relative + "/" + name;
    struct stat st;
    // lstat does not follow symbolic links, so a link is neither listed nor entered, and a link
    // cycle cannot cause endless recursion.
    if (lstat((base + "/" + child).c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode))
      list_files(base, child, out);
    else if (S_ISREG(st.st_mode))
      out.emplace_back(child, static_cast<long long>(st.st_size));
  }
  closedir(dir);
}

}  // namespace

int bookdump_unpack(int argc, char** argv) {
  if (argc != 1) {
    std::fprintf(stderr, "usage: bookdump unpack SOURCE\n");
    return 2;
  }
  bookdump_conv::RecordingSink sink;
  ErrorSink* previous = f_get_error_handler();
  f_set_error_handler(&sink);
  OCFImport importer;
  String source(argv[0]);
  source.set_encoding(String::ENC_UTF8);
  source.select_all();
  importer.set_source_filename(source, String::ENC_NONE);
  // A failure does not return early: root, type, files and messages are still printed, and the
  // exit code becomes 1.
  const bool unpacked = importer.unpack();
  const std::string folder = f_utf8_text(importer.get_work_directory());
  std::string root = f_utf8_text(importer.get_html_filename());
  if (!folder.empty() && root.compare(0, folder.size() + 1, folder + "/") == 0)
    root = root.substr(folder.size() + 1);
  f_tool_line({"root", f_tool_field(root)});
  f_tool_line({"type", std::to_string(importer.get_zip_file_type())});
  std::vector<std::pair<std::string, long long>> files;
  if (!folder.empty()) list_files(folder, std::string(), files);
  // readdir gives no fixed order; sorting by path makes the output repeatable.
  std::sort(files.begin(), files.end());
  for (const auto& [path, size] : files)
    f_tool_line({"file", f_tool_field(path), std::to_string(size)});
  for (const std::vector<std::string>& message : sink.messages) {
    std::string out;
    for (const std::string& f : message) out += (out.empty() ? "" : "\t") + f;
    std::printf("%s\n", out.c_str());
  }
  // Must follow the listing, which reads sizes from the work directory.
  const bool removed = importer.remove_temporary_files();
  // sink lives on this stack frame, so the earlier handler has to be back before returning.
  f_set_error_handler(previous);
  return unpacked && removed ? 0 : 1;
}
