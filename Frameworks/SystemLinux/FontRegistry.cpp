#include "SystemLinux/FontRegistry.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace {

// Initial slots: face name, then regular, bold, italic, bold italic.
struct SInitialFont {
  const char* face;
  const char* names[4];
};

constexpr SInitialFont kgDefaultFont = {
    "Georgia", {"Georgia", "Georgia-Bold", "Georgia-Italic", "Georgia-BoldItalic"}};

constexpr SInitialFont kgInitialFonts[] = {
    kgDefaultFont,
    kgDefaultFont,
    {"Courier", {"Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique"}},
    {"Arial", {"ArialMT", "Arial-BoldMT", "Arial-ItalicMT", "Arial-BoldItalicMT"}},
};

// Size at which findVariations asks for a family.
constexpr double kProbeSize = 16;
// Text whose width gives the width of one space in the fixed-width slot.
constexpr int kSpaceProbeCount = 100;

String utf8(const char* text) {
  return String(text, String::ENC_UTF8);
}

int variation_index(uint8_t style) {
  const bool bold = (style & SFontContext::kBold) != 0;
  const bool italic = (style & SFontContext::kItalic) != 0;
  if (bold && italic) return 3;
  if (italic) return 2;
  return bold ? 1 : 0;
}

}  // namespace

FontRegistry::FontRegistry() {
  for (const SInitialFont& f : kgInitialFonts) {
    // Out of memory leaves the later built-in fonts out; the count tells.
    (void)add_font(f.face, f.names[0], f.names[1], f.names[2], f.names[3]);
  }
}

FontRegistry::~FontRegistry() = default;

bool FontRegistry::add_font(const char* face, const char* regular, const char* bold,
                            const char* italic, const char* bold_italic) {
  const uint32_t slot = names_.get_count();
  // Both tables make room first, so that a failure adds to neither.
  if (slot != descs_.get_count() || slot == 0xFFu + 1) return false;
  if (!descs_.extends_to(slot + 1) || !names_.extends_to(slot + 1)) return false;
  FontNames names;
  const char* given[4] = {regular, bold, italic, bold_italic};
  for (int i = 0; i < 4; ++i) {
    names.name[i] = utf8(given[i]);
    if (!names.name[i].is_ok()) return false;
  }
  SFontDesc desc;
  desc.face_name = utf8(face);
  if (!desc.face_name.is_ok()) return false;
  // Moves allocate nothing: once the tables have room, storing cannot fail.
  descs_[slot] = std::move(desc);
  names_[slot] = std::move(names);
  return slot_is_ok(slot);
}

bool FontRegistry::add_default_font() {
  const SInitialFont& f = kgDefaultFont;
  return add_font(f.face, f.names[0], f.names[1], f.names[2], f.names[3]);
}

String FontRegistry::get_font_Name(const SFontContext& request) const {
  if (request.face < names_.get_count()) {
    const String& name = names_[request.face].name[variation_index(request.style)];
    if (!name.is_empty()) return name;
  }
  return utf8(getDefaultFontName());
}

std::unique_ptr<platform::Font> FontRegistry::get_font(const SFontContext& request) const {
  if (request.size <= 0) return nullptr;
  String name = get_font_Name(request);
  const char* text = name.to_char();
  if (!text) return nullptr;
  const std::string font_name(text);
  const double size = request.size;
  auto font = platform::Font::with_name(font_name, size);
  if (!font || request.face != kFixedWidthSlot) return font;

  // Make one space a whole number of points wide: measure it, round it and
  // scale the size by the same ratio. A space narrower than half a point
  // still gets one point, never a size of zero.
  const double space = font->text_width(std::string(kSpaceProbeCount, ' ')) / kSpaceProbeCount;
  if (!(space > 0)) return font;
  const double whole = std::max(1.0, std::round(space));
  return platform::Font::with_name(font_name, whole * size / space);
}

bool FontRegistry::findVariations(const char* family, FontNames& out) {
  if (!family) return false;
  auto font = platform::Font::with_name(family, kProbeSize);
  if (!font) return false;
  const auto bold = font->with_traits(true, font->is_italic());
  const auto italic = font->with_traits(font->is_bold(), true);
  const auto bold_italic = font->with_traits(true, true);
  const std::string& bold_name = bold ? bold->name() : font->name();
  const std::string* names[4] = {
      &font->name(),
      &bold_name,
      italic ? &italic->name() : &font->name(),
      bold_italic ? &bold_italic->name() : &bold_name,
  };
  FontNames found;
  for (int i = 0; i < 4; ++i) {
    if (!found.name[i].copy(names[i]->data(), static_cast<uint32_t>(names[i]->size()),
                            String::ENC_UTF8))
      return false;
  }
  for (int i = 0; i < 4; ++i) out.name[i] = std::move(found.name[i]);
  return true;
}

bool FontRegistry::isFontAvailable(const char* family) {
  FontNames names;
  return findVariations(family, names);
}

bool FontRegistry::setFont(uint8_t slot, const char* family) {
  FontNames names;
  if (!findVariations(family, names)) return false;
  SFontDesc desc;
  desc.face_name = utf8(family);
  if (!desc.face_name.is_ok()) return false;
  if (!descs_.extends_to(slot + 1u) || !names_.extends_to(slot + 1u)) return false;
  // Moves allocate nothing: once the tables have room, storing cannot fail.
  descs_[slot] = std::move(desc);
  names_[slot] = std::move(names);
  return slot_is_ok(slot);
}

bool FontRegistry::slot_is_ok(uint32_t slot) const {
  bool ok = descs_[slot].face_name.is_ok();
  for (const String& n : names_[slot].name) ok = ok && n.is_ok();
  return ok;
}
