/*
 * Loads key tables by name through a context index's document and hands out slot numbers for them.
 * The name list and the table list run in parallel, so a slot indexes both. Cross-link columns are
 * resolved on top of this: the identifier is first turned into a slot, then the link tag to that
 * key table is looked up.
 */
#include "TavoFormat/KeyIndexHolder.h"

#include "TavoFormat/EBookPDBDocument.h"
#include "TavoFormat/EmbeddedIndex.h"

KeyIndexHolder::~KeyIndexHolder() {
  for (uint32_t i = 0; i < tables_.get_count(); ++i) {
    if (tables_[i] != nullptr) tables_[i]->release();
  }
}

int32_t KeyIndexHolder::add_named_key(EmbeddedIndex* context, const StrDescriptor& name) {
  // Names already held are found before context is looked at, so they resolve even with a null
  // context.
  for (uint32_t i = 0; i < names_.get_count(); ++i) {
    if (names_[i].compare(name, false) == 0) return static_cast<int32_t>(i);
  }
  if (context == nullptr || context->get_document() == nullptr || name.is_empty()) return -1;
  StrDescriptor object_name("key_table=", 10);
  if (!object_name.concat(name)) return -1;
  EmbeddedObject* object = context->get_document()->get_object(object_name, nullptr);
  EmbeddedIndex* table = EBookDocument::s_get_as_index(object);
  if (object != nullptr) object->release();
  if (table == nullptr) return -1;
  // Room in both lists first, so that they stay parallel.
  const uint32_t count = tables_.get_count();
  StrDescriptor kept = name;
  // A failure here must release the new table, since no slot holds it yet and the destructor would
  // not reach it.
  if (!kept.make_alone_or_empty() || !names_.extends_to(count + 1) ||
      !tables_.extends_to(count + 1)) {
    table->release();
    return -1;
  }
  names_.push(kept);
  tables_.push(table);
  return static_cast<int32_t>(tables_.get_count() - 1);
}

EmbeddedIndex* KeyIndexHolder::get_key(uint32_t slot) const {
  return slot < tables_.get_count() ? tables_[slot] : nullptr;
}

bool KeyIndexHolder::get_xlink_column_id(EmbeddedIndex* context, const StrDescriptor& identifier,
                                         SColumnId& out, const StrDescriptor& table_name) {
  const int32_t slot = add_named_key(context, identifier);
  if (slot < 0) return false;
  // Not null: the slot was just returned by add_named_key, which stores no null tables.
  EmbeddedIndex* key = get_key(static_cast<uint32_t>(slot));
  const uint8_t tag = EmbeddedIndex::s_get_link_tag(
      table_name, context, key->get_object_id() - key->get_column_base(), true);
  // The key table stays in its slot even when no link tag to it is found.
  if (tag == EmbeddedIndex::kNoTag) return false;
  out = SColumnId{};
  out.column = tag;
  out.key_slot = slot;
  out.type = 0;
  out.kind = COLUMN_KIND_XLINK;
  return true;
}
