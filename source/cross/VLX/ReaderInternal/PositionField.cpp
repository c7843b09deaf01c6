/*
 * Writes or reads one position as a length-prefixed field, using a temporary buffer for both
 * directions.
 */
#include "VLX/ReaderInternal/PositionField.h"

#include <memory>

#include "ZTM/Foundation/Buffer.h"

namespace VLX {
namespace ReaderInternal {

bool serializePosition(Reader::Position& position, std::vector<unsigned char>& bytes,
                       unsigned int& offset, bool write) {
  ZTM::Foundation::Buffer buffer;
  if (write) {
    std::unique_ptr<ZTM::Foundation::IBuffer> form(position.serializeToBuffer());
    if (form) buffer.copyFrom(*form);
    return buffer.serialize(bytes, offset, true);
  }
  if (!buffer.serialize(bytes, offset, false)) return false;
  // The result is not passed on: an empty field sets the position to -1 and still returns true.
  position.deserializeFromBuffer(buffer);
  return true;
}

}  // namespace ReaderInternal
}  // namespace VLX
