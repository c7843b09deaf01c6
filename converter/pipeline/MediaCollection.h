// The media of one conversion: images, audio, video, fonts and text
// resources that the content refers to, numbered in the order they are
// added, one media record each (built-in placeholders for missing files).
//
// One collection serves both container versions; every operation but the
// constructor and the destructor takes the process-wide media-collection
// lock (gMediaCollectionLock), so both parse threads and both build threads
// may call it at once. Fields that the driver writes before the workers
// start, and the data-URI tree, are used under that lock too.
//
// Messages go to the message target (a generator of the build).
// Ownership: made and destroyed by the build driver; it deletes the
// registered temporary files when destroyed. It keeps, not owns, the source
// packer and the message target.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Foundation/BinTree.h"
#include "Foundation/CombStorage.h"
#include "Foundation/Error.h"
#include "Unicode/String.h"
#include "converter/pipeline/DataUriHashNode.h"

class MediaTag;
class RawFile;
class SourceAdder;
class TavoAssembler;
class TavoGen;

// Media kinds of items: 33 unsupported or missing, 34 image, 35 audio,
// 36 video, 200 font, 231 text resource; after an image was written its
// kind holds the embedded-object type (37 GIF, 38 JPEG, 39 BMP, 51 PNG).
inline constexpr int32_t kMediaUnsupported = 33;
inline constexpr int32_t kMediaImage = 34;
inline constexpr int32_t kMediaAudio = 35;
inline constexpr int32_t kMediaVideo = 36;
inline constexpr int32_t kMediaFont = 200;
inline constexpr int32_t kMediaTextResource = 231;
// The height of the cover thumbnail (a JPEG, its width in proportion).
inline constexpr uint32_t kCoverThumbnailHeight = 240;

// The five words of an item's media entry: kind; a word starting at 0; the
// media record number; that number plus 1; the emitted flag.
struct SMediaEntryDesc {
  uint32_t kind = 0;
  uint32_t reserved = 0;
  uint32_t record = 0;
  uint32_t record_plus_one = 0;
  uint32_t emitted = 0;
};

// One version-7 reference to an item in the written text.
struct UsedMediaTag : public Error {
  int32_t item = -1;
  // The first of the five digit bytes in the text stream.
  uint32_t position = 0;
  // The position needs no base offset.
  bool absolute = false;
  // Not patched.
  bool skip = false;
};

// One media item.
struct SMediaReference {
  String path;
  // Its index in the item list; set when the item is emitted.
  uint32_t item = 0;
  // Images needing conversion become JPEG when set, GIF when clear.
  bool jpeg = true;
  // Scale the image to fit these (0: no bound).
  uint32_t width = 0;
  uint32_t height = 0;
  // The file is missing or unsupported: the record is a built-in
  // placeholder of placeholder_kind ('!' 33 image, '#' 35 audio, '$' 36
  // video).
  bool placeholder = false;
  String mime_type;
  int32_t placeholder_kind = kMediaUnsupported;
  SMediaEntryDesc desc;
  // Kind 231: the text of the resource record.
  String resource_text;
  // Passed to the image conversion: keep transparency as GIF, keep small
  // PNG images.
  bool keep_transparent_gif = false;
  bool keep_small_png = false;
  // 3 when made; the font writer sets 2 for a written font, 1 for a font
  // with CFF outlines.
  int32_t font_status = 3;
};

class MediaCollection : public Error {
 public:
  // message_target receives the collection's messages; jpeg is the default
  // of new items (the options' image flag); sources may be null; while
  // enabled is false, resolve_media_tag and add_audio_video do nothing and
  // succeed; the two conversion flags are the defaults of new items.
  MediaCollection(Error* message_target, bool jpeg, SourceAdder* sources, bool enabled,
                  bool keep_transparent_gif, bool keep_small_png);
  // Deletes every registered temporary file, then frees everything.
  ~MediaCollection() override;
  MediaCollection(const MediaCollection&) = delete;
  MediaCollection& operator=(const MediaCollection&) = delete;

  // Finds the item of the path (ASCII case ignored) with a compatible kind,
  // the same JPEG flag and, when a bound is given, the same bounds, or adds
  // one; record receives its record number. With placeholder_kind 33 a
  // missing path gives warning 14009 and a missing file 14010 (the item
  // becomes a placeholder); error 21005 beyond 99998 items (false).
  [[nodiscard]] bool add_media(const String& path, const String& mime_type, int32_t& record,
                               const String& resource_text, bool warn, bool jpeg, uint32_t width,
                               uint32_t height, int32_t requested_kind, int32_t placeholder_kind);
  // Adds the file that the tag names (placeholder_kind 33: it must be named
  // and exist; 35 and 36: the audio and video placeholders), stores the
  // item in the tag and, with record set, keeps the tag's position for
  // write_recindexes. An audio or video tag with an id also becomes an
  // anchor of the generator. False when refused.
  [[nodiscard]] bool resolve_media_tag(TavoGen* generator, MediaTag& tag,
                                       const String& current_file, int32_t placeholder_kind,
                                       bool record);
  // The cover and its thumbnail item numbers and whether the cover is a
  // made-up one (warnings 14016-14019); false when no cover is known.
  [[nodiscard]] bool add_cover(int32_t& cover, int32_t& thumbnail, bool& fake);
  // An audio or video file named in the package; warning 14010 when it is
  // missing.
  [[nodiscard]] bool add_audio_video(const String& path, const String& mime_type, bool jpeg);
  // A copy of item n.
  SMediaReference get_item(uint32_t n);
  uint32_t get_item_count();
  // A file to delete when the collection is destroyed (empty paths are
  // ignored).
  void add_temp_file(const String& path);
  // Version 7: the item number + 1 as five digits at every recorded tag
  // (plus base_offset unless absolute); then the file is positioned at
  // return_offset.
  void write_recindexes(RawFile& text, uint32_t return_offset, uint32_t base_offset);
  // Hands item n to the assembler (its record unless flag_a and flag_b are
  // both set), appends its five words to the assembler's media entries and
  // sets header flag 0x100 for audio, 0x200 for video.
  void emit_media(TavoAssembler& assembler, uint32_t n, int32_t image_size_limit_kb, bool emitted,
                  bool flag_a, bool flag_b);
  // True when some item's font status equals status.
  bool has_status(int32_t status);
  // True when some item's font status is 2 or less. (Also known as
  // has_status_above_2.)
  bool has_status_at_most_2();
  // 38, the embedded-object type of JPEG images.
  int32_t get_default_image_type() { return 38; }

  // Written by the driver before the workers start.
  // The cover image from the package's metadata.
  String cover_path;
  // The book is a fixed-layout book, and its image settings for that.
  uint8_t fixed_layout = 0;
  uint8_t fixed_layout_media = 0;
  // The book's folder: media paths outside it are refused (warning 14211),
  // but for the registered temporary files.
  String book_folder;
  // Set by cover-page suppression: the page removed from the spine.
  String removed_cover_page;
  // The book is in Japanese.
  bool japanese_book = false;

  // One file per data URI (see DataUriHashNode); use under the lock.
  BinTree<DataUriHashNode> data_uri_tree{8};

  // At most this many items (the version-7 patch writes five digits).
  static constexpr uint32_t kMaxItems = 99999;

 private:
  // The arguments of add_media; refused: the path lies outside the book
  // (a placeholder, without warnings 14009 and 14010).
  struct AddRequest {
    const String& path;
    const String& mime_type;
    const String& resource_text;
    bool warn;
    bool jpeg;
    uint32_t width;
    uint32_t height;
    int32_t kind;
    int32_t placeholder_kind;
    bool refused;
  };
  [[nodiscard]] bool add_media_locked(const AddRequest& request, int32_t& record);
  // Index of the first item matching the request, or -1; candidate receives
  // the last placeholder item of the requested placeholder kind.
  int32_t find_item(const AddRequest& request, int32_t& candidate) const;
  void report(int32_t code, const String& path, bool warning);
  bool outside_book(const String& path) const;

  CombStorage<SMediaReference> items_{6};
  bool jpeg_;
  bool keep_transparent_gif_;
  bool keep_small_png_;
  CombStorage<UsedMediaTag> used_tags_{6};
  uint32_t next_record_ = 0;
  SourceAdder* sources_;
  bool enabled_;
  Error* message_target_;
  CombStorage<String> temp_files_;
  // The same paths: the collection's own files are not the book's, so the
  // book-folder test lets them pass.
  std::unordered_set<std::string> temp_paths_;
  // Item numbers by path with ASCII letters folded, in item order: the
  // answers of the ordered scan without scanning every item.
  std::unordered_map<std::string, std::vector<uint32_t>> by_path_;
  // The last placeholder item of each placeholder kind.
  std::unordered_map<int32_t, uint32_t> last_placeholder_;
  // The outcome of the last cover check (its warning, 0 for none) and the
  // path it was made for: both versions of a build ask for the same cover,
  // whose file is read and decoded once. Guarded by gMediaCollectionLock.
  std::string cover_checked_;
  int32_t cover_warning_ = -1;  // -1: no check made yet
};
