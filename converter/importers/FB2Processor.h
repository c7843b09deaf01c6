// The FB2 import: an FB2 document, found by the importer in a zip file (or
// given itself), becomes a package in a work folder: "content.opf",
// "fb2.html", "nav.html", "default_fb2.css", the cover image and a copy of
// the source.
//
// Thread safety: one thread, the conversion driver's.
#pragma once

#include <string>

#include "Unicode/String.h"
#include "converter/importers/Import.h"

class FB2Processor {
 public:
  static constexpr int32_t kErrTempFile = 36002;
  static constexpr int32_t kErrConvertFailed = 36003;
  static constexpr int32_t kInfoIntermediateDone = 17002;

  // importer: the one that unpacked a zip or folder source (may be null for
  // a source that is the FB2 file itself); not owned.
  explicit FB2Processor(IImport* importer) : importer_(importer) {}
  // Removes the work folder unless keep was set.
  ~FB2Processor();
  FB2Processor(const FB2Processor&) = delete;
  FB2Processor& operator=(const FB2Processor&) = delete;

  // Converts the source; opf_path receives the package document's path.
  // True when all three steps succeeded.
  [[nodiscard]] bool convert(const String& source_path, String& opf_path, bool keep,
                             bool no_validation, bool unit_testing);

  const String& work_directory() const { return work_directory_; }

 private:
  [[nodiscard]] bool prepare_source(String& fb2_file, std::string& original_file);

  IImport* importer_;
  String source_path_;
  String work_directory_;
  bool keep_ = false;
  // Set when this processor made the work folder (a zip's folder belongs
  // to the importer).
  bool own_work_directory_ = false;
};
