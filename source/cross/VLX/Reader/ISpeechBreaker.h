// One speech break of a page: a position range with a metadata text, owned
// by the breaker.
#pragma once

#include "VLX/Reader/Position.h"

namespace VLX {
namespace Reader {

class ISpeechBreaker {
 public:
  virtual Position getId() const = 0;
  virtual Position getEndId() const = 0;
  virtual const char* getMetadata() const = 0;
  virtual ~ISpeechBreaker() = default;
};

}  // namespace Reader
}  // namespace VLX
