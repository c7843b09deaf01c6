// PalmDOC compression of a long text's records on helper threads, while the
// thread that writes them does other work. Each record is compressed on its
// own, as compress does it for the record alone, so the records are the
// bytes a plain loop over them gives.
//
// Thread safety: one packer belongs to one thread; its helpers only read the
// text and write their own records.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

// Texts of fewer records are compressed as they are written.
inline constexpr uint32_t kPackedRecordsAtLeast = 64;

class TextRecordPacker {
 public:
  TextRecordPacker() = default;
  ~TextRecordPacker();
  TextRecordPacker(const TextRecordPacker&) = delete;
  TextRecordPacker& operator=(const TextRecordPacker&) = delete;

  // Starts compressing the records of text (size bytes each, the last one
  // shorter) on up to helpers threads when there are at least
  // kPackedRecordsAtLeast of them; nothing otherwise. text must outlive the
  // packer.
  void start(const uint8_t* text, uint32_t length, uint32_t size, unsigned helpers);
  bool started() const { return count_ != 0; }
  // Compresses what the helpers have not taken and waits for them; false
  // when the packer did not start or memory ran out (the records are then
  // not to be used).
  [[nodiscard]] bool finish();
  // Record i as compressed (after finish).
  const std::vector<uint8_t>& record(uint32_t i) const { return records_[i]; }

 private:
  void work();

  const uint8_t* text_ = nullptr;
  uint32_t length_ = 0;
  uint32_t size_ = 0;
  uint32_t count_ = 0;
  std::vector<std::vector<uint8_t>> records_;
  std::atomic<uint32_t> next_{0};
  std::atomic<bool> failed_{false};
  std::vector<std::thread> helpers_;
};
