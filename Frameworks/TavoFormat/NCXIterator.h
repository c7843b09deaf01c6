// NCXIterator: walks the table of contents of a version-7 book, kept in its
// NCX index (the book's default index 4): one entry per navigation point.
// NCXNavNode exposes the entry the iterator stands on.
//
// NCX entry tags (one value per element):
//   tag  meaning
//   1    text position of the navigation point
//   3    title: pool reference of the title text
//   4    depth (0 for top-level points)
//   5    class: pool reference of the class text
//   21   parent: absolute entry number
//   22   first child: absolute entry number
//   23   last child: absolute entry number
// Children of one parent are consecutive entries and the top-level points
// come first, so siblings are reached by stepping through the index.
// Secondary tables are entries whose key starts with "|" (sorting after the
// ordinary keys); table k is the k-th such entry.
//
// Named columns: the book's naming index (default index 7) describes further
// columns: a column name's entry carries tag 11 with triples (type, object
// number relative to the naming index's column base, tag); type 0 marks a
// text column (pool references), any other a number column.
//
// Ownership: the iterator owns its two indexes and its node; the book is
// borrowed and must outlive it. Thread safety: one thread at a time.
#pragma once

#include <cstdint>
#include <memory>

#include "Foundation/Memory.h"
#include "Foundation/StrDescriptor.h"
#include "TavoFormat/EmbeddedIndex.h"
#include "TavoFormat/Index.h"

class EBookPDB;
class IndexEntryControl;

// The tags of NCX entries (EIndexEntryTag).
enum EIndexEntryTag : uint8_t {
  NCX_TAG_POSITION = 1,
  NCX_TAG_TITLE = 3,
  NCX_TAG_DEPTH = 4,
  NCX_TAG_CLASS = 5,
  NCX_TAG_PARENT = 21,
  NCX_TAG_FIRST_CHILD = 22,
  NCX_TAG_LAST_CHILD = 23,
};

// A node of a navigation tree.
class ITreeNavNode {
 public:
  virtual ~ITreeNavNode() = default;
  virtual void getTitle(StrDescriptor& out) = 0;
  virtual int32_t getPosition() = 0;
  virtual int32_t getDepthLevel() = 0;
  virtual void getNodeClass(StrDescriptor& out) = 0;
  virtual void getNodeTagStr(const StrDescriptor& name, StrDescriptor& out) = 0;
  virtual int32_t getNodeTagInt(const StrDescriptor& name) = 0;
};

// Moves over a tree; each move answers true when it moved (or stands where
// asked).
template <typename Item>
class ITreeNodeIterator {
 public:
  virtual ~ITreeNodeIterator() = default;
  virtual bool hasParent() = 0;
  virtual bool hasChild() = 0;
  virtual bool moveToFirstSibling() = 0;
  virtual bool moveToLastSibling() = 0;
  virtual bool moveToNextSibling() = 0;
  virtual bool moveToPreviousSibling() = 0;
  virtual bool moveToParent() = 0;
  virtual bool moveToFirstChild() = 0;
  virtual Item getItem() = 0;
  virtual int32_t getSiblingCount() = 0;
  virtual int32_t getCurSiblingIndex() = 0;
  virtual bool moveToSiblingIndex(int32_t index) = 0;
};

class NCXNavNode : public ITreeNavNode {
 public:
  NCXNavNode();
  ~NCXNavNode() override;

  // A control on the NCX index; true when both exist.
  bool setTocLine(Index* ncx);
  bool setNamingTable(Index* naming);
  // Notes the position and selects its entry; true on success.
  bool setPosition(const IndexState& position);
  // Tag of a named column of the NCX index and its type; 255 when none.
  uint8_t getTagColumn(const StrDescriptor& name, EDatabaseColumnType& type);
  // The single value of a tag, or its pool text; false when the tag is
  // absent or not single-valued.
  bool getTaggedValue(EIndexEntryTag tag, uint32_t& value);
  bool getTaggedValue(EIndexEntryTag tag, StrDescriptor& text);

  void getTitle(StrDescriptor& out) override;
  int32_t getPosition() override;
  int32_t getDepthLevel() override;
  void getNodeClass(StrDescriptor& out) override;
  void getNodeTagStr(const StrDescriptor& name, StrDescriptor& out) override;
  int32_t getNodeTagInt(const StrDescriptor& name) override;

 private:
  bool read_single(uint8_t tag, uint32_t& value);
  Index* naming_ = nullptr;  // not owned
  std::unique_ptr<IndexEntryControl> control_;
  IndexState position_;
  uint32_t object_id_ = 0xFFFFFFFFu;
};

class NCXIterator : public ITreeNodeIterator<ITreeNavNode&>, public FAllocated {
 public:
  // A new iterator (caller owns it; made by f_make, so delete frees it) at the top of the table of
  // contents (primary) or at secondary table secondary_table; null without a book, for
  // secondary_table -1 when not primary, or when the indexes cannot be opened or the table does not
  // exist.
  static NCXIterator* Build(EBookPDB* book, int32_t table_count, bool primary,
                            int32_t secondary_table);
  // A primary iterator on the entry that covers a text position; null when
  // there is none.
  static NCXIterator* Build(EBookPDB* book, uint32_t position);

  NCXIterator(EBookPDB* book, int32_t table_count, bool primary);
  ~NCXIterator() override;

  [[nodiscard]] bool InitIndexes();
  [[nodiscard]] bool SetSecondaryTable(int32_t table);
  [[nodiscard]] bool jumpToPosition(uint32_t position);
  int32_t getRootCount();
  int32_t getSiblingCurIdx();
  int32_t getChildCount(const IndexState& position);

  bool hasParent() override;
  bool hasChild() override;
  bool moveToFirstSibling() override;
  bool moveToLastSibling() override;
  bool moveToNextSibling() override;
  bool moveToPreviousSibling() override;
  bool moveToParent() override;
  bool moveToFirstChild() override;
  ITreeNavNode& getItem() override;
  int32_t getSiblingCount() override { return sibling_count_; }
  int32_t getCurSiblingIndex() override { return sibling_index_; }
  // Moves to sibling n; false (no move) when n is the sibling count or
  // beyond, or negative.
  bool moveToSiblingIndex(int32_t n) override;

  const IndexState& get_position() const { return position_; }

 private:
  // The single value of tag at position; false when absent.
  bool read_link(const IndexState& position, uint8_t tag, uint32_t& value);
  bool follow(uint8_t tag);
  // Sibling count of the current entry: its parent's child count, or the
  // top-level count.
  int32_t sibling_count_here();

  EBookPDB* book_;  // not owned
  NCXNavNode node_;
  std::unique_ptr<Index> ncx_;
  std::unique_ptr<Index> naming_;
  IndexState position_;
  std::unique_ptr<IndexEntryControl> control_;
  bool primary_;
  int32_t table_count_;
  int32_t sibling_index_ = 0;
  int32_t sibling_count_ = -1;
  int32_t root_count_ = -1;
};
