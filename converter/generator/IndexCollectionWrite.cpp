// IndexCollection::write_indexes: every index of a build into the index
// work database, in the book's order, with the links between them turned
// into final entry numbers and every index named in the naming index:
//   named index    257 = its first record; 519 = (key index record, tag)
//                  per key index it refers to
//   key index      258 = its first record; 518 = (named index record, tag)
//                  per named index it points back into
//   property name  779 = (kind, index record, tag) per index that has it
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Foundation/PalmDatabase.h"
#include "converter/generator/ExtSubentrySolver.h"
#include "converter/generator/IndexCollection.h"
#include "converter/generator/InflectionsBuilder.h"
#include "converter/generator/MemBuildIndex.h"

namespace {

constexpr Error::EInfoCode kInfoCompilingInflections = 1012;
constexpr Error::EInfoCode kInfoBuildingIndex = 1019;
constexpr Error::EInfoCode kInfoBuildingInflexions = 1020;
constexpr Error::EInfoCode kInfoBuildingNaming = 1021;
constexpr Error::EInfoCode kInfoBuildingKeyIndex = 1022;
constexpr Error::EInfoCode kInfoBuildingInteractions = 1023;
constexpr Error::EInfoCode kInfoDefaultIndex = 1029;
constexpr Error::EInfoCode kInfoDefaultKey = 1030;
constexpr Error::EWarningCode kWarnDefaultIndexNotFound = 14222;
constexpr Error::EWarningCode kWarnDefaultKeyNotFound = 14223;
constexpr Error::EWarningCode kWarnEmptyIndexSkipped = 15010;
constexpr Error::EErrorCode kErrUnnamedNotDefault = 23021;
constexpr Error::EErrorCode kErrFatalIndexing = 23023;
// In the tag codes used with values here, the high byte is how many values go with one tag and the
// low byte is the tag number. So 296 is 1 * 256 + 40, 518 is 2 * 256 + 6 and 779 is 3 * 256 + 11;
// the array handed to set_tag_value must hold that many values.
constexpr uint32_t kInflectionGroupTag = 296;  // tag 40
constexpr uint32_t kReservedTag = 297;         // tag 41
constexpr uint32_t kGroupEntryTag = 298;       // tag 42
constexpr uint32_t kPartLinkTag = 293;         // tag 37
constexpr uint32_t kNamedRecordTag = 257;
constexpr uint32_t kKeyRecordTag = 258;
constexpr uint32_t kBackReferenceTag = 518;
constexpr uint32_t kForeignKeyTag = 519;
constexpr uint32_t kPropertyTag = 779;

// A lost name and a truly empty one both come back as an empty string; callers that must tell them
// apart ask name_lost as well.
std::string name_of(const StrBinTree& tree, uint32_t node) {
  uint32_t length = 0;
  const uint8_t* bytes = tree.get_string(node, length);
  return bytes ? std::string(reinterpret_cast<const char*>(bytes), length) : std::string();
}

// A name the tree gives a length but no bytes for: it cannot be written.
bool name_lost(const StrBinTree& tree, uint32_t node) {
  uint32_t length = 0;
  return tree.get_string(node, length) == nullptr && length != 0;
}

// The text's bytes in the code page; blanks only count as empty.
std::string in_code_page(const String& text, uint32_t code_page) {
  // Works on a copy because convert changes the string in place and the caller's text is const.
  String copy(text);
  const String::EEncoding target = static_cast<String::EEncoding>(code_page);
  if (copy.get_encoding() != target && copy.nb_bytes() != 0) copy.convert(target);
  return std::string(copy.to_charnz() ? copy.to_charnz() : "", copy.nb_bytes());
}

// An empty string is blank too, since the loop finds nothing to reject. write_indexes uses this to
// treat a default name of spaces as no request at all.
bool is_blank(const std::string& text) {
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
  return true;
}

}  // namespace

// parts_ holds the pointer to use and owned_parts_ the ownership. A merged part is a builder that
// named_ or keys_ already owns, so its owner slot stays null and it is not freed twice. Setting a
// part again destroys the builder the slot owned before.
void IndexCollection::set_interaction_part(int32_t part, MemBuildIndex* index, bool merged) {
  if (part < 0 || part > 2) return;
  owned_parts_[part].reset(merged ? nullptr : index);
  parts_[part] = index;
}

MemBuildIndex* IndexCollection::get_interaction_part(int32_t part) const {
  return part >= 0 && part <= 2 ? parts_[part] : nullptr;
}

// A part that is set but has no owner here is one shared with a named or key index.
bool IndexCollection::is_interaction_part_merged(int32_t part) const {
  return part >= 0 && part <= 2 && parts_[part] && !owned_parts_[part];
}

// The cast is unchecked: part 2 must only ever be given a MemBuildStringIdx, as
// set_up_interaction_tables does. The result is null until then.
MemBuildStringIdx* IndexCollection::get_description_strings() const {
  return static_cast<MemBuildStringIdx*>(parts_[2]);
}

// Returns true on failure, like write_indexes. Parts 0 and 1 either share an existing index found
// by name or get a new one of their own; part 2 is always new.
bool IndexCollection::set_up_interaction_tables(const uint8_t* definitions,
                                                uint32_t definitions_length,
                                                int32_t definitions_mode,
                                                const uint8_t* interactions,
                                                uint32_t interactions_length,
                                                int32_t interactions_mode, uint32_t code_page) {
  set_interaction_part(2, new MemBuildStringIdx(code_page, 0xFFFFFFFFu), false);
  const auto choose = [&](int32_t part, const uint8_t* name, uint32_t length, int32_t mode,
                          Error::EInfoCode merged_info, Error::EInfoCode separate_info) {
    MemBuildIndex* existing = nullptr;
    // Mode 1 looks the name up among the named indexes and mode 2 among the key indexes. Another
    // mode, a null name or an unknown name leaves existing null, which leads to a separate index
    // rather than an error.
    if (mode == 1 || mode == 2) {
      const StrBinTree& names = mode == 1 ? index_names_ : key_names_;
      const uint32_t node =
          name ? names.find_step(name, length, names.get_root()) : StrBinTree::kNoNode;
      if (node != StrBinTree::kNoNode)
        existing = mode == 1 ? get_named_index(static_cast<int32_t>(node))
                             : get_key_index_builder(static_cast<int32_t>(node));
    }
    if (existing) {
      set_interaction_part(part, existing, true);
      set_info(merged_info);
    } else {
      set_interaction_part(part, new MemBuildIndex(code_page), false);
      set_info(separate_info);
    }
  };
  choose(0, definitions, definitions_length, definitions_mode, 5002, 5001);
  choose(1, interactions, interactions_length, interactions_mode, 5004, 5003);
  return !parts_[0] || !parts_[1] || !parts_[2];
}

// Returns true on failure. The order matters: links are resolved before the index holding them is
// written, named indexes are written before key indexes because the back references need their
// record numbers, and the naming index is written only once every name and tag is in it. Some
// failures return at once; others only set failed, so the remaining indexes are still written and
// the caller learns of it at the end.
bool IndexCollection::write_indexes(PalmDatabase* db, const String& default_index,
                                    const String& default_key, SIndexRecords& out) {
  out = SIndexRecords{};
  if (!db) return true;
  bool failed = false;
  const auto name_id = [this](const std::string& bytes) {
    String text;
    text.copy(bytes.data(), static_cast<uint32_t>(bytes.size()),
              static_cast<String::EEncoding>(code_page_));
    const int id = register_name(text, PERSIST_SHORT);
    return id >= 0 ? static_cast<uint32_t>(id) : kNoValue;
  };
  const auto count = [db]() { return static_cast<uint32_t>(db->RecordsCount()); };
  // Turns add_entry's true-on-failure result into one number: the entry's node, or -1.
  const auto naming_entry = [this](const std::string& name) {
    int32_t node = -1;
    return naming_->add_entry(reinterpret_cast<const uint8_t*>(name.data()),
                              static_cast<uint32_t>(name.size()), false, nullptr, 0, node)
               ? -1
               : node;
  };

  // 1-4: ext-subentries, inflections, interaction links.
  if (resolve_ext_subentries()) failed = true;
  set_info(kInfoCompilingInflections);
  // The positions must match named_ exactly, because build_groups picks the index of a group by
  // its number in this array.
  std::vector<MemBuildIndex*> named;
  for (const auto& index : named_) named.push_back(index.get());
  // Both builds must run before inflections_->write_index, which gives -1 otherwise. build_groups
  // also puts the group tag 298 on the entries of the named indexes, and the loop below resolves
  // those links.
  if (inflections_->build_old_rules()) failed = true;
  if (inflections_->build_groups(named.data(), static_cast<uint32_t>(named.size()))) failed = true;
  bool part_link_failed = false;
  if (parts_[0] && parts_[1] &&
      parts_[0]->resolve_foreign_links(kInflectionGroupTag, *parts_[1], false, false, false))
    failed = true;
  if (parts_[1] && parts_[2] &&
      parts_[1]->resolve_foreign_links(kPartLinkTag, *parts_[2], false, false, false))
    part_link_failed = true;
  // Stops here while no index has yet been written to the database.
  if (failed || part_link_failed) {
    set_error(kErrIndexUnknown);
    return true;
  }
  for (const auto& index : named_)
    if (index->get_error() != 0) {
      set_error(kErrFatalIndexing);
      return true;
    }
  for (const auto& index : keys_)
    if (index->get_error() != 0) {
      set_error(kErrFatalIndexing);
      return true;
    }

  // 6-7: the named indexes.
  const std::string wanted_index = in_code_page(default_index, code_page_);
  const std::string wanted_key = in_code_page(default_key, code_page_);
  bool index_matched = false;
  int32_t default_number = -1;
  int32_t unnamed_record = -1;
  // Record number by position in named_; -1 marks an index that was not written, and the later
  // steps skip it.
  std::vector<int32_t> named_records(named_.size(), -1);
  std::vector<int32_t> named_entries(named_.size(), -1);
  // Grows the table to at least one row per named index and one column per key index, filled with
  // -1 for no link, so that [i][j] is in range in the loops below. std::max keeps a larger table
  // from being cut.
  foreign_keys_.resize(std::max(foreign_keys_.size(), named_.size()));
  for (std::vector<int32_t>& row : foreign_keys_)
    row.resize(std::max(row.size(), keys_.size()), -1);
  for (uint32_t i = 0; i < named_.size(); ++i) {
    MemBuildIndex& index = *named_[i];
    if (index.resolve_foreign_links(kInflectionGroupTag, inflections_->get_index(), true, true,
                                    false) ||
        index.resolve_foreign_links(kGroupEntryTag, inflections_->get_index(), false, false,
                                    false) ||
        index.resolve_foreign_links(kReservedTag, *reserved_, false, false, false))
      failed = true;
    // foreign_keys_[i][j] is the tag under which named index i links to key index j.
    for (uint32_t j = 0; j < keys_.size(); ++j)
      if (foreign_keys_[i][j] >= 0 &&
          index.resolve_foreign_links(static_cast<uint32_t>(foreign_keys_[i][j]), *keys_[j], false,
                                      false, false))
        failed = true;
    const std::string name = name_of(index_names_, i);
    set_info(kInfoBuildingIndex, count(), name_id(name));
    const int32_t record = index.write_index(db);
    // No record is acceptable only for an index without entries: it is skipped with a warning and
    // keeps -1. With entries present it ends the build.
    if (record < 0) {
      if (index.get_count() != 0) {
        set_error(kErrIndexUnknown);
        return true;
      }
      set_warning(kWarnEmptyIndexSkipped);
      continue;
    }
    // builtin_ holds positions in named_, so this finds which built-in slot, if any, index i
    // fills. Slot 0 is the NCX.
    int32_t builtin = -1;
    for (int b = 0; b < 5; ++b)
      if (builtin_[b] == static_cast<int32_t>(i)) builtin = b;
    const bool is_ncx = builtin == 0;
    if (name.empty() && !is_ncx) unnamed_record = record;
    // A match by name always wins; failing that, the first written index other than the NCX
    // serves. With the NCX at record 5, "a" at 8 and "b" at 11, asking for "b" gives 8 first and
    // then 11, while asking for nothing leaves 8.
    if (!is_blank(wanted_index) && wanted_index == name) {
      out.default_index = record;
      default_number = static_cast<int32_t>(i);
      index_matched = true;
    } else if (out.default_index < 0 && !is_ncx) {
      out.default_index = record;
      default_number = static_cast<int32_t>(i);
    }
    // A merged part is this same builder, so its record is noted now and the loop over the parts
    // further down does not write it again.
    for (int p = 0; p < 2; ++p)
      if (parts_[p] == &index) out.parts[p] = record;
    // Set before the built-in indexes leave the loop, since positions, back references and
    // properties need their records too.
    named_records[i] = record;
    if (builtin >= 0) {
      out.builtin[builtin] = record;
      // Built-in indexes get no entry in the naming index; their named_entries value stays -1,
      // which also keeps them out of the foreign key step.
      continue;
    }
    const int32_t entry = naming_entry(name);
    const uint32_t value = static_cast<uint32_t>(record);
    if (entry < 0 || naming_->set_tag_value(entry, &value, kNamedRecordTag)) failed = true;
    named_entries[i] = entry;
  }

  // 8: the default lookup index.
  if (!is_blank(wanted_index) && !index_matched)
    set_warning(kWarnDefaultIndexNotFound, name_id(wanted_index));
  if (default_number >= 0) {
    // An index without a name has to be the default one. If "a" is written at 8 and the unnamed
    // index at 11 with no default asked for, the default is 8 and this error is set. It does not
    // return here; the get_error check at the end fails the build.
    if (unnamed_record >= 0 && unnamed_record != out.default_index)
      set_error(kErrUnnamedNotDefault);
    set_info(kInfoDefaultIndex, name_id(name_of(index_names_, default_number)));
  }

  // 9-10: anchors and position infos.
  out.anchors = anchors_->write_index(db);
  if (positions_.get_count() != 0) {
    // Each position becomes four numbers in a row: start, length, owner, entry. Position k starts
    // at 4 * k, and its entry is read back from 4 * k + 3 after the indexes have worked on the
    // array.
    std::vector<uint32_t> infos(4 * positions_.get_count());
    for (uint32_t k = 0; k < positions_.get_count(); ++k) {
      const SIndexPosInfo& p = positions_[k];
      infos[4 * k] = static_cast<uint32_t>(p.start);
      infos[4 * k + 1] = static_cast<uint32_t>(p.length);
      // Negative owners keep their bit pattern in the cast; the translation below reads the signed
      // value from positions_, not from this array.
      infos[4 * k + 2] = static_cast<uint32_t>(p.owner);
      infos[4 * k + 3] = static_cast<uint32_t>(p.entry);
    }
    const uint32_t n = positions_.get_count();
    for (uint32_t i = 0; i < named_.size(); ++i)
      if (named_[i]->resolve_position_infos(static_cast<int32_t>(i), infos.data(), n))
        failed = true;
    if (anchors_->resolve_position_infos(-2, infos.data(), n)) failed = true;
    for (uint32_t k = 0; k < n; ++k) {
      SIndexPosInfo& p = positions_[k];
      p.entry = static_cast<int32_t>(infos[4 * k + 3]);
      // Replaces the owner code by a record number: -3 is the NCX, -2 the anchors, and 0 or more a
      // position in named_. The else-if chain keeps a new record number from being taken for a
      // position and translated again. An owner whose index was skipped becomes -1.
      if (p.owner == -3) {
        p.owner = out.builtin[0];
      } else if (p.owner == -2) {
        p.owner = out.anchors;
      } else if (p.owner >= 0 && static_cast<size_t>(p.owner) < named_records.size()) {
        p.owner = named_records[p.owner];
      }
    }
  }

  // 11-12: key indexes.
  bool key_matched = false;
  std::vector<int32_t> key_records(keys_.size(), -1);
  for (uint32_t k = 0; k < keys_.size(); ++k) {
    MemBuildIndex& key = *keys_[k];
    // row[j] is the tag under which this key index points back into named index j, or negative for
    // none.
    const std::vector<int32_t>& row = back_references_[k];
    for (uint32_t j = 0; j < row.size(); ++j)
      if (row[j] >= 0 &&
          key.resolve_foreign_links(static_cast<uint32_t>(row[j]), *named_[j], true, true, false))
        failed = true;
    const std::string name = name_of(key_names_, k);
    set_info(kInfoBuildingKeyIndex, count(), name_id(name));
    const int32_t record = key.write_index(db);
    // Unlike a named index, a key index that gives no record always ends the build, even if it is
    // empty. Hence every key_records value is valid once this loop is done.
    if (record < 0) {
      set_error(kErrIndexUnknown);
      return true;
    }
    if (k == 0) out.first_key = record;
    // There is no fallback as there is for the default index: default_key is set only by a match,
    // and first_key is kept apart from it.
    if (!is_blank(wanted_key) && wanted_key == name) {
      out.default_key = record;
      key_matched = true;
    }
    for (int p = 0; p < 2; ++p)
      if (parts_[p] == &key) out.parts[p] = record;
    key_records[k] = record;
    if (name_lost(key_names_, k)) {
      set_error(kErrIndexUnknown);
      return true;
    }
    const int32_t entry = naming_entry(name);
    const uint32_t value = static_cast<uint32_t>(record);
    if (entry < 0 || naming_->set_tag_value(entry, &value, kKeyRecordTag)) {
      failed = true;
      // Without a usable entry there is nothing to hang the back references on, so they are left
      // out for this key.
      continue;
    }
    for (uint32_t j = 0; j < row.size(); ++j) {
      if (row[j] < 0 || named_records[j] < 0) continue;
      // The mask drops the value count from the tag code and leaves the tag number: 293 would be
      // stored as 37.
      const uint32_t pair[2] = {static_cast<uint32_t>(named_records[j]),
                                static_cast<uint32_t>(row[j]) & 0xFF};
      if (naming_->set_tag_value(entry, pair, kBackReferenceTag)) failed = true;
    }
  }
  // Without key indexes a requested default key is passed over with no warning.
  if (!keys_.empty()) {
    if (key_matched) {
      set_info(kInfoDefaultKey, name_id(wanted_key));
    } else if (!is_blank(wanted_key)) {
      set_warning(kWarnDefaultKeyNotFound, name_id(wanted_key));
    }
  }

  // 13: foreign keys of the named indexes.
  for (uint32_t i = 0; i < named_.size(); ++i) {
    // Runs after all key indexes because each pair needs a key record. Skipped and built-in
    // indexes, and those whose naming entry failed, drop out here.
    if (named_records[i] < 0 || named_entries[i] < 0) continue;
    for (uint32_t j = 0; j < keys_.size(); ++j) {
      if (foreign_keys_[i][j] < 0) continue;
      const uint32_t pair[2] = {static_cast<uint32_t>(key_records[j]),
                                static_cast<uint32_t>(foreign_keys_[i][j]) & 0xFF};
      if (naming_->set_tag_value(named_entries[i], pair, kForeignKeyTag)) failed = true;
    }
  }

  // 14: properties, in name order.
  StrBinTreeIterator walk;
  walk.reset(property_names_);
  // Node numbers of property_names_ also index properties_, so the walk sets the order of the
  // names while p still finds the right row.
  for (uint32_t p = walk.next(); p != StrBinTree::kNoNode; p = walk.next()) {
    if (name_lost(property_names_, p)) {
      set_error(kErrIndexUnknown);
      return true;
    }
    const std::string name = name_of(property_names_, p);
    const int32_t entry = naming_entry(name);
    if (entry < 0) {
      failed = true;
      continue;
    }
    // The row may be shorter than the list of named indexes; indexes past its end do not have the
    // property.
    for (uint32_t i = 0; i < properties_[p].size() && i < named_records.size(); ++i) {
      const SColDesc& desc = properties_[p][i];
      if (desc.tag < 0 || named_records[i] < 0) continue;
      const uint32_t values[3] = {static_cast<uint32_t>(desc.kind),
                                  static_cast<uint32_t>(named_records[i]),
                                  static_cast<uint32_t>(desc.tag) & 0xFF};
      if (naming_->set_tag_value(entry, values, kPropertyTag)) {
        failed = true;
        // Gives up on this property only; the walk goes on with the next name.
        break;
      }
    }
  }

  // 15-18: inflections, naming index, interaction parts, the member indexes.
  if (inflections_->get_index().get_count() != 0) {
    set_info(kInfoBuildingInflexions, count());
    out.inflections = inflections_->write_index(db);
  }
  // Everything that adds to the naming index is done by now; a name or tag set after this call
  // would not be in the written record.
  if (naming_->get_count() != 0) {
    set_info(kInfoBuildingNaming, count());
    out.naming = naming_->write_index(db);
  }
  for (int p = 0; p < 3; ++p) {
    // Parts 0 and 1 already have a record if they were merged into a named or key index written
    // above. Part 2 is not noted in those loops, so it is always written here if it is set.
    if (!parts_[p] || (p < 2 && out.parts[p] >= 0)) continue;
    if (parts_[p]->get_count() != 0) set_info(kInfoBuildingInteractions, count());
    out.parts[p] = parts_[p]->write_index(db);
  }
  out.reserved = reserved_->write_index(db);
  out.forms = forms_->write_index(db);
  out.external_anchors = external_anchors_->write_index(db);
  // Catches errors that were set along the way without returning, such as an unnamed index that is
  // not the default. The records are already in the database by then.
  if (get_error() != 0) {
    set_error(kErrFatalIndexing);
    return true;
  }
  return failed;
}
