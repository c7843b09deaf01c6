// The NCX test of manifest items.
#pragma once

#include "Unicode/String.h"

// True when the media type is "application/x-dtbncx+xml" or the href's
// extension (after the last "." of its last component) is "ncx", both
// ignoring ASCII case.
bool f_is_ncx_item(const String& media_type, const String& href);
