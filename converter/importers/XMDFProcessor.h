// The XMDF import: an XMDF source (a zip file or a folder holding "main.xml",
// one XML file per text object and the images), unpacked by the importer,
// becomes a package in the folder of "main.xml": "current_content.opf",
// "toc.ncx" when the book has special page links, and one ".htm" file per
// text object, made when the build loads it through XMDF_FileResolver.
//
// Thread safety: the processor runs on the driver's thread; the file
// resolver on the build's single pre-processing thread. Neither is shared.
#pragma once

#include <cstdint>
#include <memory>

#include "Unicode/String.h"
#include "converter/importers/FileResolver.h"
#include "converter/importers/Import.h"
#include "converter/importers/XMDFPaths.h"
#include "converter/importers/XsltTransforms.h"

class XMDFProcessor {
 public:
  // importer: the one that unpacked the source; not owned. keep: the
  // unpacked folder stays when the processor goes.
  XMDFProcessor(IImport* importer, bool keep) : importer_(importer), keep_(keep) {}
  // Removes the unpacked folder (the importer's cleanup) unless keep is set
  // or the debug dump is on.
  ~XMDFProcessor();
  XMDFProcessor(const XMDFProcessor&) = delete;
  XMDFProcessor& operator=(const XMDFProcessor&) = delete;

  // Writes the package document (and the NCX) for the unpacked source;
  // source_path is the path the driver was given. On success opf_path
  // holds the package document's path (UTF-8). False when a transformation
  // failed (its messages were reported).
  [[nodiscard]] bool convert(const String& source_path, String& opf_path);

 private:
  IImport* importer_;
  bool keep_;
};

// The build's file resolver of an XMDF package: loading "N.htm" converts the
// text object "N.xml" beside it, writes "N.htm" and gives its HTML.
class XMDF_FileResolver : public FileResolver {
 public:
  static constexpr int32_t kErrParsing = 21022;

  XMDF_FileResolver();
  ~XMDF_FileResolver() override;

  // 0 with the HTML in text, or 21022: no transformer, a path outside the
  // base directory (absolute elsewhere, or with a ".." step), an XML file
  // that cannot be read, or a failed transformation. After an error
  // reported through the transformer, every later load fails as well.
  [[nodiscard]] int32_t load(const FilenameString& path, String& text) override;
  // The package document's folder (no trailing separator).
  void set_base_dir(const String& directory) override;

 private:
  std::unique_ptr<XMDFTransforms> holder_;
  std::string base_dir_;
};

// The text object's path that load reads for path (UTF-8): a final ".htm"
// becomes ".xml"; empty when the path is outside base_dir.
std::string f_xmdf_source_for(const std::string& base_dir, const std::string& path);
