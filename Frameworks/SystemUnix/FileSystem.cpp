// The file-system layer: sizes, folders, copies and absolute paths.
#include "SystemUnix/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <string.h>  // memrchr
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "Foundation/Memory.h"
#include "SystemUnix/RawFile.h"
#include "SystemUnix/TemporaryCleanup.h"
#include "Unicode/NameForms.h"
#include "Unicode/Utf8Text.h"

namespace {

#ifdef FRAMEWORK_CONVERTER
constexpr mode_t kFolderMode = 0775;
#else
constexpr mode_t kFolderMode = 0755;
#endif

// Permission bits a copy carries over: read, write and execute for all,
// and the sticky bit; never set-user-id or set-group-id.
constexpr mode_t kCopiedModeBits = 01777;
constexpr size_t kCopyChunk = 64 * 1024;
// File capabilities grant privileges, like set-user-id: not carried over.
constexpr char kCapabilityAttribute[] = "security.capability";

// Fills name with the NUL-terminated bytes that the system receives for
// the selected text of path (see FileSystem.h); false when there are none.
bool system_path(const String& path, String& name) {
  name.copy(path);
  if (name.get_error() != 0 || name.is_empty()) return false;
  const String::EEncoding enc = name.get_encoding();
  if (enc != String::ENC_UTF8 && enc != String::ENC_ASCII7 && enc != String::ENC_NONE &&
      !name.convert_to_system())
    return false;
  if (std::memchr(name.get_buffer(), 0, name.nb_bytes()) != nullptr) return false;
  return name.to_char() != nullptr;
}

// A file descriptor closed when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now; false when the system reports an error (a write that
  // could not be completed may only show here).
  bool close_now() {
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 || close(fd) == 0;
  }

 private:
  int fd_;
};

// A block from f_alloc, freed when it goes out of scope.
class Block {
 public:
  explicit Block(size_t size) : bytes_(static_cast<char*>(f_alloc(size))) {}
  ~Block() { f_free(bytes_); }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  char* get() const { return bytes_; }

 private:
  char* bytes_;
};

bool write_all(int fd, const char* bytes, size_t n) {
  while (n > 0) {
    const ssize_t done = write(fd, bytes, n);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    bytes += done;
    n -= static_cast<size_t>(done);
  }
  return true;
}

bool copy_data(int in, int out) {
  Block buffer(kCopyChunk);
  if (buffer.get() == nullptr) return false;
  for (;;) {
    const ssize_t got = read(in, buffer.get(), kCopyChunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    if (!write_all(out, buffer.get(), static_cast<size_t>(got))) return false;
  }
}

// Errors of fsetxattr that mean the copy itself failed, rather than that
// this attribute cannot live on the target (unsupported there, or in a
// namespace the process may not write).
bool is_storage_failure(int error) {
  return error == ENOSPC || error == EDQUOT || error == EIO;
}

// Copies the extended attributes of in to out. A file system without them
// on either side copies nothing and succeeds; false only when memory runs
// out or the target's storage fails.
bool copy_attributes(int in, int out) {
  const ssize_t list_size = flistxattr(in, nullptr, 0);
  if (list_size <= 0) return true;
  Block names(static_cast<size_t>(list_size));
  if (names.get() == nullptr) return false;
  const ssize_t listed = flistxattr(in, names.get(), static_cast<size_t>(list_size));
  if (listed <= 0) return true;  // the list changed meanwhile; nothing dependable to copy
  for (ssize_t at = 0; at < listed;) {
    const char* name = names.get() + at;
    const size_t length = strnlen(name, static_cast<size_t>(listed - at));
    at += static_cast<ssize_t>(length) + 1;
    if (std::strcmp(name, kCapabilityAttribute) == 0) continue;
    const ssize_t value_size = fgetxattr(in, name, nullptr, 0);
    if (value_size < 0) continue;
    Block value(value_size > 0 ? static_cast<size_t>(value_size) : 1);
    if (value.get() == nullptr) return false;
    const ssize_t got = fgetxattr(in, name, value.get(), static_cast<size_t>(value_size));
    if (got < 0) continue;
    if (fsetxattr(out, name, value.get(), static_cast<size_t>(got), 0) != 0 &&
        is_storage_failure(errno))
      return false;
  }
  return true;
}

// Creates an empty private file beside target (in the same folder, so that
// it can be renamed over target); its name goes to temp_name.
int create_beside(const String& target, String& temp_name) {
  static const char kPattern[] = ".copy-XXXXXX";
  const char* bytes = target.to_charnz();
  const char* slash = static_cast<const char*>(memrchr(bytes, '/', target.nb_bytes()));
  const uint32_t folder = slash ? static_cast<uint32_t>(slash - bytes) + 1 : 0;
  temp_name.copy(bytes, folder, String::ENC_ASCII7);  // raw bytes, kept as they are
  temp_name.concat(kPattern, sizeof(kPattern) - 1, String::ENC_ASCII7);
  char* pattern = temp_name.to_char();
  if (temp_name.get_error() != 0 || pattern == nullptr) return -1;
  // Recorded as it is made: a run stopped by a termination signal during
  // the copy leaves no partial copy beside the target.
  return f_make_tracked_temporary_file(pattern);
}

// Fills the open file out from in: data, attributes, permission bits and
// times, in that order (the times last, as every earlier step changes
// them; the attributes before the permissions, which may forbid writing
// them).
bool fill_copy(int in, const struct stat& info, Descriptor& out) {
  if (!copy_data(in, out.get())) return false;
  if (!copy_attributes(in, out.get())) return false;
  if (fchmod(out.get(), info.st_mode & kCopiedModeBits) != 0) return false;
  const struct timespec times[2] = {info.st_atim, info.st_mtim};
  if (futimens(out.get(), times) != 0) return false;
  return out.close_now();
}

}  // namespace

bool f_get_file_size(const String& path, uint32_t& size) {
  size = 0;
  String name;
  if (!system_path(path, name)) return false;
  struct stat info;
#ifdef FRAMEWORK_CONVERTER
  DIR* here = opendir(".");
  if (here == nullptr) return false;
  closedir(here);
  if (stat(name.to_char(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  // Opened without waiting: the name may have become a FIFO since.
  const int fd = f_open_regular_file(name.to_char(), O_RDONLY);
  FILE* file = fd < 0 ? nullptr : fdopen(fd, "rb");
  if (file == nullptr) {
    if (fd >= 0) ::close(fd);
    return false;
  }
  const off_t length = fseeko(file, 0, SEEK_END) == 0 ? ftello(file) : -1;
  std::fclose(file);
  if (length <= 0) return false;
  size = static_cast<uint32_t>(length);
  return true;
#else
  if (stat(name.to_char(), &info) != 0) return false;
  size = static_cast<uint32_t>(info.st_size);
  return true;
#endif
}

bool f_is_nonempty_regular_file(const String& path, uint32_t& size) {
  size = 0;
  String name;
  if (!system_path(path, name)) return false;
  struct stat info;
  if (stat(name.to_char(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) return false;
  size = static_cast<uint32_t>(info.st_size);
  return true;
}

bool f_create_directory(const String& path) {
  String name;
  return system_path(path, name) && mkdir(name.to_char(), kFolderMode) == 0;
}

bool f_copy_file(const String& source, const String& target) {
  String from;
  String to;
  if (!system_path(source, from) || !system_path(target, to)) return false;

  // O_NONBLOCK keeps a FIFO from blocking the open; it is refused below.
  Descriptor in(open(from.to_char(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat info;
  if (in.get() < 0 || fstat(in.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  const int flags = fcntl(in.get(), F_GETFL);
  if (flags < 0 || fcntl(in.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return false;

  String temp_name;
  Descriptor out(create_beside(to, temp_name));
  if (out.get() < 0) return false;
  if (fill_copy(in.get(), info, out) && rename(temp_name.to_char(), to.to_char()) == 0) {
    f_untrack_temporary(temp_name.to_char());
    return true;
  }
  out.close_now();
  unlink(temp_name.to_char());
  f_untrack_temporary(temp_name.to_char());
  return false;
}

bool f_is_absolute_file_name(const String& path) {
  if (path.selected_empty() || path.get_selection_start() >= path.nb_bytes()) return false;
  Error local;
  uint8_t length = 0;
  return path.read_current_char(static_cast<int32_t>(path.get_selection_start()), length, local) ==
         '/';
}

namespace {

bool exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// The entry of folder whose composed name equals wanted (composed), or "".
std::string entry_in_any_form(const std::string& folder, const std::string& wanted) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return std::string();
  std::string found;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (f_composed_utf8(name) == wanted) {
      found = name;
      break;
    }
  }
  closedir(dir);
  return found;
}

}  // namespace

bool f_find_file_in_any_form(const String& path, String& found) {
  String name;
  if (!system_path(path, name)) return false;
  const std::string whole(name.to_char(), name.nb_bytes());
  if (exists(whole)) {
    found = f_string_from_utf8(whole);
    return true;
  }
  // Step by step from the start: "" (the root or the current folder) and
  // each component after a "/".
  std::string built;
  size_t at = 0;
  if (!whole.empty() && whole[0] == '/') at = 1;
  built = whole.substr(0, at);
  while (at <= whole.size()) {
    const size_t slash = whole.find('/', at);
    const size_t end = slash == std::string::npos ? whole.size() : slash;
    const std::string step = whole.substr(at, end - at);
    if (!step.empty()) {
      std::string next = built + step;
      if (!exists(next)) {
        const std::string folder = built.empty()  ? std::string(".")
                                   : built == "/" ? built
                                                  : built.substr(0, built.size() - 1);
        const std::string entry = entry_in_any_form(folder, f_composed_utf8(step));
        if (entry.empty()) return false;
        next = built + entry;
      }
      built = next;
    }
    if (slash == std::string::npos) break;
    built += '/';
    at = slash + 1;
  }
  found = f_string_from_utf8(built);
  return true;
}
