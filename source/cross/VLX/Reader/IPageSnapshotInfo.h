// Where a page starts, so that a viewer can return to the same page, with
// bytes private to the kind of book that made the snapshot.
#pragma once

#include "VLX/Reader/Position.h"
#include "ZTM/Foundation/IBuffer.h"

namespace VLX {
namespace Reader {

class IPageSnapshotInfo {
 public:
  virtual Position getStartPositionId() const = 0;
  // Owned by the snapshot; null when it holds no bytes.
  virtual const ZTM::Foundation::IBuffer* getBuffer() const = 0;
  virtual ~IPageSnapshotInfo() = default;
};

}  // namespace Reader
}  // namespace VLX
