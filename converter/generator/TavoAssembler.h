// The writer of one container version: cuts and compresses the text into
// text records, takes the media, index, frameset and auxiliary records,
// builds record 0 with its EXTH items and trailing entries, and merges its
// ten intermediate record databases into the output file.
//
// Calling order: construct (work databases created in a private temporary
// folder), open, values and records in the order TavoGen::generate gives,
// write_text_records, assemble, save or destroy (work files removed, output
// saved: the file is complete only after either).
// Failure: bool results (read each one's comment for its sense); messages
// are raised on the assembler's own Error state. A work database that
// cannot be created gives error 21010 at construction and every later step
// fails. The output is written only after a successful assemble: after any
// failure it is removed, so no partial book is left behind.
//
// Work databases (creator "TAVO", type "TEMP"), one file each in the
// assembler's own temporary folder, merged behind record 0 in this order:
//   ".mtxt" text records, ".midx" index records, ".mhuf" and ".mdic" the
//   Huffdic tables, ".mmed" media records, ".frm" frameset records, the
//   external databases, then ".mapx" PAGE, ".mpos" POSI, ".msrc" SRCS and
//   ".wrn" CMET; DATP records follow the media of a Huffdic book, and an
//   end-of-file record (E9 8E 0D 0A) closes the version.
// Thread safety: one build thread; the media collection calls
// add_media_record from emit_media under its own lock.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Foundation/CombStorage.h"
#include "Foundation/Error.h"
#include "TavoFormat/ExtraHeaderData.h"
#include "Unicode/String.h"
#include "converter/generator/FramesetRecordInfo.h"
#include "converter/generator/IndexCollection.h"
#include "converter/pipeline/MediaCollection.h"

class EBookFramesetBuilder;
class PalmDatabase;
class PageMapBuilder;
class RawFile;
class SourceAdder;
class TextRecordPacker;

class TavoAssembler : public Error {
 public:
  // Compression codes.
  static constexpr uint32_t kCompressionNone = 1;
  static constexpr uint32_t kCompressionPalmDoc = 2;
  static constexpr uint32_t kCompressionHuffdic = 17480;  // "DH"
  // Largest text accepted (with records of kLargestRecordSize bytes).
  static constexpr uint32_t kMaxTextLength = 0xEC400000u;
  static constexpr uint32_t kLargestRecordSize = 61440;

  // The uncompressed bytes per text record for a text of length bytes and
  // a compression; 0 for an unknown compression or a text above
  // kMaxTextLength.
  static uint32_t record_size_for(uint32_t compression, uint32_t length);

  TavoAssembler();
  ~TavoAssembler() override;
  TavoAssembler(const TavoAssembler&) = delete;
  TavoAssembler& operator=(const TavoAssembler&) = delete;

  // Creates the output database ("BOOK", "TAVO"); error 21008 and false
  // when it cannot be written. durable false (an output that a later step
  // copies and removes) saves it without waiting for the disk. The file is
  // emptied as it opens, so it is recorded as a temporary until a durable
  // save: a run stopped by a termination signal leaves no part of a book
  // under its name (the step that finishes a part forgets it).
  [[nodiscard]] bool open(const String& path, int32_t compression, bool durable = true);
  // Saves the output after a successful assemble: true when written. After
  // a failure, or when saving fails (error 23026), the output file is
  // removed and the result is false. Later calls answer the same.
  [[nodiscard]] bool save();

  // ---- Record-0 values -----------------------------------------------------------
  void set_title(const String& title);
  void set_database_name(const String& name);
  void set_unique_id(uint32_t id);
  void set_text_length(uint32_t length);
  // Code page 65001 also marks the text as UTF-8 in the trailing flags.
  void set_book_format(uint32_t book_type, int32_t code_page, uint16_t language);
  // EXTH items, repeated types giving several items.
  void add_exth_data(const uint8_t* bytes, uint32_t length, uint32_t type);
  void add_exth_text(const String& text, uint32_t type);
  // OR-ed into the header flags (0x100 audio, 0x200 video, 0x1000 fonts).
  void add_header_flags(uint32_t flags);
  // Build facts that record 0 and the file version depend on.
  void set_version8(bool version8) { version8_ = version8; }
  void set_auto_breadth(bool auto_breadth) { auto_breadth_ = auto_breadth; }
  void set_utf8_indexes(bool utf8_indexes) { utf8_indexes_ = utf8_indexes; }
  void set_fixed_layout(bool fixed_layout) { fixed_layout_ = fixed_layout; }
  // A dictionary's input and output languages (record 0).
  void set_dictionary_languages(uint16_t input, uint16_t output) {
    dictionary_input_ = input;
    dictionary_output_ = output;
  }
  bool is_fixed_layout() const { return fixed_layout_; }
  // Index record numbers in the index work database: the default lookup,
  // inflections, naming, first key and reserved indexes; then the twelve
  // further index fields of record 0 in argument order.
  void set_index_records(uint32_t default_lookup, uint32_t inflections, uint32_t naming,
                         uint32_t first_key, uint32_t reserved);
  void set_more_index_records(uint32_t f56, uint32_t f60, uint32_t f64, uint32_t f68, uint32_t f72,
                              uint32_t f244, uint32_t f232, uint32_t f76, uint32_t f248,
                              uint32_t f252, uint32_t f256, uint32_t f260);
  // The index work database the index writer fills; null when it could
  // not be created or is closed.
  PalmDatabase* get_index_database();
  // Closes (saves) the index work database after the indexes were written.
  void close_index_database();
  // Trailing entries; each true on failure. The index positions are sorted
  // (start ascending, longer first at equal starts) and those of an index
  // kept; the page breaks are sorted by position (stably) and taken with
  // their round-up flags, both lists or neither (error 2001).
  [[nodiscard]] bool set_index_positions(CombStorage<SIndexPosInfo>& positions);
  [[nodiscard]] bool set_page_breaks(CombStorage<uint32_t>& positions, CombStorage<bool>& flags);

  // ---- Media -------------------------------------------------------------------------
  // One media record for the item (a placeholder, a converted image, audio,
  // video, font or text resource); warning 14015 (error 21019 in a
  // fixed-layout book) when an image cannot be converted.
  void add_media_record(SMediaReference& item, int32_t image_size_limit_kb);
  // One media record holding length bytes as they are (copied); false when
  // it cannot be made.
  [[nodiscard]] bool add_raw_media_record(const uint8_t* bytes, uint32_t length);
  // Appends an emitted item's five words to the media entries; false when
  // the list cannot grow.
  [[nodiscard]] bool add_media_entry(const SMediaEntryDesc& entry);
  // Saves the media work database; error 23026 and false when it fails
  // (the output is then removed).
  [[nodiscard]] bool save_media_database();
  // The cover and thumbnail item numbers (-1: none) and the made-up-cover
  // byte.
  void set_cover(int32_t cover, int32_t thumbnail, uint8_t fake);

  // ---- Auxiliary records -----------------------------------------------------------------
  // A finished record database whose records are merged in whole (its path
  // is copied); false when the list cannot grow.
  [[nodiscard]] bool add_external_database(const String& path);
  // "PAGE" from the page map; true when written.
  bool write_page_map(PageMapBuilder* page_map);
  // "SRCS" when packing is on for the source packer.
  void write_sources(SourceAdder* sources);
  // "POSI" from the global position map when wanted; true when written.
  bool write_positions(uint32_t unique_id, bool wanted);
  // "CMET" build information when wanted; false when it was switched off.
  bool write_comment(bool wanted);
  // FDST, FLIS and FCIS from the frameset builder.
  void write_frameset_records(EBookFramesetBuilder& builder);

  // ---- Text and the merge ----------------------------------------------------------------
  // Record size, compression (PalmDOC or Huffdic, with the fall-back) and
  // the text records.
  void write_text_records(const uint8_t* text, uint32_t length);
  // Record 0 and the merge of every work database into the output; false
  // on failure. text and length are those given to write_text_records.
  [[nodiscard]] bool assemble(const uint8_t* text, uint32_t length);

  // ---- Results -------------------------------------------------------------------------
  // Compression of the text records (2 after a Huffdic fall-back).
  uint32_t get_compression() const { return compression_; }
  uint32_t get_record_size() const { return record_size_; }
  uint32_t get_file_version() const { return file_version_; }
  // Bytes of records that do not count toward the deliverable, and of all
  // media records.
  uint32_t get_excluded_bytes() const { return excluded_bytes_; }
  uint32_t get_media_bytes() const { return media_bytes_; }
  // Media entries added so far.
  uint32_t get_media_entry_count() const { return media_entries_.get_count(); }

 private:
  enum EWork : uint32_t {
    kWorkHuff = 0,
    kWorkDic,
    kWorkText,
    kWorkMedia,
    kWorkPageMap,
    kWorkPositions,
    kWorkSources,
    kWorkIndex,
    kWorkFrames,
    kWorkComment,
    kWorkCount
  };
  struct SMergeCounts;
  // Tests reach the work databases through it.
  friend struct TavoAssemblerTestAccess;

  // Media records (TavoAssemblerMedia.cpp). The converted image as one
  // media record: kind receives the item's new kind (39, 37, 38 or 51 for
  // BMP, GIF, JPEG, PNG); false when it could not be converted (a 4-byte
  // zero record and warning 14015, or error 21019 and no record in a
  // fixed-layout book).
  [[nodiscard]] bool add_image_record(SMediaReference& item, int32_t image_size_limit_kb,
                                      int32_t& kind);
  // The "FONT" record of an open font file (header flags |= 0x1000).
  void add_font_record(const String& extension, SMediaReference& item, RawFile& file,
                       PalmDatabase& database);
  // A media record of size bytes: header bytes, then the rest of file's
  // bytes from offset 0; false when it cannot be made or read.
  [[nodiscard]] bool add_file_record(const uint8_t* header, uint32_t header_size, RawFile& file,
                                     uint32_t file_size);

  // Work databases (TavoAssembler.cpp).
  [[nodiscard]] bool create_work_databases();
  PalmDatabase* work(EWork which) const { return work_[which].get(); }
  // Saves and closes a work database; false when it was open and saving
  // failed.
  [[nodiscard]] bool close_work(EWork which);
  // A work database for reading: the open one, or the closed one opened
  // again from its file; error 21009 and null when it cannot be opened.
  [[nodiscard]] PalmDatabase* reopen_work(EWork which, bool report = true);
  // Closes a work database without saving it.
  void release_work(EWork which);
  void remove_work_files();
  void discard_output();
  // The text records (TavoAssembler.cpp).
  // packed: the records compressed ahead, or null to compress each here.
  [[nodiscard]] bool write_uncompressed_records(const uint8_t* text, uint32_t length,
                                                const TextRecordPacker* packed = nullptr);
  [[nodiscard]] bool write_text_record(const uint8_t* slice, uint32_t length, uint8_t* buffer);
  [[nodiscard]] bool store_text_record(const uint8_t* bytes, uint32_t size);
  [[nodiscard]] bool store_text_record(const std::vector<uint8_t>& bytes) {
    return store_text_record(bytes.data(), static_cast<uint32_t>(bytes.size()));
  }
  void collect_unicode_ranges(const uint8_t* text, uint32_t length);
  [[nodiscard]] bool compress_huffdic(const uint8_t* text, uint32_t length);
  [[nodiscard]] bool delete_text_records();
  // The merge (TavoAssemblerMerge.cpp).
  [[nodiscard]] bool merge_text_records(const uint8_t* text, uint32_t length, SMergeCounts& counts);
  [[nodiscard]] bool merge_work(EWork which, bool pad, bool count_excluded, uint32_t& bytes,
                                uint32_t& count);
  [[nodiscard]] bool merge_media(SMergeCounts& counts);
  [[nodiscard]] bool merge_frames(SMergeCounts& counts);
  [[nodiscard]] bool merge_external(SMergeCounts& counts);
  [[nodiscard]] bool merge_auxiliary(SMergeCounts& counts);
  // Appends bytes, zero bytes up to padded_length, then the tail; error
  // 23026 past 65535 records, 23015 when the record cannot be made.
  [[nodiscard]] bool append_record(const uint8_t* bytes, uint32_t length, uint32_t padded_length,
                                   const uint8_t* tail = nullptr, uint32_t tail_length = 0);
  // Appends a copy of record index of source (zero bytes up to a multiple
  // of four when pad), then the tail; size receives the record's size.
  // Error 23015 when the record cannot be read, as append_record's.
  [[nodiscard]] bool append_copy(PalmDatabase& source, uint32_t index, bool pad, uint32_t& size,
                                 const uint8_t* tail = nullptr, uint32_t tail_length = 0);
  // Huffdic (TavoAssemblerHuffdic.cpp): the HUFF and CDIC records merged;
  // every text record decoded and compared with the text (error 26003 at
  // the first difference, info 4005 when all match), its decoded length
  // in decoded_lengths; the DATP records of those lengths.
  [[nodiscard]] bool merge_huffdic_tables(uint32_t& first, uint32_t& count, uint32_t& bytes);
  [[nodiscard]] bool verify_huffdic(const uint8_t* text, uint32_t length, uint32_t huff_first,
                                    uint32_t huff_count, uint32_t text_records,
                                    uint32_t* decoded_lengths);
  [[nodiscard]] bool index_huffdic_records(const uint8_t* text, uint32_t length,
                                           uint32_t huff_first, uint32_t huff_count,
                                           uint32_t text_records, uint32_t& datp_first,
                                           uint32_t& datp_count);
  [[nodiscard]] bool write_record0(const SMergeCounts& counts, uint32_t text_length);
  void add_creator_items();
  void decide_file_version();
  void set_database_name_field();
  void report_statistics(const SMergeCounts& counts, uint32_t text_length);

  // Output.
  String output_path_;
  std::unique_ptr<PalmDatabase> book_;
  bool assembled_ = false;
  bool saved_ = false;
  bool save_result_ = false;
  bool durable_ = true;
  bool failed_ = false;  // a step failed: nothing is written

  // Work databases.
  std::unique_ptr<PalmDatabase> work_[kWorkCount];
  String work_folder_;
  String work_paths_[kWorkCount];
  bool work_ok_ = false;

  // Text.
  uint32_t record_size_ = 4096;
  uint32_t compression_ = kCompressionNone;
  CombStorage<uint32_t> huffdic_lengths_;
  uint32_t text_length_ = 0;
  bool text_length_set_ = false;
  bool text_written_ = false;

  // Record 0.
  uint32_t index_records_[17];
  uint32_t book_type_ = 2;
  int32_t code_page_ = -1;
  uint16_t language_ = 9;
  uint16_t dictionary_input_ = 0;
  uint16_t dictionary_output_ = 0;
  uint32_t header_flags_ = 0;
  uint32_t trailing_flags_ = 0;
  ExtraHeaderData exth_;
  String title_;
  String database_name_;
  uint32_t unique_id_ = 0;
  uint32_t file_version_ = 0;
  bool version8_ = false;
  bool auto_breadth_ = false;
  bool utf8_indexes_ = false;
  bool fixed_layout_ = false;

  // Trailing entries.
  CombStorage<SIndexPosInfo> index_positions_;
  CombStorage<uint32_t> page_breaks_;
  CombStorage<uint8_t> page_break_flags_;

  // Media and other records.
  CombStorage<SMediaEntryDesc> media_entries_;
  CombStorage<String> external_databases_;
  FramesetRecordInfo frameset_info_;
  int32_t cover_offset_ = -1;
  int32_t thumbnail_offset_ = -1;
  uint8_t fake_cover_ = 0;
  bool comment_wanted_ = false;  // set by write_comment: ".wrn" joins the merge
  uint32_t excluded_bytes_ = 0;
  uint32_t media_bytes_ = 0;
};
