// The source packer of one conversion: it keeps the settings under which
// the sources of the input are added to the output book (on or off, the
// input's kind, the folder the sources come from).
//
// This build records the settings only; no source is packed and no source
// is scanned, so has_index_markup is always false.
//
// Ownership: made and destroyed by the command line around the build; the
// options record points to it without owning it.
// Thread safety: set up on the main thread before the build; read-only
// afterwards.
#pragma once

#include <cstdint>

#include "Unicode/String.h"

class SourceAdder {
 public:
  // Input kinds as the command line classifies them (0 EPUB to 5 other).
  static constexpr int32_t kKindPacksNothing = 5;

  // An empty packer for the given input path; packing off.
  explicit SourceAdder(const String& input_path);
  ~SourceAdder();
  SourceAdder(const SourceAdder&) = delete;
  SourceAdder& operator=(const SourceAdder&) = delete;

  // Switches packing on or off for the input kind (0 to 5); kind 5 packs
  // nothing whatever enabled says.
  void set_mode(bool enabled, int32_t input_kind);
  // Whether sources are to be packed.
  bool is_packing() const { return enabled_ && input_kind_ != kKindPacksNothing; }
  int32_t get_input_kind() const { return input_kind_; }
  const String& get_input_path() const { return input_path_; }

  // True when a scanned source holds dictionary index markup.
  bool has_index_markup() const { return false; }

  // When not empty, the sources are packed from this folder (the input
  // itself when it is a folder).
  String source_folder;

 private:
  String input_path_;
  bool enabled_ = false;
  int32_t input_kind_ = kKindPacksNothing;
};
