// The XMDF import's ten stylesheets, in the order in which they are searched
// by name, and its document type definition. The texts are the files of
// converter/importers/xmdf, embedded as they are.
#pragma once

#include <cstddef>

#include "converter/importers/VXMEntityResolver.h"

inline constexpr std::size_t kXMDFStylesheetCount = 10;
extern const VXMEmbeddedText kXMDFStylesheets[kXMDFStylesheetCount];
// The file "xmdf.dtd".
extern const char* const kXMDFDocumentType;
extern const std::size_t kXMDFDocumentTypeLength;
