// MappedMMPDBFile: a record database that wraps one open PDBFile and adds a
// record base to every record number it is given, so that record n of the
// view is record n + recordBase of the file. The version-8 reader numbers
// the records of its part of a combined container from 0 through it; with
// base 0 it is a plain pass-through.
//
// A rebased number past 65535 names no record of the file: the record is
// absent (null, false), never a wrapped record at the start of the file.
// Record counts, sort positions and keys found are the file's own,
// not rebased.
//
// Ownership: the view owns its file and deletes it when destroyed; it is
// neither copyable nor assignable. Records are given back to the view.
//
// Thread safety: none; used by the one thread that uses the book.
#pragma once

#include <cstdint>
#include <memory>

#include "Foundation/PalmDatabase.h"
#include "System/PDBFile.h"

class MappedMMPDBFile : public PalmDatabase {
 public:
  // A view over an open file, recordBase 0; takes the file.
  explicit MappedMMPDBFile(std::unique_ptr<PDBFile> file);
  ~MappedMMPDBFile() override;

  // Opens an existing record database file (PDBFile::OpenDatabase with the
  // mode flags and memory management from the flags) and returns a view
  // over it with base 0; null when the file does not open as a record
  // database or memory runs out. creator, type and error are not used.
  static std::unique_ptr<MappedMMPDBFile> access_database(const char* path, uint32_t flags,
                                                          uint32_t creator, uint32_t type,
                                                          EOpenError* error);

  // Added to record numbers.
  uint16_t recordBase = 0;
  // Kept for the owner (the book's location-map record); never used here.
  uint16_t locationMapRecord = 0xFFFF;

  // Writes the wrapped file (PDBFile::Save).
  [[nodiscard]] bool Save();

  void dont_save() override;
  bool handles_direct_access() const override;
  [[nodiscard]] PalmRecord* GetRecord(uint16_t index) override;
  [[nodiscard]] PalmRecord* GetRecord(uint16_t index, bool writable) override;
  [[nodiscard]] bool GetRecordAddress(uint16_t index, uint8_t** address) override;
  [[nodiscard]] PalmRecord* NewRecord(uint16_t index, uint32_t size) override;
  void ReleaseRecord(PalmRecord* record, bool flag) override;
  [[nodiscard]] bool DeleteRecord(uint16_t index) override;
  [[nodiscard]] bool ResizeRecord(uint16_t index, uint32_t size) override;
  [[nodiscard]] bool RecordSize(uint16_t index, uint32_t& size) override;
  [[nodiscard]] bool RecordInfo(uint16_t index, uint32_t* attributes, uint32_t* unique_id) override;
  [[nodiscard]] bool SetRecordInfo(uint16_t index, const uint32_t* attributes,
                                   const uint32_t* unique_id) override;
  [[nodiscard]] bool InsertionSortDatabase(PDBRecordCompareFunction compare,
                                           void* context) override;
  [[nodiscard]] bool QuickSortDatabase(PDBRecordCompareFunction compare, void* context) override;
  bool FindSortPosition(PDBRecordCompareFunction compare, const uint8_t* data,
                        const PDBSortInfo& info, uint16_t& index, void* context) const override;
  bool FindRecordByKey(uint32_t id, uint16_t& index) override;
  bool do_records_use_main_memory() const override;
  bool do_records_load_slowly() const override;
  void SetDatabaseName(const char* name) override;
  const char* GetDatabaseName() override;
  [[nodiscard]] bool SetDatabaseInfo(const uint16_t* attributes, const uint16_t* version,
                                     const uint32_t* modification_number, const uint32_t* type,
                                     const uint32_t* creator) override;
  bool DatabaseInfo(uint16_t* attributes, uint16_t* version, uint32_t* modification_number,
                    uint32_t* type, uint32_t* creator) const override;
  [[nodiscard]] bool SetDates(const uint32_t* creation, const uint32_t* modification,
                              const uint32_t* backup) override;
  bool GetDates(uint32_t* creation, uint32_t* modification, uint32_t* backup) const override;
  uint16_t RecordsCount() const override;
  bool is_mapped() override;
  [[nodiscard]] bool remap() override;

 private:
  // The file's number of view record n; false when it passes 65535.
  bool rebase(uint16_t n, uint16_t& file_index) const;

  std::unique_ptr<PDBFile> file_;
};
