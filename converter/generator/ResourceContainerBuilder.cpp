// The resource containers (record sequence in ResourceContainerBuilder.h).
//
// "CONT" header record (big-endian):
//   0   4  magic "CONT"
//   4   4  hsize, the length of this record
//   8   2  version 1
//   10  2  numRecords: records of the container, this one and
//          "CONTBOUNDARY" included (N + 3)
//   12  4  encoding, the code page of the texts
//   16  4  resourceType 0 (images)
//   20  4  resourceRecordBase 1
//   24  4  numResourceRecords N
//   28  4  numRealResources, the "CRES" records
//   32  4  metaInfoRecordsBase N + 1 (the URI list)
//   36  4  numMetaInfoRecords 1
//   40  4  titleOffset
//   44  4  titleLen
//   48  .. EXTH block, zero-padded to a multiple of 4
//   ..     the title, then 2 to 5 zero bytes up to a multiple of 4
//   ..     2048 zero bytes
#include "converter/generator/ResourceContainerBuilder.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <future>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "Foundation/BookBytes.h"
#include "Foundation/PalmDatabase.h"
#include "SystemUnix/RawFile.h"
#include "TavoFormat/BrevelUri.h"
#include "TavoFormat/ExtraHeaderData.h"
#include "converter/generator/HeaderCollection.h"
#include "converter/pipeline/ImageConvertMemo.h"
#include "converter/pipeline/ImageDecodeMemo.h"
#include "converter/pipeline/ImageUtils.h"
#include "converter/startup/BuildInfo.h"
#include "converter/startup/Platform.h"
#include "platform/imagekit/Image.h"

namespace {

// Index given to NewRecord to put a record at the end. append keeps the count at or below 0xFFFF,
// so the highest record number is 0xFFFE and cannot be mistaken for this marker.
constexpr uint16_t kAppend = 0xFFFF;
constexpr uint32_t kHeaderSize = 48;
constexpr uint32_t kHeaderTail = 2048;
constexpr uint32_t kCresHeader = 12;
constexpr uint8_t kPlaceholder[4] = {0xA0, 0xA0, 0xA0, 0xA0};
constexpr uint8_t kEndOfFile[4] = {0xE9, 0x8E, 0x0D, 0x0A};
constexpr char kContainerBoundary[] = "CONTBOUNDARY";
constexpr uint32_t kExthAssetType = 543;
constexpr uint32_t kExthContainerMime = 539;
constexpr uint32_t kExthFidelity = 538;
constexpr uint32_t kExthContainerId = 542;
// Container record counts and first_record are stored in 16 bits, so the whole work database has
// to stay within this count.
constexpr uint32_t kMaxRecords = 0xFFFF;

// Rounds up to a multiple of 4: 13 gives 16, and 16 stays 16.
uint32_t pad4(uint32_t n) {
  return (n + 3) & ~3u;
}

// A String of ASCII or UTF-8 text in code_page.
String text_in(const std::string& text, int32_t code_page) {
  String out;
  out.copy(text.data(), static_cast<uint32_t>(text.size()), String::ENC_UTF8);
  // The text arrives as UTF-8, so a code page of 65001, or one that is zero or negative, leaves it
  // unconverted.
  if (code_page > 0 && code_page != String::ENC_UTF8) out.convert(code_page);
  out.select_all();
  return out;
}

}  // namespace

// Writes one container into the builder's work database.
class ResourceContainerWriter {
 public:
  // One writer makes one container: write does not reset real_count_, placeholder_count_ or
  // uri_list_. The builder is held by reference and has to outlive the writer.
  ResourceContainerWriter(ResourceContainerBuilder& builder, int32_t width, int32_t height)
      : builder_(builder), width_(width), height_(height) {}

  // 0 written; 1 failed (the records written so far stay).
  uint32_t write();

 private:
  // kTooSmall is a normal outcome that leads to a placeholder record, while kFailed ends the
  // container.
  enum EConversion { kConverted, kTooSmall, kFailed };

  // padded is the length of the record and must not be less than size; the bytes between the two
  // are zeros.
  bool append(const uint8_t* bytes, uint32_t size, uint32_t padded);
  // Runs on several threads at once. Of the shared state it reads width_, height_ and the
  // builder's size_limit_ and no_downscaling_, none of which write changes meanwhile. Keep it free
  // of writes to members.
  EConversion convert(const IdxMediaPair& resource, std::vector<uint8_t>& bytes, int32_t& type);
  // What convert gives for a resource.
  struct Converted {
    EConversion result = kFailed;
    std::vector<uint8_t> bytes;
    int32_t type = 0;
  };
  // Resources converted ahead of the one being written.
  static constexpr uint32_t kConvertAhead = 3;
  // convert on a thread of its own (or, without one, when taken).
  std::future<Converted> convert_later(const IdxMediaPair& resource);
  bool write_header();

  ResourceContainerBuilder& builder_;
  int32_t width_;
  int32_t height_;
  // Number of the header in the whole work database, whereas meta_base_ counts from the start of
  // the container.
  uint16_t header_record_ = 0;
  int32_t real_count_ = 0;
  // Records of this container alone, its header included.
  int32_t record_count_ = 0;
  int32_t meta_base_ = -1;
  int32_t meta_count_ = 1;
  int32_t placeholder_count_ = 0;
  // UTF-8 text that grows by one entry per "CRES" record and is converted to the builder's code
  // page when the list is stored.
  std::string uri_list_;
};

bool ResourceContainerWriter::append(const uint8_t* bytes, uint32_t size, uint32_t padded) {
  PalmDatabase& database = *builder_.database_;
  // Tested before the record is made, so a full database fails the container and no number
  // outgrows 16 bits.
  if (database.RecordsCount() >= kMaxRecords) return false;
  PalmRecord* record = database.NewRecord(kAppend, padded);
  uint8_t* out = record ? record->LockWrite(true) : nullptr;
  if (out) {
    if (size) std::memcpy(out, bytes, size);
    if (padded > size) std::memset(out + size, 0, padded - size);
    record->Unlock();
  }
  // The record is given back even when it could not be locked, and the flag then says that nothing
  // was put into it.
  if (record) database.ReleaseRecord(record, out != nullptr);
  return out != nullptr;
}

ResourceContainerWriter::EConversion ResourceContainerWriter::convert(const IdxMediaPair& resource,
                                                                      std::vector<uint8_t>& bytes,
                                                                      int32_t& type) {
  String path(resource.path);
  path.select_all();
  RawFile file;
  const char* name = path.to_char();
  if (!name || !file.Open(name, OPEN_READ, 0)) return kFailed;
  const uint32_t size = file.Size();
  file.Close();
  // The source file's size decides, before anything is read or decoded. A file of exactly
  // size_limit_ bytes still counts as too small; with a limit of 0 just an empty file does.
  if (size <= builder_.size_limit_) return kTooSmall;
  if (!f_read_image_file(path, bytes)) return kFailed;
  std::shared_ptr<const platform::Image> image;
  // An image that cannot be decoded is no failure yet: its file bytes go on unscaled to the
  // conversion below, which has the last word.
  if (f_decoded_image(bytes.data(), bytes.size(), image)) {
    const uint32_t w = image->GetWidth();
    const uint32_t h = image->GetHeight();
    const uint32_t max_w = static_cast<uint32_t>(width_);
    const uint32_t max_h = static_cast<uint32_t>(height_);
    // One side over the limit is enough to scale. Smaller images are not enlarged.
    if ((w > max_w || h > max_h) && !builder_.no_downscaling_) {
      // The smaller ratio makes both sides fit and keeps the proportions. A 4000x2000 image for
      // 1000x1000 has the ratios 0.5 and 0.25; s is 0.25 and the result 1000x500.
      const double s = std::min(static_cast<double>(max_h) / h, static_cast<double>(max_w) / w);
      // A side never shrinks below one pixel.
      const uint32_t new_w = std::max<uint32_t>(1, static_cast<uint32_t>(s * w));
      // For a 10000x2 image and a limit of 1000x1000, s is 0.1 and the height would truncate to 0.
      const uint32_t new_h = std::max<uint32_t>(1, static_cast<uint32_t>(s * h));
      platform::Image scaled;
      if (image->ResampledCopy(new_w, new_h, 0, scaled)) {
        scaled.SetJpegQuality(ResourceContainerBuilder::kStartingQuality);
        std::vector<uint8_t> encoded;
        // The result replaces bytes only after a successful Encode. If resampling or encoding
        // fails, the conversion goes on with the file's own bytes at their full size.
        if (scaled.Encode(encoded, scaled.GetType())) bytes.swap(encoded);
      }
    }
  }
  // The containers' own qualities, handed to this conversion alone: the
  // book's setting stays as it is for the other version's thread.
  ImageConvertSettings settings;
  settings.limit = ResourceContainerBuilder::kImageByteLimit;
  settings.jpeg = true;
  settings.keep_small_png = true;
  settings.keep_fitting_jpeg = true;
  settings.qualities = ImageQualities{ResourceContainerBuilder::kLowestQuality,
                                      ResourceContainerBuilder::kStartingQuality};
  ImageConvertResult converted;
  f_convert_image_memo(bytes, settings, converted);
  // bytes and type are overwritten before ok is tested, so a caller must look at the result first.
  bytes = std::move(converted.bytes);
  type = converted.type;
  if (!converted.ok) return kFailed;
  // write uses type as an index into two tables of five entries, so a type outside 1 to 4 has to
  // be refused here.
  return type >= 1 && type <= 4 && !bytes.empty() ? kConverted : kFailed;
}

std::future<ResourceContainerWriter::Converted> ResourceContainerWriter::convert_later(
    const IdxMediaPair& resource) {
  // A copy made here, so that the thread shares nothing with the list.
  auto work = [this, copy = resource] {
    Converted converted;
    converted.result = convert(copy, converted.bytes, converted.type);
    return converted;
  };
  try {
    // With launch::async, std::async throws system_error when no thread can be started. The
    // deferred form then runs the same work inside get, on the thread that calls write.
    return std::async(std::launch::async, work);
  } catch (const std::system_error&) {
    return std::async(std::launch::deferred, work);  // converted when taken
  }
}

// Reserves the header record, appends one record per resource number, then the URI list and the
// boundary, and fills in the header last, because its counts are known only then.
uint32_t ResourceContainerWriter::write() {
  constexpr uint32_t kFailure = ResourceContainerBuilder::kContainerFailed;
  // The sizes are checked here because convert casts them to unsigned, where a negative one would
  // turn into a huge limit.
  if (!builder_.database_ || width_ <= 0 || height_ <= 0 || !builder_.has_resources())
    return kFailure;
  PalmDatabase& database = *builder_.database_;
  header_record_ = database.RecordsCount();
  static constexpr uint8_t kEmptyHeader[8] = {};
  // Eight zero bytes hold the header's place in front of the resources; write_header resizes and
  // fills this record.
  if (!append(kEmptyHeader, 8, 8)) return kFailure;
  record_count_ = 1;
  // The lowest resource number not yet given a record. It has 64 bits so that adding 1 to the
  // largest int32_t cannot overflow.
  int64_t next = 0;
  // The next few resources are converted on threads of their own while
  // this one is written; each is taken in order.
  const uint32_t count = builder_.resources_.get_count();
  std::deque<std::future<Converted>> ahead;
  uint32_t launched = 0;
  for (uint32_t i = 0; i < count; ++i) {
    // The first round starts resources 0 to 3, and later rounds one more each while there are some
    // left. At most four conversions are therefore pending, and the front of the queue belongs to
    // resource i.
    for (; launched < count && launched <= i + kConvertAhead; ++launched)
      ahead.push_back(convert_later(builder_.resources_[launched]));
    // Waits for resource i even if a later one is ready, so the record order does not depend on
    // thread timing. The future is taken before the order test below, which keeps queue and list
    // in step when a resource is left out.
    Converted converted = ahead.front().get();
    ahead.pop_front();
    // The test below also leaves out negative numbers and repeats, so of two images with the same
    // number the first one stays.
    IdxMediaPair& resource = builder_.resources_[i];
    // Resources come in ascending numbers; one out of order would shift
    // every later number, so it is left out.
    if (resource.resource < next) continue;
    // Fills the gap up to this resource, so that resource r ends up in record r + 1 of the
    // container. With resources 0 and 3, record 1 holds the first image, 2 and 3 are placeholders,
    // and 4 holds the second.
    for (; next < resource.resource; ++next, ++placeholder_count_)
      if (!append(kPlaceholder, 4, 4)) return kFailure;
    std::vector<uint8_t>& bytes = converted.bytes;
    const int32_t type = converted.type;
    const EConversion result = converted.result;
    // One failed image gives up the whole container. A too small one passes this test, as convert
    // left its bytes empty.
    if (result == kFailed || bytes.size() > ResourceContainerBuilder::kImageByteLimit)
      return kFailure;
    if (result == kTooSmall) {
      if (!append(kPlaceholder, 4, 4)) return kFailure;
      ++placeholder_count_;
    } else {
      // Both tables are indexed by the conversion's type; convert lets 1 to 4 through.
      static constexpr const char* kMime[] = {"", "image/bmp", "image/gif", "image/jpg",
                                              "image/png"};
      // From the conversion's type to the one in the "CRES" record: a JPEG is 3 there and 0 here,
      // a PNG 4 there and 2 here.
      static constexpr uint32_t kCresType[] = {0, 3, 1, 0, 2};
      // This changes the builder's own list while conversions may be running; they work on copies
      // taken by convert_later on this thread.
      resource.mime = String(kMime[type], String::ENC_UTF8);
      std::vector<uint8_t> record(kCresHeader + bytes.size());
      std::memcpy(record.data(), "CRES", 4);
      BookBytes::put32(record.data() + 4, kCresType[type]);
      BookBytes::put32(record.data() + 8, kCresHeader);
      std::memcpy(record.data() + kCresHeader, bytes.data(), bytes.size());
      const uint32_t size = static_cast<uint32_t>(record.size());
      // An image of 1001 bytes makes 1013 with its header, and the record becomes 1016 long.
      if (!append(record.data(), size, pad4(size))) return kFailure;
      ++real_count_;
      String uri;
      // The URI carries the resource number itself, not the record number, which is one higher.
      // Both URIGenerator calls answer 0 on success.
      if (URIGenerator::generateEmbedURI(uri, static_cast<uint32_t>(resource.resource)) != 0)
        return kFailure;
      if (resource.mime.nb_bytes() > 0 && URIGenerator::addMimeType(uri, resource.mime) != 0)
        return kFailure;
      // The MIME type was added after the URI was made, so the selection is set to the whole text
      // before its bytes are taken.
      uri.select_all();
      uri_list_.append(reinterpret_cast<const char*>(uri.to_bytes()), uri.nb_bytes());
      uri_list_ += '|';
    }
    next = int64_t{resource.resource} + 1;
  }
  // Header plus resource records, which is also the number of the next record, the URI list.
  record_count_ += real_count_ + placeholder_count_;
  // A container of placeholders alone counts as failed.
  if (real_count_ == 0) return kFailure;
  const String uris = text_in(uri_list_, builder_.code_page_);
  // With four resource numbers, record_count_ is 5 here: the URI list becomes record 5, the
  // boundary record 6, and the total 7.
  meta_base_ = record_count_;
  meta_count_ = 1;
  if (!append(uris.to_bytes(), uris.nb_bytes(), uris.nb_bytes()) ||
      !append(reinterpret_cast<const uint8_t*>(kContainerBoundary), 12, 12))
    return kFailure;
  record_count_ += 2;
  return write_header() ? 0 : kFailure;
}

// Works out the size of the header from the EXTH block and the title, resizes the reserved record
// and fills it. It needs the final counts, so it comes after the other records of the container.
bool ResourceContainerWriter::write_header() {
  const int32_t code_page = builder_.code_page_;
  const std::string fidelity = std::to_string(width_) + "x" + std::to_string(height_);
  uint32_t creator = 0;
  uint32_t major = 0;
  uint32_t minor = 0;
  String build;
  f_get_creator_version(creator, major, minor, build);
  build.select_all();
  if (code_page > 0 && code_page != String::ENC_UTF8) build.convert(code_page);
  ExtraHeaderDataHelper items;
  // The chain stops at the first item that cannot be added, and the header is then not written.
  const bool added =
      items.add_ulint(EXTH_COUNT_125, static_cast<uint32_t>(real_count_), true) &&
      items.add_ulint(EXTH_CREATOR_PROGRAM, creator, true) &&
      items.add_ulint(EXTH_CREATOR_MAJOR, major, true) &&
      items.add_ulint(EXTH_CREATOR_MINOR, minor, true) &&
      items.add_string(EXTH_BUILD_LABEL, build, true) &&
      items.add_ulint(EXTH_NUMBER_207, 0, true) &&
      items.add_string(kExthContainerMime, text_in("application/image", code_page), true) &&
      items.add_string(kExthFidelity, text_in(fidelity, String::ENC_UTF8), true) &&
      items.add_string(kExthContainerId, builder_.container_id_, true) &&
      items.add_string(kExthAssetType, text_in("HD_CONTAINER", String::ENC_UTF8), true);
  if (!added) return false;
  uint32_t block_size = 0;
  const uint8_t* block = items.build(block_size);
  if (!block) return false;
  const String& title = builder_.title_;
  const uint32_t title_length = title.nb_bytes();
  const uint32_t title_offset = kHeaderSize + pad4(block_size);
  // At least two zero bytes follow the title, then as many as alignment needs: a title of 6 bytes
  // takes 8, and one of 7 takes 12.
  const uint32_t title_end = title_length + 2 + (4 - (title_length + 2) % 4) % 4;
  // Summed in 64 bits, so that the limit is tested before the size is narrowed to 32.
  const uint64_t total = uint64_t{title_offset} + title_end + kHeaderTail;
  if (total > 0xFFFFFF) return false;
  const uint32_t size = static_cast<uint32_t>(total);
  PalmDatabase& database = *builder_.database_;
  // The records since the header were appended behind it, so its number still holds.
  if (!database.ResizeRecord(header_record_, size)) return false;
  PalmRecord* record = database.GetRecord(header_record_, true);
  uint8_t* out = record ? record->LockWrite(true) : nullptr;
  if (!out) {
    if (record) database.ReleaseRecord(record, false);
    return false;
  }
  // Clears the record first: the padding, the bytes after the title and the tail are not written
  // again below.
  std::memset(out, 0, size);
  std::memcpy(out + kHeaderSize, block, block_size);
  if (title_length) std::memcpy(out + title_offset, title.to_bytes(), title_length);
  // Takes off the header, the URI list and the boundary: 7 records leave 4 resource numbers.
  const int32_t n = record_count_ - 3;
  std::memcpy(out, "CONT", 4);
  BookBytes::put32(out + 4, size);
  BookBytes::put16(out + 8, 1);
  // The cast loses nothing, since append keeps the whole database within 0xFFFF records.
  BookBytes::put16(out + 10, static_cast<uint16_t>(record_count_));
  BookBytes::put32(out + 12, static_cast<uint32_t>(code_page));
  BookBytes::put32(out + 16, 0);
  BookBytes::put32(out + 20, 1);
  BookBytes::put32(out + 24, static_cast<uint32_t>(n));
  BookBytes::put32(out + 28, static_cast<uint32_t>(real_count_));
  BookBytes::put32(out + 32, static_cast<uint32_t>(meta_base_));
  BookBytes::put32(out + 36, static_cast<uint32_t>(meta_count_));
  BookBytes::put32(out + 40, title_offset);
  BookBytes::put32(out + 44, title_length);
  record->Unlock();
  database.ReleaseRecord(record, true);
  return true;
}

// ---- The builder ----------------------------------------------------------------------------

ResourceContainerBuilder::ResourceContainerBuilder() {
  title_.set_encoding(String::ENC_UTF8);
  // The work file is a new private file of its own, made for it (no folder:
  // removing a folder costs the disk more than removing a file). It is
  // copied into the book and removed: its save does not wait for the disk.
  if (!f_make_temporary_tavo_name(work_path_, false)) {
    // An empty path tells the destructor that there is no file to remove.
    work_path_.empty();
    return;
  }
  if (!work_path_.to_char()) {
    // The file exists by now, so it has to be removed before its path is forgotten.
    f_discard_file(work_path_);
    work_path_.empty();
    return;
  }
  work_path_.select_all();
  // A null result is not reported here; write tests database_ and fails the container.
  database_ =
      PalmDatabase::access_database(work_path_.to_char(), OPEN_NEW_FILE | OPEN_WORK_FILE,
                                    f_four_char_code("CONT"), f_four_char_code("TEMP"), nullptr);
}

ResourceContainerBuilder::~ResourceContainerBuilder() {
  if (database_) database_->dont_save();
  // The database is closed before its file is removed. The path from get_output is therefore good
  // only while the builder lives.
  database_.reset();
  if (work_path_.nb_bytes()) f_discard_file(work_path_);
}

bool ResourceContainerBuilder::add_resolution(int32_t width, int32_t height) {
  // The sizes are taken unchecked; one that is not positive makes its container fail in build.
  resolutionParam* resolution = resolutions_.new_top();
  if (!resolution) return false;
  *resolution = resolutionParam{width, height, 0, 0};
  return true;
}

// Mirrors the size test in convert: a side equal to the limit fits. Without resolutions the answer
// is true.
bool ResourceContainerBuilder::takes_unscaled(uint32_t width, uint32_t height) const {
  for (uint32_t i = 0; i < resolutions_.get_count(); ++i) {
    const resolutionParam& r = resolutions_[i];
    if (r.width <= 0 || r.height <= 0 || width > static_cast<uint32_t>(r.width) ||
        height > static_cast<uint32_t>(r.height))
      return false;
  }
  return true;
}

bool ResourceContainerBuilder::add_resource(int32_t resource, const String& path,
                                            const String& mime) {
  // A number below -1 is accepted here, but write leaves it out.
  if (resource == -1 || path.nb_bytes() == 0) return false;
  IdxMediaPair pair;
  pair.resource = resource;
  pair.path.copy(path);
  pair.path.select_all();
  pair.mime.copy(mime);
  pair.mime.select_all();
  return resources_.push(pair) != CombTable::kNoIndex;
}

void ResourceContainerBuilder::set_parameters(HeaderCollection* header, const String& container_id,
                                              uint16_t, uint16_t, uint16_t, int32_t code_page,
                                              bool no_downscaling, uint32_t size_limit) {
  // Without a header the title set earlier stays.
  if (header) set_title(header->get_title());
  container_id_.copy(container_id);
  container_id_.select_all();
  // Unlike the code page, the two settings below are replaced by each call. Call this before
  // build, which reads them while it converts images and texts.
  if (code_page != -1) code_page_ = code_page;
  no_downscaling_ = no_downscaling ? 1 : 0;
  size_limit_ = size_limit;
}

void ResourceContainerBuilder::set_title(const String& title) {
  title_.copy(title);
  title_.select_all();
}

// Runs one writer per resolution and stops at the first failure. Call it once: success closes the
// database, and a second call would find none to write to.
uint32_t ResourceContainerBuilder::build() {
  if (!has_resources()) return kNoResources;
  std::string info;
  uint32_t result = kBuilt;
  for (uint32_t i = 0; i < resolutions_.get_count(); ++i) {
    resolutionParam& resolution = resolutions_[i];
    // Taken before the writer adds anything, so it is the number of the header to come. Without a
    // database it is 0, and the writer then fails.
    const uint32_t first = database_ ? database_->RecordsCount() : 0;
    // Two containers of 7 records each might give "1920x1080:0-6|1280x800:7-13|". A container that
    // fails leaves its entry without the last number.
    info += std::to_string(resolution.width) + "x" + std::to_string(resolution.height) + ":" +
            std::to_string(first);
    ResourceContainerWriter writer(*this, resolution.width, resolution.height);
    result = writer.write();
    if (result != kBuilt) break;
    resolution.written = 1;
    resolution.first_record = static_cast<uint16_t>(first);
    info += "-" + std::to_string(database_->RecordsCount() - 1) + "|";
  }
  // Set before the result is looked at, so get_output also has the text of a failed build.
  containers_info_ = text_in(info, code_page_);
  if (result != kBuilt) {
    // The database stays open and unsaved here; the destructor drops it.
    error_ = result;
    return result;
  }
  if (!database_ || database_->RecordsCount() >= kMaxRecords) {
    error_ = kContainerFailed;
    return error_;
  }
  PalmRecord* end = database_->NewRecord(kAppend, sizeof kEndOfFile);
  const bool ended = end && end->Write(0, kEndOfFile, sizeof kEndOfFile);
  if (end) database_->ReleaseRecord(end, ended);
  if (!ended || !database_->save()) {
    error_ = kContainerFailed;
    return error_;
  }
  // The file is complete after save, so the closing below must not write it again.
  database_->dont_save();
  database_.reset();
  error_ = kBuilt;
  return kBuilt;
}

void ResourceContainerBuilder::get_output(String& path, String& info) const {
  path.copy(work_path_);
  path.select_all();
  info.copy(containers_info_);
  info.select_all();
}
