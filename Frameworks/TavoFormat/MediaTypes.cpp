/*
 * Answers questions about media files by linear search of four constant tables, and judges whether
 * a font file is big enough to use. The public functions are thin wrappers: each picks a table, a
 * column and a not-found value, and two private searches, one by text and one by type number, do
 * the work. A search yields a row pointer that the wrappers turn into a type, a text or a bool.
 * The font check is the one part that touches the file system; it reads the whole file and may
 * compress it to measure it. No state is kept between calls.
 */
#include "TavoFormat/MediaTypes.h"

#include <memory>
#include <span>
#include <string_view>

#include "Foundation/Memory.h"
#include "Foundation/OpenFlags.h"
#include "Foundation/ZlibCompression.h"
#include "SystemUnix/RawFile.h"
#include "TavoFormat/BrevelUriText.h"
#include "Unicode/FilenameString.h"

using namespace brevel_text;
using EType = EEmbeddedObjectType;
using Table = std::span<const SMediaType>;

namespace {

// Each span ties a table to its row count, so one set of helpers serves every family. The rows are
// viewed, not copied.
const Table kImages(image_types, num_image_types);
const Table kAudio(audio_types, num_audio_types);
const Table kVideo(video_types, num_video_types);
const Table kFonts(font_types, num_font_types);

// Fonts bigger than this are usable.
constexpr uint32_t kMinFontSize = 1040;

// Compares one row with the text in the chosen column. The second MIME name is tested for null
// first, since most rows have none.
bool matches(const SMediaType& row, Media_Properties which, std::string_view text) {
  if (which == MEDIA_EXTENSION) return equal_ci(text, row.extension);
  if (which != MEDIA_MIME_TYPE) return false;
  return equal_ci(text, row.mime) || (row.alt_mime && equal_ci(text, row.alt_mime));
}

const SMediaType* find_text(Table table, Media_Properties which, const String& text) {
  const SystemText t(text);
  // A text that cannot be converted counts as not found, so callers see the same answer as for an
  // unknown one.
  if (!t.ok()) return nullptr;
  for (const SMediaType& row : table) {
    if (matches(row, which, t.view())) return &row;
  }
  return nullptr;
}

// The row points into the constant table: it stays valid and must not be freed.
const SMediaType* find_type(Table table, EType type) {
  for (const SMediaType& row : table) {
    if (row.type == type) return &row;
  }
  return nullptr;
}

// The empty text for a missing row is what the all-types lookup relies on to move on to its next
// table.
String property(Table table, EType type, bool mime) {
  const SMediaType* row = find_type(table, type);
  if (!row) return String();
  return String(mime ? row->mime : row->extension);
}

// The caller supplies the not-found value because each family has its own number for it.
EType enum_of(Table table, const String& text, bool mime, EType not_found) {
  const SMediaType* row = find_text(table, mime ? MEDIA_MIME_TYPE : MEDIA_EXTENSION, text);
  return row ? row->type : not_found;
}

}  // namespace

// ---- Membership by type number ----------------------------------------------------

bool MediaFileUtils::is_supported_image_type(EType type) {
  // The row pointer becomes the bool. EOT_IMAGE_UNSUPPORTED has no row, so it answers false here.
  return find_type(kImages, type);
}
bool MediaFileUtils::is_supported_audio_type(EType type) {
  return find_type(kAudio, type);
}
bool MediaFileUtils::is_supported_video_type(EType type) {
  return find_type(kVideo, type);
}

bool MediaFileUtils::is_compressable_font_type(EType type) {
  // EOT_FONT_UNLISTED is included, so a font with an unknown extension is treated like TTF and
  // OTF; WOFF and EOT are left out.
  return type == EOT_FONT_UNLISTED || type == EOT_FONT_TTF || type == EOT_FONT_OTF;
}

// ---- Text by type number ------------------------------------------------------------

String MediaFileUtils::get_property_in_image_types(EType type, bool mime) {
  return property(kImages, type, mime);
}
String MediaFileUtils::get_property_in_audio_types(EType type, bool mime) {
  return property(kAudio, type, mime);
}
String MediaFileUtils::get_property_in_video_types(EType type, bool mime) {
  return property(kVideo, type, mime);
}

String MediaFileUtils::get_property_in_all_types(EType type, bool mime) {
  // No type number occurs in two of these tables, so the order does not affect the result. Type
  // 44, for example, misses images and audio and gives "video/mpeg" or "mpeg".
  for (Table table : {kImages, kAudio, kVideo}) {
    String text = property(table, type, mime);
    if (!text.is_empty()) return text;
  }
  return String();
}

String MediaFileUtils::get_image_extension(EType type) {
  return property(kImages, type, false);
}

String MediaFileUtils::get_audio_extension(EType type) {
  const SMediaType* row = find_type(kAudio, type);
  // The default is whatever row stands first in the table, so reordering the table changes it.
  return String(row ? row->extension : audio_types[0].extension);
}

String MediaFileUtils::get_video_extension(EType type) {
  const SMediaType* row = find_type(kVideo, type);
  return String(row ? row->extension : video_types[0].extension);
}

// ---- Type number by text --------------------------------------------------------------

EType MediaFileUtils::get_enum_in_image_types(String text, bool mime) {
  return enum_of(kImages, text, mime, EOT_IMAGE_UNSUPPORTED);
}
EType MediaFileUtils::get_enum_in_audio_types(String text, bool mime) {
  return enum_of(kAudio, text, mime, EOT_AUDIO_UNSUPPORTED);
}
EType MediaFileUtils::get_enum_in_video_types(String text, bool mime) {
  return enum_of(kVideo, text, mime, EOT_VIDEO_UNSUPPORTED);
}

EType MediaFileUtils::get_image_enum_using_mime(String mime) {
  return get_enum_in_image_types(mime, true);
}
EType MediaFileUtils::get_image_enum_using_extension(String extension) {
  return get_enum_in_image_types(extension, false);
}
EType MediaFileUtils::get_audio_enum_using_mime(String mime) {
  return get_enum_in_audio_types(mime, true);
}
EType MediaFileUtils::get_audio_enum_using_extension(String extension) {
  return get_enum_in_audio_types(extension, false);
}
EType MediaFileUtils::get_video_enum_using_mime(String mime) {
  return get_enum_in_video_types(mime, true);
}
EType MediaFileUtils::get_video_enum_using_extension(String extension) {
  return get_enum_in_video_types(extension, false);
}

EType MediaFileUtils::get_image_enum_using_mime_or_extension(String mime, String extension) {
  const EType type = get_image_enum_using_mime(mime);
  // The extension is consulted only after the MIME type misses: "image/png" with "gif" gives
  // EOT_IMAGE_PNG, while "image/svg+xml" with "gif" gives EOT_IMAGE_GIF.
  return type != EOT_IMAGE_UNSUPPORTED ? type : get_image_enum_using_extension(extension);
}
EType MediaFileUtils::get_audio_enum_using_mime_or_extension(String mime, String extension) {
  const EType type = get_audio_enum_using_mime(mime);
  return type != EOT_AUDIO_UNSUPPORTED ? type : get_audio_enum_using_extension(extension);
}
EType MediaFileUtils::get_video_enum_using_mime_or_extension(String mime, String extension) {
  const EType type = get_video_enum_using_mime(mime);
  return type != EOT_VIDEO_UNSUPPORTED ? type : get_video_enum_using_extension(extension);
}

EType MediaFileUtils::get_enum_in_all_types(String text, bool mime) {
  return get_enum_in_image_types(text, mime);
}

EType MediaFileUtils::get_enum_in_font_types(String extension) {
  // The font tables are searched by extension only; the MIME column could not single out a row.
  return enum_of(kFonts, extension, false, EOT_FONT_UNLISTED);
}
EType MediaFileUtils::get_font_enum_using_extension(String extension) {
  return get_enum_in_font_types(extension);
}

// ---- Support by text ---------------------------------------------------------------------

bool MediaFileUtils::search_property_in_image_types(Media_Properties which, String text) {
  return find_text(kImages, which, text);
}
bool MediaFileUtils::search_property_in_audio_types(Media_Properties which, String text) {
  return find_text(kAudio, which, text);
}
bool MediaFileUtils::search_property_in_video_types(Media_Properties which, String text) {
  return find_text(kVideo, which, text);
}
bool MediaFileUtils::search_property_in_all_types(Media_Properties which, String text) {
  // Stops at the first family that matches; fonts are not searched.
  return search_property_in_image_types(which, text) ||
         search_property_in_audio_types(which, text) || search_property_in_video_types(which, text);
}

bool MediaFileUtils::is_supported_image_mime_type(String mime) {
  return search_property_in_image_types(MEDIA_MIME_TYPE, mime);
}
bool MediaFileUtils::is_supported_image_extension(String extension) {
  return search_property_in_image_types(MEDIA_EXTENSION, extension);
}
bool MediaFileUtils::is_supported_audio_mime_type(String mime) {
  return search_property_in_audio_types(MEDIA_MIME_TYPE, mime);
}
bool MediaFileUtils::is_supported_audio_extension(String extension) {
  return search_property_in_audio_types(MEDIA_EXTENSION, extension);
}
bool MediaFileUtils::is_supported_video_mime_type(String mime) {
  return search_property_in_video_types(MEDIA_MIME_TYPE, mime);
}
bool MediaFileUtils::is_supported_video_extension(String extension) {
  return search_property_in_video_types(MEDIA_EXTENSION, extension);
}

bool MediaFileUtils::is_jpeg_image(String extension) {
  if (!is_supported_image_extension(extension)) return false;
  const SystemText t(extension);
  return equal_ci(t.view(), "jpg") || equal_ci(t.view(), "jpeg");
}

// ---- Fonts ----------------------------------------------------------------------------------

bool MediaFileUtils::is_compressable_font_file(String extension) {
  // Needed because an empty extension matches no row and would otherwise become EOT_FONT_UNLISTED,
  // which counts as compressible.
  if (extension.is_empty()) return false;
  return is_compressable_font_type(get_enum_in_font_types(extension));
}

bool MediaFileUtils::is_valid_font_file(String path) {
  const SystemText p(path);
  if (!p.ok()) return false;
  // The copy provides the terminating zero that opening by C string needs; a string view does not
  // promise one.
  const std::string name(p.view());
  RawFile file;
  if (!file.Open(name.c_str(), OPEN_READ, 0)) return false;
  const uint32_t size = file.Size();
  // An empty file still asks for one byte, so a null result can only mean that memory ran out.
  unsigned char* bytes = static_cast<unsigned char*>(f_alloc(size ? size : 1));
  if (!bytes) return false;
  // A short read counts as a failure, so a partly filled buffer is never measured.
  const bool read = file.Read(bytes, size) == size;
  file.Close();
  if (!read) {
    f_free(bytes);
    return false;
  }
  FilenameString suffix(path);
  suffix.select_suffix(false);
  // A compressible font counts by its compressed size, which only has to
  // be known up to the minimum.
  bool valid = size > kMinFontSize;
  // For the compressible kinds the raw size is replaced by the packed one: a 5000-byte ttf that
  // packs to 900 bytes is refused, while a 5000-byte woff passes on its raw size. The limit itself
  // is too small, 1041 being the least raw size that passes.
  if (is_compressable_font_file(String(suffix))) {
    bool exceeds = false;
    // When the compressor reports failure, the verdict from the raw size stands.
    if (zlib_packed_size_exceeds(bytes, size, kMinFontSize, exceeds)) valid = exceeds;
  }
  f_free(bytes);
  return valid;
}
