// The detectors that find the root file among the files of an unpacked
// source, one file at a time, as unpacking writes or lists them.
//
//   EPUBFileType   the package named by "META-INF/container.xml", else the
//                  single file with the suffix "opf" (error 21027 for more
//                  than one)
//   ZipFileType    "main.xml" (type 1; error 21026 for a second one) or, in
//                  a zip archive only, the single file with the suffix "fb2"
//                  (type 2; error 21029 for a second one)
//
// Errors go through the root file String's Error state. A detector lives
// only during OCFImport::unpack.
#pragma once

#include <cstdint>
#include <memory>

#include "Unicode/String.h"

class CompressedFileType {
 public:
  explicit CompressedFileType(const String& work_directory);
  virtual ~CompressedFileType() = default;
  CompressedFileType(const CompressedFileType&) = delete;
  CompressedFileType& operator=(const CompressedFileType&) = delete;

  // The root file found; error 21025 when there is none.
  virtual String get_root_file();
  // Looks at one file of the work folder (absolute, or relative to it);
  // listed: the file comes from a folder listing rather than from a zip
  // entry. False stops the extraction.
  [[nodiscard]] virtual bool check_file(const String& path, bool listed) = 0;
  virtual int32_t get_zip_file_type() { return zip_file_type_; }

 protected:
  // The path relative to the work folder (absolute paths inside it lose
  // the folder and its "/").
  String relative_path(const String& path) const;
  // The work folder, "/" and a relative path.
  String in_work_directory(const String& relative) const;

  String root_file_;
  String work_directory_;
  int32_t zip_file_type_ = 0;
};

class ZipFileType : public CompressedFileType {
 public:
  using CompressedFileType::CompressedFileType;
  [[nodiscard]] bool check_file(const String& path, bool listed) override;
};

class EPUBFileType : public CompressedFileType {
 public:
  using CompressedFileType::CompressedFileType;
  // The container's package when it names a readable, non-empty file;
  // else the single package file (error 21027 and nothing for several).
  String get_root_file() override;
  [[nodiscard]] bool check_file(const String& path, bool listed) override;

 private:
  String container_root_;
  int32_t package_count_ = 0;
};

// The detector for a source: an EPUBFileType for the suffix "epub", a
// ZipFileType for the suffix "zip" or a folder, none otherwise (suffixes
// compared ignoring ASCII case).
std::unique_ptr<CompressedFileType> f_make_file_type_detector(const String& source,
                                                              const String& work_directory);
