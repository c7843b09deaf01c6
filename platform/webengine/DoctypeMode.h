// The rendering mode a doctype puts a page in, by the HTML parsing rules:
// quirks for a missing or legacy doctype, limited quirks for transitional
// and frameset XHTML 1.0 (and HTML 4.01 with a system identifier), no
// quirks otherwise. The parser's own reading of public identifiers is not
// used: it takes every public identifier for a standards one.
#pragma once

#include <string_view>

#include "platform/webengine/Document.h"

namespace WebCore {

// hasDoctype false: the page has none. Empty identifiers count as missing.
Document::CompatibilityMode compatibilityModeOfDoctype(bool hasDoctype, std::string_view name,
                                                       std::string_view publicId,
                                                       std::string_view systemId);

}  // namespace WebCore
