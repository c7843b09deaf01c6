// EBookBase: the abstract version-7 book. A book serves its text in buffers
// by position and flow, translates positions between text and buffer bytes,
// offers named elements (guide references, title, anchors) and the
// properties read from its header record. EBookPDB (EBookPDB.h) reads books
// from record databases; EBookInMemory (EBookInMemory.h) serves text held in
// memory.
//
// Positions are signed 32-bit text positions counted from the start of a
// flow; -1 means "none" or "unknown". Flow 0 is the main text.
//
// Buffers: get_buffer fills an SBuffer whose bytes stay valid until the
// caller gives its id back with free_buffer; every successful get_buffer
// is matched by exactly one free_buffer.
//
// Failure: operations answer false, -1 or null; nothing is thrown. A book is
// an Error and keeps the codes its operations record.
//
// Thread safety: none; a book is used by one thread at a time.
#pragma once

#include <cstdint>

#include "Foundation/CombStorage.h"
#include "Foundation/Error.h"
#include "Foundation/Memory.h"
#include "Foundation/StrDescriptor.h"

class EBookParser;
class Index;
class LinkObj;
class PalmDatabase;
struct IndexState;

// A range of text positions [start, end).
struct BookRange {
  int32_t start = 0;
  int32_t end = 0;
};

class EBookBase : public Error, public FAllocated {
 public:
  // One text buffer handed to a caller.
  struct SBuffer {
    int32_t position = 0;           // first position of the buffer, from its flow's start
    const uint8_t* data = nullptr;  // the bytes (output encoding)
    uint32_t length = 0;            // bytes at data
    int32_t record_start = 0;       // position at which the underlying record starts
    uint32_t offset = 0;            // bytes from the record's first decoded byte to data
    uint32_t positions = 0;         // text positions the buffer covers
    bool raw = false;               // the record's own bytes, not converted
    uint16_t id = 0;                // to give back to free_buffer
    // Set by books whose translations over this buffer are plain sums: the
    // flow position of offset o is translate_position_to_flowpos of offset
    // 0, plus o. False asks the book each time.
    bool linear = false;
  };

  enum ENamedElementType : int32_t {
    NE_ANCHOR = 0,
    NE_GUIDE = 2,
    NE_TITLE = 3,
    NE_INDEX = 4,
    NE_INDEX_BY_KEY = 5,
    NE_RANGE = 7,
    NE_TYPED_RANGE = 8,
  };

  // A named element of a book. Position: a text position, -1 (the element
  // carries a link text) or -2 (the link text came from the second link
  // attribute). Assignment copies the type, the three texts, the position
  // and the end only.
  struct SNamedElement {
    ENamedElementType type = NE_ANCHOR;
    StrDescriptor name;
    StrDescriptor target;
    StrDescriptor link;
    int32_t position = 0;
    int32_t end = -1;
    int32_t flow = -1;
    int32_t kind = -1;
    int32_t extra = -1;

    SNamedElement() = default;
    SNamedElement(const SNamedElement& other) { *this = other; }
    SNamedElement& operator=(const SNamedElement& other);

    // A new link object (reference count 1) for the element: position -2
    // gives link kind 4, -1 link kind 1 (both aimed at the link text), any
    // other position link kind 3 aimed at that position. Null when out of
    // memory.
    LinkObj* new_link_obj() const;
  };

  EBookBase() = default;
  ~EBookBase() override = default;
  EBookBase(const EBookBase&) = delete;
  EBookBase& operator=(const EBookBase&) = delete;

  // --- Virtual operations, in the book interface's order ---------------
  virtual void close() = 0;
  // Fills buffer with the text at position of flow; raw asks for the
  // record's own bytes. False when the position is outside the flow or the
  // text cannot be read.
  [[nodiscard]] virtual bool get_buffer(int32_t position, SBuffer& buffer, uint32_t flow,
                                        bool raw) = 0;
  virtual void free_buffer(uint16_t id) = 0;
  // Position in the flow of the byte at offset of the buffer whose record
  // starts at record_start.
  virtual int32_t translate_position_to_flowpos(int32_t record_start, int32_t offset,
                                                uint32_t flow) = 0;
  // Byte offset in the buffer whose record starts at record_start of the
  // flow position.
  virtual int32_t translate_position_to_relbook(int32_t record_start, int32_t position,
                                                uint32_t flow) = 0;
  // Text length of flow 0, -1 when it cannot be known.
  virtual int32_t size() = 0;
  virtual bool get_current_entry(int32_t position, Index* index, IndexState& state);
  virtual bool get_current_embeddedtext(int32_t position, StrDescriptor& text);
  virtual int32_t get_noncrossable_position(int32_t start, int32_t end, bool backward);
  virtual bool can_enumerate_named_elements(ENamedElementType type);
  virtual int32_t named_elements_count(ENamedElementType type);
  virtual bool get_named_element(uint32_t number, ENamedElementType type, SNamedElement& element);
  // By name: elements 0, 1, 2 ... of the type until one's name equals
  // name[0..length) byte for byte. When none does, the element's position
  // becomes 0 and its texts are emptied. Type 4 is never searched.
  virtual bool get_named_element(const unsigned char* name, uint32_t length, ENamedElementType type,
                                 SNamedElement& element, int32_t extra);
  virtual bool get_book_title(StrDescriptor& text);
  virtual bool get_very_short_book_title(StrDescriptor& text);
  // The very short title, else the title cut to its first 3 bytes.
  virtual void get_very_short_book_title_always(StrDescriptor& text);
  // Bytes of the required font signature (owned by the book, valid until
  // it is closed) and their count; null, length untouched, when none.
  virtual const uint8_t* get_required_font_signature(uint32_t& length);
  virtual const char* get_settings_base_name(uint32_t& length);
  virtual bool get_palmdatabase_name(StrDescriptor& text);
  virtual bool get_cover_info(uint16_t& cover, uint16_t& second_cover, bool& flag);
  virtual bool get_embed_id_from_rec_idx(uint16_t record, uint32_t& id);
  virtual int32_t get_first_page_start_position();
  // Any of the five outputs may be null.
  virtual bool get_hard_wired_palmdb_idx_extra(PalmDatabase** database, uint16_t* extra0,
                                               uint16_t* extra1, uint16_t* extra2, uint16_t* extra3,
                                               uint16_t* extra4);
  // 0 not yet known, 1 plain text, 2 markup.
  virtual int32_t find_content_type() = 0;
  virtual uint16_t get_language() = 0;
  virtual void get_dictionary_info(uint16_t& input_language, uint16_t& output_language);
  virtual uint32_t get_qlv_content_code();
  virtual bool is_scripting_always_authorized();
  virtual bool has_non_crossables();
  virtual bool want_keep_last_page();
  virtual bool has_precise_lang_tagging();
  virtual int32_t get_context_restoration_method();
  virtual bool is_mapped();
  [[nodiscard]] virtual bool remap();
  virtual int32_t get_nrvn_start_reading_location();

  // --- Header markup -----------------------------------------------------
  // Whether the first tag of flow 0 is HTML; false when no parser can be
  // made.
  bool is_html(bool& flag);
  // Reads the guide, title and language from the book's header markup
  // (content type 2 only; other books give true at once). title and
  // language may be null. With derive_start, a "start_reading" element is
  // derived from the guide when the book names no start position.
  bool parse_oeb_header(CombStorage<SNamedElement>& elements, StrDescriptor* title,
                        uint16_t* language, bool derive_start);

 private:
  // Adds a "start_reading" guide element derived from "start",
  // "other.ms-firstpage" or the first link after "toc".
  void derive_start_reading(EBookParser& parser, CombStorage<SNamedElement>& elements);
};
