#include "VLX/Graphics/ColorSerializer.h"

#include <sstream>
#include <string>

namespace ZTM {
namespace Foundation {

bool serializeColor(VLX::Graphics::IColor& color, std::vector<unsigned char>& bytes,
                    unsigned int& position, bool write) {
  if (write) {
    bytes.resize(position + 3u);
    bytes[position] = color.getRed();
    bytes[position + 1] = color.getGreen();
    bytes[position + 2] = color.getBlue();
    position += 3;
    return true;
  }
  if (position > bytes.size() || bytes.size() - position < 3) {
    position = static_cast<unsigned int>(bytes.size());
    return false;
  }
  // IColor is read through its stream form: red, green, blue, a fourth byte.
  const std::string form{static_cast<char>(bytes[position]), static_cast<char>(bytes[position + 1]),
                         static_cast<char>(bytes[position + 2]), '\0'};
  std::istringstream in(form);
  color.deserialize(in);
  position += 3;
  return true;
}

}  // namespace Foundation
}  // namespace ZTM
