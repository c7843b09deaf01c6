// The guide step of the package build: the guide of both versions from the
// package's guide references, or from the landmarks of the EPUB 3
// navigation document when it has some; the cover image from the cover-like
// references when the metadata named none; the suppression of a cover page
// that only shows the cover; the "start", "toc" and "text" references.
//
// Every href is made a path inside the book's folder (OPFParser::
// resolve_href): a reference leaving it gets warning 14211 and is not used.
// Failure: 2 after error 24012 (the navigation document cannot be loaded)
// or 23029 (its landmarks cannot be built); otherwise 0.
// Thread safety: runs on the driver's thread while no worker runs.
#pragma once

#include <cstdint>

#include "Unicode/String.h"

class MetadataTargets;
class OPFParser;

inline constexpr int32_t kErrNavigationDocument = 24012;
inline constexpr int32_t kErrLandmarksTree = 23029;

// fixed_layout is the metadata step's fixed-layout value; preload_html is
// handed to the cover-page suppression. start_found is set when a "start"
// reference exists.
[[nodiscard]] int32_t f_prepare_guide_items(OPFParser& package, int32_t code_page, bool build7,
                                            bool build8, bool preload_html,
                                            const String& fixed_layout, MetadataTargets& targets,
                                            bool& start_found);
