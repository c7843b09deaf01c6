// The framework's text string.
//
// A String owns a byte buffer labelled with an encoding (a code page number)
// and a storage kind derived from it: single bytes, 16-bit UTF-16 units in
// the machine's byte order, or variable-length multi-byte text (UTF-8 and the
// double-byte code pages). Beside the bytes it keeps a selection (a byte
// range most operations work on), a cursor for reading one character after
// another, and its Error state, into which every failure is recorded.
//
// Ownership: Strings are values. Each owns its buffer (allocated through
// f_alloc), copying copies the selected bytes, nothing is shared. `attach`
// is the one exception: it makes two Strings refer to one buffer, and the
// caller must `nullify` exactly one of them before either is destroyed.
//
// Invariants kept by every allocating operation: capacity >= used + 2, so
// one or two terminating zero bytes always fit behind the text; selection
// start <= selection end <= used length after every operation that sets them.
//
// Secure Strings: while the secure flag is set, every release of the buffer
// first overwrites the whole buffer (its capacity) with zero bytes.
//
// Failure: operations return false, 0, 0xFFFFFFFF or null and record a code
// in the String's Error (codes below); the content is left as it was unless
// an operation says otherwise. Nothing throws.
//
// Thread safety: none; a String is used by one thread at a time.
#pragma once

#include <cstdint>

#include "Foundation/Error.h"

template <typename T>
class Storage_d;
class RawFile;

// Snapshot of the reading state of a String (get_selector / set_selector).
struct StringSelector {
  uint32_t start = 0;
  uint32_t end = 0;
  int32_t cursor = -1;
  uint8_t char_length = 1;

  // Marks the selector as holding no state.
  void nullify() {
    start = 0xFFFFFFFFu;
    end = 0xFFFFFFFFu;
    cursor = -1;
    char_length = 255;
  }
};

class String : public Error {
 public:
  // A code page number. Special values are named below.
  using EEncoding = int32_t;
  static constexpr EEncoding ENC_SYSTEM = -2;  // replaced by f_get_system_encoding
  static constexpr EEncoding ENC_NONE = -1;    // not set / unknown
  static constexpr EEncoding ENC_ASCII = 0;    // not supported by the reader's conversions
  static constexpr EEncoding ENC_SHIFT_JIS = 932;
  static constexpr EEncoding ENC_GBK = 936;
  static constexpr EEncoding ENC_KOREAN = 949;
  static constexpr EEncoding ENC_BIG5 = 950;
  static constexpr EEncoding ENC_WESTERN = 1252;
  static constexpr EEncoding ENC_MAC_ROMAN = 10000;
  static constexpr EEncoding ENC_ASCII7 = 20105;
  static constexpr EEncoding ENC_ISO2022JP = 50220;
  static constexpr EEncoding ENC_EUC_JP = 51932;
  static constexpr EEncoding ENC_HZ = 52936;
  static constexpr EEncoding ENC_UTF7 = 65000;
  static constexpr EEncoding ENC_UTF8 = 65001;
  static constexpr EEncoding ENC_UTF16 = 65002;  // machine byte order
  static constexpr EEncoding ENC_SIZE_ONLY = 65020;

  // Storage kind of the bytes, derived from the encoding.
  enum EStringType : int32_t {
    ST_NONE = 0,         // no encoding known; not readable by character
    ST_SINGLE_BYTE = 1,  // one byte per character, value = byte
    ST_UTF16 = 2,        // 16-bit units, machine byte order
    ST_MULTI_BYTE = 3,   // UTF-8 or a double-byte code page
  };

  // Codes recorded in the String's Error (the reader's number, then the
  // converter's).
  static constexpr Error::Code kErrMemory{3, 1001};
  static constexpr Error::Code kErrSelfCheck{4, 1002};
  static constexpr Error::Code kErrUnknown{5, 1003};
  static constexpr Error::Code kErrEncodingNotSupported{6, 1004};
  static constexpr Error::Code kErrFileAccess{7, 1005};
  static constexpr Error::Code kErrOutOfString{8, 1006};
  static constexpr Error::Code kErrEncodingNotSet{9, 1007};
  static constexpr Error::Code kErrConversionToUnicode{10, 1008};
  static constexpr Error::Code kErrIncoherentEncodings{11, 1009};
  static constexpr Error::Code kWarnInexactConversion{3, 1002};
  // Reached the end of the text (or read an empty one); stored, never
  // reported.
  static constexpr Error::Code kWarnEndOfText = Error::kWarnEndOfData;

  // Spare bytes that growth adds beyond what was asked.
  static constexpr uint32_t kGrowthSlack = 22;

  // ---- Construction, destruction, ownership --------------------------------

  // Empty: type 0, encoding -1, no buffer.
  String();
  // Copies the NUL-terminated text (null or "" gives no buffer), labelled
  // enc (-2: the system encoding). enc 65002 records kErrUnknown but keeps
  // the bytes. Whole text selected.
  explicit String(const char* text, EEncoding enc = ENC_SYSTEM);
  // Copies the zero-terminated 16-bit text, labelled 65002.
  explicit String(const char16_t* text);
  explicit String(const uint16_t* text);
  // Copies the other's selected bytes (see copy).
  String(const String& other);
  // Takes over the other's buffer (see move_from).
  String(String&& other) noexcept;
  String& operator=(const String& other);
  String& operator=(String&& other) noexcept;
  ~String() override;

  // Becomes a copy of the other's selected bytes with its label, secure
  // flag and name id; codes cleared. kErrMemory on allocation failure.
  void copy(const String& other);
  // Replaces the content by n bytes labelled as given. null with n > 0:
  // kErrSelfCheck, nothing changes. Returns success.
  bool copy(const void* bytes, uint32_t n, EStringType type, EEncoding enc);
  bool copy(const void* bytes, uint32_t n, EEncoding enc);
  // Takes over the other's buffer and every field; the other keeps its
  // label but no buffer (its lengths and positions become 0 / -1).
  void move_from(String& other);
  // Shares the other's buffer (see the class comment).
  void attach(const String& other);
  // Forgets the buffer without freeing it; lengths and positions become
  // 0 / -1 so that nothing points into it any more.
  void nullify();
  // Releases the buffer; resets reading state, codes, lengths and secure
  // flag; keeps encoding, type and name id.
  void empty();
  // Keeps the buffer; used length 0, reading state and codes reset, name id -1.
  void reuse();
  // Keeps the content; selection 0..0, cursor -1, codes cleared.
  void reset();
  // Releases the buffer and clears the secure flag; the label stays,
  // lengths and positions become 0 / -1.
  void delete_content();
  void self_check() const {}

  // ---- Labels and conversion ----------------------------------------------

  EEncoding get_encoding() const { return encoding_; }
  EStringType get_type() const { return type_; }
  static EStringType type_from_encoding(EEncoding enc);
  // Relabels without touching the bytes (-2: the system encoding).
  void set_encoding(EEncoding enc);
  void set_system_encoding();
  // Re-encodes the content; false (content unchanged) on failure.
  bool convert(EEncoding enc);
  bool convert(EStringType type, EEncoding enc);
  bool convert_to_system();
  // Prepares this String to be combined with the other (see its doc).
  bool resolve_ascii(const String& other);

  // ---- Appending bytes ------------------------------------------------------

  // Appends n bytes labelled enc behind the used length; kErrIncoherentEncodings
  // when the label does not match. Returns success.
  bool concat(const void* bytes, uint32_t n, EEncoding enc);
  bool concat(const String& other);
  String& operator+=(const String& other);
  // concat, then selects the whole result.
  bool concats(const String& other);
  // concat, converting a copy of the other first when the encodings differ.
  bool concatc(const String& other);

  // ---- Memory ---------------------------------------------------------------

  // Reallocates to exactly n + 22 bytes keeping the used bytes.
  bool resize(uint32_t n);
  bool allocate_bytes(uint32_t n);
  bool allocate(uint32_t n_chars);
  // Makes room for offset + n bytes, sets the used length to offset + n and
  // the selection to offset..offset + n, and returns a writable pointer at
  // byte offset for the caller to fill. Null when growth fails or an error
  // code is already stored.
  unsigned char* get_byte_range(uint32_t offset, uint32_t n);

  // ---- Access to the bytes --------------------------------------------------

  // The raw buffer (not terminated) or null.
  const unsigned char* get_buffer() const { return buffer_; }
  unsigned char* to_bytes() { return buffer_; }
  const unsigned char* to_bytes() const { return buffer_; }
  char* to_charnz() { return reinterpret_cast<char*>(buffer_); }
  const char* to_charnz() const { return reinterpret_cast<const char*>(buffer_); }
  char16_t* to_wcharnz() { return reinterpret_cast<char16_t*>(buffer_); }
  char* to_tcharnz() { return to_charnz(); }
  // Terminated forms (one zero byte; two for to_wchar); null without buffer.
  char* to_char();
  char* to_tchar() { return to_char(); }
  char16_t* to_wchar();
  void terminate_with_null();
  // Like to_tchar, but "" when there is no buffer.
  const char* safe_to_tchar();

  uint32_t nb_bytes() const { return used_; }
  bool is_empty() const { return used_ == 0; }
  // For 65002: swaps the bytes of every unit inside the selection.
  void invert_endianess();

  // ---- State accessors ------------------------------------------------------

  uint32_t get_capacity() const { return capacity_; }
  uint32_t get_selection_start() const { return sel_start_; }
  uint32_t get_selection_end() const { return sel_end_; }
  int32_t get_cursor() const { return cursor_; }
  void set_cursor(int32_t cursor, uint8_t char_length = 0) {
    cursor_ = cursor;
    char_length_ = char_length;
  }
  uint8_t get_char_length() const { return char_length_; }
  int32_t get_name_id() const { return name_id_; }
  void set_name_id(int32_t id) { name_id_ = id; }
  bool is_secure() const { return secure_; }
  void set_secure(bool secure) { secure_ = secure; }
  StringSelector get_selector() const;
  void set_selector(const StringSelector& selector);

  // ---- Lengths --------------------------------------------------------------

  uint32_t get_length() const;
  uint32_t get_selection_length() const;

  // ---- Reading characters ---------------------------------------------------
  // A reading state is a byte position (-1: before the first character) and
  // the byte length of the character there (0: not yet measured). Stepping
  // past the end stores kWarnEndOfText in the Error given and yields 0. Reads
  // never look at bytes past the used length.

  uint32_t read_next_char(uint32_t* line, int32_t& pos, uint8_t& len, Error& err) const;
  uint32_t read_next_char(uint32_t* line = nullptr);
  uint32_t read_current_char(int32_t pos, uint8_t& len, Error& err) const;
  uint32_t read_current_char();
  uint32_t mbcs_next_char(int32_t& pos, uint8_t& len, Error& err) const;
  uint32_t mbcs_next_char();
  uint32_t mbcs_read_current_char(int32_t pos, uint8_t& len) const;
  uint32_t mbcs_trailingchar_count(uint8_t lead, Error* err = nullptr) const;

  // ---- Comparison (selections) ----------------------------------------------

  // -1, 0 or 1. Prefix mode: 0 when this starts with the other. Unless case
  // sensitive, ASCII letters compare equal regardless of case.
  int c_compare(const String& other, bool prefix, bool case_sensitive) const;
  bool compare(const String& other, bool prefix, bool case_sensitive) const;
  bool operator==(const String& other) const;
  bool operator<(const String& other) const;
  bool operator>(const String& other) const;
  // Compares with n bytes of text (-1: up to the terminator, in 16-bit units
  // for 65002) labelled enc (-2 system, -1 taken as 20105), read in place.
  int c_compare(const char* text, int32_t n, EEncoding enc, bool prefix, bool case_sensitive) const;
  bool operator==(const char* text) const;
  bool compare(const char* text) const;
  bool starts_with(const char* text) const;
  bool operator==(const char16_t* text) const;

  // ---- Serialisation, hashing -----------------------------------------------

  // Record of the selected text:
  //   offset  size  type    meaning
  //   0       4     uint32  byte count n
  //   4       4     int32   encoding
  //   8       4     int32   string type (0-3)
  //   12      n     bytes   the text (type 2 big-endian units when asked)
  // Header big-endian when asked, else little-endian.
  //
  // Appends the record at dst + len (only counts with dst null); len grows
  // by 12 + n. dst must have room for it.
  void object_to_bytes(unsigned char* dst, uint32_t& len, bool big_endian) const;
  // Reads a record written by object_to_bytes (either byte order) from
  // cursor[0..remaining). On success both move past the record. Too few
  // bytes, a length past the end or an unknown type: false, kErrSelfCheck,
  // the String emptied, cursor and remaining unchanged. Out of memory: false,
  // kErrMemory, the String emptied, the record skipped.
  [[nodiscard]] bool bytes_to_object(const unsigned char*& cursor, uint32_t& remaining);
  uint32_t hash_code() const;
  int32_t checksum() const;

  // ==== Operations on the selection ==========================================

  // Tab, line feed, carriage return and space.
  static bool is_blank_char(uint32_t c) { return c == 9 || c == 10 || c == 13 || c == 32; }
  // True for the codes of 0-9, A-F and a-f.
  static bool is_hex_char(uint32_t c);
  // Continuation bytes (0x80-0xBF) that immediately follow bytes[0], among
  // the count bytes available after it: stops at the first other byte,
  // never above count (0 for a count of 0). Reads bytes[1..count] at most.
  static uint32_t utf8_trailing_count(const unsigned char* bytes, uint32_t count);

  // Selects characters first..end of the whole text; returns the selected
  // count (bytes for type 1, units for type 2).
  uint32_t select(uint32_t first, uint32_t end);
  void select_all() {
    sel_start_ = 0;
    sel_end_ = used_;
  }
  bool selected_empty() const { return sel_start_ >= sel_end_; }
  bool pos_in_selected(int32_t pos) const {
    return pos != -1 && static_cast<uint32_t>(pos) >= sel_start_ &&
           static_cast<uint32_t>(pos) < sel_end_;
  }
  bool pos_in_selected() const { return pos_in_selected(cursor_); }
  void invert_selection(bool after);
  void crop();
  void crop_end_to_selected();

  // Search from the cursor for the pattern's selection; found: selection =
  // match; else empty selection at the start position. Cursor unchanged.
  void select_next_substring(const String& pattern, bool case_sensitive);
  uint32_t count_substrings(const String& pattern, bool case_sensitive) const;
  uint32_t common_start_length(const String& other, bool case_sensitive) const;

  // Appends one selector per piece of the selection (not cleared first).
  void split(const String& separator, Storage_d<StringSelector>& out, bool unused) const;
  // Clears out, then appends copies of the pieces.
  void split(const String& separator, Storage_d<String>& out, bool unused) const;
  static void join(const Storage_d<String>& parts, const String& separator, String& out,
                   EEncoding enc);
  static String repeat(const String& text, uint32_t count);

  uint32_t find_replace(const String& find, const String& replacement, uint32_t limit);
  bool replace(const String& other);

  void select_trim_blank();
  bool is_all_blanks();

  // Lower-cases A-Z in place after terminating; returns the buffer.
  char* to_lower_char();

  uint32_t to_integer(uint32_t base) const;
  int32_t to_signed_integer(uint32_t base) const;
  bool cat_num(uint32_t value, uint32_t base);
  bool cat_signed_num(int32_t value, uint32_t base);
  bool cat_num(uint32_t value, uint32_t base, uint32_t width, bool before, char16_t fill);
  void format_size(uint32_t bytes);

  // Appends one character in this String's encoding.
  bool concat(uint32_t ch);
  bool concat(uint32_t ch, uint32_t count);
  String& operator+=(char16_t ch);
  uint32_t char_coded_length(uint32_t ch);

  // Whole-file loads; failures record kErrFileAccess (value: the name id).
  [[nodiscard]] bool load(const String& file_name);
  [[nodiscard]] bool load(RawFile& file, const String& name);
  [[nodiscard]] bool load(RawFile& file);
  bool load_system_date(const char* format);
  bool load_system_date();

 private:
  friend class StringView;

  // Releases the buffer, wiping it first when secure.
  void release_buffer();
  // Copies every field of other, its buffer pointer included.
  void share_fields(const String& other);
  // Grows to used + n + 2 (+ slack) when needed; false on kErrMemory.
  bool ensure_room(uint32_t n);
  bool append_raw(const void* bytes, uint32_t n);
  // True when bytes labelled enc may be appended to this String's text.
  bool accepts_encoding(EEncoding enc) const;
  // Byte length of the type-3 character at pos (< used), bounded by the text.
  uint8_t measure_char(uint32_t pos, Error& err) const;
  uint32_t char_bytes_at(uint32_t pos) const;
  uint32_t encode_char(uint32_t ch, unsigned char* out) const;
  [[nodiscard]] bool convert_via_unicode(EStringType type, EEncoding enc);
  [[nodiscard]] bool decode_for_conversion(unsigned char*& fresh, uint64_t& size,
                                           uint32_t& produced);
  [[nodiscard]] bool encode_for_conversion(EStringType type, EEncoding enc, unsigned char*& fresh,
                                           uint64_t& size, uint32_t& produced);
  bool find_from_cursor(const String& pattern, bool cs, uint32_t& match_start, uint32_t& match_end);
  static bool search_view(String& view, const String& pattern, bool cs, uint32_t from,
                          uint32_t& match_start, uint32_t& match_end);
  bool match_prefix(uint32_t pos, uint32_t end, const String& pattern, bool cs,
                    uint32_t& match_end) const;
  [[nodiscard]] bool load_open_file(RawFile& file, bool utf8_mark);

  EStringType type_ = ST_NONE;
  EEncoding encoding_ = ENC_NONE;
  uint32_t sel_start_ = 0;
  uint32_t sel_end_ = 0;
  int32_t cursor_ = -1;
  int32_t name_id_ = -1;
  uint8_t char_length_ = 1;
  bool secure_ = false;
  uint32_t capacity_ = 0;
  uint32_t used_ = 0;
  unsigned char* buffer_ = nullptr;
};
