/*
 * Holds the part shared by page elements, two positions and a list of boundaries, and moves it to
 * and from record bytes. One serialize method covers both directions, so the field order of its
 * write and read halves must stay identical. A failed read goes through refuse, which derived
 * kinds can call for their own part too. The constructors and the read path all fill the list
 * through this class's own addBoundaries.
 */
#include "VLX/ReaderInternal/PageElement.h"

#include "VLX/ReaderInternal/PositionField.h"
#include "ZTM/Foundation/Serializer.h"

namespace VLX {
namespace ReaderInternal {

using Reader::Position;

PageElement::PageElement(const Position& start, const Position& end,
                         const PageElementBoundary& boundary)
    : start_(start), end_(end) {
  PageElement::addBoundaries(boundary);
}

PageElement::PageElement(std::vector<unsigned char>& bytes, unsigned int& offset) {
  serialize(bytes, offset, false);
}

// Grows the list by one and assigns into the new last slot; n is taken before growing, so it is
// that slot's index.
void PageElement::addBoundaries(const PageElementBoundary& boundary) {
  auto& list = boundaries_.getVectorArray();
  const unsigned long n = list.getCount();
  list.setCount(n + 1);
  list.getItem(n) = boundary;
}

// Compares neither the element's kind nor what a derived class adds, so a caller who cares about
// those must check them separately.
bool PageElement::areEqual(const PageElement& other) const {
  if (start_ != other.getId() || end_ != other.getEndId()) return false;
  const auto& mine = getBoundaries();
  const auto& theirs = other.getBoundaries();
  if (mine.getCount() != theirs.getCount()) return false;
  for (unsigned long i = 0; i < mine.getCount(); ++i) {
    const PageElementBoundary& a = mine.getItem(i);
    const PageElementBoundary& b = theirs.getItem(i);
    if (a.text != b.text || a.rectangle.x != b.rectangle.x || a.rectangle.y != b.rectangle.y ||
        a.rectangle.height != b.rectangle.height || a.rectangle.width != b.rectangle.width ||
        a.startsLine != b.startsLine)
      return false;
  }
  return true;
}

void PageElement::refuse(const std::vector<unsigned char>& bytes, unsigned int& offset) {
  readable_ = false;
  // With the offset at the end, a later field read from the same vector finds no bytes and fails
  // as well.
  offset = static_cast<unsigned int>(bytes.size());
}

// The base part takes 32 bytes plus 21 and the text length per boundary: one boundary with the
// text "word" makes 32 + 21 + 4 = 57 bytes. Reading appends to the boundaries already present, so
// it belongs on a freshly constructed element.
bool PageElement::serialize(std::vector<unsigned char>& bytes, unsigned int& offset, bool write) {
  using namespace ZTM::Foundation;
  if (write) {
    serializePosition(start_, bytes, offset, true);
    serializePosition(end_, bytes, offset, true);
    // getType() is virtual, so writing needs a fully constructed element; reading runs inside the
    // constructor and just steps over this field.
    unsigned int type = static_cast<unsigned int>(getType());
    serializeUInt32(type, bytes, offset, true);
    const auto& list = getBoundaries();
    unsigned int count = static_cast<unsigned int>(list.getCount());
    serializeUInt32(count, bytes, offset, true);
    for (unsigned long i = 0; i < list.getCount(); ++i) {
      // The serializer functions take the value by reference for both directions, so a copy is
      // passed instead of the const list item.
      PageElementBoundary b = list.getItem(i);
      serializeUString(b.text, bytes, offset, true);
      serializeInt32(b.rectangle.x, bytes, offset, true);
      serializeInt32(b.rectangle.y, bytes, offset, true);
      serializeInt32(b.rectangle.height, bytes, offset, true);
      serializeInt32(b.rectangle.width, bytes, offset, true);
      serializeBool(b.startsLine, bytes, offset, true);
    }
    return true;
  }
  unsigned int type = 0;
  unsigned int count = 0;
  if (!serializePosition(start_, bytes, offset, false) ||
      !serializePosition(end_, bytes, offset, false) ||
      !serializeUInt32(type, bytes, offset, false) ||
      !serializeUInt32(count, bytes, offset, false) || count == 0) {
    refuse(bytes, offset);
    return false;
  }
  // Boundaries are appended as they are read, so a hostile count costs
  // nothing beyond the bytes that are really there.
  for (unsigned int i = 0; i < count; ++i) {
    PageElementBoundary b;
    if (!serializeUString(b.text, bytes, offset, false) ||
        !serializeInt32(b.rectangle.x, bytes, offset, false) ||
        !serializeInt32(b.rectangle.y, bytes, offset, false) ||
        !serializeInt32(b.rectangle.height, bytes, offset, false) ||
        !serializeInt32(b.rectangle.width, bytes, offset, false) ||
        !serializeBool(b.startsLine, bytes, offset, false)) {
      refuse(bytes, offset);
      return false;
    }
    // The qualified call bypasses overrides, which must not run while the derived part is still
    // unconstructed.
    PageElement::addBoundaries(b);
  }
  return true;
}

}  // namespace ReaderInternal
}  // namespace VLX
