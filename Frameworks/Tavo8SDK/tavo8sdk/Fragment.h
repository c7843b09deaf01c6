// Fragment: one piece of a book's markup that goes into a skeleton at the
// place its link names, with lazy access to its neighbours; GuideItem: one
// entry of the book's guide.
//
// Fragments form a chain as they are walked: each holds the neighbour it
// loaded (the neighbour does not hold it back), so a chain is freed from
// its head. Each direction is looked up once: a failure is remembered and
// answered again (logged each time), a success kept.
//
// Ownership: held through ManagedPtr; a fragment holds its storage. Texts
// point into the object.
// Thread safety: none (one thread per process uses the SDK).
#pragma once

#include <cstdint>

#include "tavo8sdk/ContentMetaData.h"
#include "tavo8sdk/IBookStorage.h"
#include "tavo8sdk/Logging.h"
#include "tavo8sdk/Skeleton.h"

namespace Tavo8SDK {

class IFragment : public ManagedObject {
 public:
  ~IFragment() override;
  virtual uint32_t id() const = 0;
  virtual uint32_t getPosition() const = 0;
  // The offset inside the fragment that it was asked for.
  virtual uint32_t getOffset() const = 0;
  virtual uint32_t getSkeletonId() const = 0;
  virtual ManagedPtr<ISkeletonLink> getSkeletonLink() = 0;
  // The markup (UTF-8, zero-terminated); null when none was loaded.
  virtual const char* getContent() const = 0;
  virtual uint32_t getContentLength() const = 0;
  virtual bool hasPreviousFragment() = 0;
  virtual bool hasNextFragment() = 0;
  // 0 with the neighbour, or 4 when there is none.
  virtual int getPreviousFragment(ManagedPtr<IFragment>& out) = 0;
  virtual int getNextFragment(ManagedPtr<IFragment>& out) = 0;
};

class Fragment : public IFragment {
 public:
  static const char* const loggerName;
  static ILogger* logger;

  // The fragment that holds position; offset the position's place in it
  // (0 before it, scopeLength - 1 past its end).
  static int getInstance(ManagedPtr<Fragment>& out, ManagedPtr<IBookStorage> storage,
                         uint32_t position);
  // The fragment a position URI names, with the URI's offset.
  static int getInstance(ManagedPtr<Fragment>& out, ManagedPtr<IBookStorage> storage,
                         const char* link);
  // The neighbour of origin (next or previous).
  static int getInstance(ManagedPtr<Fragment>& out, ManagedPtr<IBookStorage> storage,
                         ManagedPtr<Fragment> origin, bool next);

  const FragmentMetaData& getMetaData() const { return metadata_; }

  uint32_t id() const override;
  uint32_t getPosition() const override;
  uint32_t getOffset() const override;
  uint32_t getSkeletonId() const override;
  ManagedPtr<ISkeletonLink> getSkeletonLink() override;
  const char* getContent() const override;
  uint32_t getContentLength() const override;
  bool hasPreviousFragment() override;
  bool hasNextFragment() override;
  int getPreviousFragment(ManagedPtr<IFragment>& out) override;
  int getNextFragment(ManagedPtr<IFragment>& out) override;

 private:
  enum LoadState : int32_t { kNotTried = 0, kLoaded = 1, kFailed = 2 };
  Fragment();
  // Creates a fragment into out holding storage; false when it cannot.
  static bool create(ManagedPtr<Fragment>& out, ManagedPtr<IBookStorage>& storage);
  // Steps 3 and 4 of every lookup: the markup and the link.
  int fillContentAndLink();
  int loadNeighbour(bool next);

  ManagedPtr<IBookStorage> storage_;
  FragmentMetaData metadata_;
  UTF8EncodedString content_;
  uint32_t offset_ = 0;
  ManagedPtr<Fragment> nextFragment_;
  ManagedPtr<Fragment> previousFragment_;
  ManagedPtr<SkeletonLink> skeletonLink_;
  int32_t previousState_ = kNotTried;
  int32_t nextState_ = kNotTried;
};

class IGuideItem : public ManagedObject {
 public:
  static constexpr const char* START_READING_LOCATION = "text";
  static constexpr const char* TABLE_OF_CONTENTS = "toc";
  static constexpr const char* COVER_PAGE = "cover";
  ~IGuideItem() override;
  // Each null when the item has no such text.
  virtual const char* getTitle() const = 0;
  virtual const char* getType() const = 0;
  virtual const char* getResourceId() const = 0;
};

class GuideItem : public IGuideItem {
 public:
  static const char* const loggerName;
  static ILogger* logger;

  // A copy of the description: 0, or 2 ("Failed to instantiate guide item ").
  static int getInstance(ManagedPtr<GuideItem>& out, const GuideItemMetaData& description);
  const char* getTitle() const override;
  const char* getType() const override;
  const char* getResourceId() const override;

 private:
  GuideItem();
  GuideItemMetaData metadata_;
};

}  // namespace Tavo8SDK
