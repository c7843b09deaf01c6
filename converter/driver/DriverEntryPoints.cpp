// The entries of EPUB, zip and folder inputs, which unpack or convert their
// source into a package document and hand it to the package build.
#include "converter/driver/DriverEntryPoints.h"

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "Foundation/Memory.h"
#include "Unicode/Utf8Text.h"
#include "converter/css/DebugDump.h"
#include "converter/importers/FB2Processor.h"
#include "converter/importers/Import.h"
#include "converter/importers/XMDFPackage.h"
#include "converter/importers/XMDFProcessor.h"
#include "converter/pipeline/ImageConvertMemo.h"
#include "converter/pipeline/SourceAdder.h"
#include "converter/startup/ConversionOptions.h"
#include "converter/startup/ErrorHandler.h"

// ---- Entries of unpacked sources ------------------------------------------------------

namespace {

constexpr int kBuildFailed = 2;

constexpr Error::EInfoCode kInfoUnpackingEpub = 1048;
constexpr Error::EInfoCode kInfoUnpackingZip = 1053;
constexpr Error::EErrorCode kErrEpubUnpacking = 21017;
constexpr Error::EErrorCode kErrInputUnpacking = 21021;
constexpr Error::EErrorCode kErrNoSourceFound = 21025;

// Main thread only (f_set_entry_package_build).
PackageBuildFunction g_package_build = nullptr;

int build_package(const String& package_path, ConversionOptions* options) {
  return g_package_build != nullptr ? g_package_build(package_path, options)
                                    : f_build_from_opf(package_path, options);
}

// Reports code with the source path as its parameter.
void report_source_error(Error::EErrorCode code, const String& source_path) {
  String name(source_path);
  name.select_all();
  const int id = Error::register_name(name, Error::PERSIST_SHORT);
  Error report;
  report.set_error(code, id < 0 ? Error::kNoValue : static_cast<uint32_t>(id));
}

void report_info(Error::EInfoCode code) {
  Error report;
  report.set_info(code);
}

// The text after the last "." of the path, compared ignoring ASCII case.
bool has_zip_suffix(const String& path) {
  const std::string bytes = f_utf8_text(path);
  const std::size_t dot = bytes.rfind('.');
  if (dot == std::string::npos || bytes.size() - dot != 4) return false;
  const char* zip = "zip";
  for (std::size_t i = 0; i < 3; ++i) {
    char c = bytes[dot + 1 + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != zip[i]) return false;
  }
  return true;
}

// File names in later messages become relative to folder (the first base
// path the handler is given wins), when enable is set.
void set_message_base_folder(const String& folder, bool enable) {
  auto* handler = dynamic_cast<ErrorHandler*>(f_get_error_handler());
  if (handler == nullptr) return;
  const std::string bytes = f_utf8_text(folder);
  handler->set_message_base_path(bytes.c_str(), static_cast<uint32_t>(bytes.size()), false, enable);
}

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The files an importer generated lie beside its package: the source
// packer takes them as the book's.
void set_package_folder(ConversionOptions* options, const String& package) {
  if (options->source_adder == nullptr) return;
  options->source_adder->set_package_folder(f_string_from_utf8(folder_of(f_utf8_text(package))));
}

}  // namespace

PackageBuildFunction f_set_entry_package_build(PackageBuildFunction build) {
  const PackageBuildFunction previous = g_package_build;
  g_package_build = build;
  return previous;
}

int f_build_from_epub(const String& epub_path, ConversionOptions* options) {
  if (options == nullptr) return kBuildFailed;
  FOwned<OCFImport> importer = f_make<OCFImport>();
  if (!importer) return kBuildFailed;
  importer->set_source_filename(epub_path, String::ENC_NONE);
  report_info(kInfoUnpackingEpub);

  int result = kBuildFailed;
  if (!importer->unpack()) {
    report_source_error(kErrEpubUnpacking, epub_path);
  } else {
    FilenameString folder(importer->get_work_directory());
    folder.canonize_path();
    String work;
    work.copy(folder);
    work.select_all();
    set_message_base_folder(work, options->message_path_flag != 0);
    if (options->source_adder != nullptr) options->source_adder->set_work_folder(work);
    options->book_folder = work;
    // The images decode while the package is read; their conversions,
    // queued from the manifest, then find them decoded or under way.
    std::vector<String> images;
    for (const std::string& path : importer->image_files())
      images.push_back(f_string_from_utf8(path));
    f_decode_image_files_ahead(std::move(images));
    result = build_package(importer->get_html_filename(), options);
    f_finish_decodes_ahead();
  }
  // Also after a failed unpacking: a work folder may exist by then.
  importer->cleanup();
  return result;
}

int f_build_from_archive(const String& path, ConversionOptions* options) {
  if (options == nullptr) return kBuildFailed;
  OCFImport importer;
  importer.set_source_filename(path, String::ENC_NONE);
  if (has_zip_suffix(path)) report_info(kInfoUnpackingZip);
  const DebugDump& dump = f_ensure_debug_dump();
  if (dump.is_enabled() || options->intermediate_only != 0) importer.set_dump(true);

  // The converters of the two kinds remove the work folder themselves; on
  // every other way out it goes here, unless it is the kept "_dump" folder.
  if (!importer.unpack()) {
    report_source_error(kErrInputUnpacking, path);
    if (!importer.get_dump()) importer.cleanup();
    return kBuildFailed;
  }
  switch (importer.get_zip_file_type()) {
    case kZipFileTypeXmdf:
      if (options->intermediate_only != 0) return f_convert_xmdf_package(path, &importer);
      return f_build_from_xmdf(path, options, &importer);
    case kZipFileTypeFb2:
      return f_build_from_fb2(path, options, &importer);
    case kZipFileTypeNone:
      report_source_error(kErrNoSourceFound, path);
      break;
    default:
      break;
  }
  if (!importer.get_dump()) importer.cleanup();
  return kBuildFailed;
}

int f_build_from_xmdf(const String& source_path, ConversionOptions* options, OCFImport* importer) {
  if (options == nullptr || importer == nullptr) return kBuildFailed;
  // Removes the unpacked folder when it goes, unless the debug dump is on.
  XMDFProcessor processor(importer, false);
  String package;
  if (!processor.convert(source_path, package)) return kBuildFailed;
  package.select_all();

  auto resolver = std::make_unique<XMDF_FileResolver>();
  resolver->set_base_dir(f_string_from_utf8(folder_of(f_utf8_text(package))));
  FileResolver* const previous = options->file_resolver;
  options->file_resolver = resolver.get();
  options->book_folder = importer->get_work_directory();
  set_package_folder(options, package);
  const int result = build_package(package, options);
  // The resolver goes with this call: the options record must not keep it.
  options->file_resolver = previous;
  return result;
}

int f_build_from_fb2(const String& source_path, ConversionOptions* options, OCFImport* importer) {
  if (options == nullptr) return kBuildFailed;
  const bool keep = options->intermediate_only != 0;
  int result = kBuildFailed;
  {
    // Removes its work folder when it goes, unless keep is set.
    FB2Processor processor(importer);
    String package;
    if (!processor.convert(source_path, package, keep, options->spare_flag != 0,
                           options->reserved_flag != 0)) {
      report_source_error(FB2Processor::kErrConvertFailed, source_path);
    } else if (keep) {
      result = 0;
    } else {
      if (importer != nullptr) options->book_folder = importer->get_work_directory();
      package.select_all();
      set_package_folder(options, package);
      result = build_package(package, options);
    }
  }
  // The processor's folder is the one holding the FB2 file, which may lie
  // below the unpack folder, and a failed conversion may have made none.
  if (!keep && importer != nullptr) importer->cleanup();
  return result;
}
