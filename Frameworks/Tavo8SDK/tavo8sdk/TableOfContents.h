// TableOfContents: the book's table of contents, which finds entries by
// position or hands out the first one; TableOfContentsEntry: one entry, a
// snapshot of one index entry through which a host walks the tree (parent,
// children, siblings, named columns). SecondaryTOCProvider counts the
// further navigation lists stored after the main tree and hands them out
// as SecondaryTableOfContents objects, each with a label, a class and a
// first entry.
//
// Every object reads through the book's storage, which it holds: it stays
// usable after the provider and the manager that made it are gone. Each
// relative is created anew at every call. Operations answer an int code
// (tavo8sdk/ErrorCodes.h) and fill their out-pointer only on success.
//
// Thread safety: none; one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tavo8sdk/ContentMetaData.h"
#include "tavo8sdk/IBookStorage.h"
#include "tavo8sdk/Logging.h"
#include "tavo8sdk/Resource.h"

namespace Tavo8SDK {

class ITableOfContentsEntry : public ManagedObject {
 public:
  ~ITableOfContentsEntry() override;
  virtual uint32_t getLevel() const = 0;
  virtual uint32_t getLength() const = 0;
  virtual uint32_t getPosition() const = 0;
  // Null when the entry has no class or no label.
  virtual const char* getNodeClass() const = 0;
  virtual const char* getLabel() const = 0;
  // 37, 38, 36, 45, 46 when the relative does not exist.
  virtual int getFirstChild(ManagedPtr<ITableOfContentsEntry>& out) = 0;
  virtual int getLastChild(ManagedPtr<ITableOfContentsEntry>& out) = 0;
  // Appends the children after what the list holds; 0 also without any.
  virtual int getChildren(std::vector<ManagedPtr<ITableOfContentsEntry>>& out) = 0;
  virtual int getParent(ManagedPtr<ITableOfContentsEntry>& out) = 0;
  virtual int getNextEntry(ManagedPtr<ITableOfContentsEntry>& out) = 0;
  virtual int getPreviousEntry(ManagedPtr<ITableOfContentsEntry>& out) = 0;
  // The named column's values; each empties its lists first.
  virtual int getImageResourcesByTagName(std::vector<ManagedPtr<IResource>>& out,
                                         const char* name) = 0;
  virtual int getStringsByTagName(std::vector<std::string>& out, const char* name) = 0;
  virtual int getStringMetadataList(std::vector<std::string>& names,
                                    std::vector<std::string>& values) = 0;
  virtual int getImageMetadataList(std::vector<std::string>& names,
                                   std::vector<ManagedPtr<IResource>>& values) = 0;
};

class TableOfContentsEntry : public ITableOfContentsEntry {
 public:
  static const char* const loggerName;
  static ILogger* logger;

  // Each puts the new entry into out before filling it and answers the
  // storage's code, or 2 ("Failed to create instance of table of contents
  // entry").
  static int getInstance(ManagedPtr<TableOfContentsEntry>& out, ManagedPtr<IBookStorage> storage,
                         IndexState state);
  static int getInstanceByIndex(ManagedPtr<TableOfContentsEntry>& out,
                                ManagedPtr<IBookStorage> storage, uint32_t row);
  static int getInstanceByPosition(ManagedPtr<TableOfContentsEntry>& out,
                                   ManagedPtr<IBookStorage> storage, uint32_t position);

  uint32_t getLevel() const override;
  uint32_t getLength() const override;
  uint32_t getPosition() const override;
  const char* getNodeClass() const override;
  const char* getLabel() const override;
  int getFirstChild(ManagedPtr<ITableOfContentsEntry>& out) override;
  int getLastChild(ManagedPtr<ITableOfContentsEntry>& out) override;
  int getChildren(std::vector<ManagedPtr<ITableOfContentsEntry>>& out) override;
  int getParent(ManagedPtr<ITableOfContentsEntry>& out) override;
  int getNextEntry(ManagedPtr<ITableOfContentsEntry>& out) override;
  int getPreviousEntry(ManagedPtr<ITableOfContentsEntry>& out) override;
  int getImageResourcesByTagName(std::vector<ManagedPtr<IResource>>& out,
                                 const char* name) override;
  int getStringsByTagName(std::vector<std::string>& out, const char* name) override;
  int getStringMetadataList(std::vector<std::string>& names,
                            std::vector<std::string>& values) override;
  int getImageMetadataList(std::vector<std::string>& names,
                           std::vector<ManagedPtr<IResource>>& values) override;

  // The entry's record as the storage filled it.
  const TableOfContentsEntryData& getData() const { return data_; }

 private:
  explicit TableOfContentsEntry(ManagedPtr<IBookStorage> storage);
  static TableOfContentsEntry* create(ManagedPtr<TableOfContentsEntry>& out,
                                      ManagedPtr<IBookStorage>& storage, const char* function);
  int relative(ManagedPtr<ITableOfContentsEntry>& out, const IndexState& state, int missing,
               const char* function, const char* notFound, LoggingLevel level, const char* invoked);

  TableOfContentsEntryData data_;
  ManagedPtr<IBookStorage> storage_;
};

class ITableOfContents : public ManagedObject {
 public:
  ~ITableOfContents() override;
  virtual int getEntryFromPosition(ManagedPtr<ITableOfContentsEntry>& out, uint32_t position) = 0;
  virtual int getEntryForFirstSection(ManagedPtr<ITableOfContentsEntry>& out) = 0;
};

class TableOfContents : public ITableOfContents {
 public:
  static const char* const loggerName;
  static ILogger* logger;

  // 0, or 2 ("Failed to create instance of Table of contents"; out empty).
  static int getInstance(ManagedPtr<TableOfContents>& out, ManagedPtr<IBookStorage> storage);
  int getEntryFromPosition(ManagedPtr<ITableOfContentsEntry>& out, uint32_t position) override;
  // The first entry of the index's first data record.
  int getEntryForFirstSection(ManagedPtr<ITableOfContentsEntry>& out) override;

 private:
  explicit TableOfContents(ManagedPtr<IBookStorage> storage);
  ManagedPtr<IBookStorage> storage_;
};

class ISecondaryTableOfContents : public ManagedObject {
 public:
  ~ISecondaryTableOfContents() override;
  virtual int getFirstEntry(ManagedPtr<ITableOfContentsEntry>& out) = 0;
  // Null when the text is empty.
  virtual const char* getLabel() const = 0;
  virtual const char* getClass() const = 0;
};

class SecondaryTableOfContents : public ISecondaryTableOfContents {
 public:
  static const char* const loggerName;
  static ILogger* logger;

  // The table whose node is entry number node: its first child, label and
  // class. 2 when it cannot be made; the storage's codes otherwise.
  static int getInstance(ManagedPtr<SecondaryTableOfContents>& out,
                         ManagedPtr<IBookStorage> storage, uint32_t node);
  int getFirstEntry(ManagedPtr<ITableOfContentsEntry>& out) override;
  const char* getLabel() const override;
  const char* getClass() const override;

 private:
  explicit SecondaryTableOfContents(ManagedPtr<IBookStorage> storage);
  ManagedPtr<IBookStorage> storage_;
  // Unset (0xFFFFFFFF) when the node has no child: the first entry is then
  // past the index (15).
  uint32_t firstEntryIndex_ = 0xFFFFFFFFu;
  UTF8EncodedString label_;
  UTF8EncodedString class_;
};

class ISecondaryTOCProvider : public ManagedObject {
 public:
  ~ISecondaryTOCProvider() override;
  virtual int getSecondaryTOCCount(uint32_t& count) = 0;
  virtual int getSecondaryTOCByIndex(ManagedPtr<ISecondaryTableOfContents>& out, uint32_t n) = 0;
};

class SecondaryTOCProvider : public ISecondaryTOCProvider {
 public:
  static const char* const loggerName;
  static ILogger* logger;

  // Reads the tables' start and count: 0, 2 when it cannot be made, or the
  // storage's code (68 without secondary tables).
  static int getInstance(ManagedPtr<SecondaryTOCProvider>& out, ManagedPtr<IBookStorage> storage);
  int getSecondaryTOCCount(uint32_t& count) override;
  // 15 for n not below the count.
  int getSecondaryTOCByIndex(ManagedPtr<ISecondaryTableOfContents>& out, uint32_t n) override;

 private:
  explicit SecondaryTOCProvider(ManagedPtr<IBookStorage> storage);
  ManagedPtr<IBookStorage> storage_;
  uint32_t startIndex_ = 0;
  uint32_t count_ = 0;
};

}  // namespace Tavo8SDK
