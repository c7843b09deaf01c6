// PalmDatabase::access_database: the one place where the system opens,
// creates or starts a record database.
#include <new>

#include "Foundation/PalmDatabase.h"
#include "System/PDBFile.h"
#include "SystemUnix/RawFile.h"

namespace {

// Side-file databases of this type are always loaded whole.
constexpr char kLoadedType[] = "BPAR";

PDBMemoryManagement choose_mode(uint32_t flags, uint32_t type) {
#ifdef FRAMEWORK_CONVERTER
  (void)flags;
  (void)type;
  return PDB_RECORDS_IN_MEMORY;
#else
  if (type == f_four_char_code(kLoadedType) || (flags & OPEN_WRITE) != 0)
    return PDB_RECORDS_IN_MEMORY;
  return PDB_RECORDS_ON_DEMAND;
#endif
}

// Reads the existing content; on a readable database of another creator
// or type, or an unreadable one without a create bit, the error to report.
EOpenError read_existing(PDBFile& db, uint32_t flags, uint32_t creator, uint32_t type) {
  if (db.initialize_opened()) {
    if (creator == 0 || type == 0) return OPEN_OK;
    uint32_t file_type = 0;
    uint32_t file_creator = 0;
    db.DatabaseInfo(nullptr, nullptr, nullptr, &file_type, &file_creator);
    return file_type == type && file_creator == creator ? OPEN_OK : OPEN_NOT_A_DATABASE;
  }
  // Starting anew after running out of memory would overwrite a database
  // that may well be sound.
  if (db.open_error() == OPEN_NO_MEMORY) return OPEN_NO_MEMORY;
  if ((flags & (OPEN_CREATE | OPEN_CREATE_TOO)) == 0) return OPEN_NOT_A_DATABASE;
  db.start_new_database(creator, type);
  return OPEN_OK;
}

}  // namespace

std::unique_ptr<PalmDatabase> PalmDatabase::access_database(const char* path, uint32_t flags,
                                                            uint32_t creator, uint32_t type,
                                                            EOpenError* error) {
  EOpenError ignored = OPEN_OK;
  EOpenError& result = error != nullptr ? *error : ignored;
  flags &= ~OPEN_KEEP_CLOSED;
  const bool writable = (flags & OPEN_WRITE) != 0;
  const PDBMemoryManagement mode = choose_mode(flags, type);

  if (flags & OPEN_SCRATCH) {
    std::unique_ptr<PDBFile> db = f_make_unique<PDBFile>(nullptr, mode);
    if (!db || !db->record_list_ok()) {
      result = OPEN_NO_MEMORY;
      return nullptr;
    }
    db->initialize_header(creator, type);
    db->set_read_only(!writable);
    db->set_temporary(true);
    result = OPEN_OK;
    return db;
  }

  if (path == nullptr) {
    result = OPEN_CANNOT_OPEN_FILE;
    return nullptr;
  }
  std::unique_ptr<RawFile> file = f_make_unique<RawFile>();
  if (!file) {
    result = OPEN_NO_MEMORY;
    return nullptr;
  }
  if (!file->Open(path, flags, 0)) {
    result = OPEN_CANNOT_OPEN_FILE;
    return nullptr;
  }
  // Until it is complete the database stays read-only, so that destroying
  // it on a failure writes nothing.
  std::unique_ptr<PDBFile> db = f_make_unique<PDBFile>(std::move(file), mode);
  if (!db || !db->record_list_ok()) {
    result = OPEN_NO_MEMORY;
    return nullptr;
  }
  if (flags & OPEN_EXISTING) {
    result = read_existing(*db, flags, creator, type);
    if (result != OPEN_OK) return nullptr;
  } else {
    db->initialize_header(creator, type);
  }
  if (!db->keep_path(path, flags)) {
    result = OPEN_NO_MEMORY;
    return nullptr;
  }
  db->set_read_only(!writable);
  db->set_temporary(false);
  result = OPEN_OK;
  return db;
}
