// The keys of a dictionary entry: idx:key (or tei-ms:key) elements put
// extra lookup words into named key indexes, whole or split into words
// steered by the book's excluded and compound word lists.
#include <string>

#include "Foundation/ParsedString.h"
#include "converter/generator/IndexCollection.h"
#include "converter/generator/MemBuildIndex.h"
#include "converter/v7builder/DictionaryMessages.h"
#include "converter/v7builder/DictionaryText.h"
#include "converter/v7builder/HtmlParser.h"

namespace {

constexpr uint32_t kPropertyKey = 1;

const unsigned char* ubytes(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}
uint32_t ulength(const std::string& s) {
  return static_cast<uint32_t>(s.size());
}

bool in_tree(const StrBinTree& tree, const std::string& word) {
  return tree.find_step(ubytes(word), ulength(word), tree.get_root()) != StrBinTree::kNoNode;
}

// The words of a key text in order: runs of word characters of the
// foundation's classes, stopping at "&".
std::vector<std::string> latin_words(const std::string& utf8) {
  std::vector<std::string> words;
  ParsedString text(f_dictionary_string(utf8));
  text.set_cursor(-1);
  // Each word moves the cursor on; the text bounds the number of rounds.
  for (size_t guard = 0; guard <= utf8.size(); ++guard) {
    text.select_next_latin_word(true);
    if (text.selected_empty()) break;
    const uint32_t start = text.get_selection_start();
    const uint32_t end = text.get_selection_end();
    if (end > text.nb_bytes() || start >= end) break;
    words.emplace_back(reinterpret_cast<const char*>(text.get_buffer()) + start, end - start);
    text.continuer();
  }
  return words;
}

}  // namespace

void HtmlParser::enter_key(int32_t key_index, uint32_t back_tag, int32_t index, int32_t main_entry,
                           const String& text, bool scriptable, bool& failed, int32_t& key_entry) {
  IndexCollection* indexes = dictionary_indexes();
  MemBuildIndex* keys = indexes->get_key_index_builder(key_index);
  MemBuildIndex* builder = indexes->get_named_index(index);
  const std::string bytes = f_dictionary_bytes(f_dictionary_utf8(text), indexes->get_code_page());
  const uint32_t value = static_cast<uint32_t>(main_entry);
  key_entry = -1;
  failed = keys->add_entry_converted(ubytes(bytes), ulength(bytes), false, &value, back_tag,
                                     key_entry) ||
           failed;
  if (!scriptable) return;
  const uint32_t foreign = indexes->get_foreign_key_tag(index, key_index);
  if (!failed) {
    const uint32_t key_value = static_cast<uint32_t>(key_entry);
    failed = builder->set_tag_value(main_entry, &key_value, foreign);
  }
}

Outcome HtmlParser::add_keys(uint32_t entry_node, int32_t index, int32_t main_entry) {
  IndexCollection* indexes = dictionary_indexes();
  if (indexes == nullptr || indexes->get_named_index(index) == nullptr) return Outcome::failure();
  const uint32_t code_page = indexes->get_code_page();
  bool failed = false;

  Iterator walk;
  for (uint32_t n = first_subnode(walk, true, entry_node, XmlNode::NODE_ELEMENT); n != kNoNode;
       n = walk.get_next_node(true, XmlNode::NODE_ELEMENT)) {
    const bool key =
        is_dictionary_element(n, "key", "tei-ms") || is_dictionary_element(n, "key", "idx");
    if (!key || !is_in_entry(entry_node, n)) continue;

    // The value attribute counts only without a namespace prefix.
    std::string text;
    String value;
    if (find_attribute(n, String("value"), value, false, String()))
      text = f_dictionary_utf8(value);
    else
      text = f_dictionary_utf8(get_attribute_or_text(n, String("key"), true));
    if (text.empty()) {
      dictionary_warning(kWarnEmptyKey, n);
      continue;
    }

    String attribute;
    auto read = [&](const char* name) {
      attribute = String();
      find_attribute(n, String(name), attribute, false);
      return f_dictionary_utf8(attribute);
    };
    const uint8_t indent =
        static_cast<uint8_t>(f_dictionary_number(f_dictionary_trim(read("indent"))) & 0xFF);
    const std::string style = f_dictionary_trim(read("style"));
    const bool scriptable = f_dictionary_is_yes(f_dictionary_trim(read("scriptable")));
    const bool exact = f_dictionary_is_yes(f_dictionary_trim(read("exact")));
    std::string name;
    if (find_attribute(n, String("name"), attribute, false) ||
        find_attribute(n, String("type"), attribute, false))
      name = f_dictionary_utf8(attribute);
    const std::string each_word = read("each-word");

    const std::string name_bytes = f_dictionary_bytes(name, code_page);
    if (property_names.check_add(ubytes(name_bytes), ulength(name_bytes), kPropertyKey).failed()) {
      dictionary_error(kErrPropertyName, n);
      return Outcome::failure();
    }
    uint32_t back_tag = 0;
    const int32_t key_index =
        indexes->get_key_index(ubytes(name_bytes), ulength(name_bytes), index, back_tag);
    MemBuildIndex* keys = key_index < 0 ? nullptr : indexes->get_key_index_builder(key_index);
    if (keys == nullptr) {
      dictionary_error(kErrDictionaryIndex, n);
      return Outcome::failure();
    }

    const bool conflict = exact ? keys->use_exact_compare() : keys->is_exact_compare();
    if (conflict && get_error() != kErrInconsistentExact)
      dictionary_error(kErrInconsistentExact, n);

    int32_t key_entry = -1;
    if (each_word.empty()) {
      enter_key(key_index, back_tag, index, main_entry, f_dictionary_string(text), scriptable,
                failed, key_entry);
    } else {
      const StrBinTree& excluded = indexes->get_excluded_key_words();
      const StrBinTree& compound = indexes->get_compound_key_words();
      std::string pending;
      for (std::string word : latin_words(text)) {
        f_dictionary_lower_ascii(word);
        const std::string bytes = f_dictionary_bytes(word, code_page);
        if (in_tree(excluded, bytes)) {
          pending.clear();
        } else if (in_tree(compound, bytes)) {
          pending += word;
          pending += ' ';
        } else if (!word.empty()) {
          const std::string whole = pending + word;
          pending.clear();
          enter_key(key_index, back_tag, index, main_entry, f_dictionary_string(whole), scriptable,
                    failed, key_entry);
        }
      }
    }

    if (failed || key_entry == -1) continue;
    if (indent != 0) keys->set_entry_attribute(key_entry, indent);
    if (!style.empty()) {
      const SStyleFlags flags = parse_style_list(f_dictionary_string(style));
      keys->set_entry_flags(key_entry, flags.bold ? 1 : 0, flags.italic, flags.underlined,
                            flags.inactive, flags.numbered);
    }
  }
  return Outcome::failure_if(failed);
}
