// EBookPDB's answers about the book as a whole: short title, font
// signature, database name, cover, embedded-object numbers, the extra
// index numbers of record 0, dictionary languages and memory mapping.
#include <cstring>

#include "Foundation/PalmDatabase.h"
#include "TavoFormat/EBookPDB.h"

namespace {

// Database names are at most 32 bytes; the stored name ends at its first
// zero byte.
constexpr std::size_t kMaxDatabaseName = 32;

}  // namespace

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
  const char* name = database_ ? database_->GetDatabaseName() : nullptr;
  if (!name) return nullptr;
  length = static_cast<uint32_t>(strnlen(name, kMaxDatabaseName));
  return name;
}

bool EBookPDB::get_palmdatabase_name(StrDescriptor& text) {
  uint32_t length = 0;
  const char* name = get_settings_base_name(length);
  if (!name) return false;
  text = StrDescriptor(name, length);
  return true;
}

bool EBookPDB::get_cover_info(uint16_t& cover, uint16_t& second_cover, bool& flag) {
  cover = cover_offset_;
  second_cover = second_cover_offset_;
  flag = cover_flag_;
  return true;
}

bool EBookPDB::get_embed_id_from_rec_idx(uint16_t record, uint32_t& id) {
  if (record < embedded_base_) return false;
  id = static_cast<uint32_t>(record - embedded_base_);
  return true;
}

// The first five of the six extra index numbers of record 0 (offsets 56 to
// 72); books of version 2 or less have none.
bool EBookPDB::get_hard_wired_palmdb_idx_extra(PalmDatabase** database, uint16_t* extra0,
                                               uint16_t* extra1, uint16_t* extra2, uint16_t* extra3,
                                               uint16_t* extra4) {
  if (version_ <= 2) return false;
  if (database) *database = database_;
  uint16_t* const outs[] = {extra0, extra1, extra2, extra3, extra4};
  for (uint32_t i = 0; i < 5; ++i)
    if (outs[i]) *outs[i] = extra_indexes_[i];
  return true;
}

void EBookPDB::get_dictionary_info(uint16_t& input_language, uint16_t& output_language) {
  input_language = dictionary_input_;
  output_language = dictionary_output_;
}

bool EBookPDB::is_mapped() {
  return database_ && database_->is_mapped();
}
bool EBookPDB::remap() {
  return database_ && database_->remap();
}
