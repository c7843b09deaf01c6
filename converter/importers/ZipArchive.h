// Reading a zip archive (minizip) and extracting it into a folder.
//
// Entry names come from outside: an entry is refused (not written, not
// offered to the detector, extraction goes on) when a "/" or "\" separated
// component of its name is "..", when it begins with "/", "\" or a drive
// letter (warning 14227 names it), or when its name does not fit the
// 512-byte name buffer. "\" in names is taken as a folder separator. A name
// without the UTF-8 flag whose bytes are no UTF-8 is read as code page 437.
// A name met a second time is not extracted again (warning 14228). Folders
// on the way are created (mode 0770) and must be real folders; targets are
// opened without following a symbolic link.
//
// An entry fails, ending the extraction, when its data cannot be read
// whole or does not match its checksum, or when it is compressed by a
// method other than stored or deflated; the file it began is removed.
//
// Limits: an archive with more entries than kZipMaxEntries, whose entries
// expand to more than kZipMaxTotalBytes together, or with an entry of more
// than kZipRatioFloor bytes that expands more than kZipMaxRatio times its
// compressed size, is refused: an "ERROR" line, and extraction stops.
//
// An archive held in memory whose entries hold enough data is written by
// a few threads, each entry whole by one of them; the checks above, the
// lines printed, the warnings, the detector's calls and what a failed
// extraction leaves in the folder are those of writing the entries one
// after another in archive order.
//
// Thread safety: an archive object is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

class CompressedFileType;

inline constexpr uint64_t kZipMaxEntries = 65535;
inline constexpr uint64_t kZipMaxTotalBytes = 1ull << 30;
inline constexpr uint64_t kZipMaxRatio = 200;
inline constexpr uint64_t kZipRatioFloor = 1ull << 20;
// Entry names are read into a buffer of this size (511 bytes and a zero).
inline constexpr uint32_t kZipNameBuffer = 512;
// Data is copied in chunks of this size.
inline constexpr uint32_t kZipChunkBytes = 20480;
// An archive file up to this size is read whole when opened.
inline constexpr uint64_t kZipReadWholeBytes = 64ull << 20;

class ZipArchive {
 public:
  ZipArchive() = default;
  ~ZipArchive() { close(); }
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  // Opens the archive at path (UTF-8); false when it is no zip archive. A
  // regular file of up to kZipReadWholeBytes is read whole and held until
  // the next open.
  [[nodiscard]] bool open_file(const std::string& path);
  // Opens an archive held in memory; the bytes must outlive the archive.
  [[nodiscard]] bool open_memory(const uint8_t* data, size_t size);
  bool is_open() const { return handle_ != nullptr; }
  void close();

  // How an extraction ended.
  enum class Result {
    kDone,         // every entry was extracted or refused
    kEntryFailed,  // an entry failed (its line was printed); the rest not read
    kOverLimit,    // a limit was reached (its line was printed)
  };
  // Extracts every entry in archive order into folder (an existing folder,
  // UTF-8), giving each written file to detector (when not null) with
  // listed false; stops at the first failed entry or when detector refuses
  // a file.
  [[nodiscard]] Result extract_all(const std::string& folder, CompressedFileType* detector);
  // The names extract_all wrote below its folder ("/" as separator).
  const std::set<std::string>& extracted() const { return extracted_; }

  // The memory block of open_memory, as minizip's reading functions see it.
  struct MemoryFile {
    const uint8_t* data = nullptr;
    size_t size = 0;
  };

 private:
  struct Entry;
  // Opens the archive in data (which must outlive it).
  [[nodiscard]] bool open_block(const uint8_t* data, size_t size);
  // A new minizip handle over memory_, or null.
  void* open_memory_handle();
  // The checks of the current entry, total bytes written before it, seen
  // the names met and files those to be written: fills entry (whether to
  // write it, its lines and warning); its result, which ends the
  // extraction unless kDone.
  Result plan_current(const std::string& folder, uint64_t total, std::set<std::string>& seen,
                      const std::set<std::string>& files, Entry& entry);
  // Writes a planned entry's data through handle (buffer: kZipChunkBytes).
  static void write_entry(void* handle, uint64_t total, std::vector<char>& buffer, Entry& entry);
  // Reports entry (its lines, its warning), lists its name and offers its
  // file to detector; kDone unless the extraction ends there.
  Result finish_entry(Entry& entry, CompressedFileType* detector);
  // The extraction on several threads; false (nothing done) when the
  // archive does not allow it.
  bool extract_in_parallel(const std::string& folder, CompressedFileType* detector, Result& result);

  void* handle_ = nullptr;
  MemoryFile memory_;
  // The archive file read whole by open_file, or empty.
  std::vector<uint8_t> owned_;
  // The names extracted so far by extract_all ("/" as separator).
  std::set<std::string> extracted_;
};

// True when a zip entry name is refused (see above); the name as stored,
// before any separator is changed.
bool f_zip_name_is_unsafe(const std::string& name);
// The name's bytes read as code page 437, in UTF-8.
std::string f_zip_name_from_cp437(const std::string& name);
