// The test whether an HTML page shows nothing but one image: as its only
// image element, or as the single background image of its styles. Cover
// suppression uses it to drop a page that only wraps the cover image.
//
// Thread safety: no shared state; each call builds and destroys its own
// style engine and parser.
#pragma once

#include "Unicode/String.h"

// True when the page at html_path (extension html, htm, xhtml, xht or xml)
// holds no body text and shows exactly the image at image_path: once as an
// img, image, audio or video element, or, with no such element, as the one
// background image of its styles. cleaner false cleans the page with HTML
// Tidy first, true with the converter's own loader. False for a missing
// file, another extension, or a page the loader refuses; the test has no
// messages of its own. The style sheets the page links are read from
// anywhere inside book_folder (a sheet outside it is not read: warning
// 14211); with no book folder, from the page's own folder only.
bool f_is_image_only_page(const String& html_path, const String& image_path, bool cleaner,
                          const String& book_folder = String());
