// The importers of sources that must be unpacked before they are built: an
// EPUB file, a zip archive or a folder becomes a work folder on disk, and
// the one file the build starts from (the root file) is found in it.
//
// Calling order: construct, set_source_filename, optionally set the dump
// flag, unpack, read get_html_filename() and get_zip_file_type(), build,
// cleanup, destroy. The destructor never deletes the work folder.
//
// Work folders: with the dump flag, the source path with "_dump" appended
// (an existing folder of that name is reused); otherwise a new folder made
// by mkdtemp as "tavo-XXXXXX" in the temporary base folder. The unpacking
// writes its problems as plain "ERROR..." and "WARNING..." lines to
// standard output; the detectors' numbered errors go through the root file
// String's Error state.
//
// Thread safety: an importer is used by the driver's thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Foundation/Error.h"
#include "Unicode/String.h"

class ProgressTask;

// Zip file types: what the root file of a zip or folder source is.
enum : int32_t {
  kZipFileTypeNone = 0,
  kZipFileTypeXmdf = 1,  // "main.xml"
  kZipFileTypeFb2 = 2,   // a file with the suffix "fb2"
};

class IImport : public Error {
 public:
  ~IImport() override = default;
  virtual void set_progress(ProgressTask* progress) = 0;
  virtual void set_source_filename(const String& path, String::EEncoding encoding) = 0;
  virtual void set_sub_source_name(const String& name) = 0;
  virtual void set_target_name(const String& name) = 0;
  // Copies of the root file path and of the source path.
  virtual String get_html_filename() = 0;
  virtual String get_source_filename() = 0;
  // Fills the work folder and finds the root file; true when one was found.
  [[nodiscard]] virtual bool unpack() = 0;
  // Deletes what unpack left on disk.
  virtual void cleanup() = 0;
};

class Import : public IImport {
 public:
  Import() = default;
  ~Import() override = default;
  Import(const Import&) = delete;
  Import& operator=(const Import&) = delete;

  void set_progress(ProgressTask* progress) override { progress_ = progress; }
  // Keeps a copy of the path labelled with the system encoding.
  void set_source_filename(const String& path, String::EEncoding encoding) override;
  void set_sub_source_name(const String& name) override { sub_source_ = name; }
  void set_target_name(const String& name) override { target_name_ = name; }
  String get_html_filename() override { return root_file_; }
  String get_source_filename() override { return source_; }
  [[nodiscard]] bool unpack() override = 0;
  void cleanup() override { remove_work_directory(); }

  // Deletes the work folder tree (never following a link).
  virtual void remove_work_directory();
  virtual void close() {}
  // Names the output files in the work folder (made first when empty):
  // the root file becomes WORK/BASE + text and the second output
  // WORK/BASE.xml, BASE being the source's safe file name without suffix,
  // "-" and the sub-source name when set. An existing root file is
  // deleted first; false when that fails.
  [[nodiscard]] virtual bool make_output_names(const String& text);
  // With from_source, the root file becomes the source and the work folder
  // its folder; otherwise an empty path asks for a new temporary folder
  // ("TAVO_TMP-XXXXXX") and another path becomes the work folder. False
  // when no temporary folder could be made.
  [[nodiscard]] bool set_work_directory(const String& path, bool from_source);

  int32_t get_zip_file_type() const { return zip_file_type_; }
  const String& get_work_directory() const { return work_directory_; }
  const String& get_second_output() const { return second_output_; }
  String::EEncoding get_source_encoding() const { return source_encoding_; }

 protected:
  String target_name_;
  ProgressTask* progress_ = nullptr;
  String root_file_;
  String work_directory_;
  String second_output_;
  String source_;
  String::EEncoding source_encoding_ = String::ENC_NONE;
  String sub_source_;
  int32_t zip_file_type_ = kZipFileTypeNone;
};

class OCFImport : public Import {
 public:
  OCFImport() = default;
  ~OCFImport() override = default;

  // Unpacks an EPUB file, a zip archive or a folder into the work folder.
  // False when no work folder could be made, no root file was found, or
  // the archive went over one of the zip limits (ZipArchive.h).
  [[nodiscard]] bool unpack() override;
  // Deletes the work folder and everything below it; nothing when the path
  // is empty. Best effort: what cannot be removed was already printed.
  void cleanup() override { (void)remove_temporary_files(); }
  [[nodiscard]] bool remove_temporary_files();

  // Set: the work folder is named after the source instead of being a new
  // temporary folder.
  void set_dump(bool dump) { dump_ = dump; }
  bool get_dump() const { return dump_; }

  // The image files (by their suffix) that unpack extracted from an
  // archive, as paths in the work folder (UTF-8); empty for a folder.
  const std::vector<std::string>& image_files() const { return image_files_; }

 private:
  [[nodiscard]] bool make_work_directory();

  bool dump_ = false;
  std::vector<std::string> image_files_;
};

// Removes the folder tree at path: entries are examined without following
// links (a link is removed as a link). Prints "ERROR: could not remove file
// %s\n" or "ERROR: could not remove directory %s\n" for the first failure
// and gives false; the other files of the folder where it happened may be
// gone by then, nothing after that folder is touched. A folder that cannot
// be opened counts as removed. A folder of many files is emptied by a few
// threads at once.
[[nodiscard]] bool f_remove_work_tree(const char* path);
