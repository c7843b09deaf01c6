/*
 * Turns media references in parsed markup into embed references in two phases. on_node only notes
 * the indices of qualifying elements; flush later sends images and links to rewrite_reference,
 * audio and video to rewrite_audio_video. Both decode the value, have the media collection give
 * the file an item number, build the embed URI from it and store that with a MIME type. begin_file
 * has to set the path before a flush, since relative references are resolved against it. Audio and
 * video that cannot be used get the bare embed template, which tells set_poster to show a
 * placeholder.
 */
#include "converter/pipeline/MediaTransformer.h"

#include <string>

#include "Foundation/XmlParser.h"
#include "SystemUnix/FileSystem.h"
#include "TavoFormat/BrevelUri.h"
#include "TavoFormat/MediaTypes.h"
#include "Unicode/Escaping.h"
#include "Unicode/FilenameString.h"
#include "converter/pipeline/DataUriFile.h"
#include "converter/pipeline/ImageUtils.h"
#include "converter/pipeline/MediaCollection.h"
#include "converter/pipeline/MediaTag.h"
#include "converter/pipeline/MediaText.h"
#include "converter/startup/Platform.h"

using namespace media_internal;

namespace {

constexpr int32_t kWarnUnsupported = 14012;
// Placeholder kind passed for images, links and a poster whose own file is missing while the media
// is present. Other posters pass the kind of their audio or video element.
constexpr int32_t kPlaceholderImage = 33;

const char* const kForeignSchemes[] = {
    "http:", "https:", "ftp:", "gopher:", "oeb:", "news:", "mailto:"};

bool named(const XmlNode& node, const char* name) {
  return node.text == name;
}

// From the file's status alone: the name may lie outside the book.
bool file_exists(const String& path) {
  uint32_t size = 0;
  return !path.is_empty() && f_is_nonempty_regular_file(path, size);
}

String default_mime(MediaCollection* media) {
  const int32_t type =
      media != nullptr ? media->get_default_image_type() : static_cast<int32_t>(EOT_IMAGE_JPG);
  return MediaFileUtils::get_property_in_image_types(static_cast<EEmbeddedObjectType>(type), true);
}

// Serves both as the value of unusable audio or video and as the mark rewrite_audio_video compares
// against to notice it.
String embed_template() {
  String out;
  (void)URIGenerator::generateURITemplate(out, BrevelURIFormat::URI_EMBED);  // memory only
  return out;
}

void set_value(XmlParser& parser, uint32_t attribute, const String& value) {
  XmlNode& node = parser.get_node(attribute);
  node.text = value;
  node.text.select_all();
}

// The href names a local image file that is not a server page.
bool qualifying_href(const String& value) {
  const std::string text = utf8(value);
  if (text.empty()) return false;
  for (const char* scheme : kForeignSchemes)
    if (starts_with_nocase(text, scheme)) return false;
  // The tests are independent of each other: the cheap ones come first.
  // A text without "&" decodes to itself, so its "#" is seen undecoded.
  const bool references = text.find('&') != std::string::npos;
  // Here "#" starts a fragment, so "pic.jpg#top" is out. With an "&" present it may belong to a
  // character reference, as in "caf&#233;.jpg", so that case waits for the decoding below.
  if (!references && text.find('#') != std::string::npos) return false;
  // The extension is taken without the query: "a.jpg?w=2" is tested as "a.jpg".
  const std::string before_query = text.substr(0, text.find('?'));
  if (equals_nocase(suffix_of(before_query), "asp")) return false;
  if (BrevelURIFormat::isValidURI(value)) return false;
  FilenameString path(from_utf8(before_query));
  if (!f_is_image_extension(path)) return false;
  if (!references) return true;
  String decoded;
  f_html_entities_code(value, decoded, false);
  return utf8(decoded).find('#') == std::string::npos;
}

}  // namespace

bool MediaTransformer::on_node(XmlParser& parser, XmlNode& node, uint32_t index, bool*) {
  if (media_ == nullptr || node.type != XmlNode::NODE_ELEMENT) return true;
  bool record = false;
  if (named(node, "img")) {
    String src;
    if (parser.find_attribute(index, String("src"), src, false)) {
      const std::string suffix = suffix_of(utf8(src));
      record = !equals_nocase(suffix, "svg") && !equals_nocase(suffix, "svgz");
    }
  } else if (named(node, "audio") || named(node, "video")) {
    record = true;
  } else if (named(node, "a")) {
    // One record however many hrefs qualify.
    for (uint32_t i = 0; i < node.nb_children() && !record; ++i) {
      const XmlNode& child = parser.get_node(node.child(i));
      if (child.type == XmlNode::NODE_ATTRIBUTE && equals_nocase(utf8(child.attr_name), "href"))
        record = qualifying_href(child.text);
    }
  }
  if (record && nodes_.push(index) != CombTable::kNoIndex) pending_ = true;
  return true;
}

void MediaTransformer::flush(XmlParser& parser) {
  for (uint32_t i = 0; i < nodes_.get_count(); ++i) {
    const uint32_t element = nodes_[i];
    // The indices were taken while the nodes passed; one that is now beyond the tree or no longer
    // an element is skipped.
    if (element >= parser.nb_nodes()) continue;
    const XmlNode& node = static_cast<const XmlParser&>(parser).get_node(element);
    if (node.type != XmlNode::NODE_ELEMENT) continue;
    if (named(node, "audio")) {
      rewrite_audio_video(parser, element, true);
    } else if (named(node, "video")) {
      rewrite_audio_video(parser, element, false);
    } else {
      // The element's name is not looked at again: an image has its src, and a link without one
      // falls through to its href.
      uint32_t attribute = parser.find_attribute_node(element, String("src"));
      if (attribute == XmlParser::kNoNode)
        attribute = parser.find_attribute_node(element, String("href"));
      if (attribute != XmlParser::kNoNode) rewrite_reference(parser, attribute, kPlaceholderImage);
    }
  }
  reset();
}

// Character references go first, then %XX: "My%20Pic&amp;1.jpg" gives "My Pic&1.jpg", which is
// then made absolute. An empty value stays empty.
String MediaTransformer::resolve_value(const String& value) const {
  String decoded;
  f_html_entities_code(value, decoded, false);
  decoded.select_all();
  f_url_string_code(decoded, decoded, false);
  decoded.select_all();
  if (!decoded.is_empty()) FilenameString::absolutize(decoded, path_, true);
  decoded.select_all();
  return decoded;
}

// Works on local strings and stores the result last, so that every early return leaves the
// attribute unchanged.
void MediaTransformer::rewrite_reference(XmlParser& parser, uint32_t attribute,
                                         int32_t placeholder_kind) {
  String value(parser.get_node(attribute).text);
  value.select_all();
  // A reference rewritten already stays as it is.
  if (BrevelURIFormat::isValidURI(value)) return;
  // The data URI is swapped for the file that now holds its content; if that fails, the value goes
  // on as it is.
  if (f_is_image_data_uri(utf8(value))) {
    String file;
    if (f_data_uri_file(media_, *this, value, path_, file)) value = file;
  }
  MediaTag tag;
  tag.kind = kMediaImage;
  tag.item = -1;
  tag.file = resolve_value(value);
  tag.skip = true;
  // A refused reference (reported) keeps item -1 in its URI.
  if (media_ != nullptr)
    (void)media_->resolve_media_tag(generator_, tag, path_, placeholder_kind, false);
  String uri;
  // Without memory for the URI the attribute stays as it is.
  if (URIGenerator::generateEmbedURI(uri, static_cast<uint32_t>(tag.item)) != 0) return;
  // The default MIME type holds unless the file exists and its extension is a supported image one.
  String mime = default_mime(media_);
  if (file_exists(tag.file)) {
    const String suffix = from_utf8(suffix_of(utf8(tag.file)));
    if (MediaFileUtils::is_supported_image_extension(suffix))
      mime = MediaFileUtils::get_property_in_image_types(
          MediaFileUtils::get_image_enum_using_extension(suffix), true);
  }
  if (URIGenerator::addMimeType(uri, mime) != 0) return;
  set_value(parser, attribute, uri);
}

// Takes the element's own src, or one copied by pick_source. Without either, only the poster is
// handled and shows a placeholder; with a src but no id, src and poster are left as they stand.
void MediaTransformer::rewrite_audio_video(XmlParser& parser, uint32_t element, bool audio) {
  uint32_t src = parser.find_attribute_node(element, String("src"));
  if (src == XmlParser::kNoNode) {
    const int32_t picked = pick_source(parser, element, audio);
    if (picked < 0) {
      set_poster(parser, element, audio, true);
      return;
    }
    src = static_cast<uint32_t>(picked);
  }
  if (parser.find_attribute_node(element, String("id")) == XmlParser::kNoNode) return;
  const String value = rewrite_av_source(parser, src, audio);
  set_poster(parser, element, audio, value == embed_template());
}

// Goes through the source children in order. One without src is passed over, a missing file brings
// a warning, and a file of the wrong type is passed over silently; the first that fits ends the
// search.
int32_t MediaTransformer::pick_source(XmlParser& parser, uint32_t element, bool audio) {
  const XmlNode& node = static_cast<const XmlParser&>(parser).get_node(element);
  for (uint32_t i = 0; i < node.nb_children(); ++i) {
    const uint32_t child = node.child(i);
    const XmlNode& source = static_cast<const XmlParser&>(parser).get_node(child);
    if (source.type != XmlNode::NODE_ELEMENT || !named(source, "source")) continue;
    String value;
    if (!parser.find_attribute(child, String("src"), value, false)) continue;
    String path(value);
    path.select_all();
    path.convert_to_system();
    path = resolve_value(path);
    if (!file_exists(path)) {
      set_warning(kWarnUnsupported, static_cast<uint32_t>(register_name(path, PERSIST_SHORT)));
      continue;
    }
    const String suffix = from_utf8(suffix_of(utf8(path)));
    const bool fits = audio ? MediaFileUtils::is_supported_audio_extension(suffix)
                            : MediaFileUtils::is_supported_video_extension(suffix);
    if (!fits) continue;
    // The value is copied undecoded, because rewrite_av_source resolves it again; a decoded copy
    // would be decoded twice.
    if (!parser.set_attribute(element, String("src"), value, false)) return -1;
    const uint32_t added = parser.find_attribute_node(element, String("src"));
    return added == XmlParser::kNoNode ? -1 : static_cast<int32_t>(added);
  }
  return -1;
}

String MediaTransformer::rewrite_av_source(XmlParser& parser, uint32_t src, bool audio) {
  MediaTag tag;
  tag.kind = audio ? kMediaAudio : kMediaVideo;
  tag.item = -1;
  String value(parser.get_node(src).text);
  value.select_all();
  value.convert_to_system();
  tag.file = resolve_value(value);
  tag.skip = true;
  if (media_ != nullptr) (void)media_->resolve_media_tag(generator_, tag, path_, 33, false);
  String uri;
  (void)URIGenerator::generateEmbedURI(uri, static_cast<uint32_t>(tag.item));  // memory only
  String mime = default_mime(media_);
  const String suffix = from_utf8(suffix_of(utf8(tag.file)));
  // A real reference needs all three: an existing file, an item from the collection and an
  // extension fitting the element. A video file in an audio element therefore ends as the
  // template.
  bool placeholder = true;
  if (file_exists(tag.file) && tag.item >= 0) {
    if (audio && MediaFileUtils::is_supported_audio_extension(suffix)) {
      mime = MediaFileUtils::get_property_in_audio_types(
          MediaFileUtils::get_audio_enum_using_extension(suffix), true);
      placeholder = false;
    } else if (!audio && MediaFileUtils::is_supported_video_extension(suffix)) {
      mime = MediaFileUtils::get_property_in_video_types(
          MediaFileUtils::get_video_enum_using_extension(suffix), true);
      placeholder = false;
    }
  }
  if (placeholder) uri = embed_template();
  (void)URIGenerator::addMimeType(uri, mime);  // a placeholder is no URI and takes none
  set_value(parser, src, uri);
  return uri;
}

// An existing poster has three cases: missing media replaces it by the marker with the element's
// kind, a poster file that does not exist gives the marker with the image kind, and a poster that
// exists keeps its file and is only rewritten.
void MediaTransformer::set_poster(XmlParser& parser, uint32_t element, bool audio, bool missing) {
  const String marker(audio ? kMissingAudio : kMissingVideo);
  const int32_t kind = audio ? kMediaAudio : kMediaVideo;
  const uint32_t poster = parser.find_attribute_node(element, String("poster"));
  if (poster != XmlParser::kNoNode) {
    String path(parser.get_node(poster).text);
    path.select_all();
    path.convert_to_system();
    path = resolve_value(path);
    if (missing) {
      // The marker has to be stored first, since rewrite_reference reads the attribute; naming no
      // file, it gets the default MIME type.
      set_value(parser, poster, marker);
      rewrite_reference(parser, poster, kind);
    } else if (!file_exists(path)) {
      set_value(parser, poster, marker);
      rewrite_reference(parser, poster, kPlaceholderImage);
    } else {
      rewrite_reference(parser, poster, kind);
    }
    return;
  }
  // Usable media without a poster gets none.
  if (!missing) return;
  if (!parser.set_attribute(element, String("poster"), marker, false)) return;
  const uint32_t added = parser.find_attribute_node(element, String("poster"));
  if (added != XmlParser::kNoNode) rewrite_reference(parser, added, kind);
}
