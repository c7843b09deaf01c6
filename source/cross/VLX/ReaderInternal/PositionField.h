// Position fields of the framework's byte records: a u32 length (8) and the
// position's 8-byte form (Position.h), in the vector form of Serializer.h.
#pragma once

#include <vector>

#include "VLX/Reader/Position.h"

namespace VLX {
namespace ReaderInternal {

// Reading goes through the position's buffer form, so a field of another
// length reads as that form says. False, the position untouched and
// `offset` at the vector's end, when the field ends early.
bool serializePosition(Reader::Position& position, std::vector<unsigned char>& bytes,
                       unsigned int& offset, bool write);

}  // namespace ReaderInternal
}  // namespace VLX
