// The media collection's version-7 side: media elements of the written
// text and the patch of their five-digit item numbers.
#include <cstdio>
#include <mutex>

#include "SystemUnix/RawFile.h"
#include "converter/generator/TavoGen.h"
#include "converter/pipeline/MediaCollection.h"
#include "converter/pipeline/MediaTag.h"
#include "converter/startup/ModuleObjects.h"

namespace {

constexpr int32_t kWarnOutsideBook = 14211;
constexpr int32_t kMediaAnchorKind = 258;

}  // namespace

// Registers the tag's file through add_media_locked and puts the resulting index in tag.item.
// False means that this call failed or the used-tag entry could not be stored. With the collection
// disabled it returns true and leaves tag.item as it was.
bool MediaCollection::resolve_media_tag(TavoGen* generator, MediaTag& tag,
                                        const String& current_file, int32_t placeholder_kind,
                                        bool record) {
  std::lock_guard<std::recursive_mutex> lock(gMediaCollectionLock);
  if (!enabled_) return true;
  const bool bounded = tag.has_bounds;
  const uint32_t width = bounded ? tag.width : 0;
  const uint32_t height = bounded ? tag.height : 0;
  // Bounds win over the collection's JPEG setting: a bounded tag passes its width and height with
  // jpeg false, an unbounded one passes 0, 0 and jpeg_.
  const bool jpeg = bounded ? false : jpeg_;
  const bool refused = outside_book(tag.file);
  if (refused) report(kWarnOutsideBook, tag.file, true);
  const String none;
  // A refused file is still requested, but without its path and with the last field set, so
  // add_media_locked decides what item, if any, the reference gets.
  const AddRequest request{
      refused ? none : tag.file, none,   none, true, jpeg, width, height, tag.kind,
      placeholder_kind,          refused};
  int32_t n = -1;
  if (!add_media_locked(request, n)) return false;
  tag.item = n;
  // MediaTransformer stops here: it passes record false and needs only the item.
  if (!record) return true;

  if (n != -1 && (tag.kind == kMediaAudio || tag.kind == kMediaVideo) && !tag.id.is_empty() &&
      generator != nullptr) {
    generator->media_anchor_flag_a = true;
    generator->media_anchor_flag_b = true;
    generator->media_anchor_file = current_file;
    String name(current_file);
    name.select_all();
    String hash("#");
    name.concat(hash);
    name.concat(tag.id);
    name.select_all();
    SAnchorRecord anchor;
    anchor.kind = kMediaAnchorKind;
    anchor.value = tag.absolute ? 1 : 0;
    anchor.start = n;
    anchor.end = n + 1;
    anchor.extra = 0;
    generator->add_anchor(name, anchor);
  }
  UsedMediaTag used;
  used.item = n;
  used.position = tag.position.offset;
  used.absolute = tag.absolute;
  used.skip = tag.skip;
  return used_tags_.push(used) != CombStorage<UsedMediaTag>::kNoIndex;
}

void MediaCollection::write_recindexes(RawFile& text, uint32_t return_offset,
                                       uint32_t base_offset) {
  std::lock_guard<std::recursive_mutex> lock(gMediaCollectionLock);
  for (uint32_t i = 0; i < used_tags_.get_count(); ++i) {
    const UsedMediaTag& used = used_tags_[i];
    if (used.skip || used.item < 0) continue;
    char digits[16];  // items stay below 99999: five digits are written
    // Numbers in the text count from 1: index 0 becomes 00001, index 41 becomes 00042. The width
    // has to stay five, as the digits overwrite a placeholder in place.
    std::snprintf(digits, sizeof digits, "%05d", used.item + 1);
    // A position that is not absolute counts from base_offset: 120 with base 1000 is written at
    // 1120.
    const uint32_t at = used.position + (used.absolute ? 0 : base_offset);
    text.Seek(static_cast<int32_t>(at), RAWFILE_SEEK_SET);
    text.Write(digits, 5);
  }
  text.Seek(static_cast<int32_t>(return_offset), RAWFILE_SEEK_SET);
}
