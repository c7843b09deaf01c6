#include "Vistrel/WebCoreColor.h"

namespace {

constexpr uint8_t kDefaultChannel = 0x30;

}  // namespace

WebCoreColor::WebCoreColor()
    : red(kDefaultChannel), green(kDefaultChannel), blue(kDefaultChannel), colorString{} {}

WebCoreColor::WebCoreColor(const WebCoreColor& other)
    : red(other.red), green(other.green), blue(other.blue), colorString{} {
  createColorString();
}

WebCoreColor& WebCoreColor::operator=(const WebCoreColor& other) {
  red = other.red;
  green = other.green;
  blue = other.blue;
  createColorString();
  return *this;
}

void WebCoreColor::createColorString() {
  static const char hex[] = "0123456789abcdef";
  const uint8_t channels[3] = {red, green, blue};
  colorString[0] = '#';
  for (int i = 0; i < 3; ++i) {
    colorString[1 + 2 * i] = hex[channels[i] >> 4];
    colorString[2 + 2 * i] = hex[channels[i] & 15];
  }
  colorString[7] = '\0';
}

bool WebCoreColor::operator==(const WebCoreColor& other) const {
  return red == other.red && green == other.green && blue == other.blue;
}

uint32_t WebCoreColor::asUint(VLX::Graphics::EColorByteOrder& order) const {
  if (order == VLX::Graphics::eColorByteOrderRGBX)
    return static_cast<uint32_t>(blue) << 16 | static_cast<uint32_t>(green) << 8 | red;
  return static_cast<uint32_t>(red) << 16 | static_cast<uint32_t>(green) << 8 | blue;
}
