// Opening a version-8 container: record 0, the version-8 part of a combined
// file, the truncation guard.
#include "tavo8sdk/TavoFile.h"

#include <new>

#include "TavoFormat/ExtraHeaderData.h"
#include "tavo8sdk/ErrorCodes.h"
#include "tavo8sdk/TavoBookMetaDataUtils.h"

namespace Tavo8SDK {

namespace {

// The fields read from the header record end with the guide index at 260;
// those read from the first record 0 of a file with the location map at
// 256, and the word-map and container fields, read only when the main
// header says they are there, need more.
constexpr uint32_t kHeaderFieldsEnd = 264;
constexpr uint32_t kFirstRecordFieldsEnd = 260;
constexpr uint32_t kWordMapHeaderLength = 249;
constexpr uint32_t kContainerHeaderLength = 264;

// Whether record 0 holds every field that the opening reads from it.
bool holds_fields(const BookBytes& record0, bool first_record) {
  if (!first_record) return record0.has(0, kHeaderFieldsEnd);
  if (!record0.has(0, kFirstRecordFieldsEnd)) return false;
  const uint32_t header_length = record0.u32(TavoFile::kHeaderLength);
  if (header_length >= kWordMapHeaderLength && !record0.has(TavoFile::kWordMap, 4)) return false;
  if (header_length >= kContainerHeaderLength && !record0.has(TavoFile::kHDContainerStart, 4))
    return false;
  return true;
}

BookBytes bytes_of(PalmRecord* record) {
  return record ? BookBytes(record->Lock(), record->GetSize()) : BookBytes();
}

}  // namespace

const char* const TavoFile::loggerName = "Tavo8SDK::TavoFile";
ILogger* TavoFile::logger = nullptr;

IBookStorage::~IBookStorage() = default;

TavoFile::TavoFile() {
  LoggerUtils::fetchLogger(logger, loggerName);
  TAVO8_LOG(logger, LEVEL_DEBUG, "TavoFile", "Created tavo file instance");
}

TavoFile::~TavoFile() {
  if (database_) {
    if (headerRecord_) database_->ReleaseRecord(headerRecord_, false);
    headerRecord_ = nullptr;
    // The readers of the text go before the text book, and all of them
    // before the database they read.
    streamReader_ = nullptr;
    fragmentControl_.reset();
    skeletonControl_.reset();
    fragmentIndex_.reset();
    skeletonIndex_.reset();
    locationIndex_.reset();
    tocControl_.reset();
    namingControl_.reset();
    guideControl_.reset();
    tocIndex_.reset();
    namingIndex_.reset();
    guideIndex_.reset();
    if (textBook_) textBook_->close();
    textBook_.reset();
    containerStore_.detachAllContainersFromStore();
    locationTable_.reset();
    database_.reset();
  }
}

int TavoFile::getInstance(ManagedPtr<TavoFile>& out, FilenameString& path) {
  TavoFile* made = new (std::nothrow) TavoFile();
  if (!made) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getInstance", "Failed to instantiate TAVO file");
    return SDK_NO_MEMORY;
  }
  out = made;
  return made->open(path);
}

int TavoFile::open(FilenameString& path) {
  // A path, record or file that could not be had for want of memory is no
  // fault of the book: those failures answer 2, not the book's codes.
  RefusedAllocationWatch watch;
  String system_path(path);
  system_path.select_all();
  if (watch.any_refused()) return SDK_NO_MEMORY;
  if (system_path.is_empty() || !system_path.convert_to_system()) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getInstance", "Failed to load the ebook");
    return SDK_CANNOT_OPEN_BOOK;
  }
  database_ = MappedMMPDBFile::access_database(system_path.to_char(), kOpenMode, 0, 0, nullptr);
  if (!database_ && watch.any_refused()) return SDK_NO_MEMORY;
  if (!database_) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getInstance", "Failed to load the ebook");
    return SDK_CANNOT_OPEN_BOOK;
  }
  headerRecord_ = database_->GetRecord(0);
  const BookBytes record0 = bytes_of(headerRecord_);
  if (!headerRecord_ && watch.any_refused()) return SDK_NO_MEMORY;
  if (!headerRecord_ || !holds_fields(record0, true)) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getInstance", "Failed fetching the Header record");
    return SDK_RECORD_MISSING;
  }
  header_ = record0;
  encoding_ = static_cast<String::EEncoding>(record0.u32(kTextEncoding));
  formatVersion_ = record0.u32(kFormatVersion);
  firstResourceRecord_ = record0.u32(kFirstResource);
  const uint32_t header_length = record0.u32(kHeaderLength);
  if (header_length >= kWordMapHeaderLength && record0.u32(kWordMap) != 0xFFFFFFFFu)
    wordMapRecord_ = record0.u32(kWordMap);
  if (header_length >= kContainerHeaderLength)
    hdContainerStartRecord_ = record0.u32(kHDContainerStart);
  database_->locationMapRecord = record0.low16(kLocationMap);
  locationTable_ = f_make<DirectAccessTable>(database_.get());
  if (!locationTable_) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getInstance", "Failed to instantiate TAVO file");
    return SDK_NO_MEMORY;
  }

  // In a plain file record 0 is the header record and must hold its
  // fields too; a combined file's header record is checked when fetched.
  if (formatVersion_ != 8) {
    const int result = openVersion8Part(record0);
    if (result != SDK_OK) return result;
  } else if (!holds_fields(record0, false)) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getInstance", "Failed fetching the Header record");
    return SDK_RECORD_MISSING;
  }
  if ((header_.u32(kFlags) & kFlagGuard) != 0) {
    const int result = checkGuard();
    if (result != SDK_OK) return result;
  }
  bookSize_ = header_.u32(kTextLength);
  // A book without navigation indexes opens all the same; their readers
  // then report them missing. Only running out of memory fails here.
  RefusedAllocationWatch navigation;
  (void)initTableOfContentsIndex();
  (void)initNamingIndex();
  (void)initGuideItemIndex();
  if (navigation.any_refused()) return SDK_NO_MEMORY;
  // A book without a usable location map converts locations by the
  // default rule; the choice is only logged.
  (void)initLoc2PosIndex();
  return SDK_OK;
}

int TavoFile::openVersion8Part(BookBytes record0) {
  const uint32_t flags = record0.u32(kFlags);
  if ((flags & kFlagVersion8Part) == 0) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getInstance",
              "Tavo file with version " << formatVersion_ << " is not supported by Tavo8SDK");
    return SDK_NOT_A_V8_BOOK;
  }
  combined_ = true;
  if ((flags & kFlagContainers) != 0) {
    TAVO8_LOG(logger, LEVEL_DEBUG, "getInstance", "MasterTavo with containers provided to SDK");
    resourceContainersPresent_ = true;
  } else {
    TAVO8_LOG(logger, LEVEL_DEBUG, "getInstance", "MasterTavo provided to SDK");
  }
  uint32_t item_length = 0;
  const uint8_t* start_item = ExtraHeaderData::get_dataitem(
      TavoBookMetaDataUtils::EXTH_V8_START_RECORD, record0.data(), record0.size(), item_length);
  if (!start_item || item_length < 4) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getInstance",
              "Failed to get Tavo8StartingRecord extra header in MasterTavo");
    return SDK_NO_EXTH_BLOCK;
  }
  const uint32_t start = BookBytes::get32(start_item);
  if (resourceContainersPresent_) {
    if (hdContainerStartRecord_ == 0xFFFFFFFFu) {
      TAVO8_LOG(logger, LEVEL_ERROR, "getInstance",
                "Failed to get HDContainerStartingRecord from the header");
      return SDK_NO_HD_START;
    }
    uint32_t info_length = 0;
    const uint8_t* info = ExtraHeaderData::get_dataitem(
        TavoBookMetaDataUtils::EXTH_CONTAINERS, record0.data(), record0.size(), info_length);
    if (!info || info_length == 0) {
      TAVO8_LOG(logger, LEVEL_ERROR, "getInstance",
                "Failed to get HDContainerStartingRecord extra header in MasterTavo");
      return SDK_NO_EXTH_BLOCK;
    }
    String text;
    if (!text.copy(info, info_length, encoding_)) return SDK_NO_MEMORY;
    text.select_all();
    RefusedAllocationWatch parse_watch;
    if (!ContainerUtils::parseContainersinfoString(text, containers_, hdContainerStartRecord_))
      return parse_watch.any_refused() ? SDK_NO_MEMORY : SDK_EXTH_NOT_FOUND;
    // An entry the list could not grow for is dropped by the parser.
    if (parse_watch.any_refused()) return SDK_NO_MEMORY;
  }
  database_->ReleaseRecord(headerRecord_, false);
  headerRecord_ = nullptr;
  header_ = BookBytes();
  // A start past the last record number names no record; its low 16 bits
  // would name one of the version-7 part.
  RefusedAllocationWatch watch;
  if (start <= 0xFFFF) headerRecord_ = database_->GetRecord(static_cast<uint16_t>(start));
  if (!headerRecord_ && watch.any_refused()) return SDK_NO_MEMORY;
  const BookBytes part0 = bytes_of(headerRecord_);
  if (!headerRecord_ || !holds_fields(part0, false)) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getInstance",
              "Failed fetching TAVO8 part of MasterTavo starting at record " << start);
    return SDK_RECORD_MISSING;
  }
  header_ = part0;
  database_->locationMapRecord = part0.low16(kLocationMap);
  database_->recordBase = static_cast<uint16_t>(start);
  return SDK_OK;
}

int TavoFile::checkGuard() {
  uint32_t count = database_->RecordsCount();
  const uint32_t base = combined_ ? database_->recordBase : 0;
  PalmRecord* guard = nullptr;
  RefusedAllocationWatch watch;
  if (count > base) guard = database_->GetRecord(static_cast<uint16_t>(count - base - 1));
  if (!guard && watch.any_refused()) return SDK_NO_MEMORY;
  if (!guard) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getInstance",
              "Tavo File Corrupted. The truncation gaurd record is missing in the tavo");
    return SDK_TRUNCATED_BOOK;
  }
  const bool matches = bytes_of(guard).matches(0, reinterpret_cast<const char*>(kGuard), 4);
  database_->ReleaseRecord(guard, false);
  if (!matches) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getInstance",
              "Tavo File Corrupted. The truncation gaurd record content mismatch");
    return SDK_TRUNCATED_BOOK;
  }
  return SDK_OK;
}

BookBytes TavoFile::getTavoHeader() const {
  return header_.size() > 16 ? BookBytes(header_.data() + 16, header_.size() - 16) : BookBytes();
}

uint16_t TavoFile::getTOCRecordIndex() const {
  return header_.low16(kTocIndex);
}

uint16_t TavoFile::getHeaderRecordNumber(Record0Field field) const {
  return header_.low16(field);
}

bool TavoFile::isLocationToPositionMapPresent() const {
  const bool present = !(header_.u8(258) == 0xFF && header_.u8(259) == 0xFF);
  TAVO8_LOG(logger, LEVEL_DEBUG, "isLocationToPositionMapPresent",
            "Returning Is Location to Position Map Present? " << present);
  return present;
}

bool TavoFile::isTableOfContentsPresent() {
  return getTOCRecordIndex() != 0xFFFF;
}

PalmRecord* TavoFile::getAbsoluteRecord(uint32_t record) {
  if (record > 0xFFFF) return nullptr;
  const uint16_t base = database_->recordBase;
  database_->recordBase = 0;
  PalmRecord* found = database_->GetRecord(static_cast<uint16_t>(record));
  database_->recordBase = base;
  return found;
}

}  // namespace Tavo8SDK
