// WordBreakMapReader: positions in a book's word-break map and hands out its
// word entries.
//
// The map is a header record H ("GESW", version 1, a table of the first
// position of every data record) followed by N data records, each a zlib
// (or stored) payload of chunk headers and run-length code bytes. Every
// visual run is one word entry (a word or a piece of one); non-visual runs
// only advance the position.
//
// Bad maps: a header whose table or whose data records fall short of N is
// refused; a payload that does not inflate to its declared size, is larger
// than kMaxPayloadSize or cannot hold its chunk headers ends the walk; a
// chunk's codes are read only as far as the payload holds them; chunks that
// decode to no entry are passed over while walking.
//
// Ownership: the database must outlive the reader; the payload is owned.
// Thread safety: none.
#pragma once

#include <cstdint>
#include <vector>

#include "Foundation/PalmDatabase.h"

namespace Tavo8SDK {

class WordBreakMapReader {
 public:
  // Largest decompressed payload of a data record accepted.
  static constexpr uint32_t kMaxPayloadSize = 4u << 20;
  static constexpr uint32_t kMagic = 0x47455357;  // "GESW"

  struct Word {
    uint32_t startPosition = 0;
    uint32_t endPosition = 0;
    bool lastPiece = false;
    bool leadingSpace = false;
  };
  struct TWordSegmenterChunkHeader {
    uint32_t start = 0;
    uint32_t skip = 0;
    uint32_t count = 0;
  };

  WordBreakMapReader(PalmDatabase& database, uint32_t headerRecord);

  // Reads the header record; false when it is missing, not a map of
  // version 1, or names more data records than its table or the database
  // hold.
  bool load_word_map_store();
  void set_return_same_word_mode(bool same) { sameWord_ = same; }
  bool get_return_same_word_mode() const { return sameWord_; }
  // Makes the entry at or after the position (same-word mode: the entry
  // that contains it) current, looking on into the following chunks when
  // the chunk that holds the position has none; false when no entry is.
  bool go_to_map_position(uint32_t position);
  bool get_current_word_entry(Word& word) const;
  bool get_next_word_entry(Word& word);

  uint32_t getRecordCount() const { return static_cast<uint32_t>(recordStarts_.size()); }
  uint32_t getFlags() const { return flags_; }
  uint32_t getMask() const { return mask_; }

 private:
  bool parse_map_header_record();
  bool load_current_record();
  void load_current_chunk();
  bool chunkHasCodes() const;
  // Moves into the following chunks and records until an entry is current;
  // false at the end of the map or when a record does not load.
  bool advance();

  PalmDatabase& database_;
  uint32_t headerRecord_;
  bool loaded_ = false;
  uint32_t dataHeaderSize_ = 12;
  uint32_t chunkHeaderSize_ = 12;
  uint8_t mask_ = 63;
  uint32_t flags_ = 0;
  std::vector<uint32_t> recordStarts_;

  int64_t currentRecord_ = -1;
  std::vector<uint8_t> payload_;
  uint32_t codeBase_ = 0;  // offset of the code area in the payload
  uint32_t codeSize_ = 0;  // bytes of the code area
  std::vector<TWordSegmenterChunkHeader> chunks_;
  int64_t currentChunk_ = -1;
  uint32_t codeOffset_ = 0;  // offset of the next chunk's codes in the code area
  std::vector<Word> entries_;
  size_t entryIndex_ = 0;
  bool sameWord_ = false;
};

}  // namespace Tavo8SDK
