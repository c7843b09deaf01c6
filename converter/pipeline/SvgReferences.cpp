/*
 * Takes a reference as written in markup to a comparable file path, and builds the flow URI that
 * replaces it. A reference is decoded, then made absolute against the file that holds it. On the
 * way back, a stream number becomes a URI in the caller's code page, or the template when there is
 * no stream.
 */
#include "converter/pipeline/SvgReferences.h"

#include <mutex>

#include "SystemUnix/FileSystem.h"
#include "TavoFormat/BrevelUri.h"
#include "Unicode/Escaping.h"
#include "Unicode/FilenameString.h"
#include "converter/generator/TavoGenProvider.h"
#include "converter/pipeline/MediaCollection.h"
#include "converter/pipeline/MediaText.h"
#include "converter/startup/ModuleObjects.h"

namespace svg_internal {

using media_internal::from_utf8;
using media_internal::utf8;

// Only the first "#" cuts: "a.svg#x#y" gives "a.svg" and "x#y". "a.svg#" gives an empty anchor
// with has_anchor set, which tells it from plain "a.svg".
SplitReference split_anchor(const std::string& reference) {
  SplitReference out;
  const size_t hash = reference.find('#');
  if (hash == std::string::npos) {
    out.before = reference;
    return out;
  }
  out.before = reference.substr(0, hash);
  out.anchor = reference.substr(hash + 1);
  out.has_anchor = true;
  return out;
}

String decode_reference(const String& reference) {
  String text(reference);
  text.select_all();
  text.convert_to_system();
  String decoded;
  // Character references go first because they are the outer layer: "a&amp;b%20c" becomes
  // "a&b%20c", then "a&b c". In the other order "%26lt;" would wrongly end as "<".
  f_html_entities_code(text, decoded, false);
  decoded.select_all();
  String path;
  f_url_string_code(decoded, path, false);
  path.select_all();
  return from_utf8(utf8(path));
}

String absolute_path(const String& path_in, const String& base) {
  String path(path_in);
  path.select_all();
  // An empty path stays empty instead of turning into a folder; with an empty base the path keeps
  // its form.
  if (!path.is_empty() && !base.is_empty()) {
    String folder_base(base);
    folder_base.select_all();
    FilenameString::absolutize(path, folder_base, true);
  }
  // One form for every path: UTF-8, so that the stack of files in progress
  // and the registered stream names compare byte for byte.
  return from_utf8(utf8(path));
}

String reference_to_path(const String& reference, const String& base) {
  return absolute_path(decode_reference(reference), base);
}

std::string trim(const std::string& text) {
  const char* blanks = " \t\r\n";
  const size_t first = text.find_first_not_of(blanks);
  // For blank text first is npos, and substr would throw.
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

std::string book_folder(TavoGenProvider* provider, const String& explicit_folder,
                        const String& fallback_file) {
  if (!explicit_folder.is_empty()) return utf8(explicit_folder);
  if (provider != nullptr) {
    if (MediaCollection* media = provider->get_media_collection()) {
      // Held until the folder is copied into the returned string.
      std::lock_guard<std::recursive_mutex> lock(gMediaCollectionLock);
      if (!media->book_folder.is_empty()) return utf8(media->book_folder);
    }
  }
  const std::string file = utf8(fallback_file);
  const size_t slash = file.rfind('/');
  // The slash is kept: "/b/x.svg" gives "/b/", a bare "x.svg" gives "./".
  return slash == std::string::npos ? std::string("./") : file.substr(0, slash + 1);
}

uint32_t usable_file_size(const String& path) {
  uint32_t size = 0;
  if (path.is_empty() || !f_get_file_size(path, size)) return 0;
  return size;
}

String in_code_page(const String& text, int32_t code_page) {
  String out(text);
  out.select_all();
  if (code_page > 0 && out.get_encoding() != code_page) {
    String converted(out);
    // Conversion runs on a copy with errors disabled, so a failure leaves out intact.
    converted.disable_errors();
    if (converted.convert(static_cast<String::EEncoding>(code_page))) out = converted;
  }
  out.select_all();
  return out;
}

String flow_template(int32_t code_page) {
  String out;
  (void)URIGenerator::generateURITemplate(out, BrevelURIFormat::URI_FLOW);  // memory only
  return in_code_page(out, code_page);
}

String flow_reference(int32_t stream, const char* mime, int32_t code_page) {
  // Tested before the cast below, which would turn -1 into 4294967295.
  if (stream < 0) return flow_template(code_page);
  String out;
  // Only memory can fail here; out is then empty or without its type.
  (void)URIGenerator::generateFlowURI(out, static_cast<uint32_t>(stream));
  (void)URIGenerator::addMimeType(out, String(mime, String::ENC_UTF8));
  return in_code_page(out, code_page);
}

}  // namespace svg_internal
