// The colour value behind IColor: red, green, blue and a fourth byte that
// exists for the stream form (0 unless read otherwise).
#pragma once

#include "VLX/Graphics/EColorByteOrder.h"
#include "VLX/Graphics/IColor.h"

namespace VLX {
namespace Graphics {

class RGBColor : public virtual IColor {
 public:
  RGBColor(unsigned char red, unsigned char green, unsigned char blue);
  RGBColor(const IColor& other);  // NOLINT: colours convert implicitly
  RGBColor(const RGBColor& other);
  RGBColor& operator=(const IColor& other);
  RGBColor& operator=(const RGBColor& other);

  unsigned char getRed() const override { return red_; }
  unsigned char getGreen() const override { return green_; }
  unsigned char getBlue() const override { return blue_; }
  bool serialize(std::ostream& out) const override;
  bool deserialize(std::istream& in) override;
  bool operator==(const IColor& other) const override;
  bool operator!=(const IColor& other) const override;
  bool operator==(const RGBColor& other) const {
    return *this == static_cast<const IColor&>(other);
  }
  bool operator!=(const RGBColor& other) const { return !(*this == other); }

  // The pixel value that, stored little-endian, lays the colour out in the
  // order's bytes: BGRX 0x00RRGGBB, RGBX 0x00BBGGRR, BGRA 0xFFRRGGBB,
  // RGBA 0xFFBBGGRR; 0 for any other value.
  unsigned int asUint32(EColorByteOrder order) const;

 private:
  unsigned char red_;
  unsigned char green_;
  unsigned char blue_;
  unsigned char unused_;
};

}  // namespace Graphics
}  // namespace VLX
