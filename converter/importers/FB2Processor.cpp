/*
 * Turns an FB2 source into a package by first settling on a work folder and then running three
 * transforms inside it. prepare_source picks the folder by the kind of source: the one holding the
 * importer's root file, a "_dump" folder beside the source, or a temporary one. convert then hands
 * that folder and the FB2 file's path to the transforms. The folder is tied to the processor's
 * lifetime, so without keep the processor must outlive every use of opf_path.
 */
#include "converter/importers/FB2Processor.h"

#include <sys/stat.h>

#include <string>

#include "SystemUnix/FileSystem.h"
#include "converter/importers/ImportText.h"
#include "converter/importers/XsltTransforms.h"
#include "converter/startup/Platform.h"

namespace {

using import_text::from_utf8;
using import_text::utf8;

// "/tmp/x/book.fb2" gives "/tmp/x", "/book.fb2" gives "/" rather than an empty string, and a bare
// "book.fb2" gives ".".
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

void report(int32_t code) {
  Error error;
  error.set_error(code);
}

}  // namespace

FB2Processor::~FB2Processor() {
  if (keep_ || work_directory_.is_empty()) return;
  f_discard_directory(work_directory_);
}

bool FB2Processor::prepare_source(String& fb2_file, std::string& original_file) {
  const std::string source = utf8(source_path_);
  original_file = std::string(import_text::file_name_of(source));
  const bool is_zip = import_text::equals_nocase(import_text::suffix_of(source), "zip");
  const bool is_folder = !is_zip && f_is_directory(source_path_);
  if (is_zip || is_folder) {
    if (importer_ == nullptr) return false;
    const std::string root = utf8(importer_->get_html_filename());
    if (root.empty()) return false;
    fb2_file = from_utf8(root);
    // Set before the copy below, so the destructor can discard the folder even when that copy
    // fails.
    work_directory_ = from_utf8(folder_of(root));
    if (is_folder) {
      // The folder's copy already holds the FB2 file: it is the source the
      // package names.
      original_file = std::string(import_text::file_name_of(root));
      return true;
    }
    // The paths are resolved in local copies, which leaves source_path_ and work_directory_ as
    // they were. original_file stays the archive's name, such as "book.zip", and the transforms
    // receive that name.
    String from = source_path_;
    String folder = work_directory_;
    if (!f_resolve_real_path(from) || !f_resolve_real_path(folder) ||
        !f_copy_file(from, from_utf8(utf8(folder) + "/" + original_file))) {
      report(kErrTempFile);
      return false;
    }
    return true;
  }
  if (keep_) {
    std::string folder = source;
    const std::string_view suffix = import_text::suffix_of(source);
    // The extra 1 drops the dot: "/books/novel.fb2" loses four characters and the folder becomes
    // "/books/novel_dump".
    if (!suffix.empty()) folder.resize(folder.size() - suffix.size() - 1);
    folder += "_dump";
    work_directory_ = from_utf8(folder);
    // A dump folder that already exists is used again, with its contents left in place.
    if (!f_is_directory(work_directory_) && mkdir(folder.c_str(), 0775) != 0) {
      report(kErrTempFile);
      return false;
    }
  } else {
    String folder;
    if (!f_make_temporary_tavo_name(folder, true)) {
      report(kErrTempFile);
      return false;
    }
    // Recorded only after success, so on failure the destructor finds an empty path and discards
    // nothing.
    work_directory_ = folder;
  }
  fb2_file = from_utf8(utf8(work_directory_) + "/" + original_file);
  if (!f_copy_file(source_path_, fb2_file)) {
    report(kErrTempFile);
    return false;
  }
  return true;
}

bool FB2Processor::convert(const String& source_path, String& opf_path, bool keep,
                           bool no_validation, bool unit_testing) {
  source_path_ = source_path;
  source_path_.select_all();
  keep_ = keep;
  String fb2_file;
  std::string original_file;
  if (!prepare_source(fb2_file, original_file)) return false;

  bool done = false;
  {
    const std::unique_ptr<FB2Transforms> transforms = f_make_fb2_transforms(unit_testing);
    if (!transforms) return false;
    FB2Transforms& holder = *transforms;
    holder.set_no_validation(no_validation);
    // A set-up that failed has said so (error 21023); the steps are still
    // tried, and fail on their own when the transformer cannot run them.
    (void)holder.set_base_directory(work_directory_);
    const std::string folder = utf8(work_directory_);
    opf_path = from_utf8(folder + "/content.opf");
    const String html = from_utf8(folder + "/fb2.html");
    // The chain stops at the first failure. Navigation comes last because it reads the fb2.html
    // that the content step writes. opf_path is already filled in here, so only the return value
    // tells whether the package is complete.
    if (holder.run(kFB2OpfKind, fb2_file, opf_path, original_file) &&
        holder.run(kFB2ContentKind, fb2_file, html, original_file) && holder.write_default_css() &&
        holder.run(kFB2NavKind, html, from_utf8(folder + "/nav.html"), original_file)) {
      done = true;
      if (keep_) {
        Error info;
        info.set_info(kInfoIntermediateDone);
      }
    }
  }
  return done;
}
