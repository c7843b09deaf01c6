// Entry points of the container generator that the command line calls: the
// classification of the input, the style-sheet check mode and the build
// from one HTML file.
//
// Thread safety: called on the main thread.
#pragma once

#include <cstdint>

class String;
struct ConversionOptions;

// Kinds of command-line input.
enum EInputType : int32_t {
  kInputEpub = 0,
  kInputHtml = 1,
  kInputOpf = 2,
  kInputArchive = 3,  // zip file or folder
  kInputFb2 = 4,
  kInputOther = 5,
};

// True for the extensions "html", "htm", "xhtml" and "xht" (ASCII case
// ignored). The extension is the text after the last "." of the last path
// component.
bool f_is_html_extension(const String& path);

// The kind of an input path, first match wins: an HTML extension 1; "opf"
// 2, "epub" 0, "fb2" 4, "zip" 3 (ASCII case ignored); a folder 3; else 5.
// The name decides before the folder test, so a folder named x.opf is 2.
// Never fails; a path that cannot be examined is classified by its name.
int32_t f_get_input_type(const String& path);

// Style-sheet check mode: parses the style sheet and writes its rules to
// "dump.css" in the same folder. True when the style sheet was parsed.
[[nodiscard]] bool f_dump_css(const String& css_path);

// Builds the output book named by options->output_path from one HTML file.
// 0 on success, 2 after an error (already reported). options and its
// source packer belong to the caller.
[[nodiscard]] int f_build_from_html(const String& html_path, ConversionOptions* options);
