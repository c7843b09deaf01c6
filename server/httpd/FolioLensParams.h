// Checked reading of a command's numeric parameters. Query values are
// client text: each number must be the whole value, fit its type and lie
// in its range, so that no huge or negative size reaches the page surface.
#pragma once

typedef struct _GHashTable GHashTable;

// Largest width or height of a page, in pixels.
constexpr int kFolioLensMaxPageSide = 8192;

// A decimal integer in [min, max] with nothing before or after it.
bool folioLensParam_parseInt(const char* text, long min, long max, int& out);
// A real number in (0, 200].
bool folioLensParam_parseFontSize(const char* text, float& out);

// Checks every numeric parameter that the query carries: "width" and
// "height" (0 to 8192), "left_margin" and "right_margin" (0 or more),
// "font_size" ((0, 200]), "line_spacing", "scroll_horizontally" and
// "position" (32-bit integers; "position" may also be "go_to_srl" when
// positionMayBeSrl). The name of the first bad one, or null when all are
// valid (or the query is null).
const char* folioLensParams_firstInvalid(GHashTable* query, bool positionMayBeSrl);

// The integer value of name, or fallback when the query lacks it. Only for
// queries that folioLensParams_firstInvalid accepted.
int folioLensParam_int(GHashTable* query, const char* name, int fallback);
// The text of name, or null.
const char* folioLensParam_text(GHashTable* query, const char* name);
