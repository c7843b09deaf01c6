// The writer of one container version: cuts and compresses the text into
// text records, takes the media, index, frameset and auxiliary records,
// builds record 0 with its EXTH items and trailing entries, and merges its
// ten intermediate record databases into the output file.
//
// Calling order: construct (work databases created in a private temporary
// folder), open, values and records in the order TavoGen::generate gives,
// write_text_records, assemble, destroy (work files removed, output saved:
// the file is complete only after destruction).
// Failure: bool results (read each one's comment for its sense); messages
// are raised on the assembler's own Error state.
// Thread safety: one build thread; the media collection calls
// add_media_record from emit_media under its own lock.
#pragma once

#include <cstdint>

#include "Foundation/CombStorage.h"
#include "Foundation/Error.h"
#include "Unicode/String.h"

class EBookFramesetBuilder;
class PageMapBuilder;
class SourceAdder;
struct SEmbeddedObjectDesc;
struct SIndexPosInfo;
struct SMediaReference;

class TavoAssembler : public Error {
 public:
  TavoAssembler();
  ~TavoAssembler() override;
  TavoAssembler(const TavoAssembler&) = delete;
  TavoAssembler& operator=(const TavoAssembler&) = delete;

  // Creates the output database ("BOOK", "TAVO"); error 21008 and false
  // when it cannot be written.
  bool open(const String& path, int32_t compression);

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
  // Index record numbers in the index work database: the default lookup,
  // inflections, naming, first key and reserved indexes; then the twelve
  // further index fields of record 0 in argument order.
  void set_index_records(uint32_t default_lookup, uint32_t inflections, uint32_t naming,
                         uint32_t first_key, uint32_t reserved);
  void set_more_index_records(uint32_t f56, uint32_t f60, uint32_t f64, uint32_t f68, uint32_t f72,
                              uint32_t f244, uint32_t f232, uint32_t f76, uint32_t f248,
                              uint32_t f252, uint32_t f256, uint32_t f260);
  // Closes (saves) the index work database after the indexes were written.
  void close_index_database();
  // Trailing entries; each true on failure.
  bool set_index_positions(CombStorage<SIndexPosInfo>& positions);
  bool set_page_breaks(CombStorage<uint32_t>& positions, CombStorage<bool>& flags);

  // ---- Media -------------------------------------------------------------------------
  // One media record for the item (a placeholder, a converted image, audio,
  // video, font or text resource); warning 14015 (error 21019 in a
  // fixed-layout book) when an image cannot be converted.
  void add_media_record(SMediaReference& item, int32_t image_size_limit_kb);
  // Appends an emitted item's five words to the media entries; false when
  // the list cannot grow.
  bool add_media_entry(const SEmbeddedObjectDesc& entry);
  // Saves the media work database; error 23026 and false when it fails
  // (the output is then removed).
  bool save_media_database();
  // The cover and thumbnail item numbers (-1: none) and the made-up-cover
  // byte.
  void set_cover(int32_t cover, int32_t thumbnail, uint8_t fake);

  // ---- Auxiliary records -----------------------------------------------------------------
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
  // on failure.
  bool assemble(const uint8_t* text, uint32_t length);
};
