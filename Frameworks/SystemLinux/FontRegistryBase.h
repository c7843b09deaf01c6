// The font registry interface: per face slot, the description of a face,
// with the face name as its one field that the registry keeps.
//
// Ownership: the registry owns its face-description table and the names in
// it; names handed out are copies.
//
// Failure: a slot that does not exist gives an empty name; memory
// exhaustion shows in the returned String's error state.
//
// Thread safety: none; a registry is used by one thread at a time.
#pragma once

#include <cstdint>

#include "Foundation/CombStorage.h"
#include "Unicode/String.h"

class FontRegistryBase {
 public:
  // The description of one face slot.
  struct SFontDesc {
    String face_name;  // UTF-8
  };

  FontRegistryBase() = default;
  FontRegistryBase(const FontRegistryBase&) = delete;
  FontRegistryBase& operator=(const FontRegistryBase&) = delete;
  virtual ~FontRegistryBase();

  // The face name of the slot in the system encoding; empty when the slot
  // does not exist. The characters are those of to_char() on the result.
  virtual String get_face_name(uint32_t slot) const;
  // Registering faces is not supported: always false.
  [[nodiscard]] virtual bool register_font_face(const SFontDesc& face);
  // Accepts better glyph data for a slot without keeping it: true for
  // every slot but 0.
  [[nodiscard]] virtual bool register_better_font(uint32_t slot, const void* bytes,
                                                  uint32_t length);

 protected:
  // Face-description table, teeth of 16.
  CombStorage<SFontDesc> descs_;
};
