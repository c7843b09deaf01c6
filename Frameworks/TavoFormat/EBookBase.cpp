// Default behaviour of the book interface.
#include "TavoFormat/EBookBase.h"

#include "TavoFormat/EBookParser.h"
#include "TavoFormat/Index.h"

EBookBase::SNamedElement& EBookBase::SNamedElement::operator=(const SNamedElement& other) {
  if (this == &other) return *this;
  type = other.type;
  name = other.name;
  target = other.target;
  link = other.link;
  position = other.position;
  end = other.end;
  return *this;
}

LinkObj* EBookBase::SNamedElement::new_link_obj() const {
  LinkObj* link = f_make<LinkObj>().release();
  if (!link) return nullptr;
  if (position == -2 || position == -1) {
    link->kind = position == -2 ? 4 : 1;
    link->texts[0] = this->link;
  } else {
    link->kind = 3;
    link->position = position;
  }
  return link;
}

bool EBookBase::get_current_entry(int32_t, Index*, IndexState&) {
  return false;
}
bool EBookBase::get_current_embeddedtext(int32_t, StrDescriptor&) {
  return false;
}
int32_t EBookBase::get_noncrossable_position(int32_t, int32_t, bool) {
  return -1;
}
bool EBookBase::can_enumerate_named_elements(ENamedElementType) {
  return false;
}
int32_t EBookBase::named_elements_count(ENamedElementType) {
  return 0;
}
bool EBookBase::get_named_element(uint32_t, ENamedElementType, SNamedElement&) {
  return false;
}

bool EBookBase::get_named_element(const unsigned char* name, uint32_t length,
                                  ENamedElementType type, SNamedElement& element, int32_t) {
  if (type == NE_INDEX) return false;
  for (uint32_t number = 0; get_named_element(number, type, element); ++number)
    if (element.name.compare(name, length, false) == 0) return true;
  element.position = 0;
  element.name.empty();
  element.target.empty();
  element.link.empty();
  return false;
}

bool EBookBase::get_book_title(StrDescriptor& text) {
  SNamedElement element;
  if (!get_named_element(0, NE_TITLE, element)) return false;
  text = element.target;
  return true;
}

bool EBookBase::get_very_short_book_title(StrDescriptor&) {
  return false;
}

void EBookBase::get_very_short_book_title_always(StrDescriptor& text) {
  if (get_very_short_book_title(text)) return;
  StrDescriptor title;
  text.empty();
  if (get_book_title(title)) text.mid_of(title, 0, title.get_length() < 3 ? title.get_length() : 3);
}

const uint8_t* EBookBase::get_required_font_signature(uint32_t&) {
  return nullptr;
}

const char* EBookBase::get_settings_base_name(uint32_t& length) {
  length = 0;
  return nullptr;
}

bool EBookBase::get_palmdatabase_name(StrDescriptor&) {
  return false;
}
bool EBookBase::get_cover_info(uint16_t&, uint16_t&, bool&) {
  return false;
}
bool EBookBase::get_embed_id_from_rec_idx(uint16_t, uint32_t&) {
  return false;
}
bool EBookBase::get_hard_wired_palmdb_idx_extra(PalmDatabase**, uint16_t*, uint16_t*, uint16_t*,
                                                uint16_t*, uint16_t*) {
  return false;
}

void EBookBase::get_dictionary_info(uint16_t& input_language, uint16_t& output_language) {
  input_language = 0;
  output_language = 0;
}

uint32_t EBookBase::get_qlv_content_code() {
  return 2;
}
bool EBookBase::is_scripting_always_authorized() {
  return false;
}
bool EBookBase::has_non_crossables() {
  return false;
}
bool EBookBase::want_keep_last_page() {
  return true;
}
bool EBookBase::has_precise_lang_tagging() {
  return false;
}
int32_t EBookBase::get_context_restoration_method() {
  return 1;
}
bool EBookBase::is_mapped() {
  return false;
}
bool EBookBase::remap() {
  return false;
}
int32_t EBookBase::get_nrvn_start_reading_location() {
  return -1;
}
