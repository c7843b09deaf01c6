// The package build's steps around the parse phase: manifest lists, audio
// tour, server pages, media, drug databases, navigation paths and the
// spine resource.
#include <strings.h>

#include "SystemUnix/FileSystem.h"
#include "TavoFormat/BrevelUri.h"
#include "converter/driver/OPFText.h"
#include "converter/driver/PackageBuild.h"
#include "converter/driver/PackageBuildRun.h"
#include "converter/generator/FontPackMemo.h"
#include "converter/generator/ResourceContainerBuilder.h"
#include "converter/generator/TavoGen.h"
#include "converter/generator/TavoGenInfoProvider.h"
#include "converter/pipeline/ImageConvertMemo.h"
#include "converter/pipeline/ImageUtils.h"
#include "converter/pipeline/MediaCollection.h"
#include "platform/imagekit/Image.h"

using namespace opf_text;

namespace {

constexpr int32_t kSpineResourceRequestedKind = 231;
constexpr int32_t kSpineResourcePlaceholderKind = 33;
// 129 carries the embed URI as text when version 8 is built, and 131 the bare media index as a
// number when version 7 is built. A build of both puts both items into the one header.
constexpr uint32_t kExthSpineResourceUri = 129;
constexpr uint32_t kExthSpineResourceIndex = 131;
constexpr uint32_t kExthRegionMagnification = 132;

// The input is taken as UTF-8. Code page 65001 is UTF-8 itself, so only other code pages need the
// conversion.
String in_code_page(const std::string& text, int32_t code_page) {
  String out = from_utf8(text);
  if (code_page != 65001) out.convert(static_cast<String::EEncoding>(code_page));
  out.select_all();
  return out;
}

// Escapes in two passes, first for XML and then for a script string. The order matters: a double
// quote has become an entity before the second pass, while the reverse order would leave a stray
// backslash in front of that entity. An apostrophe is untouched by the first pass and gets its
// backslash in the second, which keeps it from closing the single-quoted argument that
// f_audio_tour_script builds.
void append_escaped(std::string& out, const std::string& text) {
  std::string xml;
  for (const char c : text) {
    switch (c) {
      case '"':
        xml += "&quot;";
        break;
      case '<':
        xml += "&lt;";
        break;
      case '>':
        xml += "&gt;";
        break;
      case '&':
        xml += "&amp;";
        break;
      default:
        xml += c;
    }
  }
  for (const char c : xml) {
    switch (c) {
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\'':
        out += "\\'";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += c;
    }
  }
}

}  // namespace

// Each pair is a path and a title. The pairs (a.mp3, One) and (b.mp3, Two) give
// audio.show('$eo=a.mp3|One;$eo=b.mp3|Two'). An empty list would give a call with an empty
// argument; audio_tour returns before that can happen.
std::string f_audio_tour_script(const std::vector<std::pair<std::string, std::string>>& items) {
  std::string script = "audio.show('";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) script += ";";
    script += "$eo=";
    append_escaped(script, items[i].first);
    script += "|";
    append_escaped(script, items[i].second);
  }
  script += "')";
  return script;
}

// The pointers are borrowed from the run's own members, version 7 first. Nothing here tests them
// for null, so a build flag may be set only while its generator exists; callers dereference the
// result directly.
std::vector<TavoGen*> PackageBuildRun::built_generators() {
  std::vector<TavoGen*> out;
  if (build7_) out.push_back(version7_.get());
  if (build8_) out.push_back(version8_.get());
  return out;
}

// Steps 14 and 15.
void PackageBuildRun::prefetch_images() {
  // The cover thumbnail that each version writes with its media.
  if (media_ && !media_->cover_path.is_empty()) {
    // A negative limit is turned into 0 before the cast; cast directly, -1 would become
    // 4294967295.
    const int32_t kb = options_.image_size_limit;
    f_load_image_scaled_ahead(media_->cover_path, platform::kImageJpeg,
                              f_image_size_limit(kb < 0 ? 0 : static_cast<uint32_t>(kb)), 0,
                              kCoverThumbnailHeight);
  }
  // The cover above is started for either version; the list below is converted with version-8
  // settings and is pointless without that generator.
  if (!build8_ || !version8_) return;
  std::vector<String> paths;
  // The two lists run in parallel, a type at the same index as its file, so the loop ends with the
  // shorter one. Types outside the four below, SVG for instance, are left out.
  for (uint32_t i = 0; i < media_types_.get_count() && i < media_files_.get_count(); ++i) {
    const std::string type = utf8(media_types_[i]);
    if (equals_nocase(type, "image/jpeg") || equals_nocase(type, "image/png") ||
        equals_nocase(type, "image/gif") || equals_nocase(type, "image/bmp"))
      paths.push_back(media_files_[i]);
  }
  if (paths.empty()) return;
  // The settings the version-8 image weights convert with (ImageWeightMap).
  ImageConvertSettings settings;
  const int32_t limit_kb = options_.image_size_limit;
  settings.limit = f_image_size_limit(limit_kb < 0 ? 0 : static_cast<uint32_t>(limit_kb));
  settings.jpeg = options_.convert_gif != 0;
  settings.scale = true;
  TavoGenInfoProvider* info = version8_->get_info_provider();
  settings.keep_fitting_jpeg = info != nullptr && info->is_fixed_layout();
  settings.qualities = f_get_image_quality_limits();
  // The version-7 resource containers convert the files again at their own
  // settings (ResourceContainerWriter::convert): those larger than the
  // book's limit whose images fit every container unscaled.
  ResourceContainerBuilder* containers =
      build7_ && version7_ && version7_->is_resource_container_on()
          ? version7_->get_resource_container()
          : nullptr;
  // Without version-7 containers one conversion per file is enough. Otherwise a second set of
  // settings goes along, so that the same prefetch also covers what the containers will ask for.
  if (containers == nullptr) return f_prefetch_image_files(paths, settings);
  ImagePrefetchAlso also;
  also.settings.limit = ResourceContainerBuilder::kImageByteLimit;
  also.settings.jpeg = true;
  also.settings.keep_small_png = true;
  also.settings.keep_fitting_jpeg = true;
  also.settings.qualities = ImageQualities{ResourceContainerBuilder::kLowestQuality,
                                           ResourceContainerBuilder::kStartingQuality};
  // The option counts kilobytes and this field bytes: a limit of 256 gives 262144.
  also.larger_than = static_cast<uint32_t>(limit_kb) * 1024u;
  // The lambda holds a bare pointer into the version-7 generator, which therefore has to stay
  // alive for as long as the predicate can be called.
  also.takes = [containers](uint32_t width, uint32_t height) {
    return containers->takes_unscaled(width, height);
  };
  f_prefetch_image_files(paths, settings, &also);
}

void PackageBuildRun::prefetch_fonts() {
  CombStorage<String> fonts;
  package_->get_font_files(fonts);
  // A manifest may name fonts that no style sheet uses: what starts here
  // is bounded in all, the style sheets start the rest as they name them.
  uint64_t started = 0;
  // A font that would pass the bound is skipped, but the loop goes on, so a smaller one further
  // down can still use the room. With 10 units left, fonts of 8, 5 and 2 start the first and the
  // third. The 64-bit sum cannot wrap when a 32-bit size is added.
  for (uint32_t i = 0; i < fonts.get_count(); ++i) {
    uint32_t size = 0;
    if (!f_get_file_size(fonts[i], size) || started + size > kMaxPackAheadFontBytes) continue;
    started += size;
    f_pack_font_ahead(fonts[i]);
  }
}

void PackageBuildRun::collect_manifest_lists() {
  // The fonts' compression takes longest of the build's steps: it starts
  // first, beside everything else.
  prefetch_fonts();
  package_->get_asp_files(asp_files_);
  // Has to come before prefetch_images, which reads both of these lists.
  package_->get_resource_files(media_files_, media_types_);
  // The images next: converting them ahead overlaps the head file and the
  // whole parse.
  prefetch_images();
  // Server pages count as scripts, so a single one sets the flag even when the manifest has no
  // audio or video.
  bool scripts_or_media = asp_files_.get_count() > 0;
  for (uint32_t i = 0; i < media_types_.get_count(); ++i) {
    const std::string type = utf8(media_types_[i]);
    if (starts_with_nocase(type, "audio/") || starts_with_nocase(type, "video/"))
      scripts_or_media = true;
  }
  for (TavoGen* g : built_generators()) {
    g->has_scripts_or_media = scripts_or_media;
    g->package_path = package_path_;
    g->package_path.select_all();
    g->package_path_set = 1;
  }
  // A negative spine count is taken as 0, so that -1 with two server pages reports 2 and not 1.
  const int32_t spine = package_->count_spine_items();
  messages_.set_info(kInfoSpineCount,
                     static_cast<uint32_t>((spine > 0 ? spine : 0) + asp_files_.get_count()));
}

// Step 16: a generated "start" guide item that plays the spine's audio.
bool PackageBuildRun::audio_tour() {
  // Having nothing to do counts as success here: a start item that is already there, another
  // package type, no audio items, or none that resolve. Only a path that a generator refuses makes
  // the step fail.
  if (start_found_ || options_.package_type != 4) return true;
  CombStorage<OPFParser::SAudioTourItem> items;
  if (!package_->get_audio_tour(items) || items.get_count() == 0) return true;
  std::vector<std::pair<std::string, std::string>> entries;
  for (uint32_t i = 0; i < items.get_count(); ++i) {
    String path;
    if (!package_->resolve_href(items[i].href, path)) continue;  // 14211: left out
    for (TavoGen* g : built_generators()) {
      // The resolved form is dropped and only the success of the call matters; the script is given
      // the path as the package resolved it.
      String checked;
      if (!g->resolve_source_path(path, checked)) return false;
    }
    entries.emplace_back(utf8(path), utf8(items[i].title));
  }
  if (entries.empty()) return true;
  // The script is put together in UTF-8 and converted once as a whole, so the escaping above only
  // ever handles UTF-8 bytes.
  const String script = in_code_page(f_audio_tour_script(entries), code_page_);
  for (TavoGen* g : built_generators())
    g->add_guide_item(in_code_page(" ", code_page_), in_code_page("start", code_page_), String(),
                      script, code_page_);
  return true;
}

// Step 20.
bool PackageBuildRun::server_pages() {
  // Once ok is false it stays false. If version 7 fails on the first page, it still parses the
  // remaining pages, but version 8 is skipped for that page and for all later ones.
  bool ok = true;
  for (uint32_t i = 0; i < asp_files_.get_count(); ++i) {
    if (build7_ && !assembler7_->parse_file(asp_files_[i], code_page_, true, true, true, false, 0))
      ok = false;
    if (build8_ && ok &&
        !assembler8_->parse_file(asp_files_[i], code_page_, true, true, true, false, 0))
      ok = false;
  }
  return ok;
}

// Step 21.
void PackageBuildRun::add_media_list() {
  for (uint32_t i = 0; i < media_files_.get_count(); ++i)
    // Refusals are reported as warnings (an SVG item is no media record).
    (void)media_->add_audio_video(media_files_[i], media_types_[i], options_.convert_gif != 0);
}

// Step 22: both drug database items, or nothing.
bool PackageBuildRun::drug_databases() {
  struct Item {
    const char* type = "";
    uint32_t node = XmlParser::kNoNode;
    String href;
    String path;
    String merge;
    // 0 means no merge attribute, 1 merge-into and 2 merge-into-key; merge holds the attribute's
    // value for the last two.
    int32_t mode = 0;
  };
  Item items[2];
  items[0].type = "qlv-special-medicinteract-definitions";
  items[1].type = "qlv-special-medicinteract-interactions";
  // Both items have to be found before anything else is read. A package with only one of them, or
  // with an empty href, is treated as having none, which is no error.
  for (Item& item : items) {
    String media_type;
    item.node = package_->find_item_by_type(from_utf8(item.type), media_type, item.href);
    if (item.node == XmlParser::kNoNode || item.href.is_empty()) return true;
  }
  for (Item& item : items) {
    // The key form is asked for first and wins when an item carries both attributes.
    if (package_->find_attribute(item.node, from_utf8("merge-into-key"), item.merge, true))
      item.mode = 2;
    else if (package_->find_attribute(item.node, from_utf8("merge-into"), item.merge, true))
      item.mode = 1;
    if (!package_->resolve_href(item.href, item.path)) return true;  // 14211 reported
  }
  // Generators are touched only after both items have resolved, so an early return above never
  // leaves one database added without its partner.
  for (TavoGen* g : built_generators())
    if (!g->add_interaction_database(items[0].path, items[0].merge, items[0].mode, items[1].path,
                                     items[1].merge, items[1].mode))
      return false;
  return true;
}

// Step 24.
void PackageBuildRun::navigation_paths() {
  // Created even when the package names no navigation file, so the member is set after this step
  // in every case.
  page_map_ = std::make_unique<PageMapBuilder>();
  String href;
  String path;
  // The toc goes to the generators and to the page map, the nav document only to the generators,
  // and the page-map file only to the page map. The path variable is shared by all three, so each
  // use is guarded by its own successful resolve.
  if (package_->get_toc_href(href) && package_->resolve_href(href, path)) {
    for (TavoGen* g : built_generators()) {
      g->ncx_path = path;
      g->ncx_path.select_all();
    }
    page_map_->add_page_list_file(FilenameString(path));
  }
  if (package_->get_nav_href(href) && package_->resolve_href(href, path)) {
    for (TavoGen* g : built_generators()) {
      g->nav_path = path;
      g->nav_path.select_all();
    }
  }
  if (package_->get_page_map_href(href) && package_->resolve_href(href, path))
    page_map_->add_page_list_file(FilenameString(path));
}

// Step 26.
bool PackageBuildRun::spine_resource() {
  // The order is fixed: the file must be written before add_media is given its path. The index
  // add_media returns is what both header items below are made from.
  if (!spine_->build() || !spine_->write(spine_path_)) return false;
  int32_t index = 0;
  if (!media_->add_media(spine_path_, String(), index, spine_->header(), true, false, 0, 0,
                         kSpineResourceRequestedKind, kSpineResourcePlaceholderKind))
    return false;
  if (build8_) {
    String uri;
    if (URIGenerator::generateEmbedURI(uri, static_cast<uint32_t>(index)) != 0) return false;
    uri.select_all();
    // The item is declared as 65001 below, so its text has to be UTF-8 whatever the book's code
    // page is.
    uri.convert(String::ENC_UTF8);
    uri.select_all();
    header_->add_text_item(uri, static_cast<EExtraHeaderDataType>(kExthSpineResourceUri), 65001);
  }
  if (build7_)
    header_->add_number_item(static_cast<uint32_t>(index),
                             static_cast<EExtraHeaderDataType>(kExthSpineResourceIndex));
  if (region_magnification_)
    header_->add_text_item(in_code_page("true", code_page_),
                           static_cast<EExtraHeaderDataType>(kExthRegionMagnification), code_page_);
  return true;
}
