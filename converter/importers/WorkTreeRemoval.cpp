// Removal of a work folder tree (f_remove_work_tree, see Import.h).
//
// Every folder is opened below its parent's descriptor without following
// links, and its entries are removed by name relative to it: no entry is
// looked up from the root again, and a link is removed as a link.
//
// An unpacked book may hold thousands of files in one folder. Removing a
// file is mostly the file system's own work on its inode, done outside the
// folder's lock, so a large folder is shared among a few threads; the
// folders themselves go one by one, children before parents.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "SystemUnix/TemporaryCleanup.h"
#include "converter/importers/Import.h"

namespace {

// A folder with fewer files is emptied by the calling thread alone: a
// thread costs more to start than such a folder takes to empty.
constexpr size_t kFilesPerThread = 128;
constexpr size_t kMaxThreads = 4;

struct Listing {
  std::vector<std::string> files;    // also links and every other non-folder
  std::vector<std::string> folders;  // real folders, never links
  bool ok = true;                    // false: an entry could not be examined
};

// Lists the open folder fd (it takes fd over).
Listing list_folder(int fd) {
  Listing listing;
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    close(fd);
    listing.ok = false;
    return listing;
  }
  while (const dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    bool folder = entry->d_type == DT_DIR;
    if (entry->d_type == DT_UNKNOWN) {
      struct stat st;
      if (fstatat(dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        listing.ok = false;
        break;
      }
      folder = S_ISDIR(st.st_mode);
    }
    (folder ? listing.folders : listing.files).emplace_back(name);
  }
  closedir(dir);
  return listing;
}

// Unlinks the files below folder fd; gives the index of the first that
// could not be removed, or files.size().
size_t unlink_files(int fd, const std::vector<std::string>& files) {
  const size_t count = files.size();
  std::atomic<size_t> first_failed{count};
  auto note_failure = [&first_failed](size_t i) {
    size_t seen = first_failed.load();
    while (i < seen && !first_failed.compare_exchange_weak(seen, i)) {
    }
  };
  const size_t threads = std::min(kMaxThreads, std::max<size_t>(1, count / kFilesPerThread));
  if (threads == 1) {
    for (size_t i = 0; i < count; ++i)
      if (unlinkat(fd, files[i].c_str(), 0) != 0) {
        note_failure(i);
        break;
      }
    return first_failed.load();
  }
  // Each thread takes every threads-th file, so that none waits for another.
  auto share = [&](size_t from) {
    for (size_t i = from; i < count; i += threads)
      if (unlinkat(fd, files[i].c_str(), 0) != 0) note_failure(i);
  };
  std::vector<std::thread> helpers;
  helpers.reserve(threads - 1);
  for (size_t t = 1; t < threads; ++t) {
    try {
      helpers.emplace_back(share, t);
    } catch (...) {
      // No thread to spare: this thread takes that share too.
      share(t);
    }
  }
  share(0);
  for (std::thread& helper : helpers) helper.join();
  return first_failed.load();
}

// Empties the folder fd (taken over), whose path is path; prints the first
// failure and gives false then.
bool empty_folder(int fd, const std::string& path) {
  const int list_fd = dup(fd);
  if (list_fd < 0) {
    close(fd);
    std::printf("ERROR: could not remove directory %s\n", path.c_str());
    return false;
  }
  const Listing listing = list_folder(list_fd);
  bool ok = listing.ok;
  if (ok) {
    const size_t failed = unlink_files(fd, listing.files);
    if (failed < listing.files.size()) {
      std::printf("ERROR: could not remove file %s/%s\n", path.c_str(),
                  listing.files[failed].c_str());
      ok = false;
    }
  }
  for (size_t i = 0; ok && i < listing.folders.size(); ++i) {
    const std::string& name = listing.folders[i];
    const std::string child = path + "/" + name;
    const int child_fd = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // A folder that cannot be opened counts as removed (its parent then
    // stays, and says so).
    if (child_fd < 0) continue;
    if (!empty_folder(child_fd, child)) {
      ok = false;
    } else if (unlinkat(fd, name.c_str(), AT_REMOVEDIR) != 0) {
      std::printf("ERROR: could not remove directory %s\n", child.c_str());
      ok = false;
    } else {
      f_untrack_temporary(child.c_str());
    }
  }
  close(fd);
  return ok;
}

}  // namespace

bool f_remove_work_tree(const char* path) {
  const int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return true;
  if (!empty_folder(fd, path)) return false;
  if (rmdir(path) != 0) {
    std::printf("ERROR: could not remove directory %s\n", path);
    return false;
  }
  f_untrack_temporary(path);
  return true;
}
