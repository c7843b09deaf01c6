// The media records of the assembler, the frameset records and the
// build-information record.
//
// Media record layouts (big-endian):
//   placeholder  one of the built-in JPEG images (f_get_placeholder_image)
//   image        the converted image bytes; 4 zero bytes when the image
//                could not be converted
//   audio        "AUDI", u32 12, u32 audio type, the file's bytes
//   video        "VIDE", u32 12, u32 video type, the file's bytes
//   font         "FONT", u32 uncompressed size, u32 flags (1 zlib, 0
//                stored), u32 24, u32 0, u32 0, the font data
//   text         "RESC", u32 16, u32 1, u32 text bytes, the UTF-8 text,
//                the file's bytes
//   other        the file's bytes
#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "Foundation/BookBytes.h"
#include "Foundation/PalmDatabase.h"
#include "Foundation/ZlibCompression.h"
#include "SystemUnix/RawFile.h"
#include "TavoFormat/MediaTypes.h"
#include "converter/generator/AuxiliaryRecords.h"
#include "converter/generator/EBookFramesetBuilder.h"
#include "converter/generator/FontPackMemo.h"
#include "converter/generator/GeneratorMessages.h"
#include "converter/generator/TavoAssembler.h"
#include "converter/pipeline/ImageUtils.h"
#include "converter/startup/BuildInfo.h"
#include "converter/startup/Platform.h"

namespace {

constexpr uint16_t kAppend = 0xFFFF;
constexpr uint32_t kFlagFonts = 0x1000;
constexpr uint32_t kFontHeader = 24;
constexpr uint32_t kMediaHeader = 12;
constexpr uint32_t kResourceHeader = 16;
// Files at or above this size cannot be taken into one record.
constexpr uint32_t kMaxMediaFile = 0x7FFFFFFFu;

uint32_t path_value(Error& owner, const String& path) {
  if (path.nb_bytes() == 0) return Error::kNoValue;
  const int id = owner.register_name(path, Error::PERSIST_SHORT);
  return id < 0 ? Error::kNoValue : static_cast<uint32_t>(id);
}

// The part of the file name behind its last ".", labelled like the path
// and converted to code_page.
String file_extension(const String& path, int32_t code_page) {
  String extension;
  const uint8_t* bytes = path.to_bytes();
  const uint32_t n = bytes ? path.nb_bytes() : 0;
  uint32_t dot = n;
  for (uint32_t i = n; i > 0; --i) {
    if (bytes[i - 1] == '/') break;
    if (bytes[i - 1] == '.') {
      dot = i - 1;
      break;
    }
  }
  if (dot < n) extension.copy(bytes + dot + 1, n - dot - 1, path.get_encoding());
  if (code_page > 0 && extension.nb_bytes() > 0 && extension.get_encoding() != code_page &&
      extension.get_encoding() != String::ENC_NONE)
    extension.convert(code_page);
  extension.select_all();
  return extension;
}

// The loader's image types 1 BMP, 2 GIF, 3 JPEG, 4 PNG as media kinds.
int32_t image_kind(int32_t type) {
  switch (type) {
    case 1:
      return EOT_IMAGE_BMP;
    case 2:
      return EOT_IMAGE_GIF;
    case 3:
      return EOT_IMAGE_JPG;
    case 4:
      return EOT_IMAGE_PNG;
    default:
      return 0;
  }
}

}  // namespace

void TavoAssembler::add_media_record(SMediaReference& item, int32_t image_size_limit_kb) {
  PalmDatabase* media = work_ok_ ? work(kWorkMedia) : nullptr;
  if (!media) {
    set_error(kErrNotEnoughMemory);
    return;
  }
  if (item.placeholder) {
    uint32_t size = 0;
    const uint8_t* image = f_get_placeholder_image(item.placeholder_kind, size);
    if (image) {
      (void)add_raw_media_record(image, size);  // a refusal is the assembler's error
      return;
    }
  }
  const int32_t kind = static_cast<int32_t>(item.desc.kind);
  if (kind == kMediaImage) {
    int32_t written = kind;
    if (add_image_record(item, image_size_limit_kb, written))
      item.desc.kind = static_cast<uint32_t>(written);
    return;
  }
  RawFile file;
  const char* name = item.path.nb_bytes() ? item.path.to_char() : nullptr;
  if (!name) return;
  // A folder, a FIFO or a device is never opened: it has no size to read.
  struct stat info;
  if (stat(name, &info) == 0 && !S_ISREG(info.st_mode)) {
    set_warning(kWarnMediaTooBig, path_value(*this, item.path));
    return;
  }
  if (!file.Open(name, OPEN_READ, 0)) return;
  const uint32_t size = file.Size();
  if (size >= kMaxMediaFile) {
    set_warning(kWarnMediaTooBig, path_value(*this, item.path));
    return;
  }
  const String extension = file_extension(item.path, code_page_);
  uint8_t header[kResourceHeader] = {};
  if (kind == kMediaTextResource) {
    String text(item.resource_text);
    text.select_all();
    if (text.nb_bytes() > 0 && text.get_encoding() != String::ENC_UTF8 &&
        text.get_encoding() != String::ENC_NONE && !text.convert(String::ENC_UTF8)) {
      set_error(kErrNotEnoughMemory);
      return;
    }
    const uint32_t length = text.nb_bytes();
    std::vector<uint8_t> head(kResourceHeader + length);
    std::memcpy(head.data(), "RESC", 4);
    BookBytes::put32(head.data() + 4, kResourceHeader);
    BookBytes::put32(head.data() + 8, 1);
    BookBytes::put32(head.data() + 12, length);
    if (length) std::memcpy(head.data() + kResourceHeader, text.to_bytes(), length);
    // A refused record is the assembler's error; a file that shrank while
    // it was read keeps zeros for the bytes it lost.
    (void)add_file_record(head.data(), static_cast<uint32_t>(head.size()), file, size);
  } else if (kind == kMediaVideo || kind == kMediaAudio) {
    const bool video = kind == kMediaVideo;
    EEmbeddedObjectType code = video ? MediaFileUtils::get_video_enum_using_mime(item.mime_type)
                                     : MediaFileUtils::get_audio_enum_using_mime(item.mime_type);
    if (code == static_cast<EEmbeddedObjectType>(kind))
      code = video ? MediaFileUtils::get_video_enum_using_extension(extension)
                   : MediaFileUtils::get_audio_enum_using_extension(extension);
    if (code == static_cast<EEmbeddedObjectType>(kind)) {
      set_warning(kWarnMediaNotSupported, path_value(*this, item.path));
      return;
    }
    std::memcpy(header, video ? "VIDE" : "AUDI", 4);
    BookBytes::put32(header + 4, kMediaHeader);
    BookBytes::put32(header + 8, code);
    (void)add_file_record(header, kMediaHeader, file, size);
  } else if (kind == kMediaFont) {
    add_font_record(extension, item, file, *media);
  } else {
    (void)add_file_record(nullptr, 0, file, size);
  }
}

bool TavoAssembler::add_file_record(const uint8_t* header, uint32_t header_size, RawFile& file,
                                    uint32_t file_size) {
  PalmDatabase* media = work(kWorkMedia);
  if (uint64_t{header_size} + file_size > kMaxMediaFile || !media) {
    set_error(kErrNotEnoughMemory);
    return false;
  }
  const uint32_t size = header_size + file_size;
  PalmRecord* record = media->NewRecord(kAppend, size);
  uint8_t* out = record ? record->LockWrite(true) : nullptr;
  if (!out) {
    if (record) media->ReleaseRecord(record, false);
    set_error(kErrNotEnoughMemory);
    return false;
  }
  if (header_size) std::memcpy(out, header, header_size);
  uint32_t read = 0;
  if (file.Seek(0, RAWFILE_SEEK_SET) == 0) read = file.Read(out + header_size, file_size);
  // A file that shrank under us leaves zeros, never stale memory.
  if (read < file_size) std::memset(out + header_size + read, 0, file_size - read);
  record->Unlock();
  media->ReleaseRecord(record, true);
  return read == file_size;
}

bool TavoAssembler::add_image_record(SMediaReference& item, int32_t image_size_limit_kb,
                                     int32_t& kind) {
  const uint32_t limit =
      f_image_size_limit(image_size_limit_kb < 0 ? 0 : static_cast<uint32_t>(image_size_limit_kb));
  std::vector<uint8_t> bytes;
  int32_t type = 0;
  bool loaded = false;
  const bool scaled = item.width != 0 || item.height != 0;
  if (scaled) {
    type = item.jpeg ? 3 : 2;
    loaded = f_load_image_scaled(item.path, bytes, type, limit, item.width, item.height);
  } else {
    loaded = f_load_image_cached(item.path, bytes, type, limit, item.jpeg, true,
                                 static_cast<int32_t>(item.item), item.keep_transparent_gif,
                                 item.keep_small_png, fixed_layout_);
  }
  const int32_t written = loaded ? image_kind(type) : 0;
  if (written != 0 && !bytes.empty() && bytes.size() < kMaxMediaFile) {
    if (!add_raw_media_record(bytes.data(), static_cast<uint32_t>(bytes.size()))) return false;
    kind = written;
    return true;
  }
  if (!scaled && fixed_layout_) {
    set_error(kErrFixedLayoutImageSize, limit, path_value(*this, item.path));
    return false;
  }
  static constexpr uint8_t kEmptyImage[4] = {0, 0, 0, 0};
  (void)add_raw_media_record(kEmptyImage, sizeof kEmptyImage);
  set_warning(kWarnImageInvalid, path_value(*this, item.path));
  return false;
}

void TavoAssembler::add_font_record(const String& extension, SMediaReference& item, RawFile& file,
                                    PalmDatabase& database) {
  const uint32_t size = file.Size();
  std::vector<uint8_t> font;
  if (size >= kMaxMediaFile) {
    set_warning(kWarnMediaTooBig, path_value(*this, item.path));
    return;
  }
  font.resize(size);
  uint32_t read = 0;
  if (file.Seek(0, RAWFILE_SEEK_SET) == 0 && size) read = file.Read(font.data(), size);
  if (read < size) std::memset(font.data() + read, 0, size - read);
  if (f_sniff_font_outlines(font.data(), size) == 1) {
    item.font_status = 1;
    set_warning(kWarnPostScriptFont, path_value(*this, item.path));
  } else {
    item.font_status = 2;
  }
  const uint8_t* data = font.data();
  uint32_t data_size = size;
  uint32_t flags = 0;
  ZlibBuffer packed;
  uint32_t packed_size = 0;
  const EEmbeddedObjectType code = MediaFileUtils::get_font_enum_using_extension(extension);
  if (MediaFileUtils::is_compressable_font_type(code)) {
    if (f_packed_font(packed, packed_size, font.data(), size)) {
      data = packed.get();
      data_size = packed_size;
      flags = 1;
    } else {
      set_warning(kWarnFontNotCompressed, path_value(*this, item.path));
    }
  }
  add_header_flags(kFlagFonts);
  const uint64_t total = uint64_t{kFontHeader} + data_size;
  PalmRecord* record =
      total < kMaxMediaFile ? database.NewRecord(kAppend, static_cast<uint32_t>(total)) : nullptr;
  uint8_t* out = record ? record->LockWrite(true) : nullptr;
  if (out) {
    std::memcpy(out, "FONT", 4);
    BookBytes::put32(out + 4, size);
    BookBytes::put32(out + 8, flags);
    BookBytes::put32(out + 12, kFontHeader);
    BookBytes::put32(out + 16, 0);
    BookBytes::put32(out + 20, 0);
    if (data_size) std::memcpy(out + kFontHeader, data, data_size);
    record->Unlock();
  } else {
    set_error(kErrNotEnoughMemory);
  }
  if (record) database.ReleaseRecord(record, out != nullptr);
}

bool TavoAssembler::save_media_database() {
  // Without work databases the assembler has failed already (21010).
  if (!work_ok_) return false;
  // Closed already: saved before.
  if (!work(kWorkMedia) || close_work(kWorkMedia)) return true;
  set_error(kErrBookTooLarge);
  remove_work_files();
  work_ok_ = false;
  discard_output();
  failed_ = true;
  return false;
}

void TavoAssembler::write_frameset_records(EBookFramesetBuilder& builder) {
  builder.set_code_page(code_page_);
  PalmDatabase* frames = work_ok_ ? work(kWorkFrames) : nullptr;
  if (!frames) {
    frameset_info_ = FramesetRecordInfo();
    return;
  }
  FramesetRecordInfo info;
  if (!builder.write_records(*frames, 0, info)) {
    // No partial FDST, FLIS or FCIS set reaches the book.
    release_work(kWorkFrames);
    frameset_info_ = FramesetRecordInfo();
    return;
  }
  if (!close_work(kWorkFrames)) {
    frameset_info_ = FramesetRecordInfo();
    return;
  }
  frameset_info_ = info;
}

bool TavoAssembler::write_comment(bool wanted) {
  BuildInfo& build = f_get_build_info();
  if (!wanted) {
    (void)close_work(kWorkComment);
    return true;
  }
  comment_wanted_ = true;
  String text;
  PalmDatabase* comments = work_ok_ ? work(kWorkComment) : nullptr;
  if (!comments || !f_build_comment_text(text, 0)) {
    (void)close_work(kWorkComment);
    build.set_record_wanted(false);
    return false;
  }
  const uint32_t size = f_comment_record_size(text.nb_bytes());
  PalmRecord* record = comments->NewRecord(kAppend, size);
  if (!record) {
    build.set_record_wanted(false);
  } else {
    const bool filled = f_fill_comment_record(*record, text, size);
    const uint16_t index = record->GetIndex();
    comments->ReleaseRecord(record, filled);
    if (!filled) {
      (void)comments->DeleteRecord(index);  // the record is left out either way
      build.set_record_wanted(false);
    }
  }
  (void)close_work(kWorkComment);
  return build.is_record_wanted();
}
