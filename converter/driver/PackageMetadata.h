// The metadata step of the package build: turns the package metadata into
// the title, database name and EXTH items of the header collection, and
// decides the cover, the book and dictionary languages, the reading
// direction and writing mode, fixed layout, region magnification, replica
// view, the random book identifier and the image size limit.
//
// Failure: returns 2 (the build ends) when the book has no usable title
// (the reader's 20006 when several titles have no main one, else 21011
// naming the package) or language (23005 none, 23006 unknown), when
// replica view is asked for without an NCX (20005 on the generators) or
// when original-resolution is malformed (the reader's 34002); otherwise 0.
// Warnings 13002 (replica view value), 14024 (unknown dictionary
// language) and the header collection's budget messages do not end the
// build.
// Thread safety: runs on the driver's thread while no worker runs.
#pragma once

#include <cstdint>

#include "Unicode/String.h"

class HeaderCollection;
class MetadataTargets;
class OPFParser;
struct ConversionOptions;

// What the metadata step hands back to the package build. Texts are in the
// run's code page.
struct PackageMetadata {
  String book_type;     // meta "book-type" (version 8 only)
  String fixed_layout;  // meta "fixed-layout" (version 8 only)
  bool region_magnification = false;
  String language;  // the book language as the package gives it
  uint16_t lcid = 0;
  uint16_t input_lcid = 0;  // dictionary languages (0: none or unknown)
  uint16_t output_lcid = 0;
  bool dictionary = false;  // DictionaryInLanguage was found
  String lookup_index;      // DefaultLookupIndex, empty when absent
  String lookup_key;        // DefaultLookupKey, empty when absent
  String direction;         // the spine's page-progression-direction
  // Set for dictionaries: the package build stores it as the options
  // record's plain-cleaning flag.
  bool plain_html_cleaning = false;
};

inline constexpr int32_t kErrReplicaWithoutNcx = 20005;
inline constexpr int32_t kWarnReplicaValue = 13002;
inline constexpr int32_t kWarnDictionaryLanguage = 14024;
inline constexpr int32_t kErrNoLanguage = 23005;
inline constexpr int32_t kErrUnknownLanguage = 23006;

// Runs the step. Reads exth534_text and image_size_limit of options and
// may raise image_size_limit; build7 and build8 say which versions are
// built; fixed_layout_media_flag asks for the fixed-layout media flag of
// fixed-layout books. 0 (go on) or 2 (end).
[[nodiscard]] int32_t f_package_metadata_to_exth(OPFParser& package, ConversionOptions& options,
                                                 int32_t code_page, bool build7, bool build8,
                                                 bool fixed_layout_media_flag,
                                                 HeaderCollection& header, MetadataTargets& targets,
                                                 PackageMetadata& out);
