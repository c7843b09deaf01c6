/*
 * Serves as the context that parsers use to reach a build, passing each call on to the build or to
 * the media collection. Media numbers are 16 bits wide and 0xFFFF is the one failure value, so an
 * item number of 0xFFFF or more is refused as well. Without a media collection, images and fonts
 * get 0xFFFF and temporary files are ignored, while the stream calls need only the build.
 */
#include "converter/generator/TavoGenInfoProvider.h"

#include "TavoFormat/MediaTypes.h"
#include "Unicode/FilenameString.h"
#include "converter/driver/OPFParser.h"
#include "converter/generator/FontPackMemo.h"
#include "converter/generator/TavoGen.h"
#include "converter/generator/TavoGenMessages.h"
#include "converter/pipeline/MediaCollection.h"

uint16_t TavoGenInfoProvider::get_media_index(const String& path) {
  if (media_ == nullptr) return 0xFFFF;
  const String none;
  int32_t item = -1;
  // An image, checked as an unsupported-or-missing item would be (warnings
  // 14009 and 14010 come from the collection).
  if (!media_->add_media(path, none, item, none, true, true, 0, 0, kMediaImage,
                         kMediaUnsupported) ||
      item < 0 || item >= 0xFFFF)
    return 0xFFFF;
  return static_cast<uint16_t>(item);
}

uint16_t TavoGenInfoProvider::get_checked_media_index(const String& font_path, const String&,
                                                      int32_t, bool& rejected) {
  // Set before the first check so that each early return leaves the font refused; only the full
  // path through the method clears it.
  rejected = true;
  if (!f_checked_font_file(font_path)) {
    // Reported, but not counted against the build.
    Error report;
    report.set_warning(kWarnFontTooSmall, f_message_name(font_path));
    return 0xFFFF;
  }
  if (media_ == nullptr) return 0xFFFF;
  const String none;
  int32_t item = -1;
  if (!media_->add_media(font_path, none, item, none, false, false, 0, 0, kMediaFont, kMediaFont) ||
      item < 0 || item >= 0xFFFF)
    return 0xFFFF;
  // Done only once the font has a usable number, so a refused font does not mark the build as
  // embedding fonts.
  build_->set_embedded_fonts();
  rejected = false;
  // Its record compresses it; that starts now, beside the parsing.
  FilenameString suffix(font_path);
  suffix.select_suffix(false);
  if (MediaFileUtils::is_compressable_font_file(String(suffix))) f_pack_font_ahead(font_path);
  return static_cast<uint16_t>(item);
}

bool TavoGenInfoProvider::add_stream(const String& text, const String& name, int32_t code_page) {
  return build_->add_stream(text, name, code_page);
}

int32_t TavoGenInfoProvider::add_stream_record(const String& text, const String& name,
                                               int32_t code_page) {
  return build_->add_stream_record(text, name, code_page);
}

int32_t TavoGenInfoProvider::find_stream(const String& name) {
  return build_->find_stream(name);
}

void TavoGenInfoProvider::add_temp_file(const String& path) {
  if (media_ != nullptr) media_->add_temp_file(path);
}

bool TavoGenInfoProvider::is_version8() {
  return build_->get_version_index() == 1;
}

// No operation sets the build flag; the slot is kept for its place.
bool TavoGenInfoProvider::get_build_flag() {
  return false;
}

bool TavoGenInfoProvider::is_fixed_layout() {
  OPFParser* package = build_->get_package();
  if (package == nullptr) return false;
  String value;
  bool error = false;
  // A missing package, a missing entry and an empty value all give false; only a value that
  // compares equal to "true" gives true.
  if (!package->get_meta_content(String("fixed-layout", String::ENC_UTF8), value, error, 0))
    return false;
  value.select_all();
  return !value.is_empty() && value.c_compare("true", -1, String::ENC_UTF8, false, false) == 0;
}
