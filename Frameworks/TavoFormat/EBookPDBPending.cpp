// Placeholder definitions of the EBookPDB members of the text side
// (construction and closing, text access, decompression tables, trailing
// entries, direct access tables, named elements and indexes), so that the
// library links while they are written. Each definition here is removed
// when its real one is added in its own file; the file goes when empty.
#include "Foundation/PalmDatabase.h"
#include "TavoFormat/EBookPDB.h"
#include "TavoFormat/Index.h"

bool EBookPDB::can_enumerate_named_elements(ENamedElementType type) {
  return type == NE_GUIDE || type == NE_TITLE;
}
int32_t EBookPDB::named_elements_count(ENamedElementType type) { return type == NE_INDEX ? -1 : 0; }
bool EBookPDB::get_named_element(uint32_t, ENamedElementType, SNamedElement&) { return false; }
bool EBookPDB::get_named_element(const unsigned char*, uint32_t, ENamedElementType,
                                 SNamedElement&, int32_t) {
  return false;
}

bool EBookPDB::get_very_short_book_title(StrDescriptor& text) {
  if (!has_short_title_) return false;
  text = StrDescriptor(short_title_.to_bytes(), short_title_.nb_bytes());
  return true;
}

const uint8_t* EBookPDB::get_required_font_signature(uint32_t& length) {
  if (font_signature_.is_empty()) return nullptr;
  length = font_signature_.get_length();
  return font_signature_.get_data();
}

const char* EBookPDB::get_settings_base_name(uint32_t& length) {
  length = 0;
  return nullptr;
}
bool EBookPDB::get_palmdatabase_name(StrDescriptor&) { return false; }

bool EBookPDB::get_cover_info(uint16_t& cover, uint16_t& second_cover, bool& flag) {
  cover = cover_offset_;
  second_cover = second_cover_offset_;
  flag = cover_flag_;
  return true;
}

bool EBookPDB::get_embed_id_from_rec_idx(uint16_t, uint32_t&) { return false; }
bool EBookPDB::get_hard_wired_palmdb_idx_extra(PalmDatabase**, uint16_t*, uint16_t*, uint16_t*,
                                               uint16_t*, uint16_t*) {
  return false;
}
int32_t EBookPDB::find_content_type() { return content_type_; }
uint16_t EBookPDB::get_language() { return language_; }
void EBookPDB::get_dictionary_info(uint16_t& input_language, uint16_t& output_language) {
  input_language = dictionary_input_;
  output_language = dictionary_output_;
}
bool EBookPDB::is_mapped() { return database_ && database_->is_mapped(); }
bool EBookPDB::remap() { return database_ && database_->remap(); }

uint16_t EBookPDB::get_default_index_id(int32_t type) const {
  return type >= 0 && type <= 10 ? default_indexes_[type] : 0xFFFF;
}
bool EBookPDB::load_default_index(int32_t, uint16_t& record, Index&) {
  record = 0xFFFF;
  return false;
}
bool EBookPDB::load_num_index(uint16_t, Index&) { return false; }
bool EBookPDB::load_named_index(const StrDescriptor&, int32_t, Index&) { return false; }
