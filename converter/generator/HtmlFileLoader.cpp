// Loading one source file for the builds.
#include "converter/generator/HtmlFileLoader.h"

#include "Foundation/ParsedString.h"
#include "Foundation/XmlParser.h"
#include "Unicode/CodePages.h"
#include "Unicode/FilenameString.h"
#include "converter/css/DebugDump.h"
#include "converter/generator/EntryFunctions.h"
#include "converter/importers/FileResolver.h"
#include "converter/importers/SourceCleaning.h"
#include "converter/startup/Platform.h"

namespace {

constexpr int32_t kErrCannotRead = 3011;   // " Could no load template file for parsing."
constexpr int32_t kErrConversion = 21015;  // " Text encoding conversion failed."
constexpr int32_t kKindMarkup = 0;         // html, htm, xml, xhtml
constexpr int32_t kKindServerPage = 2;     // asp
constexpr int32_t kDumpCleanedHtml = 2;

}  // namespace

int32_t f_load_html_file(const String& path, String& text, int32_t code_page,
                         FileResolver* resolver, bool cleaner_mode, uint16_t hyphenation_language,
                         uint8_t hyphenate) {
  const int32_t kind = f_get_source_kind(path);

  FilenameString file(path);
  file.select_all();
  // A folder reads as an empty text on some systems: it is no file.
  if (f_is_directory(path)) return kErrCannotRead;
  if (resolver != nullptr) {
    const int32_t loaded = resolver->load(file, text);
    if (loaded != 0) return loaded;
  } else {
    DefaultFileResolver disk;
    if (disk.load(file, text) != 0) return kErrCannotRead;
  }
  if (!text.is_ok()) return kErrCannotRead;
  text.set_name_id(Error::register_name(path, Error::PERSIST_LONG));
  text.select_all();

  // The encoding: other files are taken as the system's default code page
  // (UTF-8); markup and server pages say theirs (a declaration, a meta
  // element, a "Codepage=" directive); without one they count as western
  // text.
  String::EEncoding found = static_cast<String::EEncoding>(f_get_system_encoding());
  if (kind == kKindMarkup || kind == kKindServerPage) {
    found = String::ENC_WESTERN;
    ParsedString detected(text);
    detected.select_all();
    XmlParser::find_encoding(
        detected, kind == kKindMarkup ? XmlParser::MEDIA_MARKUP : XmlParser::MEDIA_SERVER_PAGE);
    found = detected.get_encoding();
    if (found == String::ENC_NONE || found == String::ENC_ASCII || found == String::ENC_ASCII7)
      found = String::ENC_WESTERN;
  }
  text.set_encoding(found);
  text.select_all();

  CleanerContext context;
  if (!f_check_encoding(context, text, code_page)) {
    if (context.error.get_error() != 0) return context.error.get_error();
    if (text.get_error() != 0) return text.get_error();
    return kErrConversion;
  }
  text.select_all();

  // Only markup and server pages are cleaned: the cleaner wants a body,
  // which a plain text or a style sheet has not.
  if (kind != kKindMarkup && kind != kKindServerPage) return 0;
  const int32_t cleaned =
      f_clean_html_text(text, cleaner_mode ? 1 : 0, hyphenation_language, hyphenate);
  if (cleaned == 0) f_ensure_debug_dump().write(text, path, kDumpCleanedHtml);
  return cleaned;
}
