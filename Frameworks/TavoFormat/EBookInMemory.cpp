/*
 * Serves a book's text from a list of memory pieces and passes requests for other flows to the
 * parent book. get_buffer first lets produce_up_to run the environment until the position is
 * covered, then searches the pieces, starting at the one found last where possible. Pieces are
 * appended as the environment produces them, and the cached size is cleared whenever that happens.
 * Once the environment is complete it is deleted and the text no longer grows by itself.
 */
#include "TavoFormat/EBookInMemory.h"

#include "TavoFormat/EBookParser.h"

EBookInMemory::EBookInMemory() = default;

EBookInMemory::~EBookInMemory() {
  drop_environment();
}

void EBookInMemory::drop_environment() {
  environment_.reset();
}

// Appending leaves the starts of earlier pieces unchanged, so the remembered search start stays
// right and only the size must be summed again.
bool EBookInMemory::open(const StrDescriptor& text) {
  if (pieces_.push(text) == CombTable::kNoIndex) return false;
  total_ = 0;
  return true;
}

bool EBookInMemory::open(CombStorage<StrDescriptor>& texts) {
  pieces_.move_from(texts);
  total_ = 0;
  // The pieces are replaced, so a remembered start from the old list would point at the wrong
  // text.
  last_start_ = 0;
  last_index_ = 0;
  return true;
}

bool EBookInMemory::open(IQLVAspEnvironment* environment, EBookBase* parent, bool complete) {
  environment_.reset(environment);
  parent_ = parent;
  if (!environment_) {
    complete_ = true;
    return true;
  }
  StrDescriptor frameset;
  // parent_ must already be set here, since set_frameset_use looks the name up in it.
  if (environment_->uses_frameset(frameset)) set_frameset_use(frameset);
  complete_ = complete;
  if (complete) {
    pieces_.move_from(environment_->get_response_text());
    total_ = 0;
    // The texts belong to the environment, so they are moved out before it is deleted.
    drop_environment();
  }
  return true;
}

void EBookInMemory::set_frameset_use(const StrDescriptor& name) {
  frameset_position_ = -1;
  SNamedElement element;
  if (parent_ &&
      parent_->get_named_element(name.get_data(), name.get_length(), NE_ANCHOR, element, -1))
    frameset_position_ = element.position;
}

void EBookInMemory::check_header() {
  if (header_read_) return;
  // Set before parsing, so that a check_header reached during the parse returns at once; the
  // header is not parsed a second time, whatever the first pass yields.
  header_read_ = true;
  parse_oeb_header(elements_, &title_, &language_, false);
}

bool EBookInMemory::take_new_texts() {
  CombStorage<StrDescriptor>& texts = environment_->get_response_text();
  for (; taken_ < texts.get_count(); ++taken_) {
    // taken_ advances only after a successful push, so a later call resumes at the text that
    // failed. With taken_ 1 and three texts, texts 1 and 2 are appended.
    if (pieces_.push(texts[taken_]) == CombTable::kNoIndex) return false;
    total_ = 0;
  }
  return true;
}

bool EBookInMemory::produce_up_to(int32_t position) {
  while (!complete_ && environment_) {
    total_ = 0;
    int64_t have = 0;
    for (uint32_t i = 0; i < pieces_.get_count(); ++i) have += pieces_[i].get_length();
    // With pieces of 100 and 50 bytes, position 149 is covered, while 150 makes the environment
    // run again.
    if (position < have) return true;
    const uint32_t before = taken_;
    bool complete = false;
    const bool finished = environment_->continue_asp(complete);
    // New texts are taken before completion is handled, because the last run may have added some
    // and dropping the environment deletes them.
    if (!take_new_texts()) return false;
    if (finished || complete) {
      complete_ = true;
      drop_environment();
    } else if (taken_ == before) {
      // An environment that neither finishes nor produces text would make
      // this loop endless.
      return false;
    }
  }
  return true;
}

bool EBookInMemory::get_buffer(int32_t position, SBuffer& buffer, uint32_t flow, bool raw) {
  if (flow != 0) {
    if (!parent_ || !parent_->get_buffer(position, buffer, flow, raw)) return false;
    // Parent id 3 goes out as 65532, and free_buffer complements it back to 3. The cast drops the
    // high bits that the promotion to int sets.
    buffer.id = static_cast<uint16_t>(~buffer.id);
    return true;
  }
  if (raw || position < 0) return false;
  if (!produce_up_to(position)) return false;
  uint32_t index = 0;
  int64_t start = 0;
  // Reading mostly forward, the search resumes at the last piece found; an earlier position starts
  // again from piece 0. With pieces of 100, 50 and 80 bytes and the last start at 100, position
  // 160 passes the end at 150 and lands in the third piece.
  if (last_index_ < pieces_.get_count() && position >= last_start_) {
    index = last_index_;
    start = last_start_;
  }
  for (; index < pieces_.get_count(); ++index) {
    const uint32_t length = pieces_[index].get_length();
    if (position < start + length) break;
    start += length;
  }
  if (index >= pieces_.get_count()) return false;
  const StrDescriptor& piece = pieces_[index];
  buffer = SBuffer();
  // record_start equals the piece's start, which is what the translate methods rely on for flow 0:
  // start 150 and offset 10 give position 160, and back.
  buffer.position = buffer.record_start = static_cast<int32_t>(start);
  buffer.data = piece.get_data();
  buffer.length = buffer.positions = piece.get_length();
  buffer.id = static_cast<uint16_t>(index);
  last_start_ = static_cast<int32_t>(start);
  last_index_ = index;
  return true;
}

void EBookInMemory::free_buffer(uint16_t id) {
  // Buffers of the book's own pieces view memory that pieces_ holds, so there is nothing to give
  // back.
  if (id < pieces_.get_count()) return;
  if (parent_) parent_->free_buffer(static_cast<uint16_t>(~id));
}

int32_t EBookInMemory::translate_position_to_flowpos(int32_t record_start, int32_t offset,
                                                     uint32_t flow) {
  if (flow == 0) return record_start + offset;
  return parent_ ? parent_->translate_position_to_flowpos(record_start, offset, flow) : -1;
}

int32_t EBookInMemory::translate_position_to_relbook(int32_t record_start, int32_t position,
                                                     uint32_t flow) {
  if (flow == 0) return position - record_start;
  return parent_ ? parent_->translate_position_to_relbook(record_start, position, flow) : -1;
}

int32_t EBookInMemory::size() {
  // The length is unknown while the environment can still add text.
  if (!complete_ && environment_) return -1;
  if (pieces_.get_count() == 0) return 0;
  if (total_ == 0) {
    for (uint32_t i = 0; i < pieces_.get_count(); ++i) total_ += pieces_[i].get_length();
  }
  return total_ > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total_);
}

int32_t EBookInMemory::named_elements_count(ENamedElementType type) {
  switch (type) {
    case NE_GUIDE:
      check_header();
      return static_cast<int32_t>(elements_.get_count());
    case NE_TITLE:
      return 1;
    case NE_INDEX:
      return -1;
    default:
      return 0;
  }
}

bool EBookInMemory::get_named_element(uint32_t number, ENamedElementType type,
                                      SNamedElement& element) {
  check_header();
  if (type == NE_GUIDE) {
    if (number >= elements_.get_count()) return false;
    element = elements_[number];
    return true;
  }
  if (type == NE_TITLE && number == 0 && !title_.is_empty()) {
    element = SNamedElement();
    element.type = NE_TITLE;
    element.name = StrDescriptor("Title", 5);
    element.target = title_;
    element.position = 0;
    return true;
  }
  return false;
}

bool EBookInMemory::get_named_element(const unsigned char* name, uint32_t length,
                                      ENamedElementType type, SNamedElement& element,
                                      int32_t extra) {
  if (!parent_) return false;
  // Flow 0 is this book's own text, so a range that the parent finds in its flow 0 would point
  // into different text and is refused.
  if (type == NE_RANGE)
    return parent_->get_named_element(name, length, type, element, extra) && element.flow != 0;
  return EBookBase::get_named_element(name, length, type, element, extra);
}

const uint8_t* EBookInMemory::get_required_font_signature(uint32_t& length) {
  return parent_ ? parent_->get_required_font_signature(length) : nullptr;
}

uint16_t EBookInMemory::get_language() {
  check_header();
  // The header's language wins; 0 means none was found, and the parent's answer is then kept for
  // later calls.
  if (language_ == 0 && parent_) language_ = parent_->get_language();
  return language_;
}

uint32_t EBookInMemory::get_qlv_content_code() {
  return parent_ ? parent_->get_qlv_content_code() : 0;
}
