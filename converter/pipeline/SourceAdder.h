// The source packer of one conversion: it keeps the settings under which
// the sources of the input are added to the output book (on or off, the
// input's kind, the folder the sources come from).
//
// This build records the settings only; no source is packed and no source
// is scanned, so has_index_markup is always false. The packing operations
// are declared for their callers and come with the packer.
//
// Ownership: made and destroyed by the command line around the build; the
// options record points to it without owning it.
// Thread safety: set up on the main thread before the build; read-only
// afterwards.
#pragma once

#include <cstdint>

#include "Unicode/String.h"

class PalmRecord;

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

  // Collects the file (a package document or an HTML file) and everything
  // it references; true at once when packing is off, false when the packer
  // failed.
  bool add_sources(const String& path);
  // Tells the packer a media item the media collection registered.
  void add_media_info(const String& path, int32_t item, int32_t kind, const String& mime_type);
  // Builds the sources archive; true at once when packing is off, false
  // when the packer failed.
  bool build_archive();
  // Writes the 16 bytes of the "SRCS" record header at offset 0 of record
  // (the caller copies the archive behind them). True, writing nothing,
  // when packing is off or failed; false, marking the packer failed, for
  // a null record.
  bool write_record_header(PalmRecord* record);

  // When not empty, the sources are packed from this folder (the input
  // itself when it is a folder).
  String source_folder;

 private:
  String input_path_;
  bool enabled_ = false;
  int32_t input_kind_ = kKindPacksNothing;
};
