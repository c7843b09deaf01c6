// The options of one conversion: filled by the command line from its
// start values and options, then handed by address to the builder of the
// input's kind, which reads it and may change some fields during the build.
//
// Ownership: the record owns its strings; it does not own the source packer,
// the database name or the file resolver it points to (the command line owns
// the packer and outlives the build).
//
// Thread safety: filled on the main thread before the builder starts; the
// builders' workers read it while the builder runs and nothing writes it.
#pragma once

#include <cstdint>

#include "Unicode/FilenameString.h"
#include "Unicode/String.h"

class SourceAdder;
class FileResolver;

// Compression of the text records.
inline constexpr int32_t kCompressionNone = 1;
inline constexpr int32_t kCompressionPalmDoc = 2;
inline constexpr int32_t kCompressionHuffdic = 17480;  // "DH" as a big-endian 16-bit value

// Which versions the output book holds.
inline constexpr int32_t kOutputVersion7Only = 0;
inline constexpr int32_t kOutputVersion8Only = 1;
inline constexpr int32_t kOutputBothVersions = 2;

struct ConversionOptions {
  // Handed with the input path to the handler's message base path by the
  // HTML, EPUB and package builders.
  uint8_t message_path_flag = 0;
  // Written as EXTH item 534 by the HTML build when not empty.
  String exth534_text;
  // Lets the HTML build allow scripts (permission value 2).
  uint8_t script_permission = 0;
  // kCompressionNone, kCompressionPalmDoc or kCompressionHuffdic.
  int32_t compression = kCompressionPalmDoc;
  // Replaced by the package build with the type found in the package;
  // 4 enables audio-tour handling.
  int32_t package_type = 2;
  // Output text in UTF-8 when set, in Windows-1252 when cleared.
  uint8_t utf8_output = 1;
  // Handed to each version's content assembly and pipeline.
  int32_t pipeline_mode = 1;
  int32_t pipeline_value = 0;
  // Book dimensions handed to the book by the HTML build (both versions).
  String dimension_text{"2400x3840"};
  // Largest image in kilobytes (0: no limit).
  int32_t image_size_limit = 128;
  uint8_t skip_package_check = 0;
  // The package build keeps package_type and script_permission as they are.
  uint8_t keep_package_values = 0;
  // kOutputVersion7Only, kOutputVersion8Only or kOutputBothVersions.
  int32_t output_versions = kOutputBothVersions;
  // Record-database name for the header collection; null: the builder's.
  const char* database_name = nullptr;
  // Passed by address through the generation step to both build workers.
  uint8_t generation_area[16] = {};
  uint8_t generation_flag = 0;
  // Always 0.
  int32_t reserved_value = 0;
  // The book file to write.
  FilenameString output_path;
  uint8_t package_check_value = 0;
  // GIF images are converted to JPEG when set.
  uint8_t convert_gif = 1;
  int32_t generation_value = 0;
  uint8_t assembly_flag = 0;
  // The source packer of this conversion (not owned).
  SourceAdder* source_adder = nullptr;
  uint8_t media_flag = 0;
  // The converter's own HTML cleaner when set, the Tidy cleaner otherwise.
  uint8_t use_html_cleaner = 1;
  // Lets the HTML build allow extra scripts (permission value 4).
  uint8_t extra_script_permission = 0;
  // The package build's file resolver (not owned); null: the default one.
  FileResolver* file_resolver = nullptr;
  // Set by the builders of EPUB, zip and folder inputs: the folder the
  // source was unpacked into, which every path the package names must stay
  // in (OPFParser::set_book_folder). Empty: the package's own folder.
  String book_folder;
  uint8_t package_compare_flag = 0;
  // Zip or folder input: keep the unpacked folder and only convert an XMDF
  // source.
  uint8_t intermediate_only = 0;
  uint8_t spare_flag = 0;
  // Always 0.
  uint8_t reserved_flag = 0;
  uint8_t version8_extra_flag = 0;
};

// The extension of the default output name: "qxj3" for a version-8-only
// book, "tavo" otherwise.
const char* f_output_extension(int32_t output_versions);
