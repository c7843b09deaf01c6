// Reference helpers shared by the SVG listener and the SVG parser: turning
// a reference text into a file path, anchors, suffixes, the book folder
// test and the flow URIs that replace references.
//
// Internal to converter/pipeline. Thread safety: no state.
#pragma once

#include <cstdint>
#include <string>

#include "Unicode/String.h"

class TavoGenProvider;

namespace svg_internal {

// A reference split at its first "#": the part before it, and the anchor
// after it (has_anchor tells whether there was a "#").
struct SplitReference {
  std::string before;
  std::string anchor;
  bool has_anchor = false;
};
SplitReference split_anchor(const std::string& reference);

// The reference converted to the system code page, its character
// references and percent escapes decoded (UTF-8).
String decode_reference(const String& reference);
// path, when not empty, made absolute against base (a file path); UTF-8.
String absolute_path(const String& path, const String& base);
// Both: decoded, then made absolute.
String reference_to_path(const String& reference, const String& base);

// Blanks trimmed at both ends (UTF-8).
std::string trim(const std::string& text);

// The folder that paths must stay inside: the media collection's book
// folder, else the folder of fallback_file.
std::string book_folder(TavoGenProvider* provider, const String& explicit_folder,
                        const String& fallback_file);

// Size of a file that exists and is not empty; 0 otherwise.
uint32_t usable_file_size(const String& path);

// The flow URI of stream with the "mime" attribute, in the code page; the
// flow URI template for stream -1.
String flow_reference(int32_t stream, const char* mime, int32_t code_page);
String flow_template(int32_t code_page);

// text converted into the code page (left as it is when the code page is
// unset or the conversion fails), wholly selected.
String in_code_page(const String& text, int32_t code_page);

}  // namespace svg_internal
