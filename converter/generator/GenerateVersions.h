// The two-version build: generates the versions asked for and joins them
// into the output file.
#pragma once

#include <cstdint>

#include "Unicode/String.h"

class HeaderCollection;
class MediaCollection;
class PageMapBuilder;
class SourceAdder;
class TavoGen;

// Runs TavoGen::generate for each version asked for (two build threads on
// message pipes 1000 and 1001 when version 7 is built; version 8 alone on
// the calling thread), joins the results behind a boundary record into
// output_path and appends the resource container. The settings are those
// of TavoGen::generate; position_map goes to the version-7 build only.
// Returns 0 (information 1036), 1 (built with warnings, 1037) or 2 (failed,
// 1038; no output is left).
[[nodiscard]] int32_t f_generate_versions(const String& output_path, TavoGen* version7,
                                          TavoGen* version8, HeaderCollection* header,
                                          MediaCollection* media, PageMapBuilder* page_map,
                                          SourceAdder* sources, int32_t compression,
                                          int32_t document_type, uint16_t language,
                                          int32_t code_page, int32_t image_size_limit_kb,
                                          bool build7, bool build8, bool position_map);
