// Minimal index: opens and checks the INDX record; knows no entries.
#include "TavoFormat/Index.h"

#include <cstring>

#include "Foundation/Memory.h"
#include "Foundation/PalmDatabase.h"

Index::~Index() {
  close();
  set_key_linking_nb(0);
}

void Index::close() {
  if (record_ && database_) {
    record_->Unlock();
    database_->ReleaseRecord(record_, false);
  }
  record_ = nullptr;
  database_ = nullptr;
}

int Index::open(PalmDatabase* database, uint16_t record_number) {
  close();
  if (!database) return 1;
  PalmRecord* record = database->GetRecord(record_number, false);
  if (!record) return 1;
  const uint8_t* bytes = record->Lock();
  if (!bytes || record->GetSize() < 4 || std::memcmp(bytes, "INDX", 4) != 0) {
    record->Unlock();
    database->ReleaseRecord(record, false);
    return 1;
  }
  database_ = database;
  record_ = record;
  object_id_ = record_number;
  return 0;
}

bool Index::search(const StrDescriptor& /*key*/, IndexState& /*state*/, bool /*exact*/) {
  return false;
}

IndexState Index::follow_xlink(uint32_t link) {
  IndexState state;
  if (link != 0xFFFFFFFFu) state.entry = -2;
  return state;
}

bool Index::get_entry_text(const IndexState& /*state*/, StrDescriptor& /*text*/, bool /*flag*/) {
  return false;
}

bool Index::get_pool_string(uint32_t /*offset*/, uint32_t /*length*/, StrDescriptor& text,
                            bool /*flag*/) {
  text.empty();
  return false;
}

void Index::set_key_linking_nb(uint32_t n) {
  f_delete_array(key_links_, key_link_count_);
  key_links_ = nullptr;
  key_link_count_ = 0;
  if (n == 0) return;
  key_links_ = f_new_array<SKeyLink>(n);
  if (key_links_) key_link_count_ = n;
}

void Index::set_key_link(uint32_t i, uint16_t record, uint32_t value) {
  if (!key_links_ || i >= key_link_count_) return;
  key_links_[i].record = record;
  key_links_[i].value = value;
}

bool Index::get_key_link(uint32_t i, uint16_t& record, uint32_t& value) const {
  if (!key_links_ || i >= key_link_count_) return false;
  record = key_links_[i].record;
  value = key_links_[i].value;
  return true;
}

bool IndexEntryControl::is_valid() const {
  return index_ && index_->is_open() && has_entry_;
}

int IndexEntryControl::set_entry(const IndexState& /*state*/) {
  has_entry_ = false;
  return 1;
}

uint8_t IndexEntryControl::get_next_subgroup(uint32_t& byte_length, uint32_t& values_per_element) {
  byte_length = 0;
  values_per_element = 0;
  return 255;
}

int IndexEntryControl::get_tagged_subgroup(uint8_t /*tag*/, uint32_t& byte_length,
                                           uint32_t& values_per_element) {
  byte_length = 0;
  values_per_element = 0;
  return 1;
}

int IndexEntryControl::get_next_sub(uint32_t* /*values*/, uint32_t /*n*/) {
  return 1;
}

uint32_t IndexEntryControl::get_current_subgroup_nb_elem(uint32_t /*byte_length*/,
                                                         uint32_t /*values_per_element*/) const {
  return 0;
}
