// Zip archives through minizip's reading calls, and their extraction.
#include "converter/importers/ZipArchive.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include "Foundation/Error.h"
#include "converter/importers/CompressedFileType.h"
#include "converter/importers/ImportText.h"

namespace {

constexpr Error::EWarningCode kWarnEntryOutside = 14227;
constexpr Error::EWarningCode kWarnEntryTwice = 14228;
// General-purpose flag bit 11: the name is UTF-8.
constexpr uLong kZipFlagUtf8 = 0x800;
constexpr uLong kZipMethodStored = 0;
constexpr uLong kZipMethodDeflated = 8;

// Code points of the bytes 0x80 to 0xFF in code page 437, the encoding of
// entry names written without the UTF-8 flag.
constexpr uint16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

void append_utf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool is_utf8(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    size_t more = 0;
    uint32_t value = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      more = 1;
      value = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      more = 2;
      value = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      more = 3;
      value = c & 0x07;
    } else {
      return false;
    }
    if (i + more >= text.size()) return false;
    for (size_t k = 1; k <= more; ++k) {
      const unsigned char d = static_cast<unsigned char>(text[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      value = (value << 6) | (d & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF.
    if ((more == 2 && value < 0x800) || (more == 3 && (value < 0x10000 || value > 0x10FFFF)) ||
        (value >= 0xD800 && value <= 0xDFFF))
      return false;
    i += more + 1;
  }
  return true;
}

// Reports warning code with the entry's name as its parameter.
void warn_entry(Error::EWarningCode code, const std::string& name) {
  String text = import_text::from_utf8(is_utf8(name) ? name : f_zip_name_from_cp437(name));
  text.select_all();
  const int id = Error::register_name(text, Error::PERSIST_SHORT);
  Error report;
  report.set_warning(code, id < 0 ? Error::kNoValue : static_cast<uint32_t>(id));
}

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

// Appends a printed line to lines, as printf would format it.
[[gnu::format(printf, 2, 3)]] void add_line(std::string& lines, const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (n > 0) {
    const size_t at = lines.size();
    lines.resize(at + static_cast<size_t>(n) + 1);
    std::vsnprintf(lines.data() + at, static_cast<size_t>(n) + 1, format, again);
    lines.resize(at + static_cast<size_t>(n));
  }
  va_end(again);
}

// Creates the folders of relative's folder part below folder (mode 0770),
// noting each one made in made. False, with the line added to lines, when
// one exists as something else than a real folder (a link to a folder
// counts as something else) or is the name of a file written before
// (files_before: relative names).
bool make_parent_folders(const std::string& folder, const std::string& relative,
                         const std::set<std::string>& files_before, std::string& lines,
                         std::vector<std::string>& made) {
  size_t slash = relative.find('/');
  while (slash != std::string::npos) {
    const std::string path = folder + "/" + relative.substr(0, slash);
    struct stat st;
    const bool exists = lstat(path.c_str(), &st) == 0;
    if (files_before.count(relative.substr(0, slash)) != 0 || (exists && !S_ISDIR(st.st_mode))) {
      add_line(lines, "ERROR: %s exists, but not a directory!\n", path.c_str());
      return false;
    }
    if (!exists) {
      const int rc = mkdir(path.c_str(), 0770);
      if (rc != 0)
        add_line(lines, "ERROR: %d Creating subdir: %s\n", rc, path.c_str());
      else
        made.push_back(path);
    }
    slash = relative.find('/', slash + 1);
  }
  return true;
}

// Reads the regular file at path whole into bytes when it holds 1 to
// kZipReadWholeBytes bytes; false (bytes empty) otherwise.
bool read_archive(const std::string& path, std::vector<uint8_t>& bytes) {
  bytes.clear();
  // Not waiting on a FIFO or a device: those are left to minizip's own reads.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
            static_cast<uint64_t>(st.st_size) <= kZipReadWholeBytes;
  if (ok) {
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t at = 0;
    while (at < bytes.size()) {
      const ssize_t n = read(fd, bytes.data() + at, bytes.size() - at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      at += static_cast<size_t>(n);
    }
    // A file that changed size meanwhile is read by minizip as it is now.
    ok = at == bytes.size();
  }
  ::close(fd);
  if (!ok) bytes.clear();
  return ok;
}

}  // namespace

std::string f_zip_name_from_cp437(const std::string& name) {
  std::string out;
  out.reserve(name.size() * 2);
  for (const char c : name) {
    const unsigned char b = static_cast<unsigned char>(c);
    append_utf8(out, b < 0x80 ? b : kCp437High[b - 0x80]);
  }
  return out;
}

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
  // The archive read whole lets minizip find every entry's header and data
  // in memory instead of seeking and reading the file for each.
  std::vector<uint8_t> bytes;
  if (read_archive(path, bytes)) {
    owned_ = std::move(bytes);
    if (open_block(owned_.data(), owned_.size())) return true;
    owned_ = std::vector<uint8_t>();
    return false;
  }
  handle_ = unzOpen64(path.c_str());
  return handle_ != nullptr;
}

bool ZipArchive::open_memory(const uint8_t* data, size_t size) {
  close();
  owned_ = std::vector<uint8_t>();
  return open_block(data, size);
}

bool ZipArchive::open_block(const uint8_t* data, size_t size) {
  memory_.data = data;
  memory_.size = size;
  handle_ = open_memory_handle();
  if (handle_ == nullptr) memory_ = MemoryFile();
  return handle_ != nullptr;
}

void* ZipArchive::open_memory_handle() {
  zlib_filefunc64_def functions{};
  functions.zopen64_file = memory_open;
  functions.zread_file = memory_read;
  functions.zwrite_file = memory_write;
  functions.ztell64_file = memory_tell;
  functions.zseek64_file = memory_seek;
  functions.zclose_file = memory_close;
  functions.zerror_file = memory_error;
  functions.opaque = &memory_;
  return unzOpen2_64("memory", &functions);
}

void ZipArchive::close() {
  if (handle_) unzClose(handle_);
  handle_ = nullptr;
  memory_ = MemoryFile();
}

// ---- Extraction -------------------------------------------------------------------------------

// One entry as extract_all takes it: the checks, made in archive order,
// decide what is done with it; its data is then written (possibly on
// another thread, see ZipArchive.h); the lines and the warning it gives
// are reported in archive order at the end.
struct ZipArchive::Entry {
  unz64_file_pos position{};
  std::string relative;  // the name written below the folder
  std::string target;
  uint64_t declared = 0;
  uint64_t packed = 1;
  bool listed = false;  // the name counts as extracted
  bool write = false;   // the data is to be written to target
  bool written = false;
  Error::EWarningCode warning = 0;
  std::string warned_name;
  Result result = Result::kDone;
  std::string lines;              // as printed, in order
  std::vector<std::string> made;  // folders made for it, outermost first
  uint64_t total_after = 0;       // the running total once it was written
};

namespace {

// Extraction is shared among this many threads (the caller's among them)
// when the archive is held in memory and its entries to write hold at
// least kZipParallelBytes: inflating is most of an unpacking's time, and
// each entry's data inflates on its own.
constexpr size_t kZipWriteThreads = 3;
constexpr uint64_t kZipParallelBytes = 128 * 1024;

}  // namespace

ZipArchive::Result ZipArchive::plan_current(const std::string& folder, uint64_t total,
                                            std::set<std::string>& seen,
                                            const std::set<std::string>& files, Entry& entry) {
  unz_file_info64 info;
  char name_buffer[kZipNameBuffer];
  int rc = unzGetCurrentFileInfo64(handle_, &info, name_buffer, sizeof(name_buffer), nullptr, 0,
                                   nullptr, 0);
  if (rc != UNZ_OK) {
    add_line(entry.lines, "ERROR: %d with zipfile in unzGetCurrentFileInfo\n", rc);
    return entry.result = Result::kEntryFailed;
  }
  // A name longer than the buffer is refused, never cut; so is one with a
  // zero byte inside (it would name another file).
  if (info.size_filename >= sizeof(name_buffer)) return Result::kDone;
  name_buffer[info.size_filename] = '\0';
  const std::string name(name_buffer);
  if (name.empty()) {
    add_line(entry.lines, "ERROR: Filename is empty! Original: %s\n", name_buffer);
    return entry.result = Result::kEntryFailed;
  }
  if (name.size() != info.size_filename) return Result::kDone;
  if (f_zip_name_is_unsafe(name)) {
    entry.warning = kWarnEntryOutside;
    entry.warned_name = name;
    return Result::kDone;
  }
  // A folder ("a/", or a name whose last component is ".").
  if (is_separator(name.back()) || name == "." ||
      (name.size() >= 2 && name.back() == '.' && is_separator(name[name.size() - 2])))
    return Result::kDone;

  // Names without the UTF-8 flag are code page 437, unless their bytes are
  // UTF-8 already (as many writers leave them).
  std::string relative =
      (info.flag & kZipFlagUtf8) != 0 || is_utf8(name) ? name : f_zip_name_from_cp437(name);
  for (char& c : relative)
    if (c == '\\') c = '/';
  // A second entry of a name would replace the first one's file.
  if (!seen.insert(relative).second) {
    entry.warning = kWarnEntryTwice;
    entry.warned_name = relative;
    return Result::kDone;
  }
  entry.listed = true;
  entry.relative = relative;
  entry.target = folder + "/" + relative;
  if (!make_parent_folders(folder, relative, files, entry.lines, entry.made)) return Result::kDone;

  if (info.compression_method != kZipMethodStored &&
      info.compression_method != kZipMethodDeflated) {
    add_line(entry.lines,
             "ERROR: zip entry %s uses compression method %lu, which is not supported\n",
             relative.c_str(), static_cast<unsigned long>(info.compression_method));
    return entry.result = Result::kEntryFailed;
  }
  entry.declared = info.uncompressed_size;
  entry.packed = info.compressed_size ? info.compressed_size : 1;
  if (entry.declared > kZipMaxTotalBytes - total) {
    add_line(entry.lines, "ERROR: zip archive expands beyond %llu bytes\n",
             static_cast<unsigned long long>(kZipMaxTotalBytes));
    return entry.result = Result::kOverLimit;
  }
  if (entry.declared > kZipRatioFloor && entry.declared / entry.packed > kZipMaxRatio) {
    add_line(entry.lines, "ERROR: zip entry %s expands more than %llu times\n", name.c_str(),
             static_cast<unsigned long long>(kZipMaxRatio));
    return entry.result = Result::kOverLimit;
  }
  if (unzGetFilePos64(handle_, &entry.position) != UNZ_OK) {
    add_line(entry.lines, "ERROR: %d with zipfile in unzOpenCurrentFile\n", UNZ_PARAMERROR);
    return entry.result = Result::kEntryFailed;
  }
  entry.write = true;
  return Result::kDone;
}

void ZipArchive::write_entry(void* handle, uint64_t total, std::vector<char>& buffer,
                             Entry& entry) {
  int rc = unzGoToFilePos64(handle, &entry.position);
  if (rc == UNZ_OK) rc = unzOpenCurrentFile(handle);
  if (rc != UNZ_OK) {
    add_line(entry.lines, "ERROR: %d with zipfile in unzOpenCurrentFile\n", rc);
    entry.result = Result::kEntryFailed;
    return;
  }
  const int fd =
      open(entry.target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0660);
  if (fd < 0) {
    add_line(entry.lines, "ERROR: could not open %s\n", entry.target.c_str());
    unzCloseCurrentFile(handle);
    entry.result = Result::kEntryFailed;
    return;
  }
  Result result = Result::kDone;
  uint64_t written = 0;
  for (;;) {
    const int n = unzReadCurrentFile(handle, buffer.data(), kZipChunkBytes);
    if (n < 0) {
      add_line(entry.lines, "ERROR: %d with zipfile in unzReadCurrentFile\n", n);
      result = Result::kEntryFailed;
      break;
    }
    if (n == 0) break;
    written += static_cast<uint64_t>(n);
    // The sizes of the directory are outside input too: the bytes are
    // counted as they come.
    if (written > entry.declared || static_cast<uint64_t>(n) > kZipMaxTotalBytes - total) {
      add_line(entry.lines, "ERROR: zip archive expands beyond %llu bytes\n",
               static_cast<unsigned long long>(kZipMaxTotalBytes));
      result = Result::kOverLimit;
      break;
    }
    total += static_cast<uint64_t>(n);
    if (write(fd, buffer.data(), static_cast<size_t>(n)) != n) {
      add_line(entry.lines, "ERROR: in writing extracted file\n");
      result = Result::kEntryFailed;
      break;
    }
  }
  ::close(fd);
  rc = unzCloseCurrentFile(handle);
  if (result == Result::kDone && rc != UNZ_OK) {
    // A checksum that does not match: the bytes written are not the entry's.
    add_line(entry.lines, "ERROR: %d with zipfile in unzCloseCurrentFile\n", rc);
    result = Result::kEntryFailed;
  }
  // A file that did not come out whole is not left for the build.
  if (result != Result::kDone) unlink(entry.target.c_str());
  entry.result = result;
  entry.written = result == Result::kDone;
  entry.total_after = total;
}

ZipArchive::Result ZipArchive::finish_entry(Entry& entry, CompressedFileType* detector) {
  if (!entry.lines.empty()) std::fputs(entry.lines.c_str(), stdout);
  if (entry.warning != 0) warn_entry(entry.warning, entry.warned_name);
  if (entry.listed) extracted_.insert(entry.relative);
  if (entry.result != Result::kDone) return entry.result;
  if (entry.written && detector &&
      !detector->check_file(import_text::from_utf8(entry.target), false))
    return Result::kEntryFailed;
  return Result::kDone;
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
  extracted_.clear();
  if (unzGoToFirstFile(handle_) != UNZ_OK) return Result::kDone;
  if (memory_.data != nullptr) {
    Result parallel = Result::kDone;
    if (extract_in_parallel(folder, detector, parallel)) return parallel;
    if (unzGoToFirstFile(handle_) != UNZ_OK) return Result::kDone;
  }
  std::set<std::string> seen;
  std::set<std::string> files;
  std::vector<char> buffer(kZipChunkBytes);
  uint64_t total = 0;
  uint64_t entries = 0;
  for (;;) {
    Entry entry;
    // The count of the central directory may lie: the entries are counted.
    if (++entries > kZipMaxEntries) {
      std::printf("ERROR: zip archive holds more than %llu entries\n",
                  static_cast<unsigned long long>(kZipMaxEntries));
      return Result::kOverLimit;
    }
    if (plan_current(folder, total, seen, files, entry) == Result::kDone && entry.write) {
      files.insert(entry.relative);
      write_entry(handle_, total, buffer, entry);
      if (entry.written) total = entry.total_after;
    }
    const Result result = finish_entry(entry, detector);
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

bool ZipArchive::extract_in_parallel(const std::string& folder, CompressedFileType* detector,
                                     Result& result) {
  // Only when the entries together declare no more than the limit: each
  // entry's data is then bounded by its own declared size alone, whatever
  // the entries before it held, and the entries can be written in any
  // order with the results archive order would give.
  uint64_t declared = 0;
  uint64_t packed = 0;
  uint64_t entries = 0;
  for (int rc = UNZ_OK; rc != UNZ_END_OF_LIST_OF_FILE; rc = unzGoToNextFile(handle_)) {
    unz_file_info64 info;
    if (rc != UNZ_OK || ++entries > kZipMaxEntries ||
        unzGetCurrentFileInfo64(handle_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        info.uncompressed_size > kZipMaxTotalBytes - declared)
      return false;
    declared += info.uncompressed_size;
    packed += info.compressed_size;
  }
  if (packed < kZipParallelBytes || entries < 2 || unzGoToFirstFile(handle_) != UNZ_OK)
    return false;

  // The checks, in archive order, up to the first entry that fails.
  std::vector<Entry> plan;
  std::set<std::string> seen;
  std::set<std::string> files;
  uint64_t total = 0;
  for (int rc = UNZ_OK;;) {
    plan.emplace_back();
    Entry& entry = plan.back();
    if (plan_current(folder, total, seen, files, entry) != Result::kDone) break;
    if (entry.write) {
      files.insert(entry.relative);
      total += entry.declared;
    }
    rc = unzGoToNextFile(handle_);
    if (rc == UNZ_END_OF_LIST_OF_FILE) break;
    if (rc != UNZ_OK) {
      plan.emplace_back();
      add_line(plan.back().lines, "ERROR: %d with zipfile in unzGoToNextFile\n", rc);
      plan.back().result = Result::kEntryFailed;
      break;
    }
  }

  // The data, the largest entries first, on a few threads that each read
  // the archive through a handle of their own.
  std::vector<size_t> order;
  for (size_t i = 0; i < plan.size(); ++i)
    if (plan[i].write) order.push_back(i);
  std::stable_sort(order.begin(), order.end(),
                   [&plan](size_t a, size_t b) { return plan[a].packed > plan[b].packed; });
  std::atomic<size_t> next{0};
  // Entries after the first one known to fail are never reported: they
  // are not written.
  std::atomic<size_t> first_failed{plan.size()};
  const auto write_next = [&](void* handle) {
    std::vector<char> buffer(kZipChunkBytes);
    for (size_t k = next++; k < order.size(); k = next++) {
      const size_t i = order[k];
      if (i > first_failed.load()) continue;
      write_entry(handle, 0, buffer, plan[i]);
      if (plan[i].result != Result::kDone) {
        size_t seen_first = first_failed.load();
        while (i < seen_first && !first_failed.compare_exchange_weak(seen_first, i)) {
        }
      }
    }
  };
  std::vector<std::thread> helpers;
  for (size_t t = 1; t < std::min(kZipWriteThreads, order.size()); ++t) {
    try {
      helpers.emplace_back([this, &write_next] {
        void* handle = open_memory_handle();
        if (handle == nullptr) return;  // the other threads take its share
        write_next(handle);
        unzClose(handle);
      });
    } catch (const std::system_error&) {
      break;
    }
  }
  write_next(handle_);
  for (std::thread& helper : helpers) helper.join();

  // Reported in archive order; what the entries after a failed one left
  // is taken back, as if they had never been reached.
  size_t at = 0;
  result = Result::kDone;
  for (; at < plan.size(); ++at) {
    result = finish_entry(plan[at], detector);
    if (result != Result::kDone) break;
  }
  for (size_t i = plan.size(); i-- > at + 1;) {
    if (plan[i].written) unlink(plan[i].target.c_str());
    for (auto made = plan[i].made.rbegin(); made != plan[i].made.rend(); ++made)
      rmdir(made->c_str());
  }
  return true;
}
