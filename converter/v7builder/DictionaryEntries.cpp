// The entry start of the dictionary markup: when an entry's start tag is
// about to be written its whole subtree is examined and everything that
// does not depend on stream positions goes to the index builders
// (headwords, inflections, strings, ids); shorts, subentries and
// scriptable entries are recorded for the write hooks
// (DictionaryMarkup.cpp). Keys are in DictionaryKeys.cpp.
#include <string>
#include <vector>

#include "Foundation/StrDescriptor.h"
#include "SystemUnix/RawFile.h"
#include "Unicode/Escaping.h"
#include "Unicode/FilenameString.h"
#include "converter/generator/ExtSubentrySolver.h"
#include "converter/generator/FormatLabelForSyntax.h"
#include "converter/generator/IndexCollection.h"
#include "converter/generator/InflectionsBuilder.h"
#include "converter/generator/MemBuildIndex.h"
#include "converter/generator/TavoGen.h"
#include "converter/pipeline/LinkResolver.h"
#include "converter/v7builder/DictionaryMessages.h"
#include "converter/v7builder/DictionaryText.h"
#include "converter/v7builder/HtmlParser.h"
#include "converter/v7builder/NodeNames.h"

namespace {

// Tag codes set on headword entries.
constexpr uint32_t kTagEntryPosition = 257;
// Holds the number of the entry's first headword and is set on its other headwords.
constexpr uint32_t kTagMainEntry = 278;
// Set on the entry made for an inflected form; holds the number of the headword it belongs to.
constexpr uint32_t kTagInflectedForm = 281;
// Holds the label number that the inflections builder gives for a gramgrp text.
constexpr uint32_t kTagGramGroup = 296;
// Holds the reference that add_cncx_text returned for the format text.
constexpr uint32_t kTagFormat = 261;

// Kinds of property_names.
constexpr uint32_t kPropertyReserved = 0;
constexpr uint32_t kPropertyString = 2;
constexpr uint32_t kPropertySubentry = 4;

// Column kinds of IndexCollection::get_column_tag.
constexpr int32_t kColumnText = 0;
constexpr int32_t kColumnSubentry = 1;

// Put into property_names at each entry start, before the names of the entry's strings and
// subentries are checked against it.
constexpr const char* kReservedWords[] = {
    "anchor",        "url",       "bof",        "eof",         "orth",        "gramgrp",
    "move_previous", "move_next", "move_first", "move_last",   "move_random", "find_next",
    "find_first",    "infl",      "add_line",   "remove_line", "format"};

// Points into the string's own buffer, so the result lasts only while that string lives unchanged.
// Pass it together with ulength, as the length decides where the text ends.
const unsigned char* ubytes(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}
uint32_t ulength(const std::string& s) {
  return static_cast<uint32_t>(s.size());
}

}  // namespace

// ---- Support ---------------------------------------------------------------------------

IndexCollection* HtmlParser::dictionary_indexes() const {
  // Null when there is no generator. Callers test for it before they touch an index.
  return generator_ != nullptr ? generator_->get_index_collection() : nullptr;
}

// Looks the name up in a small cache and makes it on first use, because the element tests run for
// node after node and would otherwise build the same String each time.
const String& HtmlParser::dictionary_name(const char* ascii) const {
  for (const auto& [key, value] : dictionary_names_)
    if (key == ascii) return value;
  dictionary_names_.emplace_back(ascii, String(ascii, String::ENC_UTF8));
  if (dictionary_names_.back().second.is_empty()) {
    // A name that could not be made is not kept: the next call makes it
    // again instead of missing that markup in every later document.
    dictionary_names_.pop_back();
    static const String kNoName;
    return kNoName;
  }
  return dictionary_names_.back().second;
}

// A number past the node table gives false, and so does a node that is not an element, so callers
// can pass a parent number without testing it first.
bool HtmlParser::is_dictionary_element(uint32_t node, const char* name, const char* prefix) const {
  if (node >= nb_nodes() || !get_node(node).is_element()) return false;
  // Most elements are settled by their written local part, before the
  // names are looked up and the namespace is asked.
  if (!f_node_name_may_be(get_node(node).text, name)) return false;
  return is_node_named(node, dictionary_name(name), dictionary_name(prefix));
}

// Records for each element below the entry which entry directly encloses it, in one walk, so that
// the later walks need not climb the parent chain for each node. Example: entry A holds an orth
// and a nested entry B, and B holds a second orth. The first orth and B itself map to A, the
// second orth maps to B, and A's headword walk therefore passes over it.
void HtmlParser::map_entry_owners(uint32_t entry_node) {
  owners_.clear();
  owners_root_ = entry_node;
  Iterator walk;
  for (uint32_t n = first_subnode(walk, true, entry_node, XmlNode::NODE_ELEMENT); n != kNoNode;
       n = walk.get_next_node(true, XmlNode::NODE_ELEMENT)) {
    // Pre-order: a parent inside the subtree is mapped before its children.
    const uint32_t parent = get_node(n).parent;
    uint32_t owner = kNoNode;
    if (parent == entry_node || is_entry_element(parent)) {
      owner = parent;
    } else {
      const auto found = owners_.find(parent);
      if (found != owners_.end()) owner = found->second;
    }
    // Also stored when no owner was found: the value kNoNode then makes is_in_entry answer false
    // at once.
    owners_[n] = owner;
  }
}

bool HtmlParser::is_entry_element(uint32_t node) const {
  return is_dictionary_element(node, "entry", "tei-ms") ||
         is_dictionary_element(node, "entry", "idx");
}

// Seeking by 0 from the current place reads the offset without moving it. A missing or invalid
// stream and a failed seek all give 0, which callers cannot tell from the real start of the text.
int32_t HtmlParser::stream_position(RawFile* stream) {
  if (stream == nullptr || !stream->Valid()) return 0;
  const int32_t at = stream->Seek(0, RAWFILE_SEEK_CUR);
  return at < 0 ? 0 : at;
}

// A source name that cannot be registered becomes kNoValue, so the message is still raised.
uint32_t HtmlParser::dictionary_file_id() {
  const int id = Error::register_name(source_path, Error::PERSIST_SHORT);
  return id < 0 ? Error::kNoValue : static_cast<uint32_t>(id);
}

void HtmlParser::dictionary_error(int32_t code, uint32_t node) {
  // The index errors name the file only; the markup errors give line and
  // file.
  if (code >= 21000 && code <= 21030) {
    set_error(code, dictionary_file_id());
    return;
  }
  // A node outside the table still gets its message, with kNoValue in place of the line.
  const uint32_t line = node < nb_nodes() ? get_node(node).line : Error::kNoValue;
  set_error(code, line, dictionary_file_id());
}

void HtmlParser::dictionary_warning(int32_t code, uint32_t node) {
  const uint32_t line = node < nb_nodes() ? get_node(node).line : Error::kNoValue;
  set_warning(code, line, dictionary_file_id());
}

// True only when entry_node is the nearest entry above the node, so what belongs to a nested entry
// is not counted for the outer one. While on_entry_start is working the map answers; for a node
// that is not in the map, or with no map set, the parent chain is climbed.
bool HtmlParser::is_in_entry(uint32_t entry_node, uint32_t node) const {
  if (node >= nb_nodes()) return false;
  if (owners_root_ != kNoNode) {
    const auto found = owners_.find(node);
    if (found != owners_.end()) return found->second == entry_node;
  }
  // Bounded by the node count, so that a damaged parent chain cannot loop.
  uint32_t steps = nb_nodes();
  for (uint32_t at = get_node(node).parent; at != kNoNode && at < nb_nodes() && steps-- > 0;
       at = get_node(at).parent) {
    // The first entry met on the way up decides, even when entry_node lies further up.
    if (is_entry_element(at)) return at == entry_node;
  }
  return false;
}

// Climbs to the root looking for an enclosing entry. A node outside the table and a chain that
// breaks off both count as outermost.
bool HtmlParser::is_outermost_entry(uint32_t node) const {
  if (node >= nb_nodes()) return true;
  // The same bound as in is_in_entry: a chain that runs in a circle ends after as many steps as
  // there are nodes.
  uint32_t steps = nb_nodes();
  for (uint32_t at = get_node(node).parent; at != kNoNode && at < nb_nodes() && steps-- > 0;
       at = get_node(at).parent) {
    if (is_entry_element(at)) return false;
  }
  return true;
}

// Words are compared without regard to case, may come in any order and may repeat; unknown ones
// are passed over. "bold,Italic,wavy" sets bold and italic and nothing else.
HtmlParser::SStyleFlags HtmlParser::parse_style_list(const String& text) {
  SStyleFlags flags;
  for (const std::string& piece : f_dictionary_split_commas(f_dictionary_utf8(text))) {
    if (f_dictionary_equal_nocase(piece, "bold"))
      flags.bold = true;
    else if (f_dictionary_equal_nocase(piece, "italic"))
      flags.italic = true;
    else if (f_dictionary_equal_nocase(piece, "underlined"))
      flags.underlined = true;
    else if (f_dictionary_equal_nocase(piece, "inactive"))
      flags.inactive = true;
    else if (f_dictionary_equal_nocase(piece, "numbered"))
      flags.numbered = true;
  }
  return flags;
}

// An attribute that is present but blank counts as missing, so with fallback set the element's
// text content is used instead. The result is trimmed, and it is empty when neither source has
// text.
String HtmlParser::get_attribute_or_text(uint32_t node, const String& name, bool fallback) const {
  String value;
  std::string text;
  if (find_attribute(node, name, value, false)) text = f_dictionary_trim(f_dictionary_utf8(value));
  if (text.empty() && fallback) {
    String content;
    if (get_text_content(node, content, String::ENC_NONE, false))
      text = f_dictionary_trim(f_dictionary_utf8(content));
  }
  return f_dictionary_string(text);
}

namespace {

// The attribute's value as written, in UTF-8; absent: false.
bool raw_attribute(const XmlParser& parser, uint32_t node, const char* name, std::string& out) {
  String value;
  // True means the attribute exists, even with an empty value. When it is absent, out keeps what
  // it held, so callers pass in an empty string.
  if (!parser.find_attribute(node, String(name, String::ENC_UTF8), value, false)) return false;
  out = f_dictionary_utf8(value);
  return true;
}

std::string trimmed_attribute(const XmlParser& parser, uint32_t node, const char* name) {
  std::string value;
  // The result can be ignored here: an absent attribute leaves value empty, and absent and blank
  // then look the same to the caller.
  raw_attribute(parser, node, name, value);
  return f_dictionary_trim(value);
}

}  // namespace

// ---- Entry start ------------------------------------------------------------------------

bool HtmlParser::on_dictionary_tag(RawFile* stream, uint32_t node) {
  IndexCollection* indexes = dictionary_indexes();
  // True says the tag was not taken here, as for ordinary markup. False says it was an entry or a
  // key list, even if on_entry_start gave up on the entry with a message.
  if (indexes == nullptr) return true;
  if (is_entry_element(node)) {
    on_entry_start(stream, node, *indexes);
    return false;
  }
  const bool exclude = is_dictionary_element(node, "exclude-keys", "idx");
  if (exclude || is_dictionary_element(node, "compound-keys", "idx")) {
    // Both elements carry their words in the same attribute and differ only in the word list that
    // receives them.
    const std::string words = trimmed_attribute(*this, node, "value");
    indexes->add_exclude_keys(
        f_dictionary_string_in(words, indexes->get_code_page()),
        exclude ? indexes->get_excluded_key_words() : indexes->get_compound_key_words());
    return false;
  }
  return true;
}

// The order matters: the position and the index come first, then the headwords, because the entry
// number returned by add_headwords is what the keys, shorts, subentries, strings and id are
// attached to. An early return leaves out the steps that follow, but what was already added to the
// index stays there.
void HtmlParser::on_entry_start(RawFile* stream, uint32_t node, IndexCollection& indexes) {
  const uint32_t code_page = indexes.get_code_page();
  int32_t position = stream_position(stream);

  // Names are collected afresh for each entry, so two entries can use the same string or subentry
  // names.
  property_names.empty();
  for (const char* word : kReservedWords) {
    // A reserved word left out would let a property take its name.
    if (property_names
            .check_add(reinterpret_cast<const unsigned char*>(word),
                       static_cast<uint32_t>(std::char_traits<char>::length(word)),
                       kPropertyReserved)
            .failed()) {
      set_error(Error::kErrContainerMemory);
    }
  }

  // An entry may stand for the start of another source file.
  std::string href = trimmed_attribute(*this, node, "href");
  if (!href.empty() && links_ != nullptr) {
    // Only the file part counts: in "part2.html#w7" the '#' is at offset 10, and the text is cut
    // to "part2.html".
    const size_t hash = href.find('#');
    if (hash != std::string::npos) href.resize(hash);
    String path = f_dictionary_string(href);
    FilenameString::absolutize(path, source_path, true);
    Tag target;
    target.file = f_dictionary_string(f_dictionary_utf8(path));
    target.name.set_encoding(String::ENC_UTF8);
    const Position found = links_->find_anchor_position(target);
    // Offsets 0 and 0xFFFFFFFF do not count as a found anchor, and the entry then keeps its place
    // in the stream.
    if (found.offset != 0 && found.offset != 0xFFFFFFFFu)
      position = static_cast<int32_t>(found.offset);
  }

  // Emptied at each entry start, nested ones included, while the two lists below are emptied only
  // at an outermost entry and so keep the records of entries that are still open.
  f_clear_deferred_writes(short_ranges);
  entry_start = position;
  if (is_outermost_entry(node)) {
    f_clear_deferred_writes(scriptable_entries);
    // Records left by an outermost entry that never closed (its close was
    // not written) name nodes of an earlier parse step: they must not
    // match this entry's nodes.
    f_clear_deferred_writes(subentry_starts);
  }

  std::string name;
  // The type attribute is read only when name is absent. A name that is present but empty is
  // looked up as it is.
  if (!raw_attribute(*this, node, "name", name)) raw_attribute(*this, node, "type", name);
  const std::string index_name = f_dictionary_bytes(name, code_page);
  const int32_t index = indexes.get_index(ubytes(index_name), ulength(index_name));
  MemBuildIndex* builder = index < 0 ? nullptr : indexes.get_named_index(index);
  // Covers both an index name that is not known and an index number without a builder. Nothing of
  // the entry has been added at this point.
  if (builder == nullptr) {
    dictionary_error(kErrDictionaryIndex, node);
    return;
  }

  const bool wild = f_dictionary_is_yes(trimmed_attribute(*this, node, "wild"));
  const bool spell = f_dictionary_is_yes(trimmed_attribute(*this, node, "spell"));
  // A setting that conflicts with the index is its error 22008.
  (void)builder->set_spell_and_wild(wild, spell, get_node(node).line, dictionary_file_id());

  // The membership map lives for the walks below only: the nodes go with
  // the parse step.
  struct OwnerMap {
    HtmlParser& parser;
    // A destructor does this so that the early returns below also drop the map. Otherwise
    // is_in_entry would go on answering from node numbers that later stand for other nodes.
    ~OwnerMap() {
      parser.owners_.clear();
      parser.owners_root_ = kNoNode;
    }
  } owner_map{*this};
  map_entry_owners(node);

  const int32_t main_entry = add_headwords(position, node, index);
  // The result is -1 both for an entry without a usable orth and for a step that failed on the
  // way, so the same warning covers both.
  if (main_entry < 0) {
    dictionary_warning(kWarnEntryWithoutOrth, node);
    return;
  }
  if (add_keys(node, index, main_entry).failed()) return;
  collect_shorts(node, index, main_entry);
  collect_subentries(node, index, main_entry, position);
  add_strings(node, index, main_entry);
  add_scriptable_entry(node, index, main_entry, position);
  define_entry_id(node, index, main_entry);
}

// ---- Headwords ---------------------------------------------------------------------------

int32_t HtmlParser::add_headwords(int32_t entry_position, uint32_t entry_node, int32_t index) {
  // Walks the entry's own orth and gramgrp elements in document order, adds each orth to the index
  // as a label and remembers both kinds in items. The links between them are stored after the
  // walk, when the first orth and the full list are known. Returns the entry number of the first
  // orth, or -1.
  IndexCollection* indexes = dictionary_indexes();
  MemBuildIndex* builder = indexes != nullptr ? indexes->get_named_index(index) : nullptr;
  if (builder == nullptr) return -1;
  const uint32_t code_page = indexes->get_code_page();
  InflectionsBuilder& inflections = indexes->get_inflections();

  // Inflection groups are looked for under each headword only when the
  // entry has any: a deep nest of headwords costs no walk per headword.
  bool has_groups = false;
  // Stops at the first infl and does not ask which entry owns it. One that belongs to a nested
  // entry only costs some needless walks.
  Iterator scan;
  for (uint32_t n = first_subnode(scan, true, entry_node, XmlNode::NODE_ELEMENT);
       n != kNoNode && !has_groups; n = scan.get_next_node(true, XmlNode::NODE_ELEMENT))
    has_groups = is_dictionary_element(n, "infl", "idx");

  std::vector<SHandledItem> items;
  // A place in items, not an entry number. It can differ from 0, because gramgrps ahead of the
  // first orth are in the list too.
  int32_t first = -1;
  bool failed = false;
  Iterator walk;
  for (uint32_t n = first_subnode(walk, true, entry_node, XmlNode::NODE_ELEMENT); n != kNoNode;
       n = walk.get_next_node(true, XmlNode::NODE_ELEMENT)) {
    const bool orth =
        is_dictionary_element(n, "orth", "tei-ms") || is_dictionary_element(n, "orth", "idx");
    const bool gramgrp = !orth && (is_dictionary_element(n, "gramgrp", "tei-ms") ||
                                   is_dictionary_element(n, "gramgrp", "idx"));
    if ((!orth && !gramgrp) || !is_in_entry(entry_node, n)) continue;
    std::string text;
    // A value attribute that is present is taken as written, so an empty one makes the element be
    // skipped, whatever its content. Without it, an attribute named like the element is tried, and
    // then the element's text.
    if (!raw_attribute(*this, n, "value", text))
      text = f_dictionary_utf8(get_attribute_or_text(n, String(orth ? "orth" : "gramgrp"), true));
    if (text.empty()) continue;
    const std::string label = f_dictionary_bytes(text, code_page);

    if (gramgrp) {
      const int32_t number = inflections.find_label(ubytes(label), ulength(label));
      // A failure stays set for the rest of the walk: later elements are no longer put into items,
      // and the method ends with -1.
      failed = failed || number == -1;
      if (!failed) items.push_back({f_dictionary_string(text), number, n, true});
      continue;
    }

    int32_t entry = -1;
    builder->add_label_converted(ubytes(label), ulength(label), entry, true);
    // The label comes back through entry, and -1 there means that it was not added.
    if (failed || entry == -1) {
      failed = true;
      continue;
    }
    if (has_groups) add_inflection_groups(n, f_dictionary_string(text), entry, index);

    // Only the low byte is kept, and it is cut before the test for 0: an indent of 258 is stored
    // as 2, and one of 256 sets nothing.
    const uint8_t indent =
        static_cast<uint8_t>(f_dictionary_number(trimmed_attribute(*this, n, "indent")) & 0xFF);
    if (indent != 0) builder->set_entry_attribute(entry, indent);
    const std::string style = trimmed_attribute(*this, n, "style");
    if (!style.empty()) {
      const SStyleFlags flags = parse_style_list(f_dictionary_string(style));
      builder->set_entry_flags(entry, flags.bold ? 1 : 0, flags.italic, flags.underlined,
                               flags.inactive, flags.numbered);
    }
    items.push_back({f_dictionary_string(text), entry, n, false});

    const std::string format = trimmed_attribute(*this, n, "format");
    failed = false;
    if (!format.empty()) {
      String decoded;
      // Entities are decoded first, so that the syntax check and the index both see the characters
      // themselves.
      f_html_entities_code(f_dictionary_string(format), decoded, false);
      const std::string bytes = f_dictionary_utf8(decoded);
      // Compiling serves only as a check, as the index receives the decoded text. A syntax error
      // is reported and the headword stays in the entry without a format; a warning still lets the
      // format be stored.
      FormatLabelForSyntax syntax;
      const int result =
          syntax.compile(ubytes(bytes), ulength(bytes), 0, StrDescriptor(), nullptr, 0, true);
      if (result == FormatLabel::kCompileError) {
        dictionary_error(kErrFormatLabelSyntax, n);
      } else {
        const int32_t reference = builder->add_cncx_text(f_dictionary_string(bytes));
        if (reference != -1) {
          const uint32_t value = static_cast<uint32_t>(reference);
          // set_tag_value returns true on failure, and that makes the whole method return -1. A
          // reference of -1 above merely leaves the format out.
          failed = builder->set_tag_value(entry, &value, kTagFormat);
        }
        if (result == FormatLabel::kCompileWarning) set_warning(kWarnFormatLabelSpace);
      }
    }
    // Only orths reach this line, so the first one is found whatever precedes it: with the items
    // gramgrp, orth, orth the value becomes 1 and then stays.
    if (first == -1) first = static_cast<int32_t>(items.size()) - 1;
  }
  if (items.empty() || first == -1 || failed) return -1;

  const uint32_t main_entry = static_cast<uint32_t>(items[first].number);
  const uint32_t position = static_cast<uint32_t>(entry_position);
  // Only the first headword carries the stream position; the others lead to it. With orths
  // numbered 40, 41 and 42, entry 40 gets the position under tag 257, and 41 and 42 each get the
  // value 40 under tag 278.
  f_store_tag_value(*builder, items[first].number, &position, kTagEntryPosition, *this);
  for (size_t i = 0; i < items.size(); ++i) {
    if (static_cast<int32_t>(i) == first || items[i].is_gramgrp) continue;
    f_store_tag_value(*builder, items[i].number, &main_entry, kTagMainEntry, *this);
  }
  // Has to wait for the complete list, as a gramgrp applies to orths that stand before it and,
  // when it leads, to one after it.
  add_infl_forms(items, first, index);
  return items[first].number;
}

// Gramgrp runs: a gramgrp tags the run of orths before it (a second
// gramgrp right after it tags the same run; one before the first orth tags
// the first orth). infl= attributes list forms of the run (gramgrp) or of
// the orth itself; each form becomes an entry pointing at its headword.
void HtmlParser::add_infl_forms(const std::vector<SHandledItem>& items, int32_t first,
                                int32_t index) {
  IndexCollection* indexes = dictionary_indexes();
  MemBuildIndex* builder = indexes->get_named_index(index);
  const uint32_t code_page = indexes->get_code_page();
  InflectionsBuilder& inflections = indexes->get_inflections();

  const int32_t count = static_cast<int32_t>(items.size());
  // The run is the range from run_start up to, but not including, run_end. Take the items A, B, G,
  // C, H, with G and H as gramgrps. A sets run_start to 0, and G sets run_end to 2 and tags A and
  // B. Then C sets run_start to 3, and H sets run_end to 4 and tags C alone.
  int32_t run_start = first, run_end = first + 1;
  // Starting with true lets an orth at the head of the list open a run. With the items G, A, where
  // G is a gramgrp, first is 1, so the starting range 1 to 2 already names A when G is handled.
  bool previous_gramgrp = true;
  for (int32_t i = 0; i < count; ++i) {
    const SHandledItem& item = items[i];
    if (previous_gramgrp && !item.is_gramgrp) run_start = i;
    if (!previous_gramgrp && item.is_gramgrp) run_end = i;
    if (run_end > count) run_end = count;
    if (item.is_gramgrp) {
      const uint32_t label = static_cast<uint32_t>(item.number);
      for (int32_t j = run_start; j < run_end; ++j)
        if (!items[j].is_gramgrp)
          f_store_tag_value(*builder, items[j].number, &label, kTagGramGroup, *this);
    }

    // The first infl attribute with a value.
    std::string forms;
    const XmlNode& element = get_node(item.node);
    for (uint32_t c = 0; c < element.nb_children() && forms.empty(); ++c) {
      const uint32_t child = element.child(c);
      if (child >= nb_nodes() || !get_node(child).is_attribute()) continue;
      if (!has_local_name(child, String("infl"))) continue;
      forms = f_dictionary_utf8(get_node(child).text);
    }
    for (const std::string& form : f_dictionary_split_commas(forms)) {
      const std::string form_bytes = f_dictionary_bytes(form, code_page);
      bool stored = false;
      bool refused;
      int32_t tied;
      // A form listed on a gramgrp is given to the builder with all headwords of the run and the
      // gramgrp's label number. One listed on an orth goes with that headword alone and with -1
      // for the label.
      if (item.is_gramgrp) {
        std::vector<std::string> heads;
        for (int32_t j = run_start; j < run_end; ++j)
          if (!items[j].is_gramgrp)
            heads.push_back(f_dictionary_bytes(f_dictionary_utf8(items[j].text), code_page));
        if (heads.empty() || items[run_start].is_gramgrp) continue;
        std::vector<const uint8_t*> pointers;
        std::vector<uint32_t> lengths;
        for (const std::string& head : heads) {
          pointers.push_back(ubytes(head));
          lengths.push_back(ulength(head));
        }
        refused = inflections.add_inflections(
            pointers.data(), lengths.data(), static_cast<uint32_t>(heads.size()),
            ubytes(form_bytes), ulength(form_bytes), stored, item.number);
        // The form's index entry can hold only one headword number, so it leads to the first orth
        // of the run.
        tied = items[run_start].number;
      } else {
        const std::string head = f_dictionary_bytes(f_dictionary_utf8(item.text), code_page);
        refused = inflections.add_inflection(ubytes(head), ulength(head), ubytes(form_bytes),
                                             ulength(form_bytes), stored, -1);
        tied = item.number;
      }
      // A refused form gets no entry in the index, but the remaining forms of the list are still
      // tried.
      if (refused) continue;
      const uint32_t value = static_cast<uint32_t>(tied);
      int32_t entry = -1;
      // For an orth stored as entry 40 with the forms "runs,ran", two entries are added, each
      // holding 40 under tag 281, as long as neither is refused. A result of true means that the
      // entry could not be added.
      if (builder->add_entry_converted(ubytes(form_bytes), ulength(form_bytes), true, &value,
                                       kTagInflectedForm, entry))
        set_error(Error::kErrContainerMemory);
    }
    previous_gramgrp = item.is_gramgrp;
  }
}

void HtmlParser::add_inflection_groups(uint32_t orth_node, const String& headword, int32_t entry,
                                       int32_t index) {
  IndexCollection* indexes = dictionary_indexes();
  if (indexes == nullptr) return;
  const uint32_t code_page = indexes->get_code_page();
  InflectionsBuilder& inflections = indexes->get_inflections();
  const std::string head = f_dictionary_bytes(f_dictionary_utf8(headword), code_page);

  Iterator walk;
  // Only infl elements below this orth are visited, so a group placed beside the orth is not found
  // from here.
  for (uint32_t n = first_subnode(walk, true, orth_node, XmlNode::NODE_ELEMENT); n != kNoNode;
       n = walk.get_next_node(true, XmlNode::NODE_ELEMENT)) {
    if (!is_dictionary_element(n, "infl", "idx")) continue;
    const XmlNode& infl = get_node(n);
    bool has_content = false;
    std::vector<uint32_t> rules, names;
    for (uint32_t c = 0; c < infl.nb_children(); ++c) {
      const uint32_t child = infl.child(c);
      if (child >= nb_nodes() || get_node(child).is_attribute()) continue;
      has_content = true;
      if (!is_dictionary_element(child, "iform", "idx")) continue;
      std::string value;
      // An iform with no value is reported and skipped, and the group keeps its other forms. A
      // missing name is no error: the empty text is stored as the name.
      raw_attribute(*this, child, "value", value);
      if (value.empty()) {
        dictionary_warning(kWarnIformWithoutValue, child);
        continue;
      }
      std::string name;
      raw_attribute(*this, child, "name", name);
      const std::string name_bytes = f_dictionary_bytes(name, code_page);
      const std::string form = f_dictionary_bytes(value, code_page);
      const int32_t name_ref = inflections.add_cncx_text(ubytes(name_bytes), ulength(name_bytes));
      const int32_t rule =
          inflections.add_rule(ubytes(head), ulength(head), ubytes(form), ulength(form));
      // The two lists grow together, so that names[i] belongs to rules[i]. If either number is
      // missing the pair is dropped, because adding one half would shift the names of the rules
      // after it.
      if (name_ref != -1 && rule != -1) {
        rules.push_back(static_cast<uint32_t>(rule));
        names.push_back(static_cast<uint32_t>(name_ref));
      }
    }
    if (!has_content) {
      dictionary_warning(kWarnNoInflections, n);
      continue;
    }
    if (!rules.empty() && !names.empty())
      // A group the builder refuses is its own warning or error.
      (void)inflections.add_group(rules.data(), static_cast<uint32_t>(rules.size()), names.data(),
                                  static_cast<uint32_t>(names.size()), index, entry);
    else
      dictionary_warning(kWarnNoInflections, n);
  }
}

// ---- Shorts, subentries, strings, scriptable entries, ids ---------------------------------

void HtmlParser::collect_shorts(uint32_t entry_node, int32_t index, int32_t entry) {
  // Records only the entry's own shorts; those of a nested entry are taken when that entry starts.
  // The stream positions are unknown here, so start and end keep their -1.
  bool found_short = false;
  uint32_t nested = kNoNode;
  Iterator walk;
  for (uint32_t n = first_subnode(walk, true, entry_node, XmlNode::NODE_ELEMENT); n != kNoNode;
       n = walk.get_next_node(true, XmlNode::NODE_ELEMENT)) {
    if (is_entry_element(n)) {
      // Overwritten by each further nested entry, so the error below gives the line of the last
      // one.
      nested = n;
      continue;
    }
    const bool is_short =
        is_dictionary_element(n, "short", "idx") || is_dictionary_element(n, "short", "tei-ms");
    if (!is_short || !is_in_entry(entry_node, n)) continue;
    DeferredWrite record;
    record.node = static_cast<int32_t>(n);
    record.entry = entry;
    record.index = index;
    short_ranges.push_back(record);
    found_short = true;
  }
  // The two do not go together, because the start of a nested entry empties short_ranges and with
  // it the records made here for the outer entry.
  if (found_short && nested != kNoNode) dictionary_error(kErrNestedEntriesAndShorts, nested);
}

// Checks the name of each subentry the entry owns, finds its column tag and leaves a record for
// the write hooks. The first bad subentry ends the walk: records made before it stay in the list,
// and the subentries after it are not recorded.
void HtmlParser::collect_subentries(uint32_t entry_node, int32_t index, int32_t entry,
                                    int32_t entry_position) {
  IndexCollection* indexes = dictionary_indexes();
  if (indexes == nullptr) return;
  const uint32_t code_page = indexes->get_code_page();
  Iterator walk;
  for (uint32_t n = first_subnode(walk, true, entry_node, XmlNode::NODE_ELEMENT); n != kNoNode;
       n = walk.get_next_node(true, XmlNode::NODE_ELEMENT)) {
    if (!is_dictionary_element(n, "subentry", "idx") || !is_in_entry(entry_node, n)) continue;
    std::string name;
    if (!raw_attribute(*this, n, "name", name)) {
      dictionary_error(kErrUnnamedSubentry, n);
      return;
    }
    const std::string bytes = f_dictionary_bytes(name, code_page);
    // The name has to pass this check before a column is looked up for it. The kind given here
    // sets subentry names apart from those of strings and from the reserved words.
    if (property_names.check_add(ubytes(bytes), ulength(bytes), kPropertySubentry).failed()) {
      dictionary_error(kErrPropertyName, n);
      return;
    }
    uint32_t tag = 0;
    int32_t property = -1;
    const int32_t code = indexes->get_column_tag(ubytes(bytes), ulength(bytes), index,
                                                 kColumnSubentry, tag, property);
    // Any code other than 0 is itself the number of the error to report.
    if (code != 0) {
      dictionary_error(code, n);
      return;
    }
    DeferredWrite record;
    record.node = static_cast<int32_t>(n);
    record.entry = entry;
    record.index = index;
    record.start = entry_position;
    record.tag = static_cast<int32_t>(tag);
    subentry_starts.push_back(record);
  }
}

// Strings do not depend on the stream, so they are stored at once instead of being recorded for
// later. The value text is added through add_cncx_text, and the entry then holds its reference
// under the tag of the column that the name selects. A failure ends the walk and leaves the
// strings before it stored.
void HtmlParser::add_strings(uint32_t entry_node, int32_t index, int32_t entry) {
  IndexCollection* indexes = dictionary_indexes();
  MemBuildIndex* builder = indexes != nullptr ? indexes->get_named_index(index) : nullptr;
  if (builder == nullptr) return;
  const uint32_t code_page = indexes->get_code_page();
  Iterator walk;
  for (uint32_t n = first_subnode(walk, true, entry_node, XmlNode::NODE_ELEMENT); n != kNoNode;
       n = walk.get_next_node(true, XmlNode::NODE_ELEMENT)) {
    if (!is_dictionary_element(n, "string", "idx") || !is_in_entry(entry_node, n)) continue;
    std::string name, value;
    // Both attributes must be present, but an empty one passes this test.
    if (!raw_attribute(*this, n, "name", name) || !raw_attribute(*this, n, "value", value)) {
      dictionary_error(kErrStringAttributes, n);
      return;
    }
    const std::string bytes = f_dictionary_bytes(name, code_page);
    if (property_names.check_add(ubytes(bytes), ulength(bytes), kPropertyString).failed()) {
      dictionary_error(kErrPropertyName, n);
      return;
    }
    uint32_t tag = 0;
    int32_t property = -1;
    const int32_t code =
        indexes->get_column_tag(ubytes(bytes), ulength(bytes), index, kColumnText, tag, property);
    if (code != 0) {
      dictionary_error(code, n);
      return;
    }
    const int32_t reference = builder->add_cncx_text(f_dictionary_string(value));
    if (reference == -1) {
      dictionary_error(kErrDictionaryIndex, n);
      return;
    }
    const uint32_t stored = static_cast<uint32_t>(reference);
    // As in add_headwords, a result of true means that the tag was not stored.
    if (builder->set_tag_value(entry, &stored, tag)) {
      dictionary_error(kErrDictionaryIndex, n);
      return;
    }
  }
}

// Several records can be in the list at once: it is emptied only at an outermost entry, so an
// outer scriptable entry keeps its record while a nested one adds its own.
void HtmlParser::add_scriptable_entry(uint32_t entry_node, int32_t index, int32_t entry,
                                      int32_t entry_position) {
  std::string scriptable;
  raw_attribute(*this, entry_node, "scriptable", scriptable);
  if (!f_dictionary_is_yes(scriptable)) return;
  DeferredWrite record;
  record.node = static_cast<int32_t>(entry_node);
  record.entry = entry;
  record.index = index;
  record.start = entry_position;
  scriptable_entries.push_back(record);
}

// Ties the entry's id to its index and its first headword, so that the solver can find the entry
// by that id. It runs last, when the entry is known to have a headword number. An entry without
// the attribute is passed over, and a code other than 0 from the solver is reported as the error.
void HtmlParser::define_entry_id(uint32_t entry_node, int32_t index, int32_t entry) {
  IndexCollection* indexes = dictionary_indexes();
  if (indexes == nullptr) return;
  std::string id;
  if (!raw_attribute(*this, entry_node, "id", id)) return;
  const std::string bytes = f_dictionary_bytes(id, indexes->get_code_page());
  const int32_t code =
      indexes->get_ext_subentry_solver().define_entry(ubytes(bytes), ulength(bytes), index, entry);
  if (code != 0) dictionary_error(code, entry_node);
}
