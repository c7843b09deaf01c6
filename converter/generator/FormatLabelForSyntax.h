// FormatLabelForSyntax: the label format used to check the syntax of a
// dictionary's label template while the book is built. The only column it
// knows is the entry's own key, "orth" (compared bytewise), which it
// resolves as the reader's FormatLabelForIndex does.
//
// Thread safety: one thread at a time.
#pragma once

#include "TavoFormat/FormatLabel.h"

class FormatLabelForSyntax : public FormatLabel {
 public:
  // "orth": fills the key column (kind 1, column 255, key marker 139) and
  // succeeds; any other name leaves the id's kind 0 and fails.
  Outcome get_id(uint32_t object_id, const StrDescriptor& context, const uint8_t* identifier,
                 uint32_t length, SColumnId& out) override;
};
