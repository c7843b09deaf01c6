// Small functions of the generator that the driver and the pipeline call
// (the command line's entry points are in GeneratorEntryPoints.h).
#pragma once

#include <cstdint>

#include "Unicode/String.h"

class MediaCollection;
class OPFParser;

// How a source file enters the text stream, by its extension (ASCII case
// ignored): 0 for html, htm, xml and xhtml (parsed as markup), 2 for asp
// (a server page run into a slave stream), 1 otherwise (copied as it is).
int32_t f_get_source_kind(const String& path);

// Removes an image-only cover page from the spine (or moves it to the end),
// records it as the media collection's removed cover page and reports
// information 1052. cover_page may be empty; image_page_test asks for the
// image-only test (not for fixed-layout books); cleaner chooses the
// converter's own loader (set) or HTML Tidy for that test. cover_page and
// start_page are hrefs of the package (decoded) or absolute paths; the
// cover image is media.cover_path. Pages are compared by their absolute
// paths, ASCII case ignored; a page href that leaves the book's folder
// gets warning 14211 and is not read. Information 1052 is raised on media
// with the suppressed page's path.
void f_suppress_cover_html(const String& cover_page, OPFParser& package, MediaCollection& media,
                           bool image_page_test, const String& start_page, uint8_t cleaner);

// Fills out with length random characters of 0-9, A-Z and a-z in
// code_page, drawn from the converter's random engine (RandomSource.h);
// false, out unchanged, when the length did not come out right.
[[nodiscard]] bool f_make_random_id(String& out, int32_t code_page, uint32_t length);

// Cleans an HTML text in place with the HTML cleaner: mode 0 repairs the
// tags (balanced reading), any other mode keeps them (plain reading); the
// body's text is hyphenated for the language when hyphenate is set. 0; or
// 23015 when no cleaner can be made; or the cleaner's error code (19001
// without a body: the text is left as it was).
[[nodiscard]] int32_t f_clean_html_text(String& text, uint8_t mode, uint16_t language,
                                        uint8_t hyphenate);
