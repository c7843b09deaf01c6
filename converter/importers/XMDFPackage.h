// The intermediate-only conversion of an XMDF source: the package document
// and every text object of its spine are converted at once and left on disk
// with the unpacked folder.
//
// Thread safety: the driver's thread.
#pragma once

#include "Unicode/String.h"
#include "converter/importers/Import.h"

// Converts the source that importer unpacked; 0 after information 16002,
// or 2.
[[nodiscard]] int f_convert_xmdf_package(const String& source_path, IImport* importer);
// Converts every spine item of the package document at opf_path through an
// XMDF_FileResolver, then removes "defaultstyle.xml" (unless the debug dump
// is on); 0, or 2 when the package cannot be loaded or an item fails (error
// 21022 with the item's path).
[[nodiscard]] int f_convert_xmdf_spine_items(const String& opf_path);
