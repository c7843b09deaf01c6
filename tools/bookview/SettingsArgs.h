// Rendering settings on the command line: NAME=VALUE, NAME the setter
// without "set" ("width=600", "defaultFontFace=DejaVu Sans"), matched
// without regard to case. Values: integers and numbers in decimal, 0 or 1
// for the switches, colours as #rrggbb, texts as they stand.
#pragma once

#include <cstdio>
#include <string>

#include "VLX/Reader/RenderingSettings.h"

namespace bookview {

// Applies one NAME=VALUE to the settings; false, with the reason in
// `error`, for an unknown name or a value of the wrong form.
bool applySetting(VLX::Reader::RenderingSettings& settings, const char* argument,
                  std::string& error);

// The names, one per line, for the usage text.
void printSettingNames(FILE* out);

// The fields of the layout-only settings record, in record order, as
// "setting NAME VALUE" lines (tab-separated; "-" for an empty text).
void printLayoutRecord(FILE* out, const VLX::Reader::IRenderingSettings& settings);

}  // namespace bookview
