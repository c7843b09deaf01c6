// Placeholder definitions of the EBookPDB members of the text side
// (metadata answers), so that the library links while they are written.
// Each definition here is removed when its real one is added in its own
// file; the file goes when empty.
#include "Foundation/PalmDatabase.h"
#include "TavoFormat/EBookPDB.h"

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
void EBookPDB::get_dictionary_info(uint16_t& input_language, uint16_t& output_language) {
  input_language = dictionary_input_;
  output_language = dictionary_output_;
}
bool EBookPDB::is_mapped() { return database_ && database_->is_mapped(); }
bool EBookPDB::remap() { return database_ && database_->remap(); }

