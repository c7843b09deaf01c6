/*
 * Keeps a private copy of the caller's bytes, replaced by setBuffer() and freed with the snapshot.
 */
#include "VLX/Reader/PageSnapshotInfo.h"

namespace VLX {
namespace Reader {

PageSnapshotInfo::PageSnapshotInfo(const Position& start, const ZTM::Foundation::IBuffer* bytes)
    : start_(start) {
  setBuffer(bytes);
}

PageSnapshotInfo::~PageSnapshotInfo() {
  delete buffer_;
}

void PageSnapshotInfo::setBuffer(const ZTM::Foundation::IBuffer* bytes) {
  delete buffer_;
  // Cleared before allocating, so a throwing new leaves no dangling pointer for the destructor.
  buffer_ = nullptr;
  if (bytes) buffer_ = new ZTM::Foundation::Buffer(bytes->getData(), bytes->getLength());
}

}  // namespace Reader
}  // namespace VLX
