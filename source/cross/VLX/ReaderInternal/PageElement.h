// The base of every page element: its covering runs (boundaries) and its
// position range, and the byte record that carries an element in the page
// cache.
//
// Element record (appended to a byte vector at a running offset; integers
// little-endian; a string is a u32 byte length n and n bytes of UTF-8
// without a terminator; a position is a u32 length, 8, and the position's
// 8-byte form):
//
//   field                size     meaning
//   start                4 + 8    first position
//   end                  4 + 8    last position
//   type                 u32      getType(); skipped when read (the reader
//                                 picks the kind from a code of its own)
//   count N              u32      number of boundaries, at least 1
//   N boundaries:
//     text               string   the run's UTF-8 text
//     x, y               i32 each
//     height, width      i32 each (height first)
//     startsLine         u8       0 or 1
//   kind part            ...      see each kind's header
//
// Reading is bounded by the vector: a record that ends before its fields,
// or one without a boundary, is refused: the element is marked unreadable
// (isReadable() false), the offset is left at the vector's end, and
// nothing is read past it. What a refused element holds is not meaningful.
//
// Invariant: a readable element holds at least one boundary. Elements are
// built by one thread and read-only once their page is built.
#pragma once

#include <vector>

#include "VLX/Reader/IPageElement.h"
#include "ZTM/Foundation/ArrayAdaptor.h"
#include "ZTM/Foundation/UString.h"

namespace VLX {
namespace ReaderInternal {

// One covering run of an element.
struct PageElementBoundary {
  PageElementBoundary() : startsLine(false) {}
  PageElementBoundary(const ZTM::Foundation::UString& text_,
                      const ZTM::Foundation::Rectangle& rectangle_, bool startsLine_)
      : text(text_), rectangle(rectangle_), startsLine(startsLine_) {}

  ZTM::Foundation::UString text;  // empty for images and media
  ZTM::Foundation::Rectangle rectangle;
  bool startsLine;  // the run is the first on its line
};

struct PageElementBoundaryToRectConverter {
  static const ZTM::Foundation::Rectangle& convert(const PageElementBoundary& b) {
    return b.rectangle;
  }
  static ZTM::Foundation::Rectangle& convert(PageElementBoundary& b) { return b.rectangle; }
};

class PageElement : public virtual Reader::IPageElement {
 public:
  using BoundaryList =
      ZTM::Foundation::ArrayWithAdaptor<ZTM::Foundation::Rectangle, PageElementBoundary,
                                        PageElementBoundaryToRectConverter>;

  // Copies both positions and the first boundary.
  PageElement(const Reader::Position& start, const Reader::Position& end,
              const PageElementBoundary& boundary);
  // Reads the base part of a record at `offset` and advances past it.
  PageElement(std::vector<unsigned char>& bytes, unsigned int& offset);
  PageElement(const PageElement&) = delete;
  PageElement& operator=(const PageElement&) = delete;

  Reader::Position getId() const override { return start_; }
  Reader::Position getEndId() const override { return end_; }
  const ZTM::Foundation::IArray<ZTM::Foundation::Rectangle>& getCoveringRectangles()
      const override {
    return boundaries_;
  }

  // Appends a copy of the boundary.
  virtual void addBoundaries(const PageElementBoundary& boundary);

  void setEndId(const Reader::Position& end) { end_ = end; }
  ZTM::Foundation::IAlterableArray<PageElementBoundary>& getBoundaries() {
    return boundaries_.getVectorArray();
  }
  const ZTM::Foundation::IArray<PageElementBoundary>& getBoundaries() const {
    return boundaries_.getVectorArray();
  }
  ZTM::Foundation::VectorArray<PageElementBoundary>& getBoundariesVectorArray() {
    return boundaries_.getVectorArray();
  }

  // Same positions and the same boundaries in order (texts, x, y, height,
  // width and startsLine).
  bool areEqual(const PageElement& other) const;

  // Write: appends the base part. Read: reads the base part into the
  // element (the reading constructor's work). False when a read was refused.
  bool serialize(std::vector<unsigned char>& bytes, unsigned int& offset, bool write);

  // False for an element whose record could not be read whole.
  bool isReadable() const { return readable_; }

 protected:
  // Marks the element unreadable and leaves `offset` at the vector's end.
  void refuse(const std::vector<unsigned char>& bytes, unsigned int& offset);

 private:
  BoundaryList boundaries_;
  Reader::Position start_;
  Reader::Position end_;
  bool readable_ = true;
};

}  // namespace ReaderInternal
}  // namespace VLX
