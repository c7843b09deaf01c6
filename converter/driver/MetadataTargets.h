// What the metadata and guide steps of the package build write or ask
// outside the package reader: the two generators' settings, the media
// collection, the position map, the cover-page suppression, the random id
// and the landmarks of the navigation document. The package build binds
// the real objects; RecordingTargets records every call for the tests and
// for `bookdump exthplan`.
//
// Versions are 7 and 8. "Both generators" means both objects whether or
// not their version is built (the build always has two).
// Thread safety: used by the driver's thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "Unicode/String.h"

// One guide entry: the package's reference (script from its onclick) or a
// landmark (script empty; href as the navigation document writes it,
// relative to that document; "bodymatter" given as "text").
struct GuideEntry {
  String title;
  String href;
  String type;
  String script;
};

class MetadataTargets {
 public:
  // Texts stored in both generators.
  enum GeneratorText { kBookId, kTocHref, kTextHref };
  // Values of the media collection.
  enum MediaValue { kCoverPath, kFixedLayout, kFixedLayoutMedia, kRemovedCoverPage };
  // Kinds of the messages reported on the generators.
  enum MessageKind { kError, kWarning };
  // Results of read_landmarks.
  static constexpr int32_t kErrNavLoad = 24012;
  static constexpr int32_t kErrLandmarks = 23029;

  virtual ~MetadataTargets() = default;

  // ORs bits into both generators' flag word (8: a "start" reference;
  // 0x2000: replica view).
  virtual void add_flag_bits(uint32_t bits) = 0;
  // Stores a text in both generators.
  virtual void set_generator_text(GeneratorText field, const String& value) = 0;
  // The book's LCID as the version-8 generator's language.
  virtual void set_book_language(uint16_t lcid) = 0;
  // For a version being built: with dictionary, the input and output
  // LCIDs become its dictionary languages first; then its index collection
  // is replaced (code page, LCID, default lookup index and key).
  virtual void reset_indexes(int32_t version, int32_t code_page, uint16_t lcid,
                             const String& lookup_index, const String& lookup_key, bool dictionary,
                             uint16_t input_lcid, uint16_t output_lcid) = 0;
  // Adds a guide reference to a version's generator; warnings 14021 (empty
  // title) and 14022 (empty type) and false when it is not added.
  [[nodiscard]] virtual bool add_guide_item(int32_t version, const String& title,
                                            const String& type, const String& href,
                                            const String& script, int32_t code_page) = 0;
  // Reports a message on both generators.
  virtual void report(MessageKind kind, int32_t code) = 0;
  // Media collection: the cover path (a path), the fixed-layout flags ("1").
  virtual void set_media(MediaValue field, const String& value) = 0;
  // The cover path or the removed cover page; empty when not set.
  virtual String get_media(MediaValue field) = 0;
  // Makes the position map record fragment positions.
  virtual void track_fragments() = 0;
  // Removes an image-only cover page from the spine (recording it as the
  // media collection's removed cover page).
  virtual void suppress_cover_page(const String& cover_page, bool not_fixed_layout,
                                   const String& text_page, bool preload) = 0;
  // Random identifier of length characters of 0-9, A-Z, a-z; false when
  // it could not be made.
  [[nodiscard]] virtual bool make_random_id(String& out, int32_t code_page, uint32_t length) = 0;
  // Reads the landmarks of the navigation document at nav_path into out
  // (empty when it has none): 0, kErrNavLoad when the document cannot be
  // loaded, kErrLandmarks when its landmarks cannot be built. The reader
  // reports the document's departures (warnings 30005 to 30014); the
  // caller reports the error.
  [[nodiscard]] virtual int32_t read_landmarks(const String& nav_path, int32_t code_page,
                                               std::vector<GuideEntry>& out) = 0;
};
