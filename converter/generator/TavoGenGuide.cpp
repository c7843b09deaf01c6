// The version-8 guide: guide items resolved to text anchors or media items,
// then written as "$GUIDE" entries.
#include <vector>

#include "TavoFormat/MediaTypes.h"
#include "Unicode/Escaping.h"
#include "Unicode/FilenameString.h"
#include "converter/generator/IndexCollection.h"
#include "converter/generator/MemBuildIndex.h"
#include "converter/generator/TavoGen.h"
#include "converter/generator/TavoGenMessages.h"
#include "converter/pipeline/ImageUtils.h"
#include "converter/pipeline/LinkResolver.h"
#include "converter/pipeline/MediaCollection.h"
#include "converter/pipeline/MediaTag.h"

namespace {

// The low byte is the tag number and the high byte the count of values stored with it: 257 is 1 *
// 256 + 1, one value for tag 1, and 518 is 2 * 256 + 6, two values for tag 6.
constexpr uint32_t kTagTitle = 257;     // tag 1: string reference of the title
constexpr uint32_t kTagMime = 258;      // tag 2: string reference of the MIME type
constexpr uint32_t kTagMedia = 259;     // tag 3: media item number
constexpr uint32_t kTagPosition = 518;  // tag 6: fragment number and offset

// path made absolute against base unless it is already.
String absolute_path(const String& path, const String& base) {
  String out(path);
  out.select_all();
  out.convert(String::ENC_UTF8);
  out.select_all();
  if (!base.is_empty()) FilenameString::absolutize(out, base, false);
  out.select_all();
  return out;
}

}  // namespace

// Image targets are resolved one at a time against the media collection; the others are gathered
// and resolved in one call. owners maps a gathered link back to its guide item: for cover.jpg,
// toc.html and text.html the links are 0 and 1, owners is {1, 2}, and the anchor of link 1 goes to
// item 2.
void TavoGen::resolve_guide_items() {
  set_info(kInfoResolvingGuide);
  const String base = get_base_directory();
  CombStorage<HyperlinkTag> links;
  std::vector<size_t> owners;
  for (size_t i = 0; i < guide_items_.size(); ++i) {
    GuideItem& item = guide_items_[i];
    FilenameString target(item.link.file);
    target.select_all();
    if (f_is_image_extension(target)) {
      MediaTag tag;
      tag.kind = kMediaImage;
      String decoded;
      decoded.set_encoding(String::ENC_UTF8);
      String source(item.link.file);
      source.select_all();
      // A name that cannot be decoded is used as it was written.
      if (!f_url_string_code(source, decoded, false)) decoded = source;
      tag.file = absolute_path(decoded, base);
      item.media = true;
      // The position is not kept for the version-7 media patch (record
      // false): a guide item has no place in any text.
      item.media_item = -1;
      if (media_ != nullptr && media_->resolve_media_tag(this, tag, base, kMediaUnsupported, false))
        item.media_item = tag.item;
      continue;
    }
    item.media = false;
    HyperlinkTag link = item.link;
    link.file = absolute_path(item.link.file, base);
    // Keeps an anchor from an earlier resolve from passing as this one's result.
    link.anchor = nullptr;
    // A link that could not be stored gets no owner either, which keeps both lists in step.
    if (links.push(link) == CombTable::kNoIndex) continue;
    owners.push_back(i);
  }
  if (link_resolver_ == nullptr || owners.empty()) return;
  link_resolver_->resolve_hyperlinks(links);
  for (uint32_t k = 0; k < links.get_count() && k < owners.size(); ++k)
    guide_items_[owners[k]].link.anchor = links[k].anchor;
}

// Must run after resolve_guide_items, which decides between media and text and fills the anchors.
// Text items without an anchor are left out; an entry that cannot be added costs a warning and the
// loop goes on.
void TavoGen::write_guide_index() {
  if (guide_items_.empty() || !index_collection_) return;
  MemBuildIndex* guide = index_collection_->get_named_index(index_collection_->get_guide_index());
  if (guide == nullptr) return;
  const auto code_page = static_cast<String::EEncoding>(index_collection_->get_code_page());
  for (GuideItem& item : guide_items_) {
    if (!item.media && item.link.anchor == nullptr) continue;
    String label(item.type);
    label.select_all();
    // Labels are stored in the code page of the index, so the type is converted before its bytes
    // are taken.
    label.convert(code_page);
    label.select_all();
    int32_t entry = -1;
    if (!guide->add_label(label.get_buffer(), label.nb_bytes(), entry, false) || entry < 0) {
      set_warning(kWarnGuideNotAdded, f_message_name(item.type));
      continue;
    }
    // The entry holds a reference to the title, not its text; the MIME type below is stored the
    // same way.
    const uint32_t title = static_cast<uint32_t>(guide->add_cncx_text(item.title));
    f_store_tag_value(*guide, entry, &title, kTagTitle, *this);
    if (item.media) {
      FilenameString file(item.link.file);
      file.select_all();
      file.select_suffix(false);
      String extension(file);
      // The MIME type is derived from the file's extension, not from the media item.
      extension.crop();
      const String mime = MediaFileUtils::get_property_in_all_types(
          MediaFileUtils::get_enum_in_all_types(extension, false), true);
      const uint32_t reference = static_cast<uint32_t>(guide->add_cncx_text(mime));
      f_store_tag_value(*guide, entry, &reference, kTagMime, *this);
      const uint32_t number = static_cast<uint32_t>(item.media_item);
      f_store_tag_value(*guide, entry, &number, kTagMedia, *this);
    } else {
      // The anchor cannot be null here: text items without one were skipped at the top of the
      // loop.
      const Position& at = item.link.anchor->position;
      // Two values, fragment first and offset second, as the position tag's count requires.
      const uint32_t values[2] = {static_cast<uint32_t>(at.fragment),
                                  static_cast<uint32_t>(at.fragment_offset)};
      f_store_tag_value(*guide, entry, values, kTagPosition, *this);
    }
  }
}
