// Folder listing, copying and removal (see Platform.h).
//
// Every walk examines entries without following symbolic links (fstatat
// with AT_SYMLINK_NOFOLLOW) and opens sub-folders relative to their parent
// with O_NOFOLLOW, so that an entry swapped for a link between the two
// steps is refused rather than followed. Links to folders are never walked:
// a walk therefore visits each real folder of the tree once, and no link
// loop can keep it going.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "SystemUnix/FileSystem.h"
#include "SystemUnix/TemporaryCleanup.h"
#include "converter/startup/Platform.h"
#include "converter/startup/SystemPath.h"

namespace {

constexpr mode_t kFolderMode = 0775;

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

struct MallocFree {
  void operator()(char* p) const { std::free(p); }
};
using RealPath = std::unique_ptr<char, MallocFree>;

// Appends UTF-8 bytes and selects the whole text (copies and the system
// take a String's selection); false when memory ran out.
bool append_bytes(String& text, const void* bytes, size_t n) {
  if (n > UINT32_MAX) return false;
  text.concat(bytes, static_cast<uint32_t>(n), String::ENC_UTF8);
  text.select_all();
  return text.get_error() == 0;
}

bool is_dot_entry(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Opens the sub-folder name of the open folder parent without following a
// link; null when it cannot be opened.
DirHandle open_subfolder(DIR* parent, const char* name) {
  const int fd = openat(dirfd(parent), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return nullptr;
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) close(fd);
  return DirHandle(dir);
}

// True when the real path lies strictly inside the real folder root.
bool lies_inside(const char* real, const char* root) {
  const size_t n = std::strlen(root);
  if (n == 1 && root[0] == '/') return real[0] == '/' && real[1] != '\0';
  return std::strncmp(real, root, n) == 0 && real[n] == '/';
}

// The resolved target of a link when it is a regular file inside the
// folder whose real path is root; null otherwise (outside, dangling,
// looping, or not a regular file).
RealPath link_target_inside(const char* link_path, const char* root) {
  if (root == nullptr) return nullptr;
  RealPath real(realpath(link_path, nullptr));
  struct stat info {};
  if (!real || !lies_inside(real.get(), root) || stat(real.get(), &info) != 0 ||
      !S_ISREG(info.st_mode))
    return nullptr;
  return real;
}

// ---- Removal ---------------------------------------------------------------

// Removes everything inside the open folder dir; false at the first entry
// that cannot be examined or removed.
bool remove_contents(DIR* dir) {
  const int fd = dirfd(dir);
  while (const dirent* entry = readdir(dir)) {
    if (is_dot_entry(entry->d_name)) continue;
    struct stat info {};
    if (fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISDIR(info.st_mode)) {
      DirHandle sub = open_subfolder(dir, entry->d_name);
      if (!sub || !remove_contents(sub.get())) return false;
      sub.reset();
      if (unlinkat(fd, entry->d_name, AT_REMOVEDIR) != 0) return false;
    } else if (unlinkat(fd, entry->d_name, 0) != 0) {
      return false;
    }
  }
  return true;
}

// ---- Listing ---------------------------------------------------------------

struct ListWalk {
  const char* name_pattern;  // must occur in a file's name; "" takes every file
  size_t name_pattern_length;
  RealPath root;  // real path of the listed folder, made when a link is met
  bool root_resolved = false;
  const char* top;  // the folder as the pattern names it
  Storage_d<String>* list;
};

const char* walk_root(ListWalk& walk) {
  if (!walk.root_resolved) {
    walk.root.reset(realpath(walk.top, nullptr));
    walk.root_resolved = true;
  }
  return walk.root.get();
}

bool name_matches(const ListWalk& walk, const char* name) {
  return walk.name_pattern_length == 0 ||
         memmem(name, std::strlen(name), walk.name_pattern, walk.name_pattern_length) != nullptr;
}

void add_path(ListWalk& walk, const String& path) {
  Storage_d<String>& list = *walk.list;
  list[list.nb_elem()].copy(path);
}

// Lists the files of the open folder dir, whose path (ending in "/") is
// folder; sub-folders are walked in turn.
bool walk_folder(ListWalk& walk, DIR* dir, const String& folder) {
  const int fd = dirfd(dir);
  while (const dirent* entry = readdir(dir)) {
    if (is_dot_entry(entry->d_name)) continue;
    struct stat info {};
    if (fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
    String path;
    if (!path.copy(folder.get_buffer(), folder.nb_bytes(), String::ENC_UTF8) ||
        !append_bytes(path, entry->d_name, std::strlen(entry->d_name)))
      return false;
    if (S_ISDIR(info.st_mode)) {
      DirHandle sub = open_subfolder(dir, entry->d_name);
      if (!sub) continue;  // swapped for something else meanwhile, or not readable
      if (!append_bytes(path, "/", 1)) return false;
      walk_folder(walk, sub.get(), path);
    } else if (S_ISREG(info.st_mode)) {
      if (name_matches(walk, entry->d_name)) add_path(walk, path);
    } else if (S_ISLNK(info.st_mode)) {
      if (!name_matches(walk, entry->d_name)) continue;
      const SystemPath link(path);
      if (link.ok() && link_target_inside(link.c_str(), walk_root(walk))) add_path(walk, path);
    }
  }
  return true;
}

// ---- Copying ---------------------------------------------------------------

// Creates the missing folders of target's path below its first base_length
// bytes (which name an existing folder); false when one cannot be made or
// an existing one is not a real folder.
bool make_folders_on_the_way(const char* target, size_t base_length) {
  String folder;
  for (const char* slash = std::strchr(target + base_length + 1, '/'); slash != nullptr;
       slash = std::strchr(slash + 1, '/')) {
    if (!folder.copy(target, static_cast<uint32_t>(slash - target), String::ENC_UTF8)) return false;
    const char* name = folder.to_char();
    if (name == nullptr) return false;
    struct stat info {};
    if (lstat(name, &info) == 0) {
      if (!S_ISDIR(info.st_mode)) return false;
    } else if (mkdir(name, kFolderMode) != 0) {
      return false;
    }
  }
  return true;
}

// Copies the listed file path to target; a link is copied from its real
// file, checked again to lie inside root.
bool copy_one(const String& path, const String& target, const char* root) {
  const SystemPath source(path);
  struct stat info {};
  if (!source.ok() || lstat(source.c_str(), &info) != 0) return false;
  if (!S_ISLNK(info.st_mode)) return S_ISREG(info.st_mode) && f_copy_file(path, target);
  RealPath real = link_target_inside(source.c_str(), root);
  if (!real) return false;
  const String resolved(real.get(), String::ENC_UTF8);
  return resolved.get_error() == 0 && f_copy_file(resolved, target);
}

}  // namespace

bool f_remove_directory(const String& folder) {
  const SystemPath name(folder);
  if (!name.ok()) return false;
  // Without its trailing "/" the last component is the folder itself, so
  // that O_NOFOLLOW refuses a link there ("/" alone is refused).
  uint32_t n = name.size();
  while (n > 0 && name.c_str()[n - 1] == '/') --n;
  String trimmed;
  trimmed.copy(name.c_str(), n, String::ENC_UTF8);
  const char* path = trimmed.to_char();
  if (n == 0 || path == nullptr || trimmed.get_error() != 0) return false;
  const int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* raw = fdopendir(fd);
  if (raw == nullptr) {
    close(fd);
    return false;
  }
  DirHandle dir(raw);
  if (!remove_contents(dir.get())) return false;
  dir.reset();
  if (rmdir(path) != 0) return false;
  f_untrack_temporary(path);
  return true;
}

bool f_list_directory(const String& pattern, Storage_d<String>& list) {
  list.reset_ok();
  list.reset(5);
  const SystemPath name(pattern);
  bool result = true;
  if (name.ok()) {
    const char* text = name.c_str();
    const char* last_slash = std::strrchr(text, '/');
    const size_t folder_length = last_slash ? static_cast<size_t>(last_slash - text) + 1 : 0;
    const char* component = text + folder_length;
    const char* dot = std::strrchr(component, '.');
    String folder;
    folder.copy(text, static_cast<uint32_t>(folder_length), String::ENC_UTF8);
    const char* top = folder.to_char();
    DirHandle dir(top != nullptr ? opendir(top) : nullptr);
    if (dir) {
      ListWalk walk{dot ? dot : "", dot ? std::strlen(dot) : 0, nullptr, false, top, &list};
      result = walk_folder(walk, dir.get(), folder);
    }
  }
  // The spare empty entry that ends every list.
  list[list.nb_elem()].reuse();
  return result && list.get_error() == 0;
}

bool f_list_directory_entries(const String& folder, Storage_d<String>& list) {
  const SystemPath name(folder);
  String pattern;
  if (!name.ok() || !pattern.copy(name.c_str(), name.size(), String::ENC_UTF8) ||
      !append_bytes(pattern, "/*", 2)) {
    list.reset_ok();
    list.reset(5);
    list[list.nb_elem()].reuse();
    return false;
  }
  return f_list_directory(pattern, list);
}

bool f_copy_directory(const String& source, const String& target) {
  if (!f_path_is_directory(source)) return false;
  if (!f_path_is_directory(target) && !f_create_directory(target)) return false;
  Storage_d<String> files;
  bool result = f_list_directory_entries(source, files);
  const SystemPath from(source);
  const SystemPath to(target);
  if (!from.ok() || !to.ok()) return false;
  RealPath root(realpath(from.c_str(), nullptr));
  // Listed paths begin with the source, "/" and then the relative path.
  const uint32_t prefix = from.size() + 1;
  const uint32_t listed = files.nb_elem() > 0 ? files.nb_elem() - 1 : 0;
  for (uint32_t i = 0; i < listed; ++i) {
    const String& path = files[i];
    uint32_t size = 0;
    if (!f_get_file_size(path, size)) continue;  // empty or unreadable: not copied
    if (path.nb_bytes() <= prefix) {
      result = false;
      continue;
    }
    String destination;
    const bool formed =
        destination.copy(to.c_str(), to.size(), String::ENC_UTF8) &&
        append_bytes(destination, "/", 1) &&
        append_bytes(destination, path.get_buffer() + prefix, path.nb_bytes() - prefix);
    const char* text = formed ? destination.to_char() : nullptr;
    if (text == nullptr || !make_folders_on_the_way(text, to.size()) ||
        !copy_one(path, destination, root.get()))
      result = false;
  }
  return result;
}
