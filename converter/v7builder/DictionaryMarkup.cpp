// The dictionary markup while an entry's content is written: short-entry
// ranges, subentry offsets, external subentries and scriptable entries get
// their stream positions, and the entry's close sets the tags that carry
// them. The dictionary markup's own tags are never written, so a position
// taken at a start tag is the offset of the element's first content byte,
// one taken at a close the offset just after its last content byte.
#include <algorithm>
#include <string>
#include <vector>

#include "Foundation/XmlOutput.h"
#include "SystemUnix/RawFile.h"
#include "converter/generator/ExtSubentrySolver.h"
#include "converter/generator/IndexCollection.h"
#include "converter/generator/MemBuildIndex.h"
#include "converter/v7builder/DictionaryMessages.h"
#include "converter/v7builder/DictionaryText.h"
#include "converter/v7builder/HtmlParser.h"

namespace {

constexpr uint32_t kTagShortRange = 518;
constexpr uint32_t kTagWholeShort = 520;
constexpr uint32_t kTagScriptLength = 258;

// A whole-entry short may leave out fewer than this many bytes of the
// entry's text.
constexpr int32_t kWholeShortSlack = 8;

bool is_blank_or_markup_byte(uint8_t b) {
  return b == '\t' || b == '\n' || b == '\r' || b == ' ' || b == '<' || b == '>' || b == 0xA0;
}

}  // namespace

// ---- Hook steps -----------------------------------------------------------------------------

void HtmlParser::on_dictionary_positions(RawFile* stream, uint32_t node) {
  for (DeferredWrite& record : subentry_starts)
    if (record.node == static_cast<int32_t>(node)) on_subentry_start(stream, node, record);
  for (DeferredWrite& record : short_ranges)
    if (record.node == static_cast<int32_t>(node)) on_short_start(stream, node, record);
}

bool HtmlParser::on_dictionary_start_tag(RawFile* stream, uint32_t node) {
  if (!on_dictionary_tag(stream, node)) return false;
  if (!on_ext_subentry(stream, node)) return false;
  return is_dictionary_tag_written(node);
}

void HtmlParser::on_dictionary_close(RawFile* stream, uint32_t node) {
  for (DeferredWrite& record : short_ranges)
    if (record.node == static_cast<int32_t>(node)) on_short_end(stream, node, record);
  on_entry_close(stream, node);
}

void HtmlParser::on_dictionary_after_close(Writable& writer, uint32_t node) {
  close_ext_subentry(writer.get_file(), node);
  after_ext_subentry_close(writer, node);
  after_entry_close(writer, node);
}

// ---- Shorts and subentries ---------------------------------------------------------------

void HtmlParser::on_short_start(RawFile* stream, uint32_t node, DeferredWrite& record) {
  if (record.node != static_cast<int32_t>(node) || record.start != -1) return;
  if (!is_dictionary_element(node, "short", "idx") &&
      !is_dictionary_element(node, "short", "tei-ms"))
    return;
  record.start = stream_position(stream);
}

void HtmlParser::on_short_end(RawFile* stream, uint32_t node, DeferredWrite& record) {
  if (record.node != static_cast<int32_t>(node)) return;
  if (!is_dictionary_element(node, "short", "idx") &&
      !is_dictionary_element(node, "short", "tei-ms"))
    return;
  record.end = stream_position(stream);
}

void HtmlParser::on_subentry_start(RawFile* stream, uint32_t node, DeferredWrite& record) {
  if (record.node != static_cast<int32_t>(node) || !is_dictionary_element(node, "subentry", "idx"))
    return;
  record.start = stream_position(stream) - record.start;
  IndexCollection* indexes = dictionary_indexes();
  MemBuildIndex* builder =
      indexes != nullptr && record.index >= 0 ? indexes->get_named_index(record.index) : nullptr;
  if (builder == nullptr || record.entry < 0 ||
      static_cast<uint32_t>(record.entry) >= builder->get_entry_count()) {
    dictionary_error(kErrDictionaryIndex, node);
    return;
  }
  const uint32_t offset = static_cast<uint32_t>(record.start);
  if (builder->set_tag_value(record.entry, &offset, static_cast<uint32_t>(record.tag)))
    dictionary_error(kErrDictionaryIndex, node);
}

// ---- Entry close ---------------------------------------------------------------------------

void HtmlParser::on_entry_close(RawFile* stream, uint32_t node) {
  IndexCollection* indexes = dictionary_indexes();
  if (indexes == nullptr || !is_entry_element(node)) return;
  const int32_t end = stream_position(stream);
  if (entry_start < end) trim_short_ranges(short_ranges, entry_start, end - entry_start, stream);
  tag_short_ranges(end - entry_start);
  f_clear_deferred_writes(short_ranges);

  for (DeferredWrite& record : scriptable_entries) {
    if (record.node != static_cast<int32_t>(node)) continue;
    record.end = end;
    MemBuildIndex* builder = record.index >= 0 ? indexes->get_named_index(record.index) : nullptr;
    if (builder == nullptr || record.entry < 0) continue;
    const uint32_t length = static_cast<uint32_t>(end - record.start);
    f_store_tag_value(*builder, record.entry, &length, kTagScriptLength, *this);
    SIndexPosInfo info;
    info.start = record.start;
    info.length = end - record.start;
    info.owner = record.index;
    info.entry = record.entry;
    if (indexes->add_position_info(info)) set_error(Error::kErrContainerMemory);
  }
  if (is_outermost_entry(node)) {
    f_clear_deferred_writes(scriptable_entries);
    f_clear_deferred_writes(subentry_starts);
  }
}

// Ranges never written (no start or no end) and empty ones carry no text:
// they are dropped here as the repair drops empty ranges, so that no tag
// gets a negative or empty range.
void HtmlParser::tag_short_ranges(int32_t entry_length) {
  IndexCollection* indexes = dictionary_indexes();
  short_ranges.erase(
      std::remove_if(short_ranges.begin(), short_ranges.end(),
                     [](const DeferredWrite& r) { return r.start < 0 || r.end <= r.start; }),
      short_ranges.end());
  const bool whole = short_ranges.size() == 1 &&
                     short_ranges[0].end - short_ranges[0].start + kWholeShortSlack > entry_length;
  for (const DeferredWrite& range : short_ranges) {
    MemBuildIndex* builder = range.index >= 0 ? indexes->get_named_index(range.index) : nullptr;
    if (builder == nullptr || range.entry < 0 ||
        static_cast<uint32_t>(range.entry) >= builder->get_entry_count())
      continue;
    const uint32_t values[2] = {static_cast<uint32_t>(range.start),
                                static_cast<uint32_t>(range.end - range.start)};
    f_store_tag_value(*builder, range.entry, values, whole ? kTagWholeShort : kTagShortRange,
                      *this);
  }
}

// Shorts separated only by markup and blanks become one range; a first
// short preceded only by markup and blanks starts at the entry's start; a
// last one followed only by them runs to the entry's end.
void HtmlParser::trim_short_ranges(DeferredWriteList& ranges, int32_t start, int32_t length,
                                   RawFile* stream) {
  if (ranges.empty() || length < 0) return;
  std::vector<uint8_t> text(static_cast<size_t>(length));
  uint32_t got = 0;
  if (stream != nullptr && stream->Valid() && length > 0) {
    const int32_t saved = stream->Seek(0, RAWFILE_SEEK_CUR);
    if (stream->Seek(start, RAWFILE_SEEK_SET) == start)
      got = stream->Read(text.data(), static_cast<uint32_t>(length));
    stream->Seek(saved, RAWFILE_SEEK_SET);
  }
  text.resize(got);

  ranges.erase(std::remove_if(ranges.begin(), ranges.end(),
                              [](const DeferredWrite& r) {
                                return r.start == r.end || r.start < 0 || r.end < r.start;
                              }),
               ranges.end());
  if (ranges.empty()) return;

  bool in_tag = false;
  size_t j = 0;
  bool entered = false;
  uint32_t visible = 0;
  for (size_t b = 0; b < text.size(); ++b) {
    const int32_t at = start + static_cast<int32_t>(b);
    while (j < ranges.size() && at >= ranges[j].end) {
      ++j;
      entered = false;
    }
    const uint8_t byte = text[b];
    if (byte == '<') in_tag = true;
    const bool inside = j < ranges.size() && at >= ranges[j].start;
    if (inside) {
      if (!entered) {
        entered = true;
        if (visible == 0) ranges[j].start = j > 0 ? ranges[j - 1].end : start;
      }
      visible = 0;
    } else if (!in_tag && !is_blank_or_markup_byte(byte)) {
      ++visible;
    }
    if (byte == '>') in_tag = false;
  }
  if (visible == 0 || length == 0) ranges.back().end = start + length;

  for (size_t i = 1; i < ranges.size();) {
    if (ranges[i].start == ranges[i - 1].end) {
      ranges[i - 1].end = ranges[i].end;
      ranges.erase(ranges.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

// ---- External subentries ------------------------------------------------------------------

bool HtmlParser::on_ext_subentry(RawFile* stream, uint32_t node) {
  IndexCollection* indexes = dictionary_indexes();
  if (indexes == nullptr || !is_dictionary_element(node, "ext-subentry", "idx")) return true;
  const uint32_t code_page = indexes->get_code_page();
  String value;
  std::string name;
  if (find_attribute(node, String("name"), value, false)) name = f_dictionary_utf8(value);
  if (f_dictionary_is_blank(name)) {
    dictionary_error(kErrUnnamedSubentry, node);
    return false;
  }
  const std::string name_bytes = f_dictionary_bytes(name, code_page);
  const int32_t number =
      indexes->add_ext_subentry_name(reinterpret_cast<const uint8_t*>(name_bytes.data()),
                                     static_cast<uint32_t>(name_bytes.size()));
  if (number == -1) dictionary_error(kErrDictionaryIndex, node);

  std::string target;
  if (find_attribute(node, String("extends"), value, false)) target = f_dictionary_utf8(value);
  if (f_dictionary_is_blank(target)) {
    dictionary_error(kErrExtendsMissing, node);
    return false;
  }
  String flag;
  find_attribute(node, String("scriptable"), flag, false);
  const bool scriptable = f_dictionary_is_yes(f_dictionary_trim(f_dictionary_utf8(flag)));
  const int32_t position = stream_position(stream);
  const std::string target_bytes = f_dictionary_bytes(target, code_page);
  int32_t record_number = -1;
  const int32_t code = indexes->get_ext_subentry_solver().add_subentry(
      reinterpret_cast<const uint8_t*>(target_bytes.data()),
      static_cast<uint32_t>(target_bytes.size()), scriptable, number, position, record_number);
  if (code != 0) {
    dictionary_error(code, node);
  } else if (scriptable) {
    DeferredWrite record;
    record.node = static_cast<int32_t>(node);
    record.entry = record_number;
    record.index = number;
    record.start = position;
    ext_subentries.push_back(record);
  }
  return false;
}

void HtmlParser::close_ext_subentry(RawFile* stream, uint32_t node) {
  IndexCollection* indexes = dictionary_indexes();
  if (indexes == nullptr) return;
  const int32_t end = stream != nullptr ? stream_position(stream) : -1;
  for (size_t i = 0; i < ext_subentries.size();) {
    const DeferredWrite& record = ext_subentries[i];
    if (record.node != static_cast<int32_t>(node)) {
      ++i;
      continue;
    }
    indexes->get_ext_subentry_solver().close_subentry(record.index, record.entry, end);
    ext_subentries.erase(ext_subentries.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void HtmlParser::after_ext_subentry_close(Writable& writer, uint32_t node) {
  if (is_dictionary_element(node, "ext-subentry", "idx")) writer.init_clean_write(true);
}

void HtmlParser::after_entry_close(Writable& writer, uint32_t node) {
  if (is_entry_element(node)) writer.init_clean_write(true);
}

bool HtmlParser::is_dictionary_tag_written(uint32_t node) const {
  if (node >= nb_nodes() || !get_node(node).is_element()) return true;
  for (const char* name : {"orth", "gramgrp", "short"})
    if (is_dictionary_element(node, name, "tei-ms") || is_dictionary_element(node, name, "idx"))
      return false;
  for (const char* name :
       {"subentry", "string", "ext-subentry", "infl", "iform", "link", "uint", "int"})
    if (is_dictionary_element(node, name, "idx")) return false;
  return true;
}
