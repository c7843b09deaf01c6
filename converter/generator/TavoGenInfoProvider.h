// The generation context of one build (see TavoGenProvider): each
// operation forwards to the build or to the media collection it holds.
//
// TavoGen makes one for itself and deletes it; other code may make a
// short-lived one bound to a build (it shares nothing with the build's own
// but the build).
// Ownership: the build and the media collection are not owned.
#pragma once

#include <cstdint>

#include "Unicode/String.h"
#include "converter/generator/TavoGenProvider.h"

class MediaCollection;
class TavoGen;

class TavoGenInfoProvider : public TavoGenProvider {
 public:
  // Bound to build; no media collection.
  explicit TavoGenInfoProvider(TavoGen* build) : build_(build) {}
  TavoGenInfoProvider(const TavoGenInfoProvider&) = delete;
  TavoGenInfoProvider& operator=(const TavoGenInfoProvider&) = delete;

  // MediaCollection::add_media for an image (kind 34, existence checked:
  // warnings 14009 and 14010).
  uint16_t get_media_index(const String& path) override;
  // Checks the font's size first (warning 14030 and rejected at 1040 bytes
  // or less), then adds it (kind 200) and marks the build as embedding
  // fonts.
  uint16_t get_checked_media_index(const String& font_path, const String& unused_text,
                                   int32_t unused_value, bool& rejected) override;
  [[nodiscard]] bool add_stream(const String& text, const String& name, int32_t code_page) override;
  int32_t add_stream_record(const String& text, const String& name, int32_t code_page) override;
  int32_t find_stream(const String& name) override;
  void set_media_collection(MediaCollection* media) override { media_ = media; }
  void add_temp_file(const String& path) override;
  MediaCollection* get_media_collection() override { return media_; }
  bool is_version8() override;
  bool get_build_flag() override;
  bool is_fixed_layout() override;

  TavoGen* get_build() const { return build_; }

 private:
  TavoGen* build_;
  MediaCollection* media_ = nullptr;
};
