// The converter's message catalogue: every error, warning and information
// text of one language, the prefixes that open message lines, the fragments
// the error handler lays out between message parameters, and the banner,
// usage and release-notes lines.
//
// A catalogue is a set of fixed-size slot tables. A record slot holds a
// MessageRecord {text, category} or nothing; a text slot holds a text or
// nothing. Codes are sparse: most record slots stay empty, so the record
// tables are read through the language's own rows (a few hundred, kept in
// code order) instead of being laid out slot by slot: a catalogue is small
// and costs nothing to make.
//
// Texts are static, zero-terminated UTF-8, never copied or freed, and are
// printed exactly as stored (blanks and line ends included). They are never
// printf formats; the only formats are the banner's three version lines,
// which take the major version (%u), the minor version (%.1u) and the build
// text (%s), in that order.
//
// Lifecycle: create_catalogue() constructs a catalogue (every slot empty)
// and calls load() once; afterwards the catalogue is never changed. A
// language switch makes a new catalogue.
//
// Thread safety: construction and load() happen on one thread before any
// reader exists; afterwards every const lookup may be called from any
// number of threads at once without a lock.
//
// Failure: lookups never read outside a table. A negative index, an index
// past a table, or an empty slot yields null.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "Foundation/Memory.h"
#include "messages/MessageLayout.h"

// One message: its text, the category that selects its prefix from the
// prefix table of the record's kind (error records index error prefixes,
// and so on), and the layout of its values after the text (an ErrorLayout,
// WarningLayout or InfoLayout by the record's kind; 0, a bare line end,
// when left out). The text has static lifetime and is not owned.
struct MessageRecord {
  const char* text;
  int32_t category;
  MessageLayout layout = 0;
};

// One row of a language's record table: the code and its record.
struct MessageEntry {
  int32_t code;
  MessageRecord record;
};

// Selects the message language of the whole converter.
using LanguageIndex = int32_t;
inline constexpr LanguageIndex kLanguageEnglish = 0;      // "en"
inline constexpr LanguageIndex kLanguageGerman = 1;       // "de"
inline constexpr LanguageIndex kLanguageFrench = 2;       // "fr"
inline constexpr LanguageIndex kLanguageItalian = 3;      // "it"
inline constexpr LanguageIndex kLanguageSpanish = 4;      // "es"
inline constexpr LanguageIndex kLanguageChinese = 5;      // "zh"
inline constexpr LanguageIndex kLanguageChineseAlt = 6;   // "cn", same catalogue as 5
inline constexpr LanguageIndex kLanguageJapanese = 7;     // "ja"
inline constexpr LanguageIndex kLanguageJapaneseAlt = 8;  // "jp", same catalogue as 7
inline constexpr LanguageIndex kLanguagePortuguese = 9;   // "pt"
inline constexpr LanguageIndex kLanguageRussian = 10;     // "ru"
inline constexpr int32_t kLanguageCount = 11;

// The locale code of a language index ("en", "de", ...); null outside 0-10.
const char* locale_code(LanguageIndex language);

// Positions in the fragment table.
enum FragmentPosition : int32_t {
  kFragLineEnd = 0,  // ends every message line
  kFragLine = 1,     // "line: "
  kFragDigit0 = 2,   // 2 to 11: the decimal digits by value
  kFragSevenBlanks = 12,
  kFragFiveBlanks = 13,
  kFragTwoBlanks = 14,
  kFragOneBlank = 15,
  kFragInFile = 16,
  kFragIndexName = 17,
  kFragKeyType = 18,
  kFragUrl = 19,
  kFragInternetError = 20,
  kFragPercent = 21,
  kFragDot = 22,
  kFragBytes = 23,
  kFragEntries = 24,
  kFragRecords = 25,
  kFragDoubleQuote = 26,
  kFragKilobytes = 27,
  kFragMegabytes = 28,
  kFragInPattern = 29,
  kFragPlugin = 30,
  kFragLessThan = 31,
  kFragGreaterThan = 32,
  kFragAttributeOf = 33,
  kFragBy = 34,
  kFragWith = 35,
  kFragApostrophe = 36,
  kFragColon = 37,
  kFragPageSymbol = 38,
  kFragPageHtmlRef = 39,
  kFragDuplicateOf = 40,
};

// Lines of the banner table.
enum BannerLine : int32_t {
  kBannerStars = 0,         // opening star line
  kBannerVersionLinux = 1,  // version line formats, one per platform
  kBannerVersionMac = 2,
  kBannerVersionWindows = 3,
  kBannerTitle = 4,
  kBannerRights = 5,
  kBannerClosing = 6,  // closing star line
};

// Everything one language's load() installs. The prefix and line arrays
// are laid out like the catalogue's tables (index = category, position or
// line; null = empty). Used only by the catalogue classes.
struct CatalogueTexts {
  std::span<const MessageEntry> errors;
  std::span<const MessageEntry> warnings;
  std::span<const MessageEntry> infos;
  std::span<const char* const> error_prefixes;
  std::span<const char* const> warning_prefixes;
  std::span<const char* const> info_prefixes;
  std::span<const char* const> fragments;
  std::span<const char* const> release_notes;
  std::span<const char* const> banner_lines;
  std::span<const char* const> usage_lines;
};

class LanguageErrorMessages : public FAllocated {
 public:
  // Slot counts of the tables.
  static constexpr int32_t kErrorSlots = 36007;    // error codes 0-36006
  static constexpr int32_t kWarningSlots = 32006;  // warning codes 0-32005
  static constexpr int32_t kInfoSlots = 17005;     // information codes 0-17004
  static constexpr int32_t kErrorPrefixSlots = 31;
  static constexpr int32_t kWarningPrefixSlots = 31;
  static constexpr int32_t kInfoPrefixSlots = 18;
  static constexpr int32_t kFragmentSlots = 42;
  static constexpr int32_t kReleaseNotesSlots = 3;
  static constexpr int32_t kBannerSlots = 8;
  static constexpr int32_t kUsageSlots = 21;

  // Every slot of every table empty.
  LanguageErrorMessages();
  virtual ~LanguageErrorMessages();
  LanguageErrorMessages(const LanguageErrorMessages&) = delete;
  LanguageErrorMessages& operator=(const LanguageErrorMessages&) = delete;

  // Fills the tables with one language's texts. Called exactly once, right
  // after construction, by the catalogue's owner (create_catalogue does it).
  virtual void load() = 0;

  // The record of a code, or null when the code has none (empty slot,
  // negative code, code past the table).
  const MessageRecord* error_record(int32_t code) const;
  const MessageRecord* warning_record(int32_t code) const;
  const MessageRecord* info_record(int32_t code) const;

  // The prefix of a category, or null (empty slot or out of range).
  const char* error_prefix(int32_t category) const;
  const char* warning_prefix(int32_t category) const;
  const char* info_prefix(int32_t category) const;

  // A fragment by FragmentPosition, or null.
  const char* fragment(int32_t position) const;
  // Release-notes, banner (see BannerLine) and usage lines, or null.
  const char* release_notes_line(int32_t line) const;
  const char* banner_line(int32_t line) const;
  const char* usage_line(int32_t line) const;

 protected:
  // Stores every record and text of `texts` at its slot. Rows whose code,
  // category or position lies outside the tables are skipped (a debug
  // build asserts); of two rows with one code, the later one holds. The
  // data must have static lifetime.
  void install(const CatalogueTexts& texts);

 private:
  // The rows of one record table, read in place: a lookup searches them
  // by halves when their codes ascend (as every language's tables do),
  // else from the last row back.
  class RecordRows {
   public:
    explicit RecordRows(int32_t slots) : slots_(slots) {}
    void install(std::span<const MessageEntry> rows);
    const MessageRecord* find(int32_t code) const;

   private:
    std::span<const MessageEntry> rows_;
    int32_t slots_;
    bool ascending_ = true;
  };

  RecordRows error_records_{kErrorSlots};
  RecordRows warning_records_{kWarningSlots};
  RecordRows info_records_{kInfoSlots};
  std::array<const char*, kErrorPrefixSlots> error_prefixes_{};
  std::array<const char*, kWarningPrefixSlots> warning_prefixes_{};
  std::array<const char*, kInfoPrefixSlots> info_prefixes_{};
  std::array<const char*, kFragmentSlots> fragments_{};
  std::array<const char*, kReleaseNotesSlots> release_notes_{};
  std::array<const char*, kBannerSlots> banner_lines_{};
  std::array<const char*, kUsageSlots> usage_lines_{};
};

// Makes and loads the catalogue of a language index (6 makes the Chinese
// catalogue, as 5 does; 8 the Japanese one, as 7 does). Returns null for an index
// outside 0-10 or when memory runs out. The caller owns the result.
std::unique_ptr<LanguageErrorMessages> create_catalogue(LanguageIndex language);
