// Test support for record databases: a temporary folder, whole-file reads
// and writes, and PdbImage, a writer of database file bytes of its own
// (kept apart from PDBFile so that both sides of a round trip are not the
// same code), which can also produce broken files.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "System/PDBFile.h"

namespace pdbtest {

namespace fs = std::filesystem;

// CreateDatabase flags that make a new file in both variants (creation
// value 5: created, or emptied when it exists).
constexpr uint32_t kCreateNew = 0x14;
constexpr uint32_t kFixedNow = 1700000000;  // 2023-11-14
inline uint32_t fixed_clock() {
  return kFixedNow;
}

inline uint32_t code(const char* text) {
  return f_four_char_code(text);
}

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline void put_be(std::string& s, size_t at, uint64_t value, int size) {
  for (int i = 0; i < size; ++i) s[at + i] = static_cast<char>(value >> (8 * (size - 1 - i)));
}

inline uint32_t get_be(const std::string& s, size_t at, int size) {
  uint32_t v = 0;
  for (int i = 0; i < size; ++i) v = v << 8 | static_cast<uint8_t>(s[at + i]);
  return v;
}

// One record of an image.
struct ImageRecord {
  std::string bytes;
  uint8_t attributes = 0;
  uint32_t id = 0;
};

// Builds the bytes of a database file.
struct PdbImage {
  std::string name = "test";
  uint16_t attributes = 0;
  uint16_t version = 0;
  uint32_t creation = 0;
  uint32_t modification = 0;
  uint32_t backup = 0;
  uint32_t modification_number = 0;
  std::string app_info = std::string(4, '\0');
  uint32_t sort_info = 0;
  std::string type = "TEST";
  std::string creator = "tstC";
  uint32_t seed = 0;
  std::vector<ImageRecord> records;

  std::string bytes() const {
    const size_t n = records.size();
    std::string s(80 + 8 * n, '\0');
    s.replace(0, std::min<size_t>(name.size(), 32), name, 0, 32);
    put_be(s, 32, attributes, 2);
    put_be(s, 34, version, 2);
    put_be(s, 36, creation, 4);
    put_be(s, 40, modification, 4);
    put_be(s, 44, backup, 4);
    put_be(s, 48, modification_number, 4);
    s.replace(52, 4, app_info);
    put_be(s, 56, sort_info, 4);
    s.replace(60, 4, type);
    s.replace(64, 4, creator);
    put_be(s, 68, seed, 4);
    put_be(s, 76, n, 2);
    for (size_t i = 0; i < n; ++i) {
      put_be(s, 78 + 8 * i, s.size(), 4);
      s[78 + 8 * i + 4] = static_cast<char>(records[i].attributes);
      put_be(s, 78 + 8 * i + 5, records[i].id, 3);
      s += records[i].bytes;
    }
    return s;
  }
};

// A database of n records of varied sizes (0 to 300 bytes) and contents.
inline PdbImage sample_image(size_t n) {
  PdbImage image;
  image.name = "Sample database";
  image.seed = static_cast<uint32_t>(n);
  for (size_t i = 0; i < n; ++i) {
    ImageRecord r;
    r.bytes.resize((i * 37) % 301);
    for (size_t k = 0; k < r.bytes.size(); ++k) r.bytes[k] = static_cast<char>(i * 7 + k);
    r.attributes = static_cast<uint8_t>(i * 13);
    r.id = static_cast<uint32_t>(i * 3 + 1);
    image.records.push_back(r);
  }
  return image;
}

// A damaged database file: what it is, and its bytes (a size above the
// bytes given extends the file with zeros).
struct BrokenFile {
  const char* what;
  std::string bytes;
  uint64_t size = 0;  // 0: bytes.size()
};

inline std::vector<BrokenFile> broken_files() {
  const std::string three = sample_image(3).bytes();  // records at 104, ... (ids 1, 4, 7)
  auto with = [&](size_t at, uint32_t value) {
    std::string s = three;
    put_be(s, at, value, 4);
    return s;
  };
  std::string huge_count = three;
  put_be(huge_count, 76, 65535, 2);
  std::string one = PdbImage{}.bytes();
  put_be(one, 76, 1, 2);
  one.resize(88, '\0');
  put_be(one, 78, 88, 4);  // a single record starting at 88
  put_be(one, 82, 0, 4);
  const uint32_t first = get_be(three, 78, 4);
  const uint32_t second = get_be(three, 86, 4);
  return {
      {"empty file", ""},
      {"header cut short", three.substr(0, 77)},
      {"record list missing", three.substr(0, 78)},
      {"record list cut in an entry", three.substr(0, 78 + 8 + 3)},
      {"count larger than the file can hold", huge_count.substr(0, 200)},
      {"last offset past the end", with(94, static_cast<uint32_t>(three.size()) + 1)},
      {"offset inside the header", with(78, 50)},
      {"offset inside the record list", with(78, 78 + 8)},
      {"decreasing offsets", with(86, first - 1)},
      {"overlapping records", with(94, second - 1)},
      {"offset far past the end", with(86, 0xFFFFFFF0u)},
      {"record larger than 16 MiB", one, 88 + 0x1000000ull},
  };
}

// Writes a broken file (sparse when it is extended).
inline void write_broken(const std::string& path, const BrokenFile& f) {
  write_file(path, f.bytes);
  if (f.size > f.bytes.size()) fs::resize_file(path, f.size);
}

// A fresh temporary folder for each test, and the fixed clock.
class PdbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "pdbtest-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    PDBFile::set_clock(fixed_clock);
  }
  void TearDown() override {
    PDBFile::set_clock(nullptr);
    fs::remove_all(dir_);
  }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  // Names in the folder (to catch temporary files left behind).
  std::vector<std::string> folder_names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

// Bytes of record i of a database, read through GetRecord.
inline std::string record_bytes(PalmDatabase& db, uint16_t i) {
  PalmRecord* r = db.GetRecord(i, false);
  if (r == nullptr) return "<none>";
  std::string s(reinterpret_cast<const char*>(r->Lock()), r->GetSize());
  r->Unlock();
  db.ReleaseRecord(r, false);
  return s;
}

}  // namespace pdbtest
