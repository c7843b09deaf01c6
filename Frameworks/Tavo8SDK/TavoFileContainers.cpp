// TavoFile: resource containers. A combined file lists its containers in
// EXTH 536 (resource i of a container is record base + 1 + i of the file);
// a plain book links container files, each a record database whose record
// 0 is the header record ("CONT", 44 header bytes, an EXTH block):
//
//   offset  size  field
//   10      u16   number of resources
//   32      u32   first metainfo record, counted from the header record
//   36      u32   number of metainfo records
//   EXTH 538      the container's id text;  EXTH 542  a number that must
//                 equal the book's own EXTH 542
//
// Resource records of a container: "CRES", u32 resource type at 4 (0
// jpg, 1 gif, 2 png, 3 bmp), u32 header length at 8, then the payload (a
// resource record of the book's kinds). Metainfo records hold UTF-8 text,
// a "|"-separated list whose "brevel" parts are the resources' URIs.
#include <cstring>

#include "Foundation/BookBytes.h"
#include "TavoFormat/BrevelUri.h"
#include "TavoFormat/ExtraHeaderData.h"
#include "tavo8sdk/ErrorCodes.h"
#include "tavo8sdk/Resource.h"
#include "tavo8sdk/TavoFile.h"

namespace Tavo8SDK {

namespace {

constexpr uint32_t kExthContainerId = 538;
constexpr uint32_t kExthBookKey = 542;
// A resource record must be longer than this: the "CRES" tag, the type at 4 and the header length
// at 8 fill bytes 0 to 11, so 12 bytes is the least that can be parsed.
constexpr uint32_t kMinimalResourceRecord = 11;

// Ignores ASCII case and never reads past n: "BREVELx" passes, "brev" fails at the length test.
// The text needs no closing zero, as the caller passes a slice of a longer buffer.
bool starts_with_brevel(const char* text, size_t n) {
  static const char kWord[] = "brevel";
  if (n < sizeof kWord - 1) return false;
  for (size_t i = 0; i < sizeof kWord - 1; ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kWord[i]) return false;
  }
  return true;
}

}  // namespace

bool TavoFile::isResourceContainersPresent() {
  return resourceContainersPresent_;
}

// Makes one ResourceContainer per entry of containers_ and appends it. The walk stops at the first
// entry that fails, and the containers made before it stay in the vector.
int TavoFile::fetchResourceContainersInfo(std::vector<ManagedPtr<IResourceContainer>>& containers) {
  if (containers_.get_count() == 0) return SDK_NO_CONTAINERS;
  for (uint32_t i = 0; i < containers_.get_count(); ++i) {
    ManagedPtr<ResourceContainer> made;
    const int result = ResourceContainer::getInstance(made, containers_[i].id,
                                                      static_cast<uint32_t>(containers_[i].index));
    if (result != SDK_OK) return result;
    containers.push_back(ManagedPtr<IResourceContainer>(made));
  }
  return SDK_OK;
}

// Finds a container's record in either layout. In a combined file record is an absolute number in
// the book's own database; in a linked file it counts from the start of the container file, which
// entry.index picks from the store. A null result with failure still SDK_OK means that the record
// itself was not available, so callers look at both. The record must be released through the
// database left in from.
PalmRecord* TavoFile::getContainerRecord(const ContainerInfo& entry, uint32_t record,
                                         PalmDatabase*& from, int& failure) {
  from = nullptr;
  failure = SDK_OK;
  if (combined_) {
    from = database_.get();
    return getAbsoluteRecord(record);
  }
  PalmDatabase* database = nullptr;
  if (!containerStore_.getFromContainerStore(static_cast<uint32_t>(entry.index), database) ||
      !database) {
    failure = SDK_RESOURCE_NOT_FOUND;
    return nullptr;
  }
  from = database;
  // GetRecord takes 16 bits; without the test 65536 would be cut to 0 and answer the header
  // record.
  return record <= 0xFFFF ? database->GetRecord(static_cast<uint16_t>(record)) : nullptr;
}

// Joins the text of the container's metainfo records and appends each part that starts with
// "brevel" to uris. The container is looked up by its index field, not by its place in
// containers_. uris is touched only after all metainfo records were read, so an error leaves it as
// it was.
int TavoFile::fetchContainerResourceList(uint32_t containerId, std::vector<std::string>& uris) {
  if (containers_.get_count() == 0) {
    TAVO8_LOG(logger, LEVEL_ERROR, "fetchContainerResourceList",
              "There is no container associated with this book ");
    return SDK_NO_CONTAINERS;
  }
  if (containerId == 0xFFFFFFFFu) {
    TAVO8_LOG(logger, LEVEL_ERROR, "fetchContainerResourceList", "The container id is invalid ");
    return SDK_BAD_CONTAINER_ID;
  }
  const ContainerInfo* entry = nullptr;
  for (uint32_t i = 0; i < containers_.get_count() && !entry; ++i)
    if (static_cast<uint32_t>(containers_[i].index) == containerId) entry = &containers_[i];
  if (!entry) return SDK_BAD_CONTAINER_ID;

  const uint32_t base = static_cast<uint32_t>(entry->record_base);
  PalmDatabase* from = nullptr;
  int failure = SDK_OK;
  PalmRecord* header = getContainerRecord(*entry, base, from, failure);
  if (failure != SDK_OK) return failure;
  if (!header) {
    TAVO8_LOG(logger, LEVEL_ERROR, "fetchContainerResourceList",
              "Failed fetching resource container header record " << base);
    return SDK_RECORD_MISSING;
  }
  const BookBytes head(header->Lock(), header->GetSize());
  const uint32_t first = head.u32(32);
  const uint32_t count = head.u32(36);
  from->ReleaseRecord(header, false);

  String text;
  // The sum is made in 64 bits, so large header fields cannot wrap round to a small valid number;
  // anything above 0xFFFF counts as missing. With base 100, first 20 and count 3 the records read
  // are 120, 121 and 122.
  for (uint64_t k = 0; k < count; ++k) {
    const uint64_t number = uint64_t{base} + first + k;
    PalmRecord* record =
        number <= 0xFFFF ? getContainerRecord(*entry, static_cast<uint32_t>(number), from, failure)
                         : nullptr;
    if (!record) {
      TAVO8_LOG(logger, LEVEL_ERROR, "fetchContainerResourceList",
                "Failed fetching resource container metainfo record " << number);
      return SDK_RECORD_MISSING;
    }
    // The records go into one string before it is split, so a part that runs across a record
    // boundary stays whole.
    const bool added = text.concat(record->Lock(), record->GetSize(), String::ENC_UTF8);
    from->ReleaseRecord(record, false);
    if (!added) return SDK_NO_MEMORY;
  }
  const char* bytes = reinterpret_cast<const char*>(text.to_bytes());
  const size_t n = text.nb_bytes();
  size_t start = 0;
  // After a closing bar start equals n, which yields one last empty part; n > 0 keeps an empty
  // text out of the loop. In "brevelA|x|brevelB", 17 bytes, the parts are 0 to 7, 8 to 9 and 10 to
  // 17; the first and last are kept, and start becomes 18, which ends the loop.
  while (start <= n && n > 0) {
    const char* bar = static_cast<const char*>(std::memchr(bytes + start, '|', n - start));
    const size_t end = bar ? static_cast<size_t>(bar - bytes) : n;
    if (starts_with_brevel(bytes + start, end - start))
      uris.emplace_back(bytes + start, end - start);
    start = end + 1;
  }
  return SDK_OK;
}

// On entry data and length describe a whole "CRES" record; on success they describe the extracted
// payload, a separate buffer that the caller has to free. mimeType comes from the type field and
// may already be set when a later step fails.
int TavoFile::extractContainerResourceContent(unsigned char*& data, uint32_t& length,
                                              uint32_t record, UTF8EncodedString& mimeType) {
  const BookBytes bytes(data, length);
  if (!bytes.matches(0, "CRES", 4)) return SDK_RESOURCE_NOT_FOUND;
  String mime;
  if (!ContainerUtils::getMimeTypeFromResourceType(bytes.u32(4), mime)) return SDK_NO_MEMORY;
  mime.select_all();
  mimeType = mime;
  const uint32_t header = bytes.u32(8);
  // The header length comes from the file, so it is checked before it serves as an offset: a value
  // above length would make payload wrap. A record of 500 bytes with header length 12 leaves 488;
  // equal values leave an empty payload.
  if (header > length) return SDK_RESOURCE_NOT_FOUND;
  const uint32_t payload = length - header;
  unsigned char* content = data + header;
  uint32_t content_length = payload;
  const int result = extractResourceContent(content, content_length, record);
  if (result != SDK_OK) return result;
  // A result shorter than the payload is refused. By now content is the buffer made by
  // extractResourceContent, so it has to be freed here.
  if (content_length < payload) {
    f_free(content);
    data = nullptr;
    return SDK_RESOURCE_SIZE;
  }
  data = content;
  length = content_length;
  return SDK_OK;
}

// Here containerId is a place in containers_, and index counts the container's resources from 0.
// uri, mimeType and length are written only when everything has succeeded; the caller then owns
// data.
int TavoFile::fetchResourceFromContainer(const unsigned char*& data, uint32_t& length,
                                         UTF8EncodedString& mimeType, UTF8EncodedString& uri,
                                         uint32_t index, uint32_t containerId) {
  if (containers_.get_count() == 0) {
    TAVO8_LOG(logger, LEVEL_ERROR, "fetchResourceFromContainer",
              "There is no container associated with this book ");
    return SDK_NO_CONTAINERS;
  }
  if (containerId == 0xFFFFFFFFu || containerId >= containers_.get_count()) {
    TAVO8_LOG(logger, LEVEL_ERROR, "fetchResourceFromContainer", "The container id is invalid ");
    return SDK_BAD_CONTAINER_ID;
  }
  const ContainerInfo& entry = containers_[containerId];
  // Resource 0 follows the header record, hence the 1: base 0 and index 4 give record 5. The
  // 64-bit sum keeps index 0xFFFFFFFF from wrapping back to record 0.
  const uint64_t number = uint64_t(static_cast<uint32_t>(entry.record_base)) + 1 + index;
  String resolved;
  if (URIGenerator::generateEmbedURI(resolved, index) != 0) return SDK_NO_MEMORY;
  if (combined_ && number >= database_->RecordsCount()) {
    TAVO8_LOG(logger, LEVEL_ERROR, "fetchResourceFromContainer",
              "Failed to get the resource from container "
                  << containerId << " in record " << number
                  << " since it is greater than total number of records ("
                  << static_cast<uint32_t>(database_->RecordsCount()) << ")");
    return SDK_RESOURCE_NOT_FOUND;
  }
  PalmDatabase* from = nullptr;
  int failure = SDK_OK;
  PalmRecord* record = number <= 0xFFFF
                           ? getContainerRecord(entry, static_cast<uint32_t>(number), from, failure)
                           : nullptr;
  if (failure != SDK_OK) return failure;
  if (!record) {
    TAVO8_LOG(logger, LEVEL_ERROR, "fetchResourceFromContainer",
              "Failed fetching resource from container for record " << number);
    return SDK_RECORD_MISSING;
  }
  unsigned char* content = record->Lock();
  uint32_t content_length = record->GetSize();
  int result = SDK_OK;
  UTF8EncodedString mime;
  if (content_length <= kMinimalResourceRecord) {
    data = nullptr;
    result = SDK_RESOURCE_NOT_FOUND;
  } else {
    result = extractContainerResourceContent(content, content_length, static_cast<uint32_t>(number),
                                             mime);
  }
  from->ReleaseRecord(record, false);
  if (result != SDK_OK) return result;
  // From here owned frees the content if one of the strings cannot be made; release() below hands
  // it to the caller.
  FBuffer<unsigned char> owned(content);
  resolved.select_all();
  UTF8EncodedString out(resolved);
  if (!out.is_ok() || !mime.is_ok()) return SDK_NO_MEMORY;
  uri = out;
  mimeType = mime;
  data = owned.release();
  length = content_length;
  return SDK_OK;
}

// Takes the resource number from the embed URI in uri, then replaces uri by a newly generated one,
// with a MIME type when one is known. uri is both input and output, and stays as given on an
// error.
int TavoFile::fetchResourceFromContainer(const unsigned char*& data, uint32_t& length,
                                         UTF8EncodedString& mimeType, UTF8EncodedString& uri,
                                         uint32_t containerId) {
  if (containers_.get_count() == 0) {
    TAVO8_LOG(logger, LEVEL_ERROR, "fetchResourceFromContainer",
              "There is no container associated with this book ");
    return SDK_NO_CONTAINERS;
  }
  if (containerId == 0xFFFFFFFFu) {
    TAVO8_LOG(logger, LEVEL_ERROR, "fetchResourceFromContainer", "The container id is invalid ");
    return SDK_BAD_CONTAINER_ID;
  }
  BrevelURIFormat::URIType type = BrevelURIFormat::URI_INVALID;
  (void)BrevelURIFormat::getURIType(type, uri.str());
  if (type != BrevelURIFormat::URI_EMBED) {
    TAVO8_LOG(logger, LEVEL_ERROR, "fetchResourceFromContainer",
              "Requested container resource is of type " << static_cast<uint32_t>(type)
                                                         << " and not embed as expected");
    return SDK_WRONG_URI_TYPE;
  }
  const URIDataExtractor extractor(uri.str());
  uint32_t number = 0;
  // URI numbers count from 1 and index from 0, so number 1 asks for resource 0; a 0 is refused
  // because number - 1 would wrap to 0xFFFFFFFF.
  if (extractor.getURIObjectIndex(number) != 0 || number == 0) {
    TAVO8_LOG(logger, LEVEL_ERROR, "fetchResourceFromContainer",
              "Failed to get the binary resource from container whose offset is " << number);
    return SDK_RESOURCE_NOT_FOUND;
  }
  String given_mime;
  if (extractor.getMimeType(given_mime) != 0) return SDK_NO_MEMORY;
  given_mime.select_all();
  UTF8EncodedString resolved;
  const int result =
      fetchResourceFromContainer(data, length, mimeType, resolved, number - 1, containerId);
  if (result != SDK_OK) return result;
  // The type from the container's record comes first; the one in the given URI serves only when
  // that is empty.
  const String& mime = mimeType.nb_bytes() != 0 ? mimeType.str() : given_mime;
  if (mime.nb_bytes() != 0) {
    String whole(mime);
    whole.select_all();
    resolved.select_all();
    (void)URIGenerator::addMimeType(resolved.str(), whole);
    resolved.select_all();
    resolved.str().terminate_with_null();
  }
  uri = resolved;
  return SDK_OK;
}

int TavoFile::linkResourceContainer(const unsigned char* path,
                                    ManagedPtr<IResourceContainer>& container) {
  if (!path) return SDK_NULL_ARGUMENT;
  String name(reinterpret_cast<const char*>(path), String::ENC_UTF8);
  name.select_all();
  if (!name.is_ok()) return SDK_NO_MEMORY;
  return linkContainerFile(name, container);
}

// Opens a container file, puts it in containerStore_ and adds an entry to containers_ if the file
// belongs to this book. That takes an EXTH block, a non-empty id (538) and a key (542) equal to
// the book's. A combined file cannot take linked containers.
int TavoFile::linkContainerFile(const String& path, ManagedPtr<IResourceContainer>& container) {
  String system_path(path);
  system_path.select_all();
  if (!system_path.is_ok()) return SDK_NO_MEMORY;
  if (combined_) {
    TAVO8_LOG(logger, LEVEL_ERROR, "linkResourceContainer",
              "Can not associate the container with this type of file");
    return SDK_CANNOT_LINK;
  }
  String key(path);
  key.select_all();
  if (containerStore_.isInContainerStore(key)) return SDK_ALREADY_LINKED;
  if (system_path.is_empty() || !system_path.convert_to_system()) return SDK_CONTAINER_OPEN;
  // Set up before the open, so that a null database caused by a refused allocation is reported as
  // SDK_NO_MEMORY and not as a file that cannot be opened.
  RefusedAllocationWatch watch;
  std::unique_ptr<PalmDatabase> opened =
      PalmDatabase::access_database(system_path.to_char(), kOpenMode, 0, 0, nullptr);
  if (!opened) return watch.any_refused() ? SDK_NO_MEMORY : SDK_CONTAINER_OPEN;
  uint32_t slot = 0xFFFFFFFFu;
  if (!containerStore_.addToContainerStore(opened, key, slot))
    return watch.any_refused() ? SDK_NO_MEMORY : SDK_CANNOT_LINK;
  // From here on the database is reached through the store; slot is also what the entry keeps as
  // its index for later lookups.
  PalmDatabase* database = nullptr;
  if (!containerStore_.getFromContainerStore(slot, database) || !database)
    return SDK_CONTAINER_NO_RECORD0;
  PalmRecord* record0 = database->GetRecord(0);
  if (!record0) return watch.any_refused() ? SDK_NO_MEMORY : SDK_CONTAINER_NO_RECORD0;
  const BookBytes bytes(record0->Lock(), record0->GetSize());
  int result = SDK_OK;
  uint32_t total = 0;
  uint32_t count = 0;
  uint32_t id_length = 0;
  uint32_t key_length = 0;
  uint32_t book_key = 0;
  const uint8_t* id = nullptr;
  const uint8_t* container_key = nullptr;
  // Each test of this chain runs only if the ones before it passed. In the last one the key's
  // length is tested before get32 reads four bytes from it.
  if (!HDExtraHeaderData::get_datablock(bytes.data(), bytes.size(), total, count) || count == 0) {
    result = SDK_NO_EXTH_BLOCK;
  } else if (!(id = HDExtraHeaderData::get_dataitem(kExthContainerId, bytes.data(), bytes.size(),
                                                    id_length)) ||
             id_length == 0) {
    result = SDK_NO_CONTAINER_ID;
  } else if (getExtraHeaderValueAsUINT32(book_key, kExthBookKey) != SDK_OK) {
    result = SDK_CANNOT_LINK;
  } else if (!(container_key = HDExtraHeaderData::get_dataitem(kExthBookKey, bytes.data(),
                                                               bytes.size(), key_length)) ||
             key_length < 4 || BookBytes::get32(container_key) != book_key) {
    result = SDK_CANNOT_LINK;
  }
  ContainerInfo* entry = nullptr;
  if (result == SDK_OK) {
    entry = containers_.new_top();
    if (!entry || !entry->id.copy(id, id_length, String::ENC_UTF8)) {
      // new_top has already added the entry, so a failed id copy takes it off again; otherwise
      // containers_ would keep an entry without an id.
      if (entry) containers_.truncate(containers_.get_count() - 1);
      result = SDK_NO_MEMORY;
    }
  }
  if (result == SDK_OK) {
    entry->id.select_all();
    entry->first = 0;
    entry->last = bytes.u16(10);
    entry->resource_count = bytes.u16(10);
    // A linked file starts with its own header record, so the base is 0 and resource i is record 1
    // + i.
    entry->record_base = 0;
    entry->index = static_cast<int32_t>(slot);
    resourceContainersPresent_ = true;
  }
  // The release waits until here because bytes and id point into the locked record 0.
  database->ReleaseRecord(record0, false);
  if (result != SDK_OK) return result;
  ManagedPtr<ResourceContainer> made;
  result = ResourceContainer::getInstance(made, entry->id, slot);
  if (result != SDK_OK) return result;
  container = made.get();
  return SDK_OK;
}

}  // namespace Tavo8SDK
