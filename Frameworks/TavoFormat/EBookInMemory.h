// EBookInMemory: a book whose text is held in memory, piece after piece
// (pages built in memory, server-page output). Flows other than 0 and a
// few properties come from an optional parent book.
//
// Text may arrive on demand from a server-page environment: until the
// environment reports completion, size() is -1 and get_buffer makes the
// environment run further when a position lies beyond the text so far.
//
// Buffer ids: a piece's index for the book's own text; the complement of
// the parent's id for a parent buffer.
//
// Ownership: the environment is owned (deleted once complete or with the
// book); the parent is not owned and must outlive the book.
// Thread safety: none.
#pragma once

#include <cstdint>
#include <memory>

#include "Foundation/CombStorage.h"
#include "Foundation/StrDescriptor.h"
#include "TavoFormat/EBookBase.h"

class IQLVAspEnvironment;

class EBookInMemory : public EBookBase {
 public:
  EBookInMemory();
  ~EBookInMemory() override;

  // Appends one piece (a shared copy); true when added.
  [[nodiscard]] bool open(const StrDescriptor& text);
  // Takes over the pieces, leaving texts empty.
  bool open(CombStorage<StrDescriptor>& texts);
  // Text produced by environment (owned from this call on), borrowing from
  // parent. With complete, the environment's texts are taken at once and
  // the environment is deleted.
  [[nodiscard]] bool open(IQLVAspEnvironment* environment, EBookBase* parent, bool complete);
  // Reads the header markup once.
  void check_header();
  // Keeps the position of the parent's anchor of that name (-1 when none).
  void set_frameset_use(const StrDescriptor& name);
  int32_t get_frameset_position() const { return frameset_position_; }

  void close() override {}
  [[nodiscard]] bool get_buffer(int32_t position, SBuffer& buffer, uint32_t flow,
                                bool raw) override;
  void free_buffer(uint16_t id) override;
  int32_t translate_position_to_flowpos(int32_t record_start, int32_t offset,
                                        uint32_t flow) override;
  int32_t translate_position_to_relbook(int32_t record_start, int32_t position,
                                        uint32_t flow) override;
  int32_t size() override;
  int32_t named_elements_count(ENamedElementType type) override;
  bool get_named_element(uint32_t number, ENamedElementType type, SNamedElement& element) override;
  bool get_named_element(const unsigned char* name, uint32_t length, ENamedElementType type,
                         SNamedElement& element, int32_t extra) override;
  const uint8_t* get_required_font_signature(uint32_t& length) override;
  int32_t find_content_type() override { return 2; }
  uint16_t get_language() override;
  uint32_t get_qlv_content_code() override;

 private:
  // Appends the environment's texts not taken yet; false when out of memory.
  [[nodiscard]] bool take_new_texts();
  // Runs the environment until position is covered or it completes; false
  // when it stops producing text.
  [[nodiscard]] bool produce_up_to(int32_t position);
  void drop_environment();

  CombStorage<StrDescriptor> pieces_;
  bool header_read_ = false;
  CombStorage<SNamedElement> elements_;
  StrDescriptor title_;
  uint16_t language_ = 0;
  int32_t frameset_position_ = -1;
  EBookBase* parent_ = nullptr;
  bool complete_ = true;
  std::unique_ptr<IQLVAspEnvironment> environment_;
  uint32_t taken_ = 0;  // environment texts appended so far
  int64_t total_ = 0;   // cached size, 0 when not summed
  int32_t last_start_ = 0;
  uint32_t last_index_ = 0;
};
