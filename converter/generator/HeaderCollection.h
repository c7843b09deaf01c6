// The book's metadata: the EXTH items (text and numeric), the title, the
// database name and the unique id. The driver fills it, the generators read
// it; the version-8 build works on a copy.
//
// Text items count against a 30720-byte budget (warning 14026 or error
// 23025 when it is exceeded); each item is reported as information 1047
// under its label.
// Thread safety: every operation holds the process-wide header-collection
// lock (gHeaderCollectionLock).
#pragma once

#include <cstdint>

#include "Foundation/Error.h"
#include "TavoFormat/ExtraHeaderData.h"
#include "Unicode/String.h"

class HeaderCollection : public Error {
 public:
  // Empty lists; draws the unique id.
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
};
