// Hyperlinks in the version-7 text stream: an internal link names the
// byte position of its target, written as ten placeholder digits that the
// link resolver overwrites once every anchor is known; a link to an image
// (or to the cover page the build replaced by the cover image) becomes a
// media reference; external links keep their href.
//
// Written bytes (the writer has written the attribute's own blank before):
//   ' filepos=XXXXXXXXXX '   internal link, digits from byte 9
//   ' href="$XXXXX"'         media link, digits from byte 8
#include <mutex>
#include <string>
#include <string_view>

#include "SystemUnix/RawFile.h"
#include "TavoFormat/MediaTypes.h"
#include "Unicode/Escaping.h"
#include "Unicode/FilenameString.h"
#include "converter/pipeline/LinkResolver.h"
#include "converter/pipeline/MediaCollection.h"
#include "converter/pipeline/MediaTag.h"
#include "converter/pipeline/MediaText.h"
#include "converter/pipeline/Tag.h"
#include "converter/startup/ModuleObjects.h"
#include "converter/v7builder/HtmlParser.h"
#include "converter/v7builder/NodeNames.h"

namespace {

using media_internal::equals_nocase;
using media_internal::from_utf8;
using media_internal::starts_with_nocase;
using media_internal::suffix_of;
using media_internal::utf8;

constexpr std::string_view kExternalSchemes[] = {
    "http:", "https:", "ftp:", "gopher:", "oeb:", "news:", "mailto:"};
constexpr std::string_view kMediaHrefSchemes[] = {"http:", "oeb:", "mailto:"};

constexpr char kFileposPlaceholder[] = " filepos=XXXXXXXXXX ";
constexpr char kMediaHrefPlaceholder[] = " href=\"$XXXXX\"";
// From the end of the filepos text back to its first digit.
constexpr uint32_t kFileposDigitsFromEnd = 11;

bool has_scheme(std::string_view value, const std::string_view* schemes, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (starts_with_nocase(value, schemes[i])) return true;
  return false;
}

void write_text(RawFile* out, std::string_view text) {
  if (out != nullptr) out->Write(text.data(), static_cast<uint32_t>(text.size()));
}

}  // namespace

bool HtmlParser::on_link_attribute(RawFile* out, uint32_t node) {
  const XmlNode& attribute = get_node(node);
  if (attribute.type != XmlNode::NODE_ATTRIBUTE || attribute.parent == kNoNode) return true;
  // Only href, global and external concern links: settle the others by
  // their written name.
  const String& written = attribute.attr_name.get();
  if (!f_node_name_may_be(written, "href") && !f_node_name_may_be(written, "global") &&
      !f_node_name_may_be(written, "external"))
    return true;
  const uint32_t element = attribute.parent;
  if (get_node(element).type != XmlNode::NODE_ELEMENT) return true;
  const bool link_element =
      named(element, "a") || named(element, "reference") || named(element, "metadata");
  const std::string name = utf8(local_name(attribute.attr_name.get()));
  if (equals_nocase(name, "global") || equals_nocase(name, "external")) return !link_element;
  if (!link_element || !equals_nocase(name, "href")) return true;

  String value(attribute.text);
  value.select_all();
  const std::string raw = utf8(value);
  if (has_scheme(raw, kExternalSchemes, std::size(kExternalSchemes))) return true;
  const std::string suffix = suffix_of(raw.substr(0, raw.find('?')));
  if (equals_nocase(suffix, "asp")) return true;  // a server page is linked as it is
  if (raw.empty()) return false;
  if (out == nullptr) return true;  // no stream: nothing to patch later

  String global;
  const bool is_global =
      find_attribute(element, String("global"), global, true) && equals_nocase(utf8(global), "yes");
  String decoded;
  if (!f_html_entities_code(value, decoded, false) && decoded.is_empty()) decoded = value;
  decoded.select_all();
  const std::string text = utf8(decoded);
  const size_t hash = text.find('#');
  if (hash == std::string::npos && MediaFileUtils::is_supported_image_extension(from_utf8(suffix)))
    return write_media_href(out, node);

  HyperlinkTag link;
  link.name = from_utf8(hash == std::string::npos ? std::string() : text.substr(hash + 1));
  if (!is_global) {
    const std::string target = text.substr(0, hash);
    String file = from_utf8(target);
    if (!target.starts_with("/")) {
      String unescaped;
      if (f_url_string_code(file, unescaped, false)) file = unescaped;
      file.select_all();
      file = from_utf8(utf8(file));
      String base(source_path);
      base.select_all();
      FilenameString::absolutize(file, base, true);
      file.select_all();
    }
    link.file = file;

    // A link to the cover page that the build dropped for the cover image
    // points at the image.
    MediaCollection* media = build_media();
    if (media != nullptr) {
      std::string removed;
      std::string cover;
      {
        std::lock_guard<std::recursive_mutex> lock(gMediaCollectionLock);
        removed = utf8(media->removed_cover_page);
        cover = utf8(media->cover_path);
      }
      if (!removed.empty() && removed == utf8(file)) {
        get_node(node).text = from_utf8(cover);
        return write_media_href(out, node);
      }
    }
  }

  write_text(out, kFileposPlaceholder);
  link.position.offset = stream_offset(out) - kFileposDigitsFromEnd;
  link.absolute = in_main_stream;
  if (links_ != nullptr) links_->add_hyperlink(link);
  return false;
}

bool HtmlParser::write_media_href(RawFile* out, uint32_t node) {
  String value(get_node(node).text);
  value.select_all();
  if (has_scheme(utf8(value), kMediaHrefSchemes, std::size(kMediaHrefSchemes))) return true;
  if (out == nullptr) return true;  // no stream: nothing to patch later

  MediaTag tag;
  tag.position.offset = stream_offset(out) + 8;
  tag.absolute = in_main_stream;
  tag.kind = kMediaImage;
  String unescaped;
  if (f_url_string_code(value, unescaped, false)) value = unescaped;
  value.select_all();
  String file = from_utf8(utf8(value));
  String base(source_path);
  base.select_all();
  FilenameString::absolutize(file, base, true);
  file.select_all();
  tag.file = file;
  if (resolve_media(tag, kMediaUnsupported)) write_text(out, kMediaHrefPlaceholder);
  return false;
}
