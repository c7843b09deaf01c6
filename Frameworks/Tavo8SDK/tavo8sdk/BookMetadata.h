// A book's description: BookDetails, the plain record that the storage
// fills from record 0's headers and EXTH items, and BookMetadata, the
// IBookMetadata object that hands it to hosts. Each BookMetadata is a
// snapshot taken when it was made; it holds no reference to the storage.
//
// Numbers hold 0xFFFFFFFF ("absent") when no item filled them.
//
// Ownership: text results point into the object and live while it does.
// Thread safety: none (one thread per process uses the SDK).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Foundation/Storage.h"
#include "tavo8sdk/Logging.h"
#include "tavo8sdk/ManagedObject.h"
#include "tavo8sdk/UTF8EncodedString.h"

namespace Tavo8SDK {

class IBookStorage;

inline constexpr uint32_t kAbsent = 0xFFFFFFFFu;

struct BookDetails {
  Storage_d<UTF8EncodedString> authors;  // every non-empty EXTH 100, in order
  UTF8EncodedString guid;                // databaseName ":" uniqueId in 8 hex digits
  UTF8EncodedString databaseName;
  UTF8EncodedString title;                  // EXTH 503, else the full name; references decoded
  UTF8EncodedString publicationDate;        // 106
  UTF8EncodedString rights;                 // 109
  UTF8EncodedString ctid;                   // 113
  UTF8EncodedString cdeKey;                 // 504
  UTF8EncodedString cdeType;                // 501
  UTF8EncodedString publisher;              // 101
  UTF8EncodedString watermark;              // 208
  UTF8EncodedString description;            // 103
  uint32_t uniqueId = kAbsent;              // main header offset 16
  uint32_t clippingLimit = kAbsent;         // 401
  uint32_t contentLanguage = kAbsent;       // main header offset 76
  uint32_t sampleStartLocation = kAbsent;   // 452
  uint32_t sampleEndLocation = kAbsent;     // 453
  uint32_t version = kAbsent;               // 114
  uint32_t startReadingLocation = kAbsent;  // 116
  uint32_t contentType = kAbsent;           // main header offset 8
  uint32_t ttsFlag = kAbsent;               // 404
  uint32_t sampleFlag = kAbsent;            // 115
  uint32_t publisherLimitFlag = kAbsent;    // 402
  uint32_t tscFlag = kAbsent;               // 120
  uint32_t locationsMatchFlag = kAbsent;    // 450
  uint32_t bookSize = kAbsent;              // text header offset 4
  uint32_t specialFeatures = 0;             // main header offset 112, always filled
  uint32_t creatorSoftware = kAbsent;       // 204
  uint32_t creatorMajorVersion = kAbsent;   // 205
  uint32_t creatorMinorVersion = kAbsent;   // 206
  uint32_t creatorBuildNumber = kAbsent;    // 207
};

class IBookMetadata : public ManagedObject {
 public:
  ~IBookMetadata() override;
  virtual const char* getTitle() const = 0;
  virtual uint32_t getBookSize() const = 0;
  // Appends every author, in order (out is not emptied).
  virtual void getAuthors(std::vector<std::string>& out) const = 0;
  virtual const char* getPublicationDate() const = 0;
  virtual const char* getRights() const = 0;
  virtual const char* getCTID() const = 0;
  // The CDE key, or the CTID when it is empty.
  virtual const char* getCdeKey() const = 0;
  virtual const char* getCdeType() const = 0;
  virtual const char* getPublisher() const = 0;
  virtual const char* getGUID() const = 0;
  virtual const char* getBookDescription() const = 0;
  virtual bool isSample() const = 0;
  virtual uint32_t getClippingLimit() const = 0;
  virtual bool isPublisherLimit() const = 0;
  virtual uint32_t getContentLanguage() const = 0;
  virtual bool isTTSMetadataPresent() const = 0;
  virtual bool isTTSAllowed() const = 0;
  virtual const char* getWatermark() const = 0;
  virtual bool isTSC() const = 0;
  virtual bool isLocationsMatch() const = 0;
  virtual uint32_t getSampleStartLocation() const = 0;
  virtual uint32_t getSampleEndLocation() const = 0;
  virtual uint32_t getVersion() const = 0;
  // 0 when absent.
  virtual uint32_t getStartReadingLocation() const = 0;
  virtual uint32_t getCreatorSoftware() const = 0;
  virtual uint32_t getCreatorMajorVersion() const = 0;
  virtual uint32_t getCreatorMinorVersion() const = 0;
  virtual uint32_t getCreatorBuildNumber() const = 0;
  virtual uint32_t getContentType() const = 0;
  // Bit key of the header's flags word; false for a key of 32 or more.
  virtual bool hasSpecialFeature(uint32_t key) const = 0;
};

class BookMetadata : public IBookMetadata {
 public:
  static const char* const loggerName;
  static ILogger* logger;

  // A new BookMetadata filled by the storage's getBookMetaData: its code
  // (the object stays in out on a non-zero code), or 2 when it cannot be
  // made ("Failed to instantiate book metadata").
  static int getInstance(ManagedPtr<BookMetadata>& out, ManagedPtr<IBookStorage> storage);

  const BookDetails& getDetails() const { return details; }

  const char* getTitle() const override;
  uint32_t getBookSize() const override;
  void getAuthors(std::vector<std::string>& out) const override;
  const char* getPublicationDate() const override;
  const char* getRights() const override;
  const char* getCTID() const override;
  const char* getCdeKey() const override;
  const char* getCdeType() const override;
  const char* getPublisher() const override;
  const char* getGUID() const override;
  const char* getBookDescription() const override;
  bool isSample() const override;
  uint32_t getClippingLimit() const override;
  bool isPublisherLimit() const override;
  uint32_t getContentLanguage() const override;
  bool isTTSMetadataPresent() const override;
  bool isTTSAllowed() const override;
  const char* getWatermark() const override;
  bool isTSC() const override;
  bool isLocationsMatch() const override;
  uint32_t getSampleStartLocation() const override;
  uint32_t getSampleEndLocation() const override;
  uint32_t getVersion() const override;
  uint32_t getStartReadingLocation() const override;
  uint32_t getCreatorSoftware() const override;
  uint32_t getCreatorMajorVersion() const override;
  uint32_t getCreatorMinorVersion() const override;
  uint32_t getCreatorBuildNumber() const override;
  uint32_t getContentType() const override;
  bool hasSpecialFeature(uint32_t key) const override;

 private:
  BookMetadata();

  BookDetails details;
};

}  // namespace Tavo8SDK
