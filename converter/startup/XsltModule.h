// Loading the XSLT conversions of the FB2 and XMDF imports from their module
// (converter/importers/XsltTransforms.h): the converter program starts
// without the XML libraries and takes them with the first source that needs
// them.
//
// Thread safety: f_load_xslt_module may run on any thread; the program's
// f_xslt_entries loads once.
#pragma once

#include <string>

#include "converter/importers/XsltTransforms.h"

// The module's file name, looked for in the program's own folder.
inline constexpr const char* kXsltModuleName = "tomeforge_xslt.so";

// The module's path beside the running program ("tomeforge_xslt.so" alone
// when the program's path cannot be read).
std::string f_xslt_module_path();

// Loads the module at path and returns its table. Null after error 21023
// when it cannot be loaded or has no table; the loader's reason then goes to
// the standard error.
[[nodiscard]] const XsltEntries* f_load_xslt_module(const std::string& path);
