#include "platform/fonts/Font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <tuple>
#include <vector>

namespace platform {

// Weights from semi-bold up count as bold.
constexpr int kBoldThreshold = FC_WEIGHT_DEMIBOLD;

// One installed face as fontconfig lists it. Named, not file-local: the
// font's own state holds one.
namespace font_faces {
struct FaceInfo {
  std::string file;
  int index = 0;
  std::string family;
  std::string postscript_name;
  int weight = FC_WEIGHT_REGULAR;
  int slant = FC_SLANT_ROMAN;
  int width = FC_WIDTH_NORMAL;
  bool is_bold() const { return weight >= kBoldThreshold; }
  bool is_italic() const { return slant != FC_SLANT_ROMAN; }
};
}  // namespace font_faces
using font_faces::FaceInfo;

namespace {

bool same_name(std::string_view a, const FcChar8* b) {
  const std::string_view other(reinterpret_cast<const char*>(b));
  if (a.size() != other.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(other[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool has_family(FcPattern* face, std::string_view family) {
  FcChar8* value = nullptr;
  for (int i = 0; FcPatternGetString(face, FC_FAMILY, i, &value) == FcResultMatch; ++i) {
    if (same_name(family, value)) return true;
  }
  return false;
}

std::optional<FaceInfo> face_info(FcPattern* face) {
  FcChar8* file = nullptr;
  FcChar8* family = nullptr;
  FcBool scalable = FcFalse;
  if (FcPatternGetString(face, FC_FILE, 0, &file) != FcResultMatch) return std::nullopt;
  if (FcPatternGetString(face, FC_FAMILY, 0, &family) != FcResultMatch) return std::nullopt;
  // Widths need outline metrics; bitmap-only faces are not offered.
  if (FcPatternGetBool(face, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable)
    return std::nullopt;
  FaceInfo info;
  info.file = reinterpret_cast<const char*>(file);
  info.family = reinterpret_cast<const char*>(family);
  FcChar8* ps = nullptr;
  if (FcPatternGetString(face, FC_POSTSCRIPT_NAME, 0, &ps) == FcResultMatch)
    info.postscript_name = reinterpret_cast<const char*>(ps);
  FcPatternGetInteger(face, FC_INDEX, 0, &info.index);
  FcPatternGetInteger(face, FC_WEIGHT, 0, &info.weight);
  FcPatternGetInteger(face, FC_SLANT, 0, &info.slant);
  FcPatternGetInteger(face, FC_WIDTH, 0, &info.width);
  return info;
}

// Every installed scalable face whose property object equals name (as
// fontconfig's list compares, then checked again here, since aliases and
// substitutions must not count).
std::vector<FaceInfo> list_faces(const char* object, std::string_view name) {
  std::vector<FaceInfo> faces;
  if (!FcInit()) return faces;
  const std::string key(name);
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_POSTSCRIPT_NAME,
                                          FC_WEIGHT, FC_SLANT, FC_WIDTH, FC_SCALABLE, nullptr);
  FcFontSet* set = nullptr;
  if (pattern && objects &&
      FcPatternAddString(pattern, object, reinterpret_cast<const FcChar8*>(key.c_str()))) {
    set = FcFontList(nullptr, pattern, objects);
  }
  for (int i = 0; set && i < set->nfont; ++i) {
    FcPattern* face = set->fonts[i];
    bool named = false;
    if (std::string_view(object) == FC_FAMILY) {
      named = has_family(face, name);
    } else {
      FcChar8* value = nullptr;
      named =
          FcPatternGetString(face, object, 0, &value) == FcResultMatch && same_name(name, value);
    }
    if (!named) continue;
    if (auto info = face_info(face)) faces.push_back(std::move(*info));
  }
  if (set) FcFontSetDestroy(set);
  if (objects) FcObjectSetDestroy(objects);
  if (pattern) FcPatternDestroy(pattern);
  return faces;
}

// Among faces with exactly the asked traits, the one whose weight is
// nearest the asked class (regular or bold), then whose width is nearest
// the asked one (a family may hold condensed faces under the same name),
// then italic before oblique.
const FaceInfo* pick(const std::vector<FaceInfo>& faces, bool bold, bool italic,
                     int width = FC_WIDTH_NORMAL) {
  const int target = bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
  const auto rank = [&](const FaceInfo& f) {
    return std::tuple(std::abs(f.weight - target), std::abs(f.width - width), f.slant);
  };
  const FaceInfo* best = nullptr;
  for (const FaceInfo& f : faces) {
    if (f.is_bold() != bold || f.is_italic() != italic) continue;
    if (!best || rank(f) < rank(*best)) best = &f;
  }
  return best;
}

// Decodes one UTF-8 character at text[i], advancing i; U+FFFD for a byte
// that does not start a valid, shortest-form sequence (i then moves by 1).
uint32_t next_char(std::string_view text, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  int extra = 0;
  uint32_t c = 0;
  uint32_t min = 0;
  if (lead < 0x80) {
    ++i;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1, c = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, c = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, c = lead & 0x07, min = 0x10000;
  } else {
    ++i;
    return 0xFFFD;
  }
  if (text.size() - i <= static_cast<size_t>(extra)) {
    ++i;
    return 0xFFFD;
  }
  for (int k = 1; k <= extra; ++k) {
    const unsigned char b = byte(i + k);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    c = (c << 6) | (b & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += static_cast<size_t>(extra) + 1;
  return c;
}

}  // namespace

struct Font::Impl {
  FaceInfo info;
  double size = 0;
  FT_Library library = nullptr;
  FT_Face face = nullptr;

  ~Impl() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }

  static std::unique_ptr<Impl> open(const FaceInfo& info, double size) {
    auto impl = std::make_unique<Impl>();
    impl->info = info;
    impl->size = size;
    if (FT_Init_FreeType(&impl->library) != 0) {
      impl->library = nullptr;
      return nullptr;
    }
    if (FT_New_Face(impl->library, info.file.c_str(), info.index, &impl->face) != 0) {
      impl->face = nullptr;
      return nullptr;
    }
    if (!FT_IS_SCALABLE(impl->face) || impl->face->units_per_EM == 0) return nullptr;
    // A face without a PostScript name in the font list still has one in
    // its tables (or none at all: the family then names it).
    if (impl->info.postscript_name.empty()) {
      const char* ps = FT_Get_Postscript_Name(impl->face);
      impl->info.postscript_name = ps ? ps : info.family;
    }
    return impl;
  }
};

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Font::~Font() = default;

std::unique_ptr<Font> Font::with_name(std::string_view name, double size) {
  if (name.empty() || !std::isfinite(size) || size <= 0) return nullptr;
  std::vector<FaceInfo> faces = list_faces(FC_POSTSCRIPT_NAME, name);
  const FaceInfo* chosen = faces.empty() ? nullptr : &faces.front();
  if (!chosen) {
    faces = list_faces(FC_FAMILY, name);
    // The family's regular face, or the nearest it has.
    chosen = pick(faces, false, false);
    if (!chosen) chosen = pick(faces, false, true);
    if (!chosen) chosen = pick(faces, true, false);
    if (!chosen) chosen = pick(faces, true, true);
  }
  if (!chosen) return nullptr;
  auto impl = Impl::open(*chosen, size);
  if (!impl) return nullptr;
  return std::unique_ptr<Font>(new Font(std::move(impl)));
}

std::unique_ptr<Font> Font::with_traits(bool bold, bool italic) const {
  const std::vector<FaceInfo> faces = list_faces(FC_FAMILY, impl_->info.family);
  const FaceInfo* chosen = pick(faces, bold, italic, impl_->info.width);
  if (!chosen) return nullptr;
  auto impl = Impl::open(*chosen, impl_->size);
  if (!impl) return nullptr;
  return std::unique_ptr<Font>(new Font(std::move(impl)));
}

const std::string& Font::name() const {
  return impl_->info.postscript_name;
}
const std::string& Font::family() const {
  return impl_->info.family;
}
double Font::size() const {
  return impl_->size;
}
bool Font::is_bold() const {
  return impl_->info.is_bold();
}
bool Font::is_italic() const {
  return impl_->info.is_italic();
}

double Font::text_width(std::string_view utf8) const {
  // Unscaled advances in font units, scaled once at the end, so that a
  // width does not depend on hinting or on rounding per glyph.
  double units = 0;
  for (size_t i = 0; i < utf8.size();) {
    const uint32_t c = next_char(utf8, i);
    const FT_UInt glyph = FT_Get_Char_Index(impl_->face, c);
    FT_Fixed advance = 0;
    if (FT_Get_Advance(impl_->face, glyph, FT_LOAD_NO_SCALE, &advance) == 0)
      units += static_cast<double>(advance);
  }
  return units * impl_->size / impl_->face->units_per_EM;
}

void release_font_service() {
  FcFini();
}

}  // namespace platform
