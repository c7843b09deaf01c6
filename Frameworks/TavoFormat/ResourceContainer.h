// Resource containers of version-8 books: the containers-info string of the
// master file (EXTH item 536), the "CONT" header record and resource list of
// a container database, the store of a book's opened container databases,
// and the numeric attributes of resource URIs.
//
// Containers-info string: entries "id:first-last|", numbers in decimal,
// e.g. "ABC123:0-41|XYZ:42-57|".
//
// Nothing here reports through an Error state; failures are the false
// results listed with each operation. Used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>

#include "Foundation/CombStorage.h"
#include "Foundation/PalmDatabase.h"
#include "TavoFormat/BrevelUri.h"
#include "Unicode/String.h"

// One resource container of a book. Integer fields are -1 until set.
struct ContainerInfo {
  String id;
  int32_t first = -1;
  int32_t last = -1;
  // The record before the container's resource 0 in the master file:
  // resource i is at record_base + i + 1.
  int32_t record_base = -1;
  // -1 for an entry of a containers-info string; a linked container
  // database fills it from its header.
  int32_t resource_count = -1;
  // Position in the containers-info string, or slot in the store.
  int32_t index = -1;
};

// The header record of a container database (record 0), decoded: every
// number is a host-order value read from its big-endian field.
struct TContainerHeaderRecord {
  uint8_t magic[4] = {0, 0, 0, 0};  // "CONT"
  uint32_t header_length = 0;       // bytes of the header record
  uint16_t generator_value_8 = 0;   // written by the container generator (1)
  uint16_t resource_count = 0;
  uint32_t encoding = 0;  // code page of the container's text
  uint32_t generator_value_16 = 0;
  uint32_t generator_value_20 = 0;  // written by the container generator (1)
  uint32_t generator_value_24 = 0;
  uint32_t exth_count = 0;           // repeated by the container's EXTH item 125
  uint32_t resource_list_first = 0;  // first record of the resource list
  uint32_t resource_list_count = 0;  // records of the resource list
  uint32_t title_offset = 0;         // in the header record
  uint32_t title_length = 0;
};

class ContainerUtils {
 public:
  static constexpr const char* containerSeparator = "|";
  static constexpr const char* colonSeparator = ":";
  static constexpr const char* dashSeparator = "-";
  static constexpr const char* resourceStringSeparator = "|";
  static constexpr const char* resSeparator = "x";
  static constexpr const char* containerTypeImage = "application/image";
  static constexpr const char* containerTypeFont = "application/font";
  static constexpr const char* containerTypeAudio = "application/audio";
  static constexpr const char* containerTypeVideo = "application/video";
  static constexpr const char* containerTypeUnknown = "application/unknown";

  // Size of the fixed header at the start of record 0.
  static constexpr uint32_t kHeaderSize = 48;

  // Appends one ContainerInfo per entry of info (record base = firstRecord
  // + the running offset, which each entry moves to its last + 1). True at
  // the end of the text or at an empty entry; false at the first malformed
  // entry (empty id, range without exactly one "-", a number that is not
  // plain decimal or does not fit 31 bits, first above last, or a record
  // base past 31 bits), the entries before it kept. An entry the list
  // cannot grow for is dropped.
  [[nodiscard]] static bool parseContainersinfoString(String& info, CombStorage<ContainerInfo>& out,
                                                      uint32_t firstRecord);
  // out becomes, in encoding, id ":" first "-" last "|" for every element;
  // false with out unchanged when memory runs out.
  [[nodiscard]] static bool generateContainersRecordInfo(CombStorage<ContainerInfo>& list,
                                                         String& out, String::EEncoding encoding);
  // 0 "image/jpg", 1 "image/gif", 2 "image/png", 3 "image/bmp" into out (in
  // the system encoding); other types leave out unchanged. False (out
  // unchanged) only when memory runs out.
  static bool getMimeTypeFromResourceType(uint32_t type, String& out);
  // Reads and checks record 0 of an opened database: at least 48 bytes,
  // magic "CONT", header length from 48 to the record's size, title inside
  // the header record, resource list inside the database. False (header
  // unspecified) when the database is null, the record cannot be had, or a
  // check fails. The record is released on every path.
  [[nodiscard]] static bool populateHeaderFromContainer(PalmDatabase* database,
                                                        TContainerHeaderRecord& header);
  // As above for the database file at path, opened read-only and closed
  // again on every path.
  [[nodiscard]] static bool populateHeaderFromContainer(String path,
                                                        TContainerHeaderRecord& header);
  // Appends every resource URI ("brevel..." pieces of the "|"-separated
  // text of the resource-list records) of the container at path as a new
  // zero-terminated byte text from f_alloc; the caller owns them and frees
  // them with freeResourceList. False when the container cannot be opened,
  // its header fails the checks, a record cannot be had, or memory runs out
  // (texts appended so far stay in out).
  [[nodiscard]] static bool populateResourceListFromContainer(
      String path, CombStorage<const unsigned char*>& out);
  // Frees the texts of out and empties it.
  static void freeResourceList(CombStorage<const unsigned char*>& out);
};

// One opened container database of a book.
struct PdbCidPair {
  PalmDatabase* database = nullptr;  // owned by the store
  uint32_t slot = 0xFFFFFFFF;
  String id;
};

// The opened container databases of one book. Owns them: they are closed
// and deleted by detachAllContainersFromStore and by the destructor.
class ContainerPDBStore {
 public:
  ContainerPDBStore() = default;
  ~ContainerPDBStore();
  ContainerPDBStore(const ContainerPDBStore&) = delete;
  ContainerPDBStore& operator=(const ContainerPDBStore&) = delete;

  // Stores database under the next slot (the number of pairs stored so
  // far), which slot receives; the store takes the database (database is
  // then null). False, database and slot untouched, when database is null,
  // a non-empty id equal to id (case-sensitive) is stored already, or the
  // store cannot grow.
  [[nodiscard]] bool addToContainerStore(std::unique_ptr<PalmDatabase>& database, String& id,
                                         uint32_t& slot);
  // False for slot 0xFFFFFFFF; true when a pair has the slot.
  bool isInContainerStore(uint32_t slot) const;
  // False for an empty id; true when a pair's id equals it (case-sensitive).
  bool isInContainerStore(String& id) const;
  // The database of the slot (still owned by the store); false for
  // 0xFFFFFFFF or an unknown slot.
  bool getFromContainerStore(uint32_t slot, PalmDatabase*& database) const;
  // Closes and deletes every database and empties the store; slots start
  // again from 0.
  void detachAllContainersFromStore();

 private:
  CombStorage<PdbCidPair> pairs_;
};

// Numeric attributes of resource URIs ("size", "type", "version"), whose
// values are written in base 32.
class ResourceHelper {
 public:
  static constexpr const char* FILE_EXT = "resc";
  static constexpr uint32_t INTEGER_BASE = 32;
  static constexpr const char* SIZE = "size";
  static constexpr const char* MD_TYPE = "type";
  static constexpr const char* MD_VERSION = "version";

  // "resc".
  static const char* getResourceExtension();
  // Appends key "=" value to the bare attribute list (after "&" when the
  // list is not empty); false when the key or value is refused (see
  // URIGenerator::addURIAttributeValue).
  [[nodiscard]] static bool addProperty(String& list, const String& key, const String& value);
  // As above with value in base 32, no padding (1000 gives "V8").
  [[nodiscard]] static bool addProperty(String& list, const String& key, uint32_t value);
  // True and the attribute's value when uri is valid and has the key.
  static bool getValueFromURI(String& out, const String& uri, const String& key);
  // True and the value read in base 32 when uri is valid and has the key
  // with a value of base-32 digits that fits 32 bits; value unchanged else.
  static bool getValueFromURI(uint32_t& value, const String& uri, const String& key);
};
