// The generation context: the one interface through which the parsers and
// transformers that feed a build (the CSS engine and listeners, the SVG,
// media and fragmenting code of the version-8 pipeline, the version-7
// builder, the navigation builder) reach the build, without seeing TavoGen.
// Through it they learn which version is built and whether the book is
// fixed-layout, register media and fonts, and store text that does not
// belong to the main text stream as numbered slave streams (the flows of
// the book). TavoGenInfoProvider implements it for a build.
//
// Thread safety: a context belongs to its build and is used only on the
// thread that parses or generates that build (the media collection behind
// it locks itself).
#pragma once

#include <cstdint>

#include "Unicode/String.h"

class MediaCollection;

class TavoGenProvider {
 public:
  // Slot 0. The media item number of an image file; 0xFFFF when it cannot
  // be added.
  virtual uint16_t get_media_index(const String& path) = 0;
  // Slot 1. The media item number of an embedded font, 0xFFFF when refused
  // (rejected := true); unused_text and unused_value are not read.
  virtual uint16_t get_checked_media_index(const String& font_path, const String& unused_text,
                                           int32_t unused_value, bool& rejected) = 0;
  // Slot 2. Stores text as a slave stream named name (an empty name gets a
  // random one); true when a stream number was obtained.
  [[nodiscard]] virtual bool add_stream(const String& text, const String& name,
                                        int32_t code_page) = 0;
  // Slot 3. The same, giving the stream number or -1.
  virtual int32_t add_stream_record(const String& text, const String& name, int32_t code_page) = 0;
  // Slot 4. The number of the slave stream of that name (ASCII case
  // ignored; never stream 0); -1 when none.
  virtual int32_t find_stream(const String& name) = 0;
  // Slot 5. Stores the media collection pointer (null too).
  virtual void set_media_collection(MediaCollection* media) = 0;
  // Slot 6. A temporary file to delete with the media collection.
  virtual void add_temp_file(const String& path) = 0;
  // Slot 7. The stored media collection pointer.
  virtual MediaCollection* get_media_collection() = 0;
  // Slot 8. True in the version-8 build.
  virtual bool is_version8() = 0;
  // Slot 9. The build's build-flag byte (no caller reads it).
  virtual bool get_build_flag() = 0;
  // Slot 10. True when the package metadata says the book is fixed-layout.
  virtual bool is_fixed_layout() = 0;

  virtual ~TavoGenProvider() = default;
};
