/*
 * Reads and writes the part shared by all link records, and supplies the text field and refusal
 * steps the link kinds build on. One routine serves both directions, so the field order is the
 * same for both.
 */
#include "VLX/ReaderInternal/Link.h"

#include "VLX/ReaderInternal/PositionField.h"
#include "ZTM/Foundation/Serializer.h"

namespace VLX {
namespace ReaderInternal {

using Reader::Position;

Link::Link(const Position& start, const Position& end) : start_(start), end_(end) {}

Link::Link(std::vector<unsigned char>& bytes, unsigned int& offset) {
  serialize(bytes, offset, false);
}

void Link::updateAnchorEnd(const Position& p) {
  end_ = p;
  // From an invalid start, calls with 40 and then 57 give the range 40 to 40 and then 40 to 57.
  if (start_ == Reader::kInvalidPositionId) start_ = p;
}

bool Link::serialize(std::vector<unsigned char>& bytes, unsigned int& offset, bool write) {
  // getType() is called for writing only. The reading constructor also comes through here, when
  // the derived object that answers getType() does not exist yet.
  unsigned int type = write ? static_cast<unsigned int>(getType()) : 0;
  if (serializePosition(start_, bytes, offset, write) &&
      serializePosition(end_, bytes, offset, write) &&
      ZTM::Foundation::serializeUInt32(type, bytes, offset, write))
    return true;
  refuse(bytes, offset);
  return false;
}

bool Link::serializeText(ZTM::Foundation::UString& text, std::vector<unsigned char>& bytes,
                         unsigned int& offset, bool write) {
  // This is Link's own serialize, even for a derived link, because the method is not virtual; a
  // derived one would call back into serializeText.
  if (write) serialize(bytes, offset, true);
  if (ZTM::Foundation::serializeUString(text, bytes, offset, write)) return true;
  refuse(bytes, offset);
  return false;
}

void Link::refuse(const std::vector<unsigned char>& bytes, unsigned int& offset) {
  readable_ = false;
  offset = static_cast<unsigned int>(bytes.size());
}

}  // namespace ReaderInternal
}  // namespace VLX
