// A page snapshot holding its start position and a copy of extra bytes.
#pragma once

#include "VLX/Reader/IPageSnapshotInfo.h"
#include "ZTM/Foundation/Buffer.h"

namespace VLX {
namespace Reader {

class PageSnapshotInfo : public virtual IPageSnapshotInfo {
 public:
  // Copies the position and, when given, the bytes.
  PageSnapshotInfo(const Position& start, const ZTM::Foundation::IBuffer* bytes);
  PageSnapshotInfo(const PageSnapshotInfo&) = delete;
  PageSnapshotInfo& operator=(const PageSnapshotInfo&) = delete;
  ~PageSnapshotInfo() override;

  Position getStartPositionId() const override { return start_; }
  const ZTM::Foundation::IBuffer* getBuffer() const override { return buffer_; }

  void setStartPositionId(const Position& start) { start_ = start; }
  // Drops the held copy, then copies the bytes (null leaves none).
  void setBuffer(const ZTM::Foundation::IBuffer* bytes);

 private:
  Position start_;
  ZTM::Foundation::Buffer* buffer_ = nullptr;
};

}  // namespace Reader
}  // namespace VLX
