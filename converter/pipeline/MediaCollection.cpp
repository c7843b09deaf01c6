/*
 * Numbers the media a book refers to and reuses an earlier item when a request matches one. The
 * public adders take the global lock and build an AddRequest, and add_media_locked asks find_item
 * for a match before it classifies the file and appends a new item. Two indexes, by_path_ and
 * last_placeholder_, mirror items_ and have to be updated with each append, or later lookups miss
 * the item. Messages go through report to the target given at construction. Temporary files
 * registered here are let past the book-folder test and are deleted by the destructor.
 */
#include "converter/pipeline/MediaCollection.h"

#include <mutex>

#include "SystemUnix/FileSystem.h"
#include "TavoFormat/MediaTypes.h"
#include "converter/pipeline/ImageUtils.h"
#include "converter/pipeline/MediaText.h"
#include "converter/pipeline/SourceAdder.h"
#include "converter/startup/ModuleObjects.h"
#include "converter/startup/Platform.h"

using namespace media_internal;

namespace {

constexpr int32_t kWarnNoPath = 14009;
constexpr int32_t kWarnMissing = 14010;
constexpr int32_t kWarnUnsupported = 14012;
constexpr int32_t kWarnNoCover = 14016;
constexpr int32_t kWarnCoverMissing = 14017;
constexpr int32_t kWarnCoverUnreadable = 14018;
constexpr int32_t kWarnCoverSmall = 14019;
constexpr int32_t kWarnOutsideBook = 14211;
constexpr int32_t kErrTooManyItems = 21005;

// Applied to both sides of the cover: 600 by 400 draws the small-cover warning, 500 by 500 does
// not.
constexpr uint32_t kCoverMinimum = 500;

using EType = EEmbeddedObjectType;

// An item's kind can change from a family such as 34 to a concrete type such as 38 once its image
// is written, so plain equality would miss an item already in the list. Either argument may be the
// family, hence the test in both directions.
bool compatible(int32_t a, int32_t b) {
  if (a == b) return true;
  auto one_way = [](int32_t family, int32_t other) {
    const EType t = static_cast<EType>(other);
    return (family == kMediaImage && MediaFileUtils::is_supported_image_type(t)) ||
           (family == kMediaVideo && MediaFileUtils::is_supported_video_type(t)) ||
           (family == kMediaAudio && MediaFileUtils::is_supported_audio_type(t));
  };
  return one_way(a, b) || one_way(b, a);
}

// A file counts as existing when its size can be read; the size itself is dropped.
bool file_exists(const String& path) {
  uint32_t size = 0;
  return f_get_file_size(path, size);
}

}  // namespace

MediaCollection::MediaCollection(Error* message_target, bool jpeg, SourceAdder* sources,
                                 bool enabled, bool keep_transparent_gif, bool keep_small_png)
    : jpeg_(jpeg),
      keep_transparent_gif_(keep_transparent_gif),
      keep_small_png_(keep_small_png),
      sources_(sources),
      enabled_(enabled),
      message_target_(message_target) {}

MediaCollection::~MediaCollection() {
  for (uint32_t i = 0; i < temp_files_.get_count(); ++i) f_discard_file(temp_files_[i]);
}

// An empty path is sent as kNoValue rather than registered as a name. Without a message target the
// message lands on the collection's own Error state.
void MediaCollection::report(int32_t code, const String& path, bool warning) {
  Error& target = message_target_ != nullptr ? *message_target_ : *this;
  const uint32_t id =
      path.is_empty() ? kNoValue : static_cast<uint32_t>(register_name(path, PERSIST_SHORT));
  if (warning)
    target.set_warning(code, id);
  else
    target.set_error(code, id);
}

// With no book folder set, or an empty path, nothing counts as outside. A temporary file passes
// only if add_temp_file was called with the same path beforehand.
bool MediaCollection::outside_book(const String& path) const {
  if (book_folder.is_empty() || path.is_empty()) return false;
  const std::string text = utf8(path);
  return temp_paths_.count(text) == 0 && !inside_folder(text, utf8(book_folder));
}

// Looks only at items sharing the folded path, in the order they were added, so the first hit is
// the oldest match. The candidate is filled in even when a match is found; the caller uses it only
// for a missing file.
int32_t MediaCollection::find_item(const AddRequest& request, int32_t& candidate) const {
  candidate = -1;
  const auto last = last_placeholder_.find(request.placeholder_kind);
  if (last != last_placeholder_.end()) candidate = static_cast<int32_t>(last->second);
  const auto same_path = by_path_.find(fold(utf8(request.path)));
  if (same_path == by_path_.end()) return -1;
  // Without bounds a request matches an item of any size; with 0 by 240 it matches only an item
  // stored with exactly 0 by 240.
  const bool bounded = request.width != 0 || request.height != 0;
  for (const uint32_t n : same_path->second) {
    const SMediaReference& item = items_[n];
    if (!compatible(static_cast<int32_t>(item.desc.kind), request.kind)) continue;
    if (item.jpeg != request.jpeg) continue;
    if (bounded && (item.width != request.width || item.height != request.height)) continue;
    // The ordered scan stops here: the placeholder candidate is the last
    // one before this item, which matters only when no item matches.
    return static_cast<int32_t>(n);
  }
  return -1;
}

bool MediaCollection::add_media(const String& path, const String& mime_type, int32_t& record,
                                const String& resource_text, bool warn, bool jpeg, uint32_t width,
                                uint32_t height, int32_t requested_kind, int32_t placeholder_kind) {
  std::lock_guard<std::recursive_mutex> lock(gMediaCollectionLock);
  const AddRequest request{path,   mime_type,      resource_text,    warn, jpeg, width,
                           height, requested_kind, placeholder_kind, false};
  return add_media_locked(request, record);
}

// The caller must hold gMediaCollectionLock. True can come with record -1, when a missing item
// that is not an image gets no placeholder, so callers have to check both.
bool MediaCollection::add_media_locked(const AddRequest& request, int32_t& record) {
  int32_t candidate = -1;
  const int32_t found = find_item(request, candidate);
  if (found >= 0) {
    record = static_cast<int32_t>(items_[static_cast<uint32_t>(found)].desc.record);
    return record != -1;
  }

  const String& path = request.path;
  bool missing = false;
  if (request.refused) {
    // The caller has already reported the refusal, so the file is not looked up and no second
    // warning is raised here.
    missing = true;
  } else if (request.placeholder_kind == kMediaUnsupported) {
    if (path.is_empty()) {
      report(kWarnNoPath, path, true);
      missing = true;
    } else if (!file_exists(path)) {
      report(kWarnMissing, path, true);
      missing = true;
    }
  }

  // Indexes run from 0 to 99998, so index plus 1 still fits in five digits. The test comes before
  // placeholder sharing, so a full list turns down even a request that would add nothing.
  if (items_.get_count() >= kMaxItems) {
    report(kErrTooManyItems, path, false);
    return false;
  }

  SMediaReference item;
  item.path = path;
  item.jpeg = request.jpeg;
  item.width = request.width;
  item.height = request.height;
  item.placeholder_kind = request.placeholder_kind;
  item.desc.record = next_record_;
  item.desc.record_plus_one = next_record_ + 1;
  item.keep_transparent_gif = keep_transparent_gif_;
  item.keep_small_png = keep_small_png_;

  const std::string mime = utf8(request.mime_type);
  const std::string extension = suffix_of(utf8(path));
  const String ext = from_utf8(extension);
  int32_t kind = kMediaUnsupported;
  const int32_t k = request.kind;
  // The MIME type outranks the requested kind: a request for audio with an image type becomes an
  // image. The extension is consulted only when the MIME type settles nothing, and then only
  // against the requested kind.
  if (starts_with_nocase(mime, "image/")) {
    kind = kMediaImage;
  } else if (!mime.empty() && MediaFileUtils::is_supported_audio_mime_type(request.mime_type)) {
    kind = kMediaAudio;
    item.mime_type = request.mime_type;
  } else if (!mime.empty() && MediaFileUtils::is_supported_video_mime_type(request.mime_type)) {
    kind = kMediaVideo;
    item.mime_type = request.mime_type;
  } else if (k == kMediaFont) {
    kind = kMediaFont;
    item.mime_type = request.mime_type;
  } else if (k == kMediaTextResource) {
    kind = kMediaTextResource;
    item.mime_type = request.mime_type;
    item.resource_text = request.resource_text;
  } else if (k == kMediaImage && MediaFileUtils::is_supported_image_extension(ext)) {
    kind = kMediaImage;
  } else if (k == kMediaAudio && MediaFileUtils::is_supported_audio_extension(ext)) {
    kind = kMediaAudio;
  } else if (k == kMediaVideo && MediaFileUtils::is_supported_video_extension(ext)) {
    kind = kMediaVideo;
  } else {
    missing = true;
  }
  item.placeholder = missing;
  item.desc.kind = static_cast<uint32_t>(kind);

  int32_t counted_kind = kind;
  if (k != kMediaImage && missing && request.placeholder_kind == kMediaUnsupported) {
    record = -1;
    return true;
  }
  // Missing files share one placeholder record per placeholder kind. The path is not entered in
  // by_path_, so asking for it again repeats the checks and their warnings.
  if (candidate >= 0 && missing) {
    record = static_cast<int32_t>(items_[static_cast<uint32_t>(candidate)].desc.record);
    // Counting the shared placeholder as an image keeps the check at the end from adding warning
    // 14012.
    counted_kind = kMediaImage;
  } else {
    record = static_cast<int32_t>(next_record_);
    const uint32_t n = items_.push(item);
    if (n == CombStorage<SMediaReference>::kNoIndex) {
      record = -1;
      return false;
    }
    // Advanced only after the push succeeds, so a failed push leaves no gap in the record numbers.
    ++next_record_;
    by_path_[fold(utf8(path))].push_back(n);
    if (item.placeholder) last_placeholder_[item.placeholder_kind] = n;
    if (sources_ != nullptr) sources_->add_media_info(path, record, kind, item.mime_type);
  }
  if (request.warn && counted_kind != kMediaImage && counted_kind != kMediaAudio &&
      counted_kind != kMediaVideo && counted_kind != kMediaTextResource && !path.is_empty())
    report(kWarnUnsupported, path, true);
  return true;
}

bool MediaCollection::add_cover(int32_t& cover, int32_t& thumbnail, bool& fake) {
  std::lock_guard<std::recursive_mutex> lock(gMediaCollectionLock);
  if (cover_path.is_empty()) {
    report(kWarnNoCover, String(), true);
    return false;
  }
  const std::string checked = utf8(cover_path);
  // The file is examined again only if the path has changed since the last check; the initial -1
  // forces the first one.
  if (cover_warning_ < 0 || checked != cover_checked_) {
    uint32_t width = 0;
    uint32_t height = 0;
    cover_warning_ = 0;
    if (!file_exists(cover_path))
      cover_warning_ = kWarnCoverMissing;
    else if (!f_get_image_size(cover_path, width, height))
      cover_warning_ = kWarnCoverUnreadable;
    else if (width < kCoverMinimum || height < kCoverMinimum)
      cover_warning_ = kWarnCoverSmall;
    cover_checked_ = checked;
  }
  // Raised on each call, even when the outcome comes from the earlier check. A warning does not
  // stop the cover from being added.
  if (cover_warning_ != 0) report(cover_warning_, cover_path, true);
  const String none;
  const bool refused = outside_book(cover_path);
  if (refused) report(kWarnOutsideBook, cover_path, true);
  // The full cover has to be requested before the thumbnail: it has no bounds, so it would
  // otherwise match the 240-high item. For a missing cover, the thumbnail request finds the
  // placeholder just used and both get the same record number.
  const AddRequest full{cover_path,        none,   none, true, true, 0, 0, kMediaImage,
                        kMediaUnsupported, refused};
  // cover and thumbnail stay -1 for an item refused (and reported).
  (void)add_media_locked(full, cover);
  const AddRequest thumb{
      cover_path,        none,   none, true, true, 0, kCoverThumbnailHeight, kMediaImage,
      kMediaUnsupported, refused};
  (void)add_media_locked(thumb, thumbnail);
  fake = utf8(cover_path).find(".fake.") != std::string::npos;
  return true;
}

bool MediaCollection::add_audio_video(const String& path, const String& mime_type, bool jpeg) {
  std::lock_guard<std::recursive_mutex> lock(gMediaCollectionLock);
  if (!enabled_) return true;
  if (outside_book(path)) {
    report(kWarnOutsideBook, path, true);
    return false;
  }
  if (!file_exists(path)) {
    report(kWarnMissing, path, true);
    return false;
  }
  const String svg(MimeTypes::IMAGE_SVG);
  // SVG is turned away without a message; further on, its image type would have made it an
  // ordinary image item.
  if (mime_type.c_compare(svg, false, false) == 0) return false;
  const std::string mime = fold(utf8(mime_type));
  // Types not listed below are requested as images, so they are accepted by an image MIME type or
  // extension.
  int32_t kind = kMediaImage;
  if (mime == "audio/mpeg")
    kind = kMediaAudio;
  else if (mime == "video/mp4" || mime == "video/mpeg" || mime == "video/h264" ||
           mime == "video/mp2p" || mime == "video/mp2t")
    kind = kMediaVideo;
  int32_t record = -1;
  const String none;
  const AddRequest request{path, mime_type,         none, false, jpeg, 0, 0,
                           kind, kMediaUnsupported, false};
  return add_media_locked(request, record);
}

// Returns a copy because the list may grow or change once the lock is released. An index past the
// end gives a default item, whose kind is 0.
SMediaReference MediaCollection::get_item(uint32_t n) {
  std::lock_guard<std::recursive_mutex> lock(gMediaCollectionLock);
  if (n >= items_.get_count()) return SMediaReference();
  return items_[n];
}

uint32_t MediaCollection::get_item_count() {
  std::lock_guard<std::recursive_mutex> lock(gMediaCollectionLock);
  return items_.get_count();
}

void MediaCollection::add_temp_file(const String& path) {
  std::lock_guard<std::recursive_mutex> lock(gMediaCollectionLock);
  if (path.is_empty()) return;
  String copy(path);
  copy.select_all();
  temp_files_.push(copy);
  temp_paths_.insert(utf8(copy));
}

bool MediaCollection::has_status(int32_t status) {
  std::lock_guard<std::recursive_mutex> lock(gMediaCollectionLock);
  for (uint32_t i = 0; i < items_.get_count(); ++i)
    if (items_[i].font_status == status) return true;
  return false;
}

// New items start at 3, so this stays false until some item's font status has been lowered;
// statuses 3, 3, 2 give true.
bool MediaCollection::has_status_at_most_2() {
  std::lock_guard<std::recursive_mutex> lock(gMediaCollectionLock);
  for (uint32_t i = 0; i < items_.get_count(); ++i)
    if (items_[i].font_status <= 2) return true;
  return false;
}
