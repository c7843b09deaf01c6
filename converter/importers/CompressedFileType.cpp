// The root-file detectors of unpacked sources.
#include "converter/importers/CompressedFileType.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "Unicode/FilenameString.h"
#include "converter/importers/EpubContainerParser.h"
#include "converter/importers/ImportText.h"
#include "converter/startup/Platform.h"

using import_text::equals_nocase;
using import_text::from_utf8;
using import_text::utf8;

namespace {

constexpr int32_t kErrNoRootFile = 21025;
constexpr int32_t kErrSecondMainXml = 21026;
constexpr int32_t kErrSecondPackage = 21027;
constexpr int32_t kErrSecondFb2 = 21029;

// A file that can be read and holds at least one byte.
bool is_readable_nonempty_file(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
         access(path.c_str(), R_OK) == 0;
}

// The package path a container names, "\" read as "/", made canonical; empty
// when it would leave the work folder.
std::string contained_path(const String& full_path) {
  std::string path = utf8(full_path);
  for (char& c : path)
    if (c == '\\') c = '/';
  if (path.empty() || path[0] == '/') return std::string();
  // Rejects a drive prefix such as "C:", which does not start with a "/".
  if (path.size() >= 2 && path[1] == ':') return std::string();
  FilenameString canonical(from_utf8(path));
  canonical.canonize_path();
  path = utf8(canonical);
  // Tested on the canonical form, so that a ".." in the middle of the path counts too. Only ".."
  // as a whole first component is refused; a name such as "..b" passes.
  if (path.empty() || path[0] == '/' || path == ".." || path.rfind("../", 0) == 0)
    return std::string();
  return path;
}

}  // namespace

CompressedFileType::CompressedFileType(const String& work_directory)
    : work_directory_(work_directory) {
  work_directory_.select_all();
}

String CompressedFileType::get_root_file() {
  if (root_file_.is_empty()) root_file_.set_error(kErrNoRootFile);
  return root_file_;
}

// With the work folder "/w", "/w/OPS/a.opf" becomes "OPS/a.opf", while "/w2/a.opf" comes back
// unchanged because the folder must be followed by a "/". The work folder therefore has to be
// given without a trailing "/".
String CompressedFileType::relative_path(const String& path) const {
  const std::string text = utf8(path);
  if (text.empty() || text[0] != '/') return from_utf8(text);
  const std::string folder = utf8(work_directory_);
  if (!folder.empty() && text.size() > folder.size() &&
      text.compare(0, folder.size(), folder) == 0 && text[folder.size()] == '/')
    return from_utf8(text.substr(folder.size() + 1));
  return from_utf8(text);
}

String CompressedFileType::in_work_directory(const String& relative) const {
  return from_utf8(utf8(work_directory_) + "/" + utf8(relative));
}

bool ZipFileType::check_file(const String& path, bool listed) {
  const String relative = relative_path(path);
  const std::string text = utf8(relative);
  const std::string_view name = import_text::file_name_of(text);
  // Only the last path component is compared, so a main.xml in a subfolder counts as well.
  if (equals_nocase(name, "main.xml")) {
    // Both kinds of root file share root_file_. A main.xml next to an fb2 file is therefore a
    // conflict too, reported with the code of whichever comes second.
    if (root_file_.is_empty()) {
      // A listed file keeps the path it was given; a zip entry is addressed where it lies in the
      // work folder.
      root_file_ = listed ? path : in_work_directory(relative);
      root_file_.select_all();
      zip_file_type_ = 1;
      return true;
    }
    zip_file_type_ = 0;
    root_file_.empty();
    root_file_.set_error(kErrSecondMainXml);
    return false;
  }
  if (!listed && equals_nocase(import_text::suffix_of(text), "fb2")) {
    if (root_file_.is_empty()) {
      root_file_ = in_work_directory(relative);
      root_file_.select_all();
      zip_file_type_ = 2;
      return true;
    }
    zip_file_type_ = 0;
    root_file_.empty();
    root_file_.set_error(kErrSecondFb2);
    return false;
  }
  return true;
}

bool EPUBFileType::check_file(const String& path, bool) {
  const String relative = relative_path(path);
  const std::string text = utf8(relative);
  if (equals_nocase(text, "META-INF/container.xml")) {
    // The container is parsed at once, so it must already be on disk when its path is passed in. A
    // container that cannot be used does not stop the extraction; the package count then decides.
    EpubContainerParser container(in_work_directory(relative));
    String found;
    if (container.is_ok() && container.find_root_file(found)) {
      // A package path that would leave the work folder is ignored: the
      // single package file is used instead.
      const std::string inside = contained_path(found);
      if (!inside.empty()) container_root_ = from_utf8(utf8(work_directory_) + "/" + inside);
    }
    return true;
  }
  const std::string_view name = import_text::file_name_of(text);
  // Hidden files such as "._content.opf" are not counted as packages.
  if (!name.empty() && name[0] != '.' && equals_nocase(import_text::suffix_of(text), "opf")) {
    root_file_ = in_work_directory(relative);
    ++package_count_;
  }
  // Several packages are no error yet, because the container that picks one of them may come
  // later. get_root_file decides once all files have been seen.
  return true;
}

String EPUBFileType::get_root_file() {
  // Checked only here, since the package may be unpacked after the container that names it. A
  // container path without a usable file falls through to the package count.
  if (!container_root_.is_empty() && is_readable_nonempty_file(utf8(container_root_)))
    return container_root_;
  if (package_count_ > 1) {
    root_file_.empty();
    root_file_.set_error(kErrSecondPackage);
    return String();
  }
  return root_file_;
}

std::unique_ptr<CompressedFileType> f_make_file_type_detector(const String& source,
                                                              const String& work_directory) {
  const std::string path = utf8(source);
  const std::string_view suffix = import_text::suffix_of(path);
  // The suffix is tested before the folder check, so a folder named "book.epub" gets the EPUB
  // detector. For any other kind of source the result is null, which the caller has to handle.
  if (equals_nocase(suffix, "epub")) return std::make_unique<EPUBFileType>(work_directory);
  if (equals_nocase(suffix, "zip") || f_path_is_directory(source))
    return std::make_unique<ZipFileType>(work_directory);
  return nullptr;
}
