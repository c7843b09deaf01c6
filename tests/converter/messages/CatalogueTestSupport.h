// Helpers shared by the catalogue tests: the reference tables' escapes and
// uniform access to a catalogue's tables by name.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "messages/LanguageErrorMessages.h"

namespace catalogue_test {

// Undoes the reference tables' escapes: \n, \r, \" and \uXXXX (a code point
// written as UTF-8); any other escaped character stands for itself.
inline std::string unescape(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    const char c = s[++i];
    if (c == 'u' && i + 4 < s.size()) {
      const auto cp = static_cast<uint32_t>(std::stoul(s.substr(i + 1, 4), nullptr, 16));
      i += 4;
      if (cp < 0x80) {
        out += static_cast<char>(cp);
      } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
      } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
      }
      continue;
    }
    out += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
  }
  return out;
}

using Catalogue = LanguageErrorMessages;
using RecordLookup = const MessageRecord* (Catalogue::*)(int32_t) const;
using TextLookup = const char* (Catalogue::*)(int32_t) const;

struct RecordTable {
  RecordLookup lookup;
  int32_t slots;
};
struct TextTable {
  TextLookup lookup;
  int32_t slots;
};

// The tables by the names the reference files use.
inline const std::map<std::string, RecordTable>& record_tables() {
  static const std::map<std::string, RecordTable> kTables = {
      {"error", {&Catalogue::error_record, Catalogue::kErrorSlots}},
      {"warning", {&Catalogue::warning_record, Catalogue::kWarningSlots}},
      {"info", {&Catalogue::info_record, Catalogue::kInfoSlots}},
  };
  return kTables;
}

inline const std::map<std::string, TextTable>& text_tables() {
  static const std::map<std::string, TextTable> kTables = {
      {"error_prefix", {&Catalogue::error_prefix, Catalogue::kErrorPrefixSlots}},
      {"warning_prefix", {&Catalogue::warning_prefix, Catalogue::kWarningPrefixSlots}},
      {"info_prefix", {&Catalogue::info_prefix, Catalogue::kInfoPrefixSlots}},
      {"fragment", {&Catalogue::fragment, Catalogue::kFragmentSlots}},
      {"release_notes", {&Catalogue::release_notes_line, Catalogue::kReleaseNotesSlots}},
      {"banner", {&Catalogue::banner_line, Catalogue::kBannerSlots}},
      {"usage", {&Catalogue::usage_line, Catalogue::kUsageSlots}},
  };
  return kTables;
}

}  // namespace catalogue_test
