// WordBreakMapWriter: builds a word-break map into a book's record database.
//
// Batches of position entries (ascending) become the run-length codes of
// chunks; chunks are gathered into data records, each written as soon as
// its codes pass the record chop-off length; write_final_map_records adds
// the header record and names the map in record 0. The map's records are
// inserted at the index that record 0 gives at offset 208; every record
// number of record 0's main header at or after that index is raised by the
// records inserted, so that it names the same record as before.
//
// Ownership: the database must outlive the writer.
// Thread safety: none.
#pragma once

#include <cstdint>
#include <vector>

#include "Foundation/PalmDatabase.h"

namespace Tavo8SDK {

enum WordBreakMapWriterError : int {
  WORD_MAP_ALREADY_PRESENT = 207,
  WORD_MAP_NO_INSERTION_INDEX = 208,
  WORD_MAP_COMPRESSION_FAILED = 211,
  WORD_MAP_NOTHING_TO_WRITE = 212,
};

class WordBreakMapWriter {
 public:
  struct PositionEntry {
    uint32_t position = 0;  // relative to the batch's base
    bool visual = false;
    bool flag = false;
  };

  explicit WordBreakMapWriter(PalmDatabase& database);

  int initialize();
  void set_record_chop_off_length(uint32_t n) { recordChopOff_ = n; }
  void set_chunk_chop_off_length(uint32_t n) { chunkChopOff_ = n; }
  void set_max_non_visual_entry_value(uint32_t n) { maxNonVisual_ = n; }
  void set_compression(bool on) { compression_ = on; }
  uint32_t get_record_added_count() const { return recordsAdded_; }
  uint32_t get_insertion_index() const { return insertAt_; }

  int push_to_map(uint32_t base, const std::vector<PositionEntry>& entries);
  int write_final_map_records();
  void create_new_chunk(uint32_t start, uint32_t skip);

  // The run codes, appended to the chunk being built.
  void add_visual_content_to_map(uint32_t n, bool ends);
  void add_non_visual_content_to_map(uint32_t n, bool space);
  const std::vector<uint8_t>& current_chunk_codes() const { return chunk_; }

 private:
  struct ChunkHeader {
    uint32_t start = 0;
    uint32_t skip = 0;
    uint32_t count = 0;
  };
  int write_current_chunk();
  int write_current_record();
  bool get_record_content(std::vector<uint8_t>& out, uint32_t& uncompressed) const;
  bool insert_record(uint32_t index, const std::vector<uint8_t>& bytes);
  int upgrade_header();

  PalmDatabase& database_;
  std::vector<uint8_t> chunk_;
  std::vector<std::vector<uint8_t>> finished_;
  uint32_t finishedBytes_ = 0;
  std::vector<ChunkHeader> headers_;
  std::vector<uint32_t> recordStarts_;
  uint32_t recordsWritten_ = 0;
  uint32_t insertAt_ = 0;
  uint32_t last_ = 0;
  uint32_t recordsAdded_ = 0;
  uint32_t recordChopOff_ = 32768;
  uint32_t chunkChopOff_ = 1024;
  uint32_t maxNonVisual_ = 256;
  bool compression_ = true;
};

}  // namespace Tavo8SDK
