// Zip archives through minizip's reading calls, and their extraction.
#include "converter/importers/ZipArchive.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "converter/importers/CompressedFileType.h"
#include "converter/importers/ImportText.h"

namespace {

// ---- minizip over a memory block ------------------------------------------------------

struct MemoryCursor {
  const uint8_t* data;
  size_t size;
  size_t position;
};

voidpf ZCALLBACK memory_open(voidpf opaque, const void*, int mode) {
  if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
  const ZipArchive::MemoryFile* block = static_cast<const ZipArchive::MemoryFile*>(opaque);
  return new MemoryCursor{block->data, block->size, 0};
}

uLong ZCALLBACK memory_read(voidpf, voidpf stream, void* buffer, uLong size) {
  MemoryCursor* cursor = static_cast<MemoryCursor*>(stream);
  const size_t left = cursor->size - cursor->position;
  const size_t n = size < left ? size : left;
  if (n) std::memcpy(buffer, cursor->data + cursor->position, n);
  cursor->position += n;
  return static_cast<uLong>(n);
}

uLong ZCALLBACK memory_write(voidpf, voidpf, const void*, uLong) {
  return 0;
}

ZPOS64_T ZCALLBACK memory_tell(voidpf, voidpf stream) {
  return static_cast<MemoryCursor*>(stream)->position;
}

long ZCALLBACK memory_seek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  MemoryCursor* cursor = static_cast<MemoryCursor*>(stream);
  uint64_t base = 0;
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
      base = 0;
      break;
    case ZLIB_FILEFUNC_SEEK_CUR:
      base = cursor->position;
      break;
    case ZLIB_FILEFUNC_SEEK_END:
      base = cursor->size;
      break;
    default:
      return -1;
  }
  if (offset > cursor->size || base > cursor->size - offset) return -1;
  cursor->position = static_cast<size_t>(base + offset);
  return 0;
}

int ZCALLBACK memory_close(voidpf, voidpf stream) {
  delete static_cast<MemoryCursor*>(stream);
  return 0;
}

int ZCALLBACK memory_error(voidpf, voidpf) {
  return 0;
}

// ---- Paths ------------------------------------------------------------------------------------

bool is_separator(char c) {
  return c == '/' || c == '\\';
}

// Creates the folders of target's folder part below folder (mode 0770).
// False, with the line printed, when one exists as something else than a
// real folder (a link to a folder counts as something else).
bool make_parent_folders(const std::string& folder, const std::string& relative) {
  size_t slash = relative.find('/');
  while (slash != std::string::npos) {
    const std::string path = folder + "/" + relative.substr(0, slash);
    struct stat st;
    if (lstat(path.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) {
        std::printf("ERROR: %s exists, but not a directory!\n", path.c_str());
        return false;
      }
    } else {
      const int rc = mkdir(path.c_str(), 0770);
      if (rc != 0) std::printf("ERROR: %d Creating subdir: %s\n", rc, path.c_str());
    }
    slash = relative.find('/', slash + 1);
  }
  return true;
}

}  // namespace

bool f_zip_name_is_unsafe(const std::string& name) {
  if (name.empty()) return false;
  if (is_separator(name[0])) return true;
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
    return true;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = start;
    while (end < name.size() && !is_separator(name[end])) ++end;
    if (end - start == 2 && name[start] == '.' && name[start + 1] == '.') return true;
    start = end + 1;
  }
  return false;
}

bool ZipArchive::open_file(const std::string& path) {
  close();
  handle_ = unzOpen64(path.c_str());
  return handle_ != nullptr;
}

bool ZipArchive::open_memory(const uint8_t* data, size_t size) {
  close();
  memory_.data = data;
  memory_.size = size;
  zlib_filefunc64_def functions{};
  functions.zopen64_file = memory_open;
  functions.zread_file = memory_read;
  functions.zwrite_file = memory_write;
  functions.ztell64_file = memory_tell;
  functions.zseek64_file = memory_seek;
  functions.zclose_file = memory_close;
  functions.zerror_file = memory_error;
  functions.opaque = &memory_;
  handle_ = unzOpen2_64("memory", &functions);
  return handle_ != nullptr;
}

void ZipArchive::close() {
  if (handle_) unzClose(handle_);
  handle_ = nullptr;
}

ZipArchive::Result ZipArchive::extract_all(const std::string& folder,
                                           CompressedFileType* detector) {
  if (!handle_) return Result::kEntryFailed;
  unz_global_info64 info;
  int rc = unzGetGlobalInfo64(handle_, &info);
  if (rc != UNZ_OK) {
    std::printf("ERROR: %d with zipfile in unzGetGlobalInfo \n", rc);
    return Result::kEntryFailed;
  }
  if (info.number_entry > kZipMaxEntries) {
    std::printf("ERROR: zip archive holds more than %llu entries\n",
                static_cast<unsigned long long>(kZipMaxEntries));
    return Result::kOverLimit;
  }
  if (unzGoToFirstFile(handle_) != UNZ_OK) return Result::kDone;
  uint64_t total = 0;
  uint64_t entries = 0;
  for (;;) {
    // The count of the central directory may lie: the entries are counted.
    if (++entries > kZipMaxEntries) {
      std::printf("ERROR: zip archive holds more than %llu entries\n",
                  static_cast<unsigned long long>(kZipMaxEntries));
      return Result::kOverLimit;
    }
    const Result result = extract_current(folder, detector, total);
    if (result != Result::kDone) return result;
    rc = unzGoToNextFile(handle_);
    if (rc == UNZ_END_OF_LIST_OF_FILE) break;
    if (rc != UNZ_OK) {
      std::printf("ERROR: %d with zipfile in unzGoToNextFile\n", rc);
      return Result::kEntryFailed;
    }
  }
  return Result::kDone;
}

ZipArchive::Result ZipArchive::extract_current(const std::string& folder,
                                               CompressedFileType* detector, uint64_t& total) {
  unz_file_info64 info;
  char name_buffer[kZipNameBuffer];
  int rc = unzGetCurrentFileInfo64(handle_, &info, name_buffer, sizeof(name_buffer), nullptr, 0,
                                   nullptr, 0);
  if (rc != UNZ_OK) {
    std::printf("ERROR: %d with zipfile in unzGetCurrentFileInfo\n", rc);
    return Result::kEntryFailed;
  }
  // A name longer than the buffer is refused, never cut; so is one with a
  // zero byte inside (it would name another file).
  if (info.size_filename >= sizeof(name_buffer)) return Result::kDone;
  name_buffer[info.size_filename] = '\0';
  const std::string name(name_buffer);
  if (name.empty()) {
    std::printf("ERROR: Filename is empty! Original: %s\n", name_buffer);
    return Result::kEntryFailed;
  }
  if (name.size() != info.size_filename || f_zip_name_is_unsafe(name)) return Result::kDone;
  // A folder ("a/", or a name whose last component is ".").
  if (is_separator(name.back()) || name == "." ||
      (name.size() >= 2 && name.back() == '.' && is_separator(name[name.size() - 2])))
    return Result::kDone;

  std::string relative = name;
  for (char& c : relative)
    if (c == '\\') c = '/';
  const std::string target = folder + "/" + relative;
  if (!make_parent_folders(folder, relative)) return Result::kDone;

  rc = unzOpenCurrentFile(handle_);
  if (rc != UNZ_OK) {
    std::printf("ERROR: %d with zipfile in unzOpenCurrentFile\n", rc);
    return Result::kEntryFailed;
  }
  const uint64_t declared = info.uncompressed_size;
  const uint64_t packed = info.compressed_size ? info.compressed_size : 1;
  if (declared > kZipMaxTotalBytes - total) {
    std::printf("ERROR: zip archive expands beyond %llu bytes\n",
                static_cast<unsigned long long>(kZipMaxTotalBytes));
    unzCloseCurrentFile(handle_);
    return Result::kOverLimit;
  }
  if (declared > kZipRatioFloor && declared / packed > kZipMaxRatio) {
    std::printf("ERROR: zip entry %s expands more than %llu times\n", name.c_str(),
                static_cast<unsigned long long>(kZipMaxRatio));
    unzCloseCurrentFile(handle_);
    return Result::kOverLimit;
  }
  const int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0660);
  if (fd < 0) {
    std::printf("ERROR: could not open %s\n", target.c_str());
    unzCloseCurrentFile(handle_);
    return Result::kEntryFailed;
  }
  std::vector<char> buffer(kZipChunkBytes);
  Result result = Result::kDone;
  uint64_t written = 0;
  for (;;) {
    const int n = unzReadCurrentFile(handle_, buffer.data(), kZipChunkBytes);
    if (n < 0) {
      std::printf("ERROR: %d with zipfile in unzReadCurrentFile\n", n);
      result = Result::kEntryFailed;
      break;
    }
    if (n == 0) break;
    written += static_cast<uint64_t>(n);
    // The sizes of the directory are outside input too: the bytes are
    // counted as they come.
    if (written > declared || static_cast<uint64_t>(n) > kZipMaxTotalBytes - total) {
      std::printf("ERROR: zip archive expands beyond %llu bytes\n",
                  static_cast<unsigned long long>(kZipMaxTotalBytes));
      result = Result::kOverLimit;
      break;
    }
    total += static_cast<uint64_t>(n);
    if (write(fd, buffer.data(), static_cast<size_t>(n)) != n) {
      std::printf("ERROR: in writing extracted file\n");
      result = Result::kEntryFailed;
      break;
    }
  }
  ::close(fd);
  rc = unzCloseCurrentFile(handle_);
  if (result == Result::kDone && rc != UNZ_OK) {
    // A checksum that does not match: the bytes written are not the entry's.
    std::printf("ERROR: %d with zipfile in unzCloseCurrentFile\n", rc);
    result = Result::kEntryFailed;
  }
  if (result == Result::kOverLimit) unlink(target.c_str());
  if (result != Result::kDone) return result;
  if (detector && !detector->check_file(import_text::from_utf8(target), false))
    return Result::kEntryFailed;
  return Result::kDone;
}
