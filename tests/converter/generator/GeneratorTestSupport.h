// Helpers of the generator tests: scratch folders and files, and reading a
// written book back through the framework's book reader.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/PalmDatabase.h"
#include "TavoFormat/EBookPDB.h"
#include "TavoFormat/ExtraHeaderData.h"
#include "converter/startup/Platform.h"

namespace gentest {

// Where scratch folders go: memory-backed storage when the machine has it,
// since every saved record database is synced to its disk.
inline const char* scratch_root() {
  struct stat st;
  return stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && access("/dev/shm", W_OK) == 0
             ? "/dev/shm"
             : "/tmp";
}

// A folder made for one test and removed with everything in it.
class ScratchDir {
 public:
  ScratchDir() {
    std::string name = std::string(scratch_root()) + "/generator-test-XXXXXX";
    if (mkdtemp(name.data())) path_ = name;
  }
  ~ScratchDir() {
    if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The converter's temporary folder (the work databases) lives in a
// scratch folder for the whole run.
class TemporaryBaseEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    folder_ = std::make_unique<ScratchDir>();
    ASSERT_TRUE(f_set_temporary_base(folder_->path().c_str()));
  }
  void TearDown() override {
    EXPECT_FALSE(f_set_temporary_base(nullptr));  // forgets the base
    folder_.reset();
  }
  static std::string base() {
    char buffer[kTemporaryBaseBytes];
    uint32_t size = sizeof buffer;
    return f_get_temporary_base(size, buffer) ? std::string(buffer) : std::string();
  }

 private:
  std::unique_ptr<ScratchDir> folder_;
};
inline ::testing::Environment* const kTemporaryBase =
    ::testing::AddGlobalTestEnvironment(new TemporaryBaseEnvironment);

inline bool file_exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::unique_ptr<PalmDatabase> open_database(const std::string& path) {
  EOpenError error = OPEN_OK;
  return PalmDatabase::access_database(path.c_str(), OPEN_READ_EXISTING, 0, 0, &error);
}

// The whole text of a book's main flow as its reader decodes it (raw bytes,
// trailing entries removed); false when it cannot be read to the end.
inline bool read_book_text(const std::string& path, std::string& text) {
  text.clear();
  std::unique_ptr<PalmDatabase> db = open_database(path);
  if (!db) return false;
  EBookPDB book;
  if (book.open(db.release(), true, 1252) != OPEN_OK) return false;
  int32_t position = 0;
  while (position < book.size()) {
    EBookBase::SBuffer buffer;
    if (!book.get_buffer(position, buffer, 0, true)) return false;
    const int64_t skip = int64_t{position} - buffer.position;
    const int64_t next = int64_t{buffer.position} + buffer.positions;
    const bool moves =
        skip >= 0 && next > position && buffer.data && buffer.length == buffer.positions;
    if (moves)
      text.append(reinterpret_cast<const char*>(buffer.data) + skip,
                  static_cast<size_t>(next - position));
    book.free_buffer(buffer.id);
    if (!moves) return false;
    position = static_cast<int32_t>(next);
  }
  return true;
}

// Record n of a database file, whole.
inline std::string record_bytes(const std::string& path, uint16_t n) {
  std::unique_ptr<PalmDatabase> db = open_database(path);
  PalmRecord* record = db ? db->GetRecord(n, false) : nullptr;
  if (!record) return std::string();
  const uint8_t* bytes = record->Lock();
  std::string out(reinterpret_cast<const char*>(bytes), record->GetSize());
  record->Unlock();
  db->ReleaseRecord(record, false);
  return out;
}

inline uint32_t be32(const std::string& bytes, uint32_t offset) {
  if (offset + 4 > bytes.size()) return 0xDEADBEEF;
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data()) + offset;
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

inline uint32_t be16(const std::string& bytes, uint32_t offset) {
  if (offset + 2 > bytes.size()) return 0xDEAD;
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data()) + offset;
  return uint32_t{p[0]} << 8 | p[1];
}

}  // namespace gentest
