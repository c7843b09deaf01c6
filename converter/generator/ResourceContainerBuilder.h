// The resource containers of a book: for every requested screen resolution
// one self-describing group of records holding the book's larger images
// again, scaled down to fit that resolution, at their own resource numbers.
// All containers go into one work database (suffix ".mhdm", creator "CONT",
// type "TEMP") that the two-version driver appends to the book behind a
// "BOUNDARY" record (f_append_resource_container).
//
// Calling order: construct (the work database is created at once),
// add_resolution, add_resource while the media are written (ascending
// resource numbers), set_parameters, build once, get_output. The builder
// belongs to one build and is used by that build's thread only.
//
// Failure: nothing here raises a message. build answers an error code
// (0 success, 1 a container failed, 2 no resources; get_error keeps it,
// 10 before any build); a failed build leaves the book without HD images.
// The destructor removes the work file in every case.
//
// Work database, containers one after the other in resolution order, then
// the end-of-file record E9 8E 0D 0A. One container (N = last resource
// number offered + 1):
//   record 0        "CONT" header record (ResourceContainerWriter)
//   records 1 .. N  per resource number: a "CRES" record, or the 4-byte
//                   placeholder A0 A0 A0 A0
//   record N + 1    the URI list: "brevel:embed:XXXX?mime=TYPE|" per CRES
//   record N + 2    "CONTBOUNDARY" (12 bytes)
//
// "CRES" record (big-endian):
//   0   4  "CRES"
//   4   4  image type (0 JPEG, 1 GIF, 2 PNG, 3 BMP)
//   8   4  12, the header length
//   12  .. image bytes, zero-padded to a multiple of 4
#pragma once

#include <cstdint>
#include <memory>

#include "Foundation/CombStorage.h"
#include "Unicode/String.h"

class HeaderCollection;
class PalmDatabase;

// One image offered to the containers.
struct IdxMediaPair {
  // The item's number in the book's media collection (its resource
  // number, 0-based).
  int32_t resource = -1;
  String path;
  // Replaced by the converted image's MIME text when written.
  String mime;
};

// One requested resolution.
struct resolutionParam {
  int32_t width = 0;
  int32_t height = 0;
  // Set once its container was written.
  uint8_t written = 0;
  // The number of its "CONT" record in the work database.
  uint16_t first_record = 0;
};

class ResourceContainerBuilder {
 public:
  // Error codes of build.
  static constexpr uint32_t kBuilt = 0;
  static constexpr uint32_t kContainerFailed = 1;
  static constexpr uint32_t kNoResources = 2;
  static constexpr uint32_t kNotBuilt = 10;
  // Largest converted image, in bytes.
  static constexpr uint32_t kImageByteLimit = 5242880;
  // JPEG qualities of the recompression: from 100 down to 75.
  static constexpr int32_t kStartingQuality = 100;
  static constexpr int32_t kLowestQuality = 75;

  // Empty lists, code page 65001, error 10; creates the empty work
  // database "resources.mhdm" in a private temporary folder made for it
  // (the builder has no database when that fails, and every container
  // fails).
  ResourceContainerBuilder();
  // Closes the work database when still open and removes the work file
  // and its folder.
  ~ResourceContainerBuilder();
  ResourceContainerBuilder(const ResourceContainerBuilder&) = delete;
  ResourceContainerBuilder& operator=(const ResourceContainerBuilder&) = delete;

  // Appends a resolution (width by height pixels); false when out of
  // memory.
  [[nodiscard]] bool add_resolution(int32_t width, int32_t height);
  // Appends an image; false, and nothing added, when resource is -1, the
  // path is empty or memory runs out.
  [[nodiscard]] bool add_resource(int32_t resource, const String& path, const String& mime);
  bool has_resources() const { return resources_.get_count() > 0; }
  uint32_t get_resolution_count() const { return resolutions_.get_count(); }
  // Whether an image of these sides fits every resolution, so that each
  // container converts the file's own bytes (no_downscaling aside).
  bool takes_unscaled(uint32_t width, uint32_t height) const;

  // Takes the title from header; container_id becomes EXTH 542 of every
  // container; code_page -1 keeps the current one (65001); no_downscaling
  // keeps images at their size (fixed-layout books); images whose source
  // file is at most size_limit bytes stay out of the containers. The
  // language ids are not used.
  void set_parameters(HeaderCollection* header, const String& container_id, uint16_t language,
                      uint16_t input_language, uint16_t output_language, int32_t code_page,
                      bool no_downscaling, uint32_t size_limit);
  // The same without a header collection: the container title as given.
  void set_title(const String& title);

  // Writes every container into the work database, ends it with the
  // end-of-file record and closes it. 0 on success; 2 when no resource was
  // added (nothing written); 1 when a container failed (an image could not
  // be converted, or none was large enough) or the end record could not be
  // added.
  [[nodiscard]] uint32_t build();
  uint32_t get_error() const { return error_; }
  // The work path and the containers info string ("WxH:first-last|" per
  // container, in the builder's code page).
  void get_output(String& path, String& info) const;

 private:
  friend class ResourceContainerWriter;

  CombStorage<IdxMediaPair> resources_;
  CombStorage<resolutionParam> resolutions_;
  String containers_info_;
  std::unique_ptr<PalmDatabase> database_;
  String work_path_;
  int32_t code_page_ = 65001;
  String title_;
  String container_id_;
  uint32_t error_ = kNotBuilt;
  uint8_t no_downscaling_ = 0;
  uint32_t size_limit_ = 0;
};
