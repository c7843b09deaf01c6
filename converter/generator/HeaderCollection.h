// The book's metadata: the EXTH items (text and numeric), the title, the
// database name and the unique id. The driver fills it, the generators read
// it; the version-8 build works on a copy.
//
// Items keep their insertion order; text items are read into the EXTH block
// before numeric ones. Items are never removed: an item the budget empties
// stays in its list with an empty value.
//
// Budget: text items (their bytes) and, when a numeric item is added, 4
// bytes per numeric item must stay within kBudget bytes. Going over it cuts
// the last review (107) and then the last description (103), backing off to
// a character boundary so that no UTF-8 or UTF-16 character is cut in half
// (warning 14026 per candidate changed); when that is not enough, error
// 23025 and the new item stays unreported. Every stored item with a label
// is reported as information 1047, its label and value as the parameter.
//
// Failure: a list that cannot grow keeps its old size; the operation goes
// on with the items it has. Messages go to the collection's Error state.
// Thread safety: every operation holds the process-wide header-collection
// lock (gHeaderCollectionLock); the getters return references whose later
// use is not guarded (read them after the filling is over).
#pragma once

#include <cstdint>

#include "Foundation/CombStorage.h"
#include "Foundation/Error.h"
#include "TavoFormat/ExtraHeaderData.h"
#include "Unicode/String.h"

class HeaderCollection : public Error {
 public:
  static constexpr uint32_t kBudget = 30720;
  static constexpr int32_t kInfoAdded = 1047;
  static constexpr int32_t kWarnTruncated = 14026;
  static constexpr int32_t kErrTooMuch = 23025;

  // Empty lists; draws the unique id from the converter's random engine.
  HeaderCollection();
  ~HeaderCollection() override;
  // Copies title, database name, unique id and the items, under the lock.
  HeaderCollection& operator=(const HeaderCollection& other);
  HeaderCollection(const HeaderCollection&) = delete;

  uint32_t get_unique_id();
  // Stores a copy and reports it (information 1047).
  void set_title(const String& title);
  const String& get_title();
  // Stores a copy; validated when record 0 is written.
  void set_database_name(const String& name);
  const String& get_database_name();
  // Appends a text item in the given code page, applies the budget,
  // reports it.
  void add_text_item(const String& value, EExtraHeaderDataType type, int32_t code_page);
  // Appends a numeric item (4 bytes of the budget) and reports it.
  void add_number_item(uint32_t value, EExtraHeaderDataType type);
  // Information 1047 with "LABEL\"VALUE\"" (in UTF-8) as its parameter;
  // nothing for a type without a label. Numbers are written in upper-case
  // hexadecimal without leading zeros.
  void report_item(const String& value, EExtraHeaderDataType type);
  void report_number_item(uint32_t value, EExtraHeaderDataType type);

  // The label of a type ("dc:Creator      "); null when it has none.
  static const char* label_of(uint32_t type);

  // The items, for the generators (read after the filling is over).
  uint32_t nb_text_items() const { return text_values_.get_count(); }
  const String& get_text_item(uint32_t i) const { return text_values_[i]; }
  EExtraHeaderDataType get_text_type(uint32_t i) const { return text_types_[i]; }
  uint32_t nb_number_items() const { return number_values_.get_count(); }
  uint32_t get_number_item(uint32_t i) const { return number_values_[i]; }
  EExtraHeaderDataType get_number_type(uint32_t i) const { return number_types_[i]; }

 private:
  // Cuts the last review, then the last description, until total fits;
  // false (error 23025 set) when it still does not.
  [[nodiscard]] bool apply_budget(uint64_t total);

  CombStorage<uint32_t> number_values_;
  CombStorage<EExtraHeaderDataType> number_types_;
  CombStorage<String> text_values_;
  CombStorage<EExtraHeaderDataType> text_types_;
  String title_;
  String database_name_;
  uint32_t unique_id_ = 0;
};
