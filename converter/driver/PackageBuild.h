// The package build: one package document (OPF) into the output book,
// with both versions, their workers and generation (f_build_from_opf is
// its entry for an .opf input).
//
// Thread safety: runs on the main thread; every thread it starts is joined
// before it returns, on every way out.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Unicode/String.h"

struct ConversionOptions;

// Largest package document read (a size equal to it passes).
inline constexpr uint32_t kMaxPackageSize = 20971520;
inline constexpr int32_t kErrPackageTooLarge = 21020;
inline constexpr int32_t kInfoSpineCount = 1002;

// Builds options->output_path from the package at package_path. book_folder
// is the folder every path of the book must stay in (an entry passes its
// unpack folder); empty: the package's own folder. Returns 0 (built), 1
// (built with warnings) or 2 (failed; the failing step reported why).
// options is changed as the build decides (code page, content type, image
// size limit, plain cleaning, file resolver).
[[nodiscard]] int f_build_package(const String& package_path, ConversionOptions* options,
                                  const String& book_folder);

// The script of a generated audio tour: "audio.show('" then "$eo=PATH|TITLE"
// per item, separated by ";", then "')"; path and title XML-escaped, then
// escaped for a JavaScript string. UTF-8 in and out.
std::string f_audio_tour_script(const std::vector<std::pair<std::string, std::string>>& items);
