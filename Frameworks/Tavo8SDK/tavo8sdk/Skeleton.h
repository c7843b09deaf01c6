// The book-structure objects handed to hosts: SkeletonLink (where a
// fragment or a child skeleton goes in its skeleton: an XPath naming an
// element, and whether the piece goes inside it, type 0 "P", or right
// after it, type 1 "S"), Skeleton (one skeleton's description, text and
// parent link) and ParsedContent (text extracted between two positions).
//
// Objects are made by their static getInstance, which puts the new object
// into out before filling it: on a non-zero code out holds a partly filled
// object that callers discard.
//
// Ownership: held through ManagedPtr; a skeleton holds its storage. Text
// results point into the object and live while it does.
// Thread safety: none (one thread per process uses the SDK).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tavo8sdk/ContentMetaData.h"
#include "tavo8sdk/IBookStorage.h"
#include "tavo8sdk/Logging.h"
#include "tavo8sdk/ManagedObject.h"
#include "tavo8sdk/UTF8EncodedString.h"

namespace Tavo8SDK {

class ISkeletonLink : public ManagedObject {
 public:
  ~ISkeletonLink() override;
  // The XPath; null when it holds no bytes.
  virtual const char* getXPath() const = 0;
  // 0 parent, 1 right sibling.
  virtual int getLinkType() const = 0;
};

class SkeletonLink : public ISkeletonLink {
 public:
  static const char* const loggerName;
  static ILogger* logger;
  static const UTF8EncodedString parentType;   // "P"
  static const UTF8EncodedString siblingType;  // "S"

  // A link with xpath; link type "P" or "S" (ASCII case ignored) gives 0
  // or 1, any other text 3 (the link stays in out without a type); 2 when
  // it cannot be made ("Failed to instantiate skeleton link").
  static int getInstance(ManagedPtr<SkeletonLink>& out, const UTF8EncodedString& xpath,
                         const UTF8EncodedString& linkType);
  const char* getXPath() const override;
  int getLinkType() const override;

 private:
  SkeletonLink();
  UTF8EncodedString xpath_;
  int32_t linkType_ = -1;
};

class ISkeleton : public ManagedObject {
 public:
  ~ISkeleton() override;
  virtual uint32_t id() const = 0;
  virtual bool hasParentSkeleton() const = 0;
  virtual uint32_t getParentSkeletonId() const = 0;
  virtual ManagedPtr<ISkeletonLink> getParentSkeletonLink() const = 0;
  virtual uint32_t getFragmentCount() const = 0;
  virtual uint32_t getSubSkeletonCount() const = 0;
  virtual const char* getContent() const = 0;
  virtual uint32_t getContentLength() const = 0;
  // Whether the space-separated "properties" of the skeleton's spine
  // entry hold name (ASCII case ignored); false on any failure.
  virtual bool isPropertySet(const char* name) = 0;
  // The non-empty properties, in order (list emptied first).
  virtual int getPropertyList(std::vector<std::string>& list) = 0;
  // The spine entry's value for key; value unchanged on failure.
  virtual int getMetadata(std::string& value, const char* key) = 0;
};

class Skeleton : public ISkeleton {
 public:
  static const char* const loggerName;
  static ILogger* logger;

  // The skeleton of that id, read from storage: its description, its text
  // and, with a parent, its link; the storage's or the link's code, or 2
  // ("Failed to create skeleton instance").
  static int getInstance(ManagedPtr<Skeleton>& out, ManagedPtr<IBookStorage> storage,
                         uint32_t skeletonId);

  const SkeletonMetaData& getMetaData() const { return metadata_; }

  uint32_t id() const override;
  bool hasParentSkeleton() const override;
  uint32_t getParentSkeletonId() const override;
  ManagedPtr<ISkeletonLink> getParentSkeletonLink() const override;
  uint32_t getFragmentCount() const override;
  uint32_t getSubSkeletonCount() const override;
  const char* getContent() const override;
  uint32_t getContentLength() const override;
  bool isPropertySet(const char* name) override;
  int getPropertyList(std::vector<std::string>& list) override;
  int getMetadata(std::string& value, const char* key) override;

 private:
  Skeleton();
  // The properties value cut at single spaces; the storage's code.
  int propertyPieces(Storage_d<UTF8EncodedString>& pieces, const char* function);

  ManagedPtr<IBookStorage> storage_;
  ManagedPtr<SkeletonLink> parentLink_;
  SkeletonMetaData metadata_;
  UTF8EncodedString content_;
};

class IParsedContent : public ManagedObject {
 public:
  ~IParsedContent() override;
  virtual const char* getContent() const = 0;
  virtual uint32_t getStartPosition() const = 0;
  virtual uint32_t getEndPosition() const = 0;
  virtual uint32_t getContentLength() const = 0;
};

class ParsedContent : public IParsedContent {
 public:
  // The text (converted to UTF-8) and both positions; 0, or 2 when the
  // object or its text cannot be had. Logs nothing.
  static int getInstance(ManagedPtr<ParsedContent>& out, const String& text, uint32_t start,
                         uint32_t end);
  const char* getContent() const override;
  uint32_t getStartPosition() const override;
  uint32_t getEndPosition() const override;
  uint32_t getContentLength() const override;

 private:
  ParsedContent() = default;
  UTF8EncodedString content_;
  uint32_t start_ = 0xFFFFFFFFu;
  uint32_t end_ = 0xFFFFFFFFu;
};

}  // namespace Tavo8SDK
