// EBookPDB: the version-7 book over a record database.
//
// Opening (EBookPDBHeader.cpp) recognises the database, reads record 0 and
// its EXTH items into the header fields below and creates an in-memory
// scratch database. Text access (EBookPDBText.cpp and its neighbours) maps
// positions to text records, decodes records into scratch records, strips
// trailing entries and hands out buffers. Named elements and the opening
// of the book's indexes are in EBookPDBNamedElements.cpp.
//
// Record 0 as read (big-endian; "low16" = bytes 2-3 of a 32-bit field, a
// record number, 0xFFFF none):
//
//   offset  size    field                               read when
//   0       2       compression                         always
//   4       u32     text length                         always
//   8       u16     text record count                   always
//   10      u16     text record size (256..32768)       always
//   12      u16     header word (version 0 or 1)        plain text books
//   16      4       "TAVO"                              container books
//   20      u32     main header length                  container books
//   24      u32     type (content code)                 container books
//   28      u32     text encoding                       container books
//   32      u32     unique id                           container books
//   36      u32     format version                      header length >= 24
//   40..52  low16   default indexes 0, 6, 7, 1          version >= 3
//   56..76  low16   six extra index numbers             version >= 3
//                   (68, 72, 76 are default indexes 3, 5, 9)
//   80      low16   record base (default index 10)      version >= 3
//   84      u32     full title offset                   version >= 3
//   88      u32     full title length                   version >= 3
//   92      low16   language                            version >= 3
//   96      low16   dictionary input language           version >= 3
//   100     low16   dictionary output language          version >= 3
//   104     u32     minimum reader version              version >= 3
//   108     low16   first embedded record               version >= 3
//   112     low16   first Huffdic record                compression "DH"
//   116     low16   Huffdic record count                compression "DH"
//   120     low16   first length-table record           compression "DH"
//   124     low16   a further number (kept)             compression "DH"
//   128     u32     flags word (0x40: EXTH follows)     version >= 3
//   164     low16   default index 2                     version >= 4
//   192     low16   FDST record                         version >= 4
//   196     u32     flow count                          version >= 4
//   232     low16   default index 8                     version >= 5
//   240     u32     extra-data flags                    version >= 6
//   244     low16   default index 4                     version >= 6, length >= 232
//
// A field is read only when it lies inside record 0; a field that does not
// keeps its reset value.
//
// Ownership: a database given to open with own = true belongs to the book
// from that call on. Every record the book locks (scratch records, Huffdic
// and length tables, the FDST record, trailing-entry records) is released
// by close. Buffers handed out stay valid until freed or until close.
//
// Thread safety: none; a book is used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>

#include "Foundation/CombStorage.h"
#include "Foundation/PalmDatabase.h"
#include "Foundation/StrDescriptor.h"
#include "TavoFormat/EBookBase.h"
#include "Unicode/String.h"

class HuffDicDecoder;
class Index;
class PalmRecord;

// Frees a decoder made for a book (defined with the decoder).
struct HuffDicDecoderDeleter {
  void operator()(HuffDicDecoder* decoder) const noexcept;
};

// Decoded length of a PalmDOC record without decoding it.
uint32_t docstd_uncompressed_length(const uint8_t* input, uint32_t length);

class EBookPDB : public EBookBase {
 public:
  enum ECompression : int32_t {
    COMPRESSION_NONE = 1,
    COMPRESSION_PALMDOC = 2,
    COMPRESSION_HUFFDIC = 17480,  // "DH"
  };

  // Default index types (EDefaultIndexType); the header word of each is in
  // the table above. 10 is the record base.
  enum EDefaultIndexType : int32_t {
    DEFAULT_INDEX_MAIN = 0,  // the default (dictionary) lookup index
    DEFAULT_INDEX_CHILD_DOCUMENTS = 2,
    DEFAULT_INDEX_ANCHORS = 3,
    DEFAULT_INDEX_TOC = 4,
    DEFAULT_INDEX_FORMS = 5,  // also the named ranges ("{" + name)
    DEFAULT_INDEX_INFLECTIONS = 6,
    DEFAULT_INDEX_NAMING = 7,
    DEFAULT_INDEX_EMBEDDED_TEXT = 8,  // embedded objects and texts
    DEFAULT_INDEX_LOOKUP_KEYS = 9,
    DEFAULT_INDEX_COUNT = 10,
    DEFAULT_INDEX_RECORD_BASE = 10,
  };

  // Damage that verify_header found and read around (bits of
  // get_header_issues); the book opens without the damaged part.
  enum EHeaderIssue : uint32_t {
    HEADER_TITLE_OUTSIDE = 1,  // full title offset + length past record 0
    HEADER_EXTH_DAMAGED = 2,   // EXTH block damaged (ExtraHeaderData::check_datablock)
  };

  // Content types (find_content_type).
  enum EContentType : int32_t {
    CONTENT_DETECT = 0,
    CONTENT_TEXT = 1,
    CONTENT_MARKUP = 2,
  };

  // A buffer first made for a scratch record, with its users.
  struct SLockedBuffer {
    SBuffer buffer;
    uint16_t users = 0;
    const uint8_t* translation_table = nullptr;  // none when not converted
  };

  // One element of the trailing-entry cache.
  struct SLockedTrailingBytes {
    const uint8_t* bytes = nullptr;  // in record, or in copy
    PalmRecord* record = nullptr;    // locked record, or none for a copy
    uint8_t* copy = nullptr;         // private copy (f_alloc), or none
    int32_t key = -1;                // text position at which the record starts
    uint32_t size = 0;               // total size of the trailing entries
    uint32_t users = 0;
    uint32_t stamp = 0;
  };

  // One record of the text-record length tables (DATP).
  struct SLengthSubTable {
    const uint8_t* groups = nullptr;   // running sums before each group
    const uint8_t* entries = nullptr;  // u16 lengths
    uint32_t group_count = 0;
    uint32_t entry_count = 0;
    uint16_t entries_before = 0;
  };

  struct SLengthTables {
    PalmRecord* first = nullptr;  // kept locked (also held in kept records)
    uint8_t record_count = 0;     // k
    uint8_t group_shift = 0;      // s
    const uint8_t* first_level = nullptr;
    SLengthSubTable sub[4];
    bool loaded = false;
  };

  // What get_book_extra_info reads from the EXTH block; texts in code page
  // 65002.
  struct SBookExtraInfo {
    String author;                    // 100, all joined with "; "
    String publisher;                 // 101
    String text103;                   // 103
    String text105;                   // 105, all joined with "; "
    String ctid;                      // 113
    bool sample = false;              // 115
    uint16_t cover = 0xFFFF;          // 201
    uint16_t second_cover = 0xFFFF;   // 202
    bool flag203 = false;             // 203
    uint32_t number420 = 0xFFFFFFFF;  // 420
    String text501;                   // 501
    String title;                     // 503
  };

  EBookPDB();
  ~EBookPDB() override;

  // --- Opening and record 0 (EBookPDBHeader.cpp) -------------------------
  // Opens the book: reads record 0, takes default_encoding when record 0
  // gives none, creates the scratch database. With own, the book owns the
  // database from this call on (also when opening fails).
  [[nodiscard]] EOpenError open(PalmDatabase* database, bool own, int32_t default_encoding);
  // Reads record 0 into the header fields; records the open error.
  [[nodiscard]] bool verify_header(PalmDatabase* database);
  EOpenError get_open_error() const { return open_error_; }
  uint32_t get_header_issues() const { return header_issues_; }

  [[nodiscard]] static bool get_book_extra_info(PalmDatabase* database, SBookExtraInfo& info);
  [[nodiscard]] static bool get_book_title_from_pdb(PalmDatabase* database, String& title);
  static uint16_t get_first_embedded_record_index(PalmDatabase* database);

  // --- Book interface ----------------------------------------------------
  void close() override;
  [[nodiscard]] bool get_buffer(int32_t position, SBuffer& buffer, uint32_t flow,
                                bool raw) override;
  void free_buffer(uint16_t id) override;
  int32_t translate_position_to_flowpos(int32_t record_start, int32_t offset,
                                        uint32_t flow) override;
  int32_t translate_position_to_relbook(int32_t record_start, int32_t position,
                                        uint32_t flow) override;
  int32_t size() override;
  bool get_current_entry(int32_t position, Index* index, IndexState& state) override;
  bool get_current_embeddedtext(int32_t position, StrDescriptor& text) override;
  int32_t get_noncrossable_position(int32_t start, int32_t end, bool backward) override;
  bool can_enumerate_named_elements(ENamedElementType type) override;
  int32_t named_elements_count(ENamedElementType type) override;
  bool get_named_element(uint32_t number, ENamedElementType type, SNamedElement& element) override;
  bool get_named_element(const unsigned char* name, uint32_t length, ENamedElementType type,
                         SNamedElement& element, int32_t extra) override;
  bool get_very_short_book_title(StrDescriptor& text) override;
  const uint8_t* get_required_font_signature(uint32_t& length) override;
  const char* get_settings_base_name(uint32_t& length) override;
  bool get_palmdatabase_name(StrDescriptor& text) override;
  bool get_cover_info(uint16_t& cover, uint16_t& second_cover, bool& flag) override;
  bool get_embed_id_from_rec_idx(uint16_t record, uint32_t& id) override;
  bool get_hard_wired_palmdb_idx_extra(PalmDatabase** database, uint16_t* extra0, uint16_t* extra1,
                                       uint16_t* extra2, uint16_t* extra3,
                                       uint16_t* extra4) override;
  int32_t find_content_type() override;
  uint16_t get_language() override;
  void get_dictionary_info(uint16_t& input_language, uint16_t& output_language) override;
  uint32_t get_qlv_content_code() override { return content_code_; }
  bool is_scripting_always_authorized() override { return (flags_ & 0x2) != 0; }
  bool has_non_crossables() override { return (extra_data_flags_ & 0x4) != 0; }
  bool want_keep_last_page() override { return (flags_ & 0x8) == 0; }
  bool has_precise_lang_tagging() override { return (flags_ & 0x80) != 0; }
  int32_t get_context_restoration_method() override { return 0; }
  bool is_mapped() override;
  [[nodiscard]] bool remap() override;
  int32_t get_nrvn_start_reading_location() override { return start_reading_; }

  // --- Header properties ---------------------------------------------------
  uint32_t get_random_id() const { return unique_id_; }
  int32_t get_file_format_version() const { return version_; }
  uint32_t get_min_file_format_version() const {
    return min_version_ != 0 ? min_version_ : static_cast<uint32_t>(version_);
  }
  bool contains_audio_media() const { return (flags_ & 0x100) != 0; }
  bool contains_video_media() const { return (flags_ & 0x200) != 0; }
  int32_t get_encoding() const { return encoding_; }
  ECompression get_compression() const { return compression_; }
  uint16_t get_text_record_count() const { return text_record_count_; }
  uint16_t get_text_record_size() const { return text_record_size_; }
  uint32_t get_extra_data_flags() const { return extra_data_flags_; }
  uint32_t get_flags() const { return flags_; }
  uint32_t get_flow_count() const { return flow_count_; }
  uint16_t get_embedded_base() const { return embedded_base_; }
  // Full title bytes in the book's encoding (empty when none).
  const String& get_full_title() const { return full_title_; }
  // Whether EXTH item 200 was present.
  bool has_short_title() const { return has_short_title_; }

  // --- Embedded objects (EBookPDBDocument.cpp) ------------------------------
  // Embedded id 1..0xFFFFFFFE: database and record (embedded base + id);
  // false for 0, 0xFFFFFFFF and records past the database's end.
  bool get_embedded_object(uint32_t id, PalmDatabase*& database, uint16_t& record);

  // --- Indexes (EBookPDBNamedElements.cpp) ---------------------------------
  // Header record of a default index (EDefaultIndexType; 10 is the record
  // base); 0xFFFF when the book has none.
  uint16_t get_default_index_id(int32_t type) const;
  bool has_default_index(int32_t type) const { return get_default_index_id(type) != 0xFFFF; }
  // Opens the book's default index of type into index, its record in
  // record; false (record 0xFFFF) when there is none or it cannot be
  // opened. An index the book opens counts its record numbers (record base)
  // and its table numbers (column base) from the book's record base.
  [[nodiscard]] bool load_default_index(int32_t type, uint16_t& record, Index& index);
  // Opens the index whose header is record; false when it cannot be opened.
  [[nodiscard]] bool load_num_index(uint16_t record, Index& index);
  // Opens the table named name in the naming index: table type 0 its table
  // (tag 1, else its key table, tag 2), 1 its table only, 2 its key table
  // (the key table also gets the table's links as key links). False when
  // the name or the record is missing or the index cannot be opened.
  [[nodiscard]] bool load_named_index(const StrDescriptor& name, int32_t table_type, Index& index);

  // --- Text access (container book reader) ---------------------------------
  bool get_index_for_position(int32_t position, uint16_t& record, int32_t& start, uint32_t& length);
  bool get_doc_index_for_position(int32_t position, uint16_t& record, int32_t& start,
                                  uint32_t& length);
  bool get_flow_range(uint32_t flow, BookRange& range);

  // --- Decompression tables ------------------------------------------------
  [[nodiscard]] bool load_pdb_cached_data();
  void unload_pdb_cached_data();

  // --- Trailing entries ----------------------------------------------------
  const uint8_t* lock_trailing_bytes_internal(int32_t position, uint32_t& size, PalmRecord* record,
                                              bool from_decoding, bool& record_kept);
  void unlock_trailing_bytes(const uint8_t* bytes);
  void release_trailing_bytes_internal(uint32_t element);
  void empty_trailing_bytes_cache();
  uint32_t trailing_bytes_cache_stats(uint32_t& highest_stamp, uint32_t& lowest_free_stamp,
                                      uint32_t& lowest_free_index);
  int32_t get_beg_pos_from_trailing_cache(const uint8_t* bytes);

  // --- Direct access tables ------------------------------------------------
  bool get_direct_index_for_position(int32_t position, uint16_t& record, int32_t& start,
                                     uint32_t& length);

 private:
  // Header record (EBookPDBHeader.cpp).
  void reset_header_fields();
  [[nodiscard]] bool read_record0(PalmDatabase* database, const uint8_t* record0, uint32_t size);
  void read_version3_fields(const uint8_t* record0, uint32_t size);
  void read_version4_fields(const uint8_t* record0, uint32_t size);
  void read_exth_items(const uint8_t* record0, uint32_t size);
  [[nodiscard]] bool read_compression(PalmDatabase* database, const uint8_t* record0,
                                      uint32_t size);

  // Text access.
  [[nodiscard]] bool make_temp_buffer(int32_t position, SBuffer& buffer, uint32_t flow, bool raw);
  bool find_existing_buffer(int32_t position, SBuffer& buffer, uint32_t flow, bool raw);
  void free_temp_buffer(uint16_t id);
  void rerange_buffer(SBuffer& buffer, const BookRange& flow_range, const uint8_t* table);
  [[nodiscard]] bool load_pdb_no_slow_check_cached_data();
  // Loads the text-record length tables (DATP) named by record 0.
  [[nodiscard]] bool load_length_tables();
  // Reads the guide, the title and the language from the header markup,
  // once per opening.
  void parse_guide();
  // Named elements by name, by kind (EBookPDBNamedElements.cpp).
  bool get_anchor_element(const unsigned char* name, uint32_t length, SNamedElement& element);
  bool get_index_element(const unsigned char* name, uint32_t length, ENamedElementType type,
                         SNamedElement& element, int32_t extra);
  bool get_range_element(const unsigned char* name, uint32_t length, SNamedElement& element);
  bool get_typed_range_element(const unsigned char* name, uint32_t length, SNamedElement& element);

  // --- Database ------------------------------------------------------------
  PalmDatabase* database_ = nullptr;
  std::unique_ptr<PalmDatabase> owned_database_;  // set when close destroys database_
  std::unique_ptr<PalmDatabase> scratch_;         // decoded records ("TAVO"/"TEMP")
  EOpenError open_error_ = OPEN_OK;
  uint32_t header_issues_ = 0;

  // --- Header fields (record 0) --------------------------------------------
  uint32_t content_code_ = 3;
  int32_t encoding_ = -1;
  uint32_t unique_id_ = 0xFFFFFFFF;
  int32_t version_ = 0;
  uint32_t min_version_ = 0;
  uint16_t default_indexes_[11] = {};  // 0..9 default indexes, 10 the record base
  uint16_t extra_indexes_[6] = {};     // offsets 56..76
  uint16_t embedded_base_ = 0xFFFF;
  uint16_t language_ = 0;
  uint16_t dictionary_input_ = 0;
  uint16_t dictionary_output_ = 0;
  uint32_t flags_ = 0;
  uint32_t extra_data_flags_ = 0;
  uint16_t fdst_record_ = 0xFFFF;
  uint32_t flow_count_ = 1;
  int32_t text_length_ = -1;
  uint16_t text_record_count_ = 0;
  uint16_t text_record_size_ = 0;
  ECompression compression_ = COMPRESSION_NONE;
  String full_title_;
  String short_title_;
  bool has_short_title_ = false;
  // A copy of EXTH item 300 (record 0 is released after opening).
  StrDescriptor font_signature_;
  uint16_t cover_offset_ = 0xFFFF;
  uint16_t second_cover_offset_ = 0xFFFF;
  bool cover_flag_ = false;
  int32_t start_reading_ = -1;
  uint16_t huffdic_record_ = 0xFFFF;
  uint16_t huffdic_count_ = 0;
  uint16_t length_table_record_ = 0xFFFF;
  uint16_t further_number_ = 0xFFFF;
  bool scan_records_ = true;
  int32_t content_type_ = CONTENT_DETECT;
  uint8_t translation_shift_ = 0;

  // --- Text access state ---------------------------------------------------
  uint16_t cache_record_ = 1;  // position cache: last record found by scanning
  int32_t cache_start_ = 0;
  uint32_t cache_length_ = 0;
  uint16_t flows_per_fdst_ = 0xFFFF;
  PalmRecord* flows_record_ = nullptr;  // FDST record kept locked
  const uint8_t* flows_bytes_ = nullptr;
  uint32_t flows_size_ = 0;
  bool guide_parsed_ = false;
  CombStorage<SNamedElement> named_elements_;
  CombStorage<PalmRecord*> scratch_slots_;
  CombStorage<SLockedBuffer> locked_buffers_;

  // --- Decompression tables (kept locked until close) ----------------------
  CombStorage<PalmRecord*> kept_records_;
  std::unique_ptr<HuffDicDecoder, HuffDicDecoderDeleter> huffdic_;
  const uint8_t** dictionaries_ = nullptr;  // f_alloc'd array of huffdic_count_ - 1
  uint32_t* dictionary_sizes_ = nullptr;    // bytes of each dictionary's data
  SLengthTables length_tables_;

  // --- Trailing-entry cache ------------------------------------------------
  CombStorage<SLockedTrailingBytes> trailing_cache_;

  // ==== Text reading: errors and helpers (EBookPDBText.cpp,
  // TextDecompression.cpp, TrailingEntries.cpp, DirectAccessTables.cpp) ====
 public:
  // Damage met while reading text; the last one is kept. Reading fails
  // (false, -1 or null) wherever one is recorded.
  enum ETextError : int32_t {
    TEXT_OK = 0,
    TEXT_BAD_FLOW_TABLE = 1,      // FDST: no magic, 0 flows per record, entry outside it
    TEXT_BAD_TRAILING_SIZE = 2,   // trailing entries or multibyte overlap past the record
    TEXT_HUFFDIC_TOO_DEEP = 3,    // Huffdic entries nested deeper than the decoder allows
    TEXT_DECODE_FAILED = 4,       // damaged tokens or codes, or output past its limit
    TEXT_LENGTH_MISMATCH = 5,     // a record decodes to another length than expected
    TEXT_BAD_HUFFDIC_TABLES = 6,  // HUFF or CDIC records missing, without magic or short
    TEXT_BAD_LENGTH_TABLES = 7,   // DATP length tables missing or damaged
    TEXT_CONVERSION_FAILED = 8,   // the text could not be converted to the output encoding
    TEXT_NO_MEMORY = 9,
  };
  ETextError get_text_error() const { return text_error_; }
  void reset_text_error() { text_error_ = TEXT_OK; }

 private:
  // Records error; always false.
  bool set_text_error(ETextError error) {
    text_error_ = error;
    return false;
  }
  [[nodiscard]] bool load_huffdic_tables();
  [[nodiscard]] bool read_fdst_entry(uint32_t flow, BookRange& range);
  // Decoded length of a text record for position scanning; false when it
  // cannot be read.
  [[nodiscard]] bool scan_record_length(uint16_t number, uint32_t& length);
  [[nodiscard]] bool take_buffer_entry(uint32_t& entry);
  // The scratch record of entry with at least size bytes (fetched, grown or
  // created); null on failure.
  PalmRecord* scratch_record(uint32_t entry, uint32_t size);
  // Decodes a record's text (size bytes) into scratch; uncompressed text
  // stays where it is (decoded = size).
  [[nodiscard]] ETextError decode_record_text(PalmRecord* scratch, const uint8_t* text,
                                              uint32_t size, uint32_t& decoded);
  [[nodiscard]] bool decode_text_record(uint16_t number, int32_t start, uint32_t expected, bool raw,
                                        uint32_t entry, SLockedBuffer& locked);
  [[nodiscard]] bool convert_scratch_record(uint32_t entry, PalmRecord*& scratch,
                                            const uint8_t* source, uint32_t length,
                                            SLockedBuffer& locked);
  void trim_scratch_records();
  const uint8_t* translation_table_for(int32_t record_start) const;
  uint32_t find_trailing_element(int32_t key) const;
  uint32_t free_trailing_elements() const;
  uint32_t new_trailing_element();

  ETextError text_error_ = TEXT_OK;
};
