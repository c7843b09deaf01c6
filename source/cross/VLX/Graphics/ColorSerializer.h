// A colour in the vector form of ZTM/Foundation/Serializer.h: 3 bytes, red,
// green, blue. Reading is bounded by the vector like the other forms there:
// a colour that ends early is refused (false, the colour untouched,
// `position` at the vector's end).
#pragma once

#include <vector>

#include "VLX/Graphics/IColor.h"

namespace ZTM {
namespace Foundation {

bool serializeColor(VLX::Graphics::IColor& color, std::vector<unsigned char>& bytes,
                    unsigned int& position, bool write);

}  // namespace Foundation
}  // namespace ZTM
