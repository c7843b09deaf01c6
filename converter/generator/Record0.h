// Record 0 of a container version as the record assembler writes it, and
// the choice of its file version. EBookPDB::verify_header and
// ExtraHeaderData::get_datablock read what this writes.
//
// All numbers big-endian; 0xFFFFFFFF is "none"; record numbers count from
// record 0 of the version.
//
// Text header:
//   offset  size  value
//   0       u16   compression: 1 none, 2 PalmDOC, 17480 Huffdic ("DH")
//   2       u16   0
//   4       u32   length of the uncompressed text
//   8       u16   number of text records
//   10      u16   record size (uncompressed bytes per text record)
//   12      u32   0
// Main header (264 bytes):
//   16      4     "TAVO"
//   20      u32   264
//   24      u32   book type
//   28      u32   code page of the text (65001 or 1252)
//   32      u32   unique id
//   36      u32   file version (8, or 7 down to 2)
//   40..76  u32   index fields: default lookup, inflections, naming, first
//                 key, interaction parts 1 to 3, external anchors, forms,
//                 default lookup keys
//   80      u32   first non-text record; none when no index field is set
//   84      u32   offset of the full title
//   88      u32   length of the full title
//   92      u32   language
//   96      u32   dictionary input language
//   100     u32   dictionary output language
//   104     u32   minimum reader version (the file version)
//   108     u32   first image record
//   112     u32   first HUFF record (Huffdic only, else 0)
//   116     u32   HUFF and CDIC record count (Huffdic only, else 0)
//   120     u32   first DATP record (Huffdic only, else 0)
//   124     u32   DATP record count (Huffdic only, else 0)
//   128     u32   header flags: 0x10 always, 0x40 EXTH block follows,
//                 0x100 audio, 0x200 video, 0x1000 fonts
//   132     32    0
//   164     u32   index: reserved index
//   168     u32   none
//   172     20    0
//   192     u32   first FDST record, else none
//   196     u32   flow count, else 1
//   200     u32   first FCIS record, else 0
//   204     u32   FCIS record count, else 0
//   208     u32   first FLIS record, else 0
//   212     u32   FLIS record count, else 0
//   216     8     0
//   224     u32   first auxiliary record, else none
//   228     u32   auxiliary record count, else 0
//   232     u32   index: anchors
//   236     u32   none
//   240     u32   trailing flags: 1 multibyte, 2 index positions, 4 page breaks
//   244     u32   index: "$NCX"
//   248     u32   index: "$FRAG"
//   252     u32   index: "$SKEL"
//   256     u32   index: "$LOCATION_MAP"
//   260     u32   index: "$GUIDE"
//   264     u32   none
//   268     u32   0
//   272     u32   none
//   276     u32   0
// Body:
//   280     E     the EXTH block, padded to a multiple of 4 (absent without items)
//   280+E   T     the full title as held, then zero bytes: T = len + 2 rounded up to 4
//   ...     8192  zero bytes
#pragma once

#include <cstdint>

class Record0 {
 public:
  static constexpr uint32_t kTextHeaderSize = 16;
  static constexpr uint32_t kMainHeaderSize = 264;
  static constexpr uint32_t kHeaderSize = kTextHeaderSize + kMainHeaderSize;
  static constexpr uint32_t kSpareBytes = 8192;
  static constexpr uint32_t kNone = 0xFFFFFFFFu;
  static constexpr uint32_t kFlagAlways = 0x10;
  static constexpr uint32_t kFlagExth = 0x40;

  // The index fields, in the order of TavoAssembler::set_index_records and
  // set_more_index_records.
  static constexpr uint32_t kIndexFieldCount = 17;
  static const uint32_t kIndexFields[kIndexFieldCount];

  // Every field at its value of the table for a book without records.
  Record0();

  void set_text_header(uint16_t compression, uint32_t text_length, uint16_t text_records,
                       uint16_t record_size);
  // Field at offset 20 to 276 (a multiple of 4).
  void set(uint32_t offset, uint32_t value);
  uint32_t get(uint32_t offset) const;

  // Size of record 0 with an EXTH block of exth_size bytes and a title of
  // title_size bytes.
  static uint32_t size(uint32_t exth_size, uint32_t title_size);
  static uint32_t padded_title_size(uint32_t title_size) { return (title_size + 2 + 3) & ~3u; }
  // Writes record 0 into out (size(exth_size, title_size) bytes): the EXTH
  // block (none when exth_size is 0; flag 0x40 then stays clear), the
  // title with its fields 84 and 88, the spare bytes and both headers.
  void write(uint8_t* out, const uint8_t* exth, uint32_t exth_size, const uint8_t* title,
             uint32_t title_size);

 private:
  uint16_t compression_ = 1;
  uint32_t text_length_ = 0;
  uint16_t text_records_ = 0;
  uint16_t record_size_ = 0;
  uint32_t fields_[kMainHeaderSize / 4];
};

// What the file version depends on.
struct SFileVersionInputs {
  bool version8 = false;
  bool utf8_indexes = false;
  bool auto_breadth = false;
  int32_t code_page = 1252;
  uint32_t compression = 1;
  uint32_t header_flags = 0;  // the assembler's flags, before 0x10 and 0x40
  uint32_t trailing_flags = 0;
  int32_t flow_count = 1;
  uint32_t exth_items = 0;
  bool database_name_set = false;
  // Index fields 232, 164, 40, 68, 72 and 244 (kNone when absent).
  uint32_t field232 = Record0::kNone;
  uint32_t field164 = Record0::kNone;
  uint32_t field40 = Record0::kNone;
  uint32_t field68 = Record0::kNone;
  uint32_t field72 = Record0::kNone;
  uint32_t field244 = Record0::kNone;
};

// 8 for a version-8 build; otherwise 7, lowered one step at a time while
// each step's condition holds: 7 to 6 without UTF-8 indexes (or without
// fields 232, 164, 40, 68 and 72); 6 to 5 without field 244 and with
// trailing flags of at most 1; 5 to 4 for a code page other than 65001,
// without auto breadth and field 232; 4 to 3 for one flow, without field
// 164 and EXTH items; 3 to 2 without fields 40, 68, 72 and 232, with
// compression 1 or 2, header flags 0 and no database name.
uint32_t f_decide_file_version(const SFileVersionInputs& in);
