// Media types of the system: the type numbers of embedded objects and media
// files, the MIME texts used by name, and the tables of supported image,
// audio, video and font files with every lookup on them.
//
// Text comparisons with a table cell are whole-text equality ignoring ASCII
// case. Every lookup walks its table from the first row and takes the first
// match. The tables are constant data; every function is safe to call from
// any thread. Lookups never fail: they answer the not-found values (34, 35,
// 36, 200), an empty text, or false.
#pragma once

#include <cstdint>

#include "Unicode/String.h"

// Type number of an embedded object or media file. Other values may be
// carried (the enumeration is 32-bit and open).
enum EEmbeddedObjectType : uint32_t {
  EOT_GENERIC_OBJECT = 33,
  EOT_IMAGE_UNSUPPORTED = 34,
  EOT_AUDIO_UNSUPPORTED = 35,
  EOT_VIDEO_UNSUPPORTED = 36,
  EOT_IMAGE_GIF = 37,
  EOT_IMAGE_JPG = 38,
  EOT_IMAGE_BMP = 39,
  EOT_AUDIO_MP3 = 40,
  EOT_VIDEO_MP4 = 41,
  EOT_VIDEO_M4V = 42,
  EOT_VIDEO_MPG = 43,
  EOT_VIDEO_MPEG = 44,
  EOT_VIDEO_PS = 45,
  EOT_VIDEO_TS = 46,
  EOT_IMAGE_JPEG = 50,
  EOT_IMAGE_PNG = 51,
  EOT_AUDIO_AAC = 101,
  EOT_AUDIO_M4A = 102,
  EOT_AUDIO_M4B = 103,
  EOT_AUDIO_M4P = 104,
  EOT_AUDIO_M4R = 105,
  EOT_FONT_UNLISTED = 200,
  EOT_FONT_WOFF = 201,
  EOT_FONT_TTF = 202,
  EOT_FONT_OTF = 203,
  EOT_FONT_EOT = 204,
  EOT_EMBEDDED_INDEX = 257,
};

// Which column of a media table a search compares.
enum Media_Properties : uint32_t {
  MEDIA_EXTENSION = 0,
  MEDIA_MIME_TYPE = 1,
};

// One row of a media table: extension (lower case, no dot), type number,
// MIME type. alt_mime is a second accepted MIME name of the row (the
// standard "image/jpeg" for the JPEG rows), null when there is none; it is
// matched by lookups but never given out.
struct SMediaType {
  const char* extension;
  EEmbeddedObjectType type;
  const char* mime;
  const char* alt_mime;
};

inline constexpr uint32_t num_image_types = 5;
inline constexpr uint32_t num_audio_types = 6;
inline constexpr uint32_t num_video_types = 6;
inline constexpr uint32_t num_font_types = 4;

// The tables (MediaTypeTables.cpp), in lookup order.
extern const SMediaType image_types[num_image_types];
extern const SMediaType audio_types[num_audio_types];
extern const SMediaType video_types[num_video_types];
extern const SMediaType font_types[num_font_types];

// MIME texts used by name across the system.
struct MimeTypes {
  static constexpr const char* TEXT_PREFIX = "text/";
  static constexpr const char* TEXT_X_QLV_MANIFEST_ITEM = "text/x-qlv-manifest-item";
  static constexpr const char* TEXT_X_OEB_DOCUMENT = "text/x-oeb1-document";
  static constexpr const char* TEXT_PLAIN = "text/plain";
  static constexpr const char* TEXT_HTML = "text/html";
  static constexpr const char* TEXT_XML = "text/xml";
  static constexpr const char* TEXT_ASP = "text/asp";
  static constexpr const char* TEXT_CSS = "text/css";
  static constexpr const char* APPLICATION_PREFIX = "application/";
  static constexpr const char* APPLICATION_XHTML_XML = "application/xhtml+xml";
  static constexpr const char* APPLICATION_X_DTBOOK_XML = "application/x-dtbook+xml";
  static constexpr const char* APPLICATION_X_DTBNCX_XML = "application/x-dtbncx+xml";
  static constexpr const char* IMAGE_PREFIX = "image/";
  // The name written into books for JPEG images.
  static constexpr const char* IMAGE_JPG = "image/jpg";
  // The standard name of JPEG; accepted by every MIME lookup.
  static constexpr const char* IMAGE_JPEG = "image/jpeg";
  static constexpr const char* IMAGE_GIF = "image/gif";
  static constexpr const char* IMAGE_PNG = "image/png";
  static constexpr const char* IMAGE_BMP = "image/bmp";
  static constexpr const char* IMAGE_SVG = "image/svg+xml";
  static constexpr const char* AUDIO_PREFIX = "audio/";
  static constexpr const char* AUDIO_MPEG = "audio/mpeg";
  static constexpr const char* AUDIO_AAC = "audio/aac";
  static constexpr const char* AUDIO_M4A = "audio/m4a";
  static constexpr const char* AUDIO_M4B = "audio/m4b";
  static constexpr const char* AUDIO_M4P = "audio/m4p";
  static constexpr const char* AUDIO_M4R = "audio/m4r";
  static constexpr const char* VIDEO_PREFIX = "video/";
  static constexpr const char* VIDEO_MPEG = "video/mpeg";
  static constexpr const char* VIDEO_MP4 = "video/mp4";
  static constexpr const char* VIDEO_H264 = "video/h264";
  static constexpr const char* VIDEO_MP2P = "video/mp2p";
  static constexpr const char* VIDEO_MP2T = "video/mp2t";
  static constexpr const char* FONT_DEFAULT = "font";
};

class MediaFileUtils {
 public:
  using EType = EEmbeddedObjectType;

  // Membership by type number.
  static bool is_supported_image_type(EType type);
  static bool is_supported_audio_type(EType type);
  static bool is_supported_video_type(EType type);
  // True for 200, 202 and 203 (unlisted font, TrueType, OpenType).
  static bool is_compressable_font_type(EType type);

  // MIME type (mime true) or extension of the first row with the type;
  // empty when none. The all-types form searches images, audio, video
  // (never fonts) and answers the first non-empty text.
  static String get_property_in_image_types(EType type, bool mime);
  static String get_property_in_audio_types(EType type, bool mime);
  static String get_property_in_video_types(EType type, bool mime);
  static String get_property_in_all_types(EType type, bool mime);
  // Extension of a type; empty (image), "mp3" (audio) or "mp4" (video) when
  // the type is unknown.
  static String get_image_extension(EType type);
  static String get_audio_extension(EType type);
  static String get_video_extension(EType type);

  // Type of the first row whose MIME type (mime true) or extension equals
  // text; 34, 35 or 36 when none does.
  static EType get_enum_in_image_types(String text, bool mime);
  static EType get_enum_in_audio_types(String text, bool mime);
  static EType get_enum_in_video_types(String text, bool mime);
  static EType get_image_enum_using_mime(String mime);
  static EType get_image_enum_using_extension(String extension);
  static EType get_audio_enum_using_mime(String mime);
  static EType get_audio_enum_using_extension(String extension);
  static EType get_video_enum_using_mime(String mime);
  static EType get_video_enum_using_extension(String extension);
  // By MIME type; by extension when the MIME type is not found.
  static EType get_image_enum_using_mime_or_extension(String mime, String extension);
  static EType get_audio_enum_using_mime_or_extension(String mime, String extension);
  static EType get_video_enum_using_mime_or_extension(String mime, String extension);
  // The image lookup alone (an audio or video text gives 34).
  static EType get_enum_in_all_types(String text, bool mime);
  // Font type of an extension; 200 when it is not listed.
  static EType get_enum_in_font_types(String extension);
  static EType get_font_enum_using_extension(String extension);

  // True when some row's MIME type (which 1) or extension (which 0) equals
  // text; false for any other which.
  static bool search_property_in_image_types(Media_Properties which, String text);
  static bool search_property_in_audio_types(Media_Properties which, String text);
  static bool search_property_in_video_types(Media_Properties which, String text);
  static bool search_property_in_all_types(Media_Properties which, String text);
  static bool is_supported_image_mime_type(String mime);
  static bool is_supported_image_extension(String extension);
  static bool is_supported_audio_mime_type(String mime);
  static bool is_supported_audio_extension(String extension);
  static bool is_supported_video_mime_type(String mime);
  static bool is_supported_video_extension(String extension);
  // True for the supported image extensions "jpg" and "jpeg".
  static bool is_jpeg_image(String extension);

  // False for an empty extension; else whether its font type is
  // compressible (an unlisted extension is).
  static bool is_compressable_font_file(String extension);
  // True when the font file at path is larger than 1040 bytes, counting its
  // zlib-compressed size when its extension is compressible. False when the
  // file cannot be opened or read.
  static bool is_valid_font_file(String path);
};
