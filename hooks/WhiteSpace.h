// The white-space test of the document hook's walks over text boxes.
#pragma once

#include <unicode/uchar.h>

#include "platform/webengine/EngineString.h"

namespace WebCore {

// True when every character is Unicode white space (so also for none).
inline bool isWhiteSpace(const UChar* characters, unsigned length) {
  for (unsigned i = 0; i < length; ++i)
    if (!u_isUWhiteSpace(characters[i])) return false;
  return true;
}

}  // namespace WebCore
