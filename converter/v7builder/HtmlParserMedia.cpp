// Images, audio and video in the version-7 text stream: each file the
// markup names becomes an item of the build's media collection, and the
// reference a run of placeholder digits that the collection overwrites
// with the item's record number once all text is written.
//
// Placeholders (offsets of the first digit from the first byte written):
//   img src, losrc, hisrc   [lo|hi]recindex="XXXXX"   10 (12 after lo, hi)
//   audio, video src        ' mediarecindex="XXXXX"'  16
//   poster, placeholders    ' recindex="XXXXX"'       11
// The writer has written the blank before an attribute already, so the
// img text brings none of its own.
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>

#include "SystemUnix/FileSystem.h"
#include "SystemUnix/RawFile.h"
#include "TavoFormat/MediaTypes.h"
#include "Unicode/Escaping.h"
#include "Unicode/FilenameString.h"
#include "converter/generator/TavoGen.h"
#include "converter/generator/TavoGenInfoProvider.h"
#include "converter/pipeline/DataUriFile.h"
#include "converter/pipeline/MediaCollection.h"
#include "converter/pipeline/MediaTag.h"
#include "converter/pipeline/MediaText.h"
#include "converter/startup/ModuleObjects.h"
#include "converter/startup/Platform.h"
#include "converter/v7builder/HtmlParser.h"
#include "converter/v7builder/NodeOperation.h"

namespace {

using media_internal::equals_nocase;
using media_internal::from_utf8;
using media_internal::inside_folder;
using media_internal::starts_with_nocase;
using media_internal::suffix_of;
using media_internal::utf8;

// Element hooks settle the attributes of an img, audio or video; attribute hooks then turn src,
// losrc, hisrc and poster into tags that resolve_media hands to the collection. The element hook
// has to run before the element's attributes are visited, because it may add src, replace a data
// URI by a file name or set poster to a marker. An attribute hook returns true to leave the
// attribute as it stands, and false once it has written a placeholder or dropped the attribute.
// Tag offsets are computed before the write, so the placeholder must follow with nothing written
// in between.
constexpr int32_t kWarnUnsupportedMedia = 14012;
constexpr int32_t kWarnSecondSource = 14013;
constexpr int32_t kWarnOutsideBook = 14211;

// Markers that on_media_element puts into poster and on_media_attribute recognises by exact
// comparison. They carry the finding "missing or unsupported" from the element to its attribute
// and are never looked up as paths.
constexpr char kMissingAudio[] = "qlv:missing-audio";
constexpr char kMissingVideo[] = "qlv:missing-video";

constexpr char kImagePlaceholder[] = "recindex=\"XXXXX\"";
constexpr char kMediaPlaceholder[] = " mediarecindex=\"XXXXX\"";
constexpr char kPosterPlaceholder[] = " recindex=\"XXXXX\"";

void write_text(RawFile* out, std::string_view text) {
  if (out != nullptr) out->Write(text.data(), static_cast<uint32_t>(text.size()));
}

// The attribute's name as UTF-8, without a namespace prefix.
std::string attribute_name(const XmlNode& node) {
  return utf8(XmlParser::local_name(node.attr_name.get()));
}

}  // namespace

// ---- Shared helpers of the media, link and script handlers ------------------------

MediaCollection* HtmlParser::build_media() const {
  // A collection set on the parser itself wins over the generator's. With neither, null comes
  // back: resolve_media then fails, and is_usable_media_file goes on without its folder test.
  if (media_ != nullptr) return media_;
  if (generator_ == nullptr || generator_->get_info_provider() == nullptr) return nullptr;
  return generator_->get_info_provider()->get_media_collection();
}

// Makes a markup reference into an absolute path. Character references are decoded before URL
// escapes, because one may spell part of the other: "a&#37;20b.jpg" becomes "a%20b.jpg" and then
// "a b.jpg". An empty reference stays empty instead of being resolved against source_path, and
// callers rely on that to tell "no file" from a file.
String HtmlParser::media_path(const String& value) const {
  String text(value);
  text.select_all();
  String decoded;
  if (f_html_entities_code(text, decoded, false) || !decoded.is_empty()) text = decoded;
  text.select_all();
  String unescaped;
  if (f_url_string_code(text, unescaped, false)) text = unescaped;
  text.select_all();
  std::string bytes = utf8(text);
  String path = from_utf8(bytes);
  if (!path.is_empty()) {
    String base(source_path);
    base.select_all();
    FilenameString::absolutize(path, base, true);
  }
  path.select_all();
  return path;
}

void HtmlParser::warn_with_name(int32_t code, const String& text) {
  // A text that cannot be registered gives a negative id; the warning is then still issued,
  // without a name.
  const int id = register_name(text, PERSIST_SHORT);
  set_warning(code, id < 0 ? kNoValue : static_cast<uint32_t>(id));
}

// True means that the tag has an item and the caller must now write the placeholder at the offset
// stored in the tag. On false nothing may be written, as no record number would ever replace the
// digits.
bool HtmlParser::resolve_media(MediaTag& tag, int32_t check_kind) {
  MediaCollection* media = build_media();
  if (media == nullptr || !media->resolve_media_tag(generator_, tag, source_path, check_kind, true))
    return false;
  // A reference the collection took without an item (a file it cannot play
  // as that kind) would leave its digits unpatched: nothing is written.
  if (tag.item < 0) return false;
  // Told only after the item is known, so the observer hears of no reference that was given up.
  if (media_observer != nullptr)
    media_observer->on_media(tag.position.offset, tag.kind, tag.file, tag.item);
  return true;
}

// ---- File checks ---------------------------------------------------------------

bool HtmlParser::is_usable_media_file(const String& reference) {
  // Accepts an existing, non-empty file that lies in the book folder, if that folder is known.
  // Only a file outside the folder is warned about here; an empty reference, a directory or a
  // missing file is refused silently.
  const String path = media_path(reference);
  if (path.is_empty()) return false;
  MediaCollection* media = build_media();
  if (media != nullptr) {
    std::string folder;
    {
      // The folder name is copied under the lock, so that the path comparison and the disk access
      // below run without holding it.
      std::lock_guard<std::recursive_mutex> lock(gMediaCollectionLock);
      folder = utf8(media->book_folder);
    }
    if (!folder.empty() && !inside_folder(utf8(path), folder)) {
      warn_with_name(kWarnOutsideBook, path);
      return false;
    }
  }
  // A directory can report a size of its own, so it is ruled out before the size test.
  if (f_is_directory(path)) return false;
  uint32_t size = 0;
  return f_get_file_size(path, size) && size > 0;
}

// Goes by the suffix alone; the file is not opened, so existence has to be tested separately.
bool HtmlParser::is_video_file(const String& reference) {
  return MediaFileUtils::is_supported_video_extension(from_utf8(suffix_of(utf8(reference))));
}

bool HtmlParser::is_audio_file(const String& reference) {
  return MediaFileUtils::is_supported_audio_extension(from_utf8(suffix_of(utf8(reference))));
}

// ---- Images --------------------------------------------------------------------

bool HtmlParser::on_image(RawFile* out, uint32_t node) {
  const XmlNode& n = get_node(node);
  if (n.type == XmlNode::NODE_ELEMENT && named(node, "img")) return on_image_element(out, node);
  if (n.type == XmlNode::NODE_ATTRIBUTE && n.parent != kNoNode &&
      get_node(n.parent).type == XmlNode::NODE_ELEMENT && named(n.parent, "img"))
    return on_image_attribute(out, node);
  return true;
}

bool HtmlParser::on_image_element(RawFile* out, uint32_t node) {
  const String src_name("src");
  if (find_attribute_node(node, src_name) == kNoNode &&
      find_attribute_node(node, String("losrc")) == kNoNode &&
      find_attribute_node(node, String("hisrc")) == kNoNode) {
    // An img without a source gets an empty src, so that the attribute hook still has a node to
    // turn into a placeholder.
    set_attribute(node, src_name, String(""), false);
  } else {
    String src;
    if (find_attribute(node, src_name, src, true) && !src.is_empty() &&
        f_is_image_data_uri(utf8(src))) {
      String file;
      // A URI that gives no file leaves src empty (the image's placeholder).
      (void)f_data_uri_file(build_media(), *this, src, source_path, file);
      set_attribute(node, src_name, file, true);
    }
  }

  // Read afresh, because the data URI step may just have put a file name into src. Leaving here
  // for SVG also skips the binding and the onclick rewriting below.
  String src;
  if (find_attribute(node, src_name, src, false)) {
    const std::string suffix = suffix_of(utf8(src));
    if (equals_nocase(suffix, "svg") || equals_nocase(suffix, "svgz")) return false;
  }

  // The img is bound here (the general binding passes img elements by).
  bind_node(*this, node, stream_offset(out));
  RemoveSofthyphenOperation soft_hyphens;
  apply_operation(soft_hyphens, node);
  rewrite_media_onclicks(out, node);
  return true;
}

bool HtmlParser::on_image_attribute(RawFile* out, uint32_t node) {
  const XmlNode& attribute = get_node(node);
  const std::string name = attribute_name(attribute);
  // These are the names the builder writes itself. One taken over from the source would stand
  // beside the new placeholder with a number that belongs to no item of this build.
  if (equals_nocase(name, "recindex") || equals_nocase(name, "hirecindex") ||
      equals_nocase(name, "lorecindex"))
    return false;
  const bool lo = equals_nocase(name, "losrc");
  const bool hi = equals_nocase(name, "hisrc");
  const bool src = equals_nocase(name, "src");
  if (!lo && !hi && !src) return true;
  const uint32_t element = attribute.parent;
  // The lookup yields one node per name; another node with the same local name is a repeat. It is
  // dropped with a warning, so that the element does not get two placeholders of one kind.
  if (find_attribute_node(element, from_utf8(name)) != node) {
    warn_with_name(kWarnSecondSource, attribute.text);
    return false;
  }
  String value(attribute.text);
  value.select_all();
  if (starts_with_nocase(utf8(value), "oeb:")) return true;
  // Without a stream (a write into a string) there is no placeholder to
  // patch later: the reference is written as it is.
  if (out == nullptr) return true;

  MediaTag tag;
  // With the stream at 1000, losrc writes "lo" at 1000, recindex=" from 1002 to 1011, and the
  // first digit at 1012, which is 1000 + 10 + 2.
  tag.position.offset = stream_offset(out) + 10 + ((lo || hi) ? 2 : 0);
  tag.absolute = in_main_stream;
  tag.kind = kMediaImage;
  tag.file = media_path(value);
  if (src) {
    String thumbnail;
    // Bounds apply to src alone, and only with thumbnail="yes". The numbers are read up to the
    // first non-digit: "120px" gives 120, "auto" gives 0. An absent width or height keeps the
    // tag's initial value.
    if (find_attribute(element, String("thumbnail"), thumbnail, true) &&
        equals_nocase(utf8(thumbnail), "yes")) {
      tag.has_bounds = true;
      String number;
      if (find_attribute(element, String("width"), number, true))
        tag.width = static_cast<uint32_t>(std::strtoul(utf8(number).c_str(), nullptr, 10));
      if (find_attribute(element, String("height"), number, true))
        tag.height = static_cast<uint32_t>(std::strtoul(utf8(number).c_str(), nullptr, 10));
    }
  }
  // Resolved before the prefix goes out, so a refused image leaves no stray "lo" or "hi" in the
  // stream.
  if (!resolve_media(tag, kMediaUnsupported)) return false;
  if (lo) write_text(out, "lo");
  if (hi) write_text(out, "hi");
  write_text(out, kImagePlaceholder);
  return false;
}

// ---- Audio and video --------------------------------------------------------------

bool HtmlParser::on_media_element(RawFile* /*out*/, uint32_t node) {
  const XmlNode& element = get_node(node);
  if (element.type != XmlNode::NODE_ELEMENT) return true;
  const bool video = named(node, "video");
  const bool audio = !video && named(node, "audio");
  if (!video && !audio) return true;
  const auto of_type = [&](const String& value) {
    return audio ? is_audio_file(value) : is_video_file(value);
  };

  const String src_name("src");
  // Without a src of its own the element takes that of the first source child that is usable and
  // of the right kind. Candidates outside the book leave their warning even if a later one is
  // chosen.
  if (find_attribute_node(node, src_name) == kNoNode) {
    String chosen;
    for (uint32_t i = 0; i < get_node(node).nb_children(); ++i) {
      const uint32_t child = get_node(node).child(i);
      if (get_node(child).type != XmlNode::NODE_ELEMENT || !named(child, "source")) continue;
      const uint32_t source_src = find_attribute_node(child, src_name);
      if (source_src == kNoNode) continue;
      const String value(get_node(source_src).text);
      if (is_usable_media_file(value) && of_type(value)) {
        chosen = value;
        break;
      }
    }
    // Set even when no child qualified: the empty src makes the attribute hook run and ask for an
    // item without a file.
    chosen.select_all();
    set_attribute(node, src_name, chosen, false);
  }

  String src;
  find_attribute(node, src_name, src, false);
  src.select_all();
  const bool usable = is_usable_media_file(src);
  bool unsupported = false;
  // A usable file of the wrong kind, such as a video naming "clip.txt", is warned about and then
  // treated like a missing one. The src stays as it is; only poster receives the marker.
  if (usable && !of_type(src)) {
    warn_with_name(kWarnUnsupportedMedia, src);
    unsupported = true;
  }
  if (unsupported || !usable)
    set_attribute(node, String("poster"), String(audio ? kMissingAudio : kMissingVideo), false);
  return true;
}

bool HtmlParser::on_media_attribute(RawFile* out, uint32_t node) {
  const XmlNode& attribute = get_node(node);
  if (attribute.type != XmlNode::NODE_ATTRIBUTE || attribute.parent == kNoNode) return true;
  const uint32_t element = attribute.parent;
  if (get_node(element).type != XmlNode::NODE_ELEMENT) return true;
  const bool video = named(element, "video");
  const bool audio = !video && named(element, "audio");
  if (!video && !audio) return true;

  const std::string name = attribute_name(attribute);
  if (equals_nocase(name, "recindex") || equals_nocase(name, "mediarecindex")) return false;
  const bool src = equals_nocase(name, "src");
  const bool poster = equals_nocase(name, "poster");
  if (!src && !poster) return true;
  if (find_attribute_node(element, from_utf8(name)) != node) {
    warn_with_name(kWarnSecondSource, attribute.text);
    return false;
  }
  String value(attribute.text);
  value.select_all();
  if (out == nullptr) return true;  // no stream: nothing to patch later

  if (src) {
    MediaTag tag;
    tag.position.offset = stream_offset(out) + 16;
    tag.absolute = in_main_stream;
    tag.kind = audio ? kMediaAudio : kMediaVideo;
    // An empty src leaves tag.file empty, and the collection decides whether such a tag gets an
    // item.
    if (!value.is_empty()) tag.file = media_path(value);
    String id;
    if (find_attribute(element, String("id"), id, true)) tag.id = from_utf8(utf8(id));
    // Both outcomes return false: once there is a stream, the source's own src is not written,
    // even if no item was found.
    if (resolve_media(tag, kMediaUnsupported)) write_text(out, kMediaPlaceholder);
    return false;
  }

  const std::string poster_text = utf8(value);
  const bool missing_audio = poster_text == kMissingAudio;
  const bool missing_video = poster_text == kMissingVideo;
  if (audio && !missing_audio) return false;  // an audio element shows no poster of its own
  MediaTag tag;
  tag.position.offset = stream_offset(out) + 11;
  tag.absolute = in_main_stream;
  tag.kind = kMediaImage;
  int32_t check = kMediaUnsupported;
  // The tag stays an image, since a poster is a picture; the check kind tells the collection which
  // medium is missing, and no file is named.
  if (missing_audio || missing_video) {
    check = audio ? kMediaAudio : kMediaVideo;
  } else if (!value.is_empty()) {
    tag.file = media_path(value);
  }
  if (resolve_media(tag, check)) write_text(out, kPosterPlaceholder);
  return false;
}
