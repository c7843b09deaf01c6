/*
 * Converts an unpacked XMDF source in two stages that meet in the folder on disk. The processor
 * writes the package document, and the NCX if there are special links, beside the main XML file.
 * The file resolver then makes HTML on demand: it maps a requested ".htm" name to its ".xml"
 * source, blanks markers in that file, transforms it and stores the result under the ".htm" name.
 * The resolver needs its base directory before the first load, since without one absolute paths
 * are refused.
 */
#include "converter/importers/XMDFProcessor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "converter/css/DebugDump.h"
#include "converter/importers/ImportText.h"
#include "converter/startup/Platform.h"

namespace {

using import_text::from_utf8;
using import_text::utf8;

constexpr char kMarker[] = " DUM_**####";
// sizeof counts the terminating null, which is not part of the marker in a file.
constexpr std::size_t kMarkerLength = sizeof(kMarker) - 1;

bool debug_dump_on() {
  const DebugDump* dump = f_get_debug_dump();
  return dump != nullptr && dump->is_enabled();
}

std::string folder_of(const std::string& path) {
  // "/a/b.xml" gives "/a", "/b.xml" gives "/" and a bare "b.xml" gives ".".
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool is_regular_file(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool read_file(const std::string& path, std::string& bytes) {
  // Keeps out directories and pipes, which a stream may open and then fail or block on.
  if (!is_regular_file(path)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Created or emptied first; a symbolic link there is not followed.
bool write_file(const std::string& path, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    // write may take fewer bytes than asked, so the loop goes on from done; a failure midway
    // leaves a partial file behind.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      close(fd);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  // Some file systems report a failed write only at close, so its result counts too.
  return close(fd) == 0;
}

// Blanks every marker at equal length; true when one was found.
bool blank_markers(std::string& bytes) {
  bool found = false;
  for (std::size_t at = bytes.find(kMarker); at != std::string::npos;
       at = bytes.find(kMarker, at + kMarkerLength)) {
    bytes.replace(at, kMarkerLength, kMarkerLength, ' ');
    found = true;
  }
  return found;
}

}  // namespace

// ---- XMDFProcessor ----------------------------------------------------------------

XMDFProcessor::~XMDFProcessor() {
  if (keep_ || importer_ == nullptr || debug_dump_on()) return;
  importer_->cleanup();
}

bool XMDFProcessor::convert(const String& source_path, String& opf_path) {
  if (importer_ == nullptr) return false;
  const std::string main_xml = utf8(importer_->get_html_filename());
  if (main_xml.empty()) return false;
  const std::string base = folder_of(main_xml);

  // The holder is local and goes when convert returns, so a resolver made afterwards does not
  // overlap with it.
  const std::unique_ptr<XMDFTransforms> transforms = f_make_xmdf_transforms();
  if (!transforms) return false;
  XMDFTransforms& holder = *transforms;
  // A set-up that failed has said so (error 21023); the conversion is still
  // tried, and fails on its own when the transformer cannot run it.
  (void)holder.set_base_dir(from_utf8(base));

  std::string original = utf8(source_path);
  // A source folder "book" is passed to the stylesheet as "book.zip".
  if (f_is_directory(source_path)) original += ".zip";
  const std::string package = base + "/current_content.opf";
  if (!holder.transform_package(from_utf8(main_xml), from_utf8(package), original)) return false;

  const std::string special_links = base + "/special_link_file.xml";
  // A book without this file is normal and gets no NCX; only a failed transformation of an
  // existing one fails the conversion.
  if (is_regular_file(special_links) &&
      !holder.transform_ncx(from_utf8(special_links), from_utf8(base + "/toc.ncx")))
    return false;
  // Set last, so a failed conversion leaves the caller's string as it was.
  opf_path = from_utf8(package);
  return true;
}

// ---- XMDF_FileResolver -------------------------------------------------------------

std::string f_xmdf_source_for(const std::string& base_dir, const std::string& path) {
  std::string inside;
  if (!path.empty() && path[0] == '/') {
    // The base must end at a separator in path: with base "/a/b", "/a/b/x.htm" leaves "x.htm",
    // while "/a/bc/x.htm" is refused. The size check demands at least one character after that
    // separator.
    if (base_dir.empty() || path.size() <= base_dir.size() + 1 ||
        path.compare(0, base_dir.size(), base_dir) != 0 ||
        (base_dir != "/" && path[base_dir.size()] != '/'))
      return std::string();
    const std::size_t skip = base_dir == "/" ? 1 : base_dir.size() + 1;
    inside = f_xmdf_path_inside(base_dir, path.substr(skip));
  } else {
    inside = f_xmdf_path_inside(base_dir, path);
  }
  if (inside.empty()) return inside;
  constexpr std::string_view kHtm = ".htm";
  // The comparison is exact, so a name ending in ".HTM" or ".html" keeps its suffix.
  if (inside.size() >= kHtm.size() &&
      inside.compare(inside.size() - kHtm.size(), kHtm.size(), kHtm) == 0)
    inside.replace(inside.size() - kHtm.size(), kHtm.size(), ".xml");
  return inside;
}

XMDF_FileResolver::XMDF_FileResolver() : holder_(f_make_xmdf_transforms()) {}

XMDF_FileResolver::~XMDF_FileResolver() = default;

void XMDF_FileResolver::set_base_dir(const String& directory) {
  // Trailing separators are dropped because f_xmdf_source_for expects the base to stop just before
  // one; a lone "/" stays.
  base_dir_ = utf8(directory);
  while (base_dir_.size() > 1 && base_dir_.back() == '/') base_dir_.pop_back();
  // A transformer that cannot be set up reports it (21023).
  if (holder_) (void)holder_->set_base_dir(from_utf8(base_dir_));
}

int32_t XMDF_FileResolver::load(const FilenameString& path, String& text) {
  const std::string source = f_xmdf_source_for(base_dir_, utf8(path));
  if (source.empty()) return kErrParsing;
  std::string bytes;
  if (!read_file(source, bytes)) return kErrParsing;
  // The marker is blanked in the file itself: the transformation reads it
  // from there. A file that cannot be written keeps its marker.
  if (blank_markers(bytes)) write_file(source, bytes);
  if (!holder_ || !holder_->started()) return kErrParsing;

  String html;
  // text is assigned only after this succeeds, so a failed load leaves it unchanged.
  if (!holder_->transform_content(from_utf8(source), html)) return kErrParsing;
  text = html;
  text.select_all();

  const std::size_t dot = source.find_last_of('.');
  const std::size_t slash = source.find_last_of('/');
  // The dot must come after the last slash, or a dot in a folder name would pass for a suffix:
  // "/a.b/c" has the stem "/a.b/c", not "/a".
  const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                               ? source.substr(0, dot)
                               : source;
  write_file(stem + ".htm", utf8(html));
  if (!debug_dump_on()) {
    const std::string folder = folder_of(source);
    const std::string name(import_text::file_name_of(source));
    // For "/b/x.xml" this removes "/b/link_x.xml"; with the debug dump on it stays for inspection.
    f_discard_file(from_utf8(folder + "/link_" + name));
  }
  return 0;
}
