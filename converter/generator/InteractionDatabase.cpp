/*
 * Fills a build's drug, class and description tables from two parsed XML documents. The tables
 * refer to one another by entry number: a drug holds the entries of its classes, and a class holds
 * partner entries with description entries beside them. f_add_interaction_database drives the work
 * and merges the definitions before the interactions, so classes named by the definitions already
 * exist when pairs refer to them. The two merging functions carry on after a bad element and
 * return true if something failed, whereas the driver and f_reset_indexes return true on success.
 */
#include "converter/generator/InteractionDatabase.h"

#include <string>

#include "Foundation/XmlParser.h"
#include "converter/generator/IndexCollection.h"
#include "converter/generator/MemBuildIndex.h"

namespace {

// The value is the tag number plus 256, here 40 + 256 = 296; the next two constants follow the
// same sum.
constexpr uint32_t kClassesTag = 296;      // tag 40
constexpr uint32_t kPartnerTag = 279;      // tag 23
constexpr uint32_t kDescriptionTag = 293;  // tag 37
constexpr Error::EInfoCode kInfoParsingFile = 1003;
constexpr Error::EInfoCode kInfoMergingFile = 1005;
constexpr Error::EInfoCode kInfoDatabaseBuilt = 5005;
constexpr uint32_t kNoNode = 0xFFFFFFFFu;

// The text field holds the tag name of an element but the content of a text node, so the kind is
// tested first; otherwise a text reading "Name" would match.
bool is_named(const XmlNode& node, const char* name) {
  return node.is_element() && node.text == String(name, String::ENC_UTF8);
}

// The first child of element e when it is a text: its content converted
// for the table; false otherwise.
bool first_text(const XmlParser& doc, uint32_t e, int32_t code_page, std::string& out) {
  const XmlNode& node = doc.get_node(e);
  if (node.nb_children() == 0) return false;
  const uint32_t first = node.child(0);
  if (first >= doc.nb_nodes() || !doc.get_node(first).is_text()) return false;
  String text;
  if (!doc.get_content(node, text, true)) return false;
  // A code page of zero or less leaves the text in its own encoding.
  if (code_page > 0 && text.get_encoding() != code_page && text.nb_bytes() != 0)
    text.convert(static_cast<String::EEncoding>(code_page));
  out.assign(text.to_charnz() ? text.to_charnz() : "", text.nb_bytes());
  return true;
}

// The label's entry (added when new); new_label tells whether it was.
int32_t label_entry(MemBuildIndex& table, const std::string& label, bool& new_label) {
  // Stays -1 unless add_label assigns an entry; callers take a negative value as failure.
  int32_t node = -1;
  new_label = table.add_label(reinterpret_cast<const uint8_t*>(label.data()),
                              static_cast<uint32_t>(label.size()), node, false);
  return node;
}

int32_t table_code_page(const MemBuildIndex& table) {
  return table.get_code_page();
}

}  // namespace

bool f_add_drug_definitions(Error& sink, const XmlParser& doc, MemBuildIndex& definitions,
                            MemBuildIndex& interactions, bool definitions_merged,
                            bool interactions_merged) {
  bool failed = false;
  for (uint32_t n = 0; n < doc.nb_nodes(); ++n) {
    const XmlNode& name = doc.get_node(n);
    if (!is_named(name, "Name") || name.nb_children() == 0) continue;
    // The parent must match as well, so a Name under some other element is not taken for a drug.
    if (name.parent >= doc.nb_nodes() || !is_named(doc.get_node(name.parent), "id_Specialite"))
      continue;
    std::string drug;
    if (!first_text(doc, n, table_code_page(definitions), drug)) continue;
    bool added = false;
    const int32_t entry = label_entry(definitions, drug, added);
    // In a table that was not merged, new labels are the normal case and raise no warning.
    if (added && definitions_merged) sink.set_warning(kWarnNewDrugDefinition);
    if (entry < 0) {
      failed = true;
      continue;
    }
    // The classes are siblings of Name, hence the step up to the parent. A drug at entry 5 whose
    // classes have entries 2 and 9 gets two calls under tag 296, with the values 2 and 9.
    const XmlNode& parent = doc.get_node(name.parent);
    for (uint32_t c = 0; c < parent.nb_children(); ++c) {
      const uint32_t child = parent.child(c);
      if (child >= doc.nb_nodes() || !is_named(doc.get_node(child), "ClassName")) continue;
      std::string klass;
      if (!first_text(doc, child, table_code_page(interactions), klass)) continue;
      bool new_class = false;
      const int32_t class_entry = label_entry(interactions, klass, new_class);
      if (new_class && interactions_merged) sink.set_warning(kWarnNewClassDefinition);
      if (class_entry < 0) {
        failed = true;
        continue;
      }
      const uint32_t value = static_cast<uint32_t>(class_entry);
      if (definitions.set_tag_value(entry, &value, kClassesTag)) failed = true;
    }
  }
  return failed;
}

bool f_add_drug_interactions(Error& sink, const XmlParser& doc, MemBuildIndex& interactions,
                             MemBuildStringIdx& descriptions) {
  bool failed = false;
  for (uint32_t n = 0; n < doc.nb_nodes(); ++n) {
    const XmlNode& element = doc.get_node(n);
    if (!is_named(element, "interaction") || element.nb_children() == 0) continue;
    int32_t class1 = -1, class2 = -1, description = -1;
    // The first class1, class2 and desc that have children win and later repeats are ignored. A
    // childless element leaves its flag unset, so a later one can still fill the slot.
    bool seen1 = false, seen2 = false, seen_desc = false;
    for (uint32_t c = 0; c < element.nb_children(); ++c) {
      const uint32_t child = element.child(c);
      if (child >= doc.nb_nodes()) continue;
      const XmlNode& node = doc.get_node(child);
      const auto take_class = [&](int32_t& slot) {
        std::string name;
        if (first_text(doc, child, table_code_page(interactions), name)) {
          bool added = false;
          slot = label_entry(interactions, name, added);
          // No merge flag is consulted here: a class first met in an interaction raises the
          // warning even in a separate table.
          if (added) sink.set_warning(kWarnNewClassDefinition);
        }
        if (slot < 0) failed = true;
      };
      if (!seen1 && is_named(node, "class1") && node.nb_children() != 0) {
        seen1 = true;
        take_class(class1);
      } else if (!seen2 && is_named(node, "class2") && node.nb_children() != 0) {
        seen2 = true;
        take_class(class2);
      } else if (!seen_desc && is_named(node, "desc") && node.nb_children() != 0) {
        seen_desc = true;
        for (uint32_t t = 0; t < node.nb_children(); ++t) {
          const uint32_t text = node.child(t);
          if (text >= doc.nb_nodes() || !doc.get_node(text).is_text()) continue;
          String content;
          content.copy(doc.get_node(text).text);
          const int32_t page = descriptions.get_code_page();
          if (page > 0 && content.get_encoding() != page && content.nb_bytes() != 0)
            content.convert(static_cast<String::EEncoding>(page));
          bool added = false;
          description = label_entry(
              descriptions,
              std::string(content.to_charnz() ? content.to_charnz() : "", content.nb_bytes()),
              added);
        }
        if (description < 0) failed = true;
      }
    }
    // An absent class element drops the pair without marking a failure; one that is present but
    // unreadable has already set failed in take_class.
    if (class1 < 0 || class2 < 0) continue;
    // Partners and descriptions are matched by position, so a pair without a description still
    // needs an entry, or later pairs would shift against their texts.
    if (description < 0) {
      bool added = false;
      description = label_entry(descriptions, std::string(), added);
      if (description < 0) {
        failed = true;
        continue;
      }
    }
    const uint32_t partner = static_cast<uint32_t>(class2);
    const uint32_t text = static_cast<uint32_t>(description);
    // With class1 at entry 4, class2 at 7 and the description at 2, entry 4 receives 7 under tag
    // 279 and 2 under tag 293. If the partner cannot be stored, the description is not tried,
    // which keeps the two lists in step.
    if (interactions.set_tag_value(class1, &partner, kPartnerTag) ||
        interactions.set_tag_value(class1, &text, kDescriptionTag))
      failed = true;
  }
  return failed;
}

bool f_reset_indexes(std::unique_ptr<IndexCollection>& collection, uint32_t code_page,
                     uint16_t language) {
  // The old collection is destroyed before the new one is built, so pointers into its tables must
  // not be kept across this call.
  collection.reset();
  collection = std::make_unique<IndexCollection>(code_page, language);
  return collection != nullptr;
}

bool f_add_interaction_database(IndexCollection* collection, Error& build,
                                const String& definitions_path, const String& definitions_name,
                                int32_t definitions_mode, const String& interactions_path,
                                const String& interactions_name, int32_t interactions_mode) {
  // Registers the last path component for use in messages: "in/drugs.xml" gives "drugs.xml", and a
  // path without a slash is used whole. A failed registration yields kNoValue.
  const auto file_id = [](const String& path) {
    String utf8(path);
    if (utf8.get_encoding() != String::ENC_UTF8 && utf8.nb_bytes()) utf8.convert(String::ENC_UTF8);
    std::string whole(utf8.to_charnz() ? utf8.to_charnz() : "", utf8.nb_bytes());
    whole = whole.substr(
        whole.find_last_of('/') == std::string::npos ? 0 : whole.find_last_of('/') + 1);
    const int id =
        Error::register_name(String(whole.c_str(), String::ENC_UTF8), Error::PERSIST_SHORT);
    return id >= 0 ? static_cast<uint32_t>(id) : Error::kNoValue;
  };
  const auto fail = [&build]() {
    build.set_error(kErrInteractionDatabase);
    return false;
  };
  build.set_info(kInfoParsingFile, file_id(definitions_path));
  XmlParser parser;
  const String::EEncoding page =
      parser.load(definitions_path, XmlParser::PARSE_XML, String::ENC_NONE);
  // A null collection is caught here, before its first use below.
  if (page == String::ENC_NONE || !parser.is_ok() || !collection) return fail();
  String def_name(definitions_name), int_name(interactions_name);
  const uint32_t collection_page = collection->get_code_page();
  // The table names are handed on as raw bytes, so they must be in the collection's code page
  // first.
  for (String* s : {&def_name, &int_name})
    if (s->nb_bytes() && s->get_encoding() != static_cast<String::EEncoding>(collection_page))
      s->convert(static_cast<String::EEncoding>(collection_page));
  if (collection->set_up_interaction_tables(
          def_name.to_bytes(), def_name.nb_bytes(), definitions_mode, int_name.to_bytes(),
          int_name.nb_bytes(), interactions_mode, static_cast<uint32_t>(page)))
    return fail();
  // Warnings 16001 and 16002 are printed through a sink of their own: they
  // do not mark the build.
  Error sink;
  build.set_info(kInfoMergingFile, file_id(definitions_path));
  if (f_add_drug_definitions(
          sink, parser, *collection->get_interaction_part(0), *collection->get_interaction_part(1),
          collection->is_interaction_part_merged(0), collection->is_interaction_part_merged(1)))
    return fail();
  XmlParser second;
  build.set_info(kInfoParsingFile, file_id(interactions_path));
  const String::EEncoding second_page =
      second.load(interactions_path, XmlParser::PARSE_XML, String::ENC_NONE);
  // By now the definitions are already merged; a failure from here on returns false but does not
  // take them out of the tables.
  if (second_page == String::ENC_NONE || !second.is_ok()) return fail();
  build.set_info(kInfoMergingFile, file_id(interactions_path));
  if (f_add_drug_interactions(sink, second, *collection->get_interaction_part(1),
                              *collection->get_description_strings()))
    return fail();
  build.set_info(kInfoDatabaseBuilt);
  return true;
}
