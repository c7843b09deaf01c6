// The importer base and the EPUB, zip and folder importer.
#include "converter/importers/Import.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "SystemUnix/RawFile.h"
#include "SystemUnix/TemporaryCleanup.h"
#include "Unicode/FilenameString.h"
#include "converter/importers/CompressedFileType.h"
#include "converter/importers/ImportText.h"
#include "converter/importers/ZipArchive.h"
#include "converter/startup/Platform.h"

using import_text::from_utf8;
using import_text::utf8;

namespace {

// Copies one regular file, neither end followed through a link.
bool copy_regular_file(const std::string& from, const std::string& to) {
  // Never waits on a FIFO put in place since the listing.
  const int in = f_open_regular_file(from.c_str(), O_RDONLY | O_NOFOLLOW);
  if (in < 0) return false;
  // An existing file at the target is emptied and overwritten. With O_NOFOLLOW a symbolic link as
  // the last component makes the open fail, so nothing is written through it; the input descriptor
  // is then closed before returning.
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0660);
  if (out < 0) {
    ::close(in);
    return false;
  }
  std::vector<char> buffer(kZipChunkBytes);
  bool ok = true;
  for (;;) {
    const ssize_t n = read(in, buffer.data(), buffer.size());
    // A negative count is a read error and marks the copy as failed; zero is the end of the file
    // and leaves ok as it was. Both end the loop.
    if (n < 0) ok = false;
    if (n <= 0) break;
    // A short write counts as a failure just like an error, so true means that the whole file was
    // written. The partial target stays on disk.
    if (write(out, buffer.data(), static_cast<size_t>(n)) != n) {
      ok = false;
      break;
    }
  }
  ::close(in);
  ::close(out);
  return ok;
}

// Copies the regular files and folders below from to to; symbolic links and
// other special files are neither followed nor copied, and the folder
// skip (the work folder, when it lies inside the source) is left out.
bool copy_tree(const std::string& from, const std::string& to, const struct stat& skip) {
  DIR* dir = opendir(from.c_str());
  if (!dir) return false;
  bool ok = true;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string source = from + "/" + name;
    const std::string target = to + "/" + name;
    struct stat st;
    if (lstat(source.c_str(), &st) != 0) {
      ok = false;
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      // The work folder is recognised by device and inode, not by path, so a differently spelled
      // path to it still matches. Without this test a work folder inside the source would be
      // copied into itself, one level deeper with each pass.
      if (st.st_dev == skip.st_dev && st.st_ino == skip.st_ino) continue;
      struct stat existing;
      // A folder that already exists at the target is merged into. Something else under that name
      // is an error that skips this subtree, while the siblings are still copied.
      if (lstat(target.c_str(), &existing) != 0) {
        const int rc = mkdir(target.c_str(), 0770);
        if (rc != 0) {
          std::printf("ERROR: %d Creating subdir: %s\n", rc, target.c_str());
          ok = false;
          continue;
        }
      } else if (!S_ISDIR(existing.st_mode)) {
        std::printf("ERROR: %s exists, but not a directory!\n", target.c_str());
        ok = false;
        continue;
      }
      // The recursive call stands on the left of && so that it runs even after an earlier failure;
      // with the operands swapped, the first failure would stop all later copying.
      ok = copy_tree(source, target, skip) && ok;
    } else if (S_ISREG(st.st_mode)) {
      ok = copy_regular_file(source, target) && ok;
    }
  }
  closedir(dir);
  return ok;
}

// Every regular file below folder, as full paths, sorted.
void list_files(const std::string& folder, std::vector<std::string>& out) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = folder + "/" + name;
    struct stat st;
    // With lstat a symbolic link is neither a folder nor a regular file here, so links are left
    // out and cannot lead the walk into a loop. An entry that cannot be examined is passed over.
    if (lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode))
      list_files(path, out);
    else if (S_ISREG(st.st_mode))
      out.push_back(path);
  }
  closedir(dir);
}

// Asks for the temporary base folder first and falls back to the temporary directory when that
// call gives no positive result. The buffer is copied into the returned string.
std::string temporary_base() {
  char buffer[kTemporaryPathBytes];
  uint32_t size = sizeof(buffer);
  if (f_get_temporary_base(size, buffer) > 0) return buffer;
  f_get_temporary_directory(buffer);
  return buffer;
}

// Whether name ends in the suffix of an image file the build converts.
bool has_image_suffix(const std::string& name) {
  // A slash after the last dot means that the dot belongs to a folder: "a.b/cover" has no suffix
  // and gives false, while "img/Cover.JPG" is lowered to "jpg" and gives true.
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || name.find('/', dot) != std::string::npos) return false;
  std::string suffix = name.substr(dot + 1);
  for (char& c : suffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return suffix == "jpg" || suffix == "jpeg" || suffix == "png" || suffix == "gif" ||
         suffix == "bmp";
}

}  // namespace

// ---- Import ---------------------------------------------------------------------------------

void Import::set_source_filename(const String& path, String::EEncoding encoding) {
  source_ = path;
  // utf8() reads only the selected text of a String, so the whole path is selected again after
  // each change; a partial selection would later yield a cut path.
  source_.select_all();
  if (source_.get_encoding() != String::ENC_UTF8 && !source_.is_empty())
    source_.convert_to_system();
  source_.select_all();
  source_encoding_ = encoding;
}

void Import::remove_work_directory() {
  const std::string folder = utf8(work_directory_);
  if (folder.empty()) return;
  struct stat st;
  // The work folder itself is never a link to be followed.
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  (void)f_remove_work_tree(folder.c_str());  // it prints what it could not remove
}

bool Import::set_work_directory(const String& path, bool from_source) {
  if (from_source) {
    // The build then reads the source where it lies: nothing is copied, and the work folder
    // becomes the folder that holds the source.
    root_file_ = source_;
    FilenameString folder(source_);
    folder.select_path(false);
    work_directory_.copy(folder);
    work_directory_.select_all();
    return true;
  }
  if (path.is_empty()) return f_make_temporary_tavo_name(work_directory_, true);
  work_directory_ = path;
  work_directory_.select_all();
  return true;
}

bool Import::make_output_names(const String& text) {
  if (work_directory_.is_empty() && !set_work_directory(String(), false)) return false;
  FilenameString name(source_);
  name.select_filename(false, false);
  String base_name;
  base_name.copy(name);
  String safe;
  FilenameString::make_filename(base_name, safe, false);
  std::string base = utf8(safe);
  // With the work folder "/w", the base "book", the sub-source "2" and the text ".html", the root
  // file becomes "/w/book-2.html" and the second output "/w/book-2.xml".
  if (!sub_source_.is_empty()) base += "-" + utf8(sub_source_);
  const std::string folder = utf8(work_directory_);
  const std::string root = folder + "/" + base + utf8(text);
  root_file_ = from_utf8(root);
  struct stat st;
  if (lstat(root.c_str(), &st) == 0) {
    chmod(root.c_str(), 0660);
    if (unlink(root.c_str()) != 0) return false;
  }
  second_output_ = from_utf8(folder + "/" + base + ".xml");
  return true;
}

// ---- OCFImport ------------------------------------------------------------------------------

bool OCFImport::make_work_directory() {
  if (dump_) {
    const std::string folder = utf8(source_) + "_dump";
    struct stat st;
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      const int rc = mkdir(folder.c_str(), 0770);
      if (rc != 0) {
        // Nothing could be written into it (and a link there is never
        // followed): unpacking stops here.
        std::printf("ERROR: %d Creating subdir: %s\n", rc, folder.c_str());
        return false;
      }
    }
    work_directory_ = from_utf8(folder);
    return true;
  }
  std::string candidate = temporary_base() + "/tavo-XXXXXX";
  // The size leaves out the terminating zero, so a path of exactly kTemporaryPathBytes characters
  // is already one too long and is refused.
  if (candidate.size() >= kTemporaryPathBytes) {
    std::printf("ERROR: %d Creating subdir: %s\n", -1, candidate.c_str());
    return false;
  }
  // Declared before mkdtemp and alive until the return, so that its scope covers both the creation
  // of the folder and its registration with f_track_temporary.
  const TemporaryCreation creation;
  // mkdtemp replaces the X characters in place; from here on candidate is the name of the real
  // folder, which is what gets tracked and stored.
  if (!mkdtemp(candidate.data())) {
    std::printf("ERROR: %d Creating subdir: %s\n", -1, candidate.c_str());
    return false;
  }
  f_track_temporary(candidate.c_str());
  work_directory_ = from_utf8(candidate);
  return true;
}

bool OCFImport::unpack() {
  root_file_.empty();
  zip_file_type_ = kZipFileTypeNone;
  if (!make_work_directory()) return false;
  // The path is put into canonical form before the detector and the file list are made from it, so
  // that both work with the same spelling of the folder.
  FilenameString canonical(work_directory_);
  canonical.canonize_path();
  work_directory_.copy(canonical);
  work_directory_.select_all();
  std::unique_ptr<CompressedFileType> detector =
      f_make_file_type_detector(source_, work_directory_);
  if (!detector) return false;
  const std::string folder = utf8(work_directory_);
  const std::string source = utf8(source_);
  bool extracted = true;
  if (f_path_is_directory(source_)) {
    struct stat work;
    // The identity of the work folder is taken after it was made, for copy_tree to leave it out
    // when it lies below the source.
    if (lstat(folder.c_str(), &work) != 0) return false;
    copy_tree(source, folder, work);
    std::vector<std::string> files;
    list_files(folder, files);
    // readdir gives no fixed order. Sorting makes the order in which the detector sees the files,
    // and so the choice of the root file, the same on each run.
    std::sort(files.begin(), files.end());
    // A refused file (a second root file) ends the listing, as it ends an extraction.
    for (const std::string& file : files)
      if (!detector->check_file(from_utf8(file), true)) break;
  } else {
    ZipArchive archive;
    if (archive.open_file(source))
      // An entry that failed leaves the book incomplete: the unpacking fails.
      extracted = archive.extract_all(folder, detector.get()) == ZipArchive::Result::kDone;
    image_files_.clear();
    for (const std::string& name : archive.extracted())
      if (has_image_suffix(name)) image_files_.push_back(folder + "/" + name);
  }
  root_file_ = detector->get_root_file();
  root_file_.select_all();
  zip_file_type_ = detector->get_zip_file_type();
  // Both conditions are needed: a root file may have been found before a later entry failed, and a
  // complete extraction may hold no root file. The members are set in either case.
  return extracted && !root_file_.is_empty();
}

bool OCFImport::remove_temporary_files() {
  const std::string folder = utf8(work_directory_);
  if (folder.empty()) return true;
  struct stat st;
  // A folder that is already gone counts as removed, so a second call succeeds. A path that now
  // names something other than a folder, a link included, is left alone and gives false.
  if (lstat(folder.c_str(), &st) != 0) return true;
  if (!S_ISDIR(st.st_mode)) return false;
  return f_remove_work_tree(folder.c_str());
}
