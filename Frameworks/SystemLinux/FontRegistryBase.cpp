/*
 * Answers face-name lookups from the description table and gives the registration calls fixed
 * answers.
 */
#include "SystemLinux/FontRegistryBase.h"

FontRegistryBase::~FontRegistryBase() = default;

String FontRegistryBase::get_face_name(uint32_t slot) const {
  String name;
  if (slot >= descs_.get_count()) return name;
  name = descs_[slot].face_name;
  // Only a good, non-empty copy is converted; a failed one keeps its error state.
  if (name.is_ok() && !name.is_empty()) name.convert_to_system();
  return name;
}

bool FontRegistryBase::register_font_face(const SFontDesc&) {
  return false;
}

bool FontRegistryBase::register_better_font(uint32_t slot, const void*, uint32_t) {
  return slot != 0;
}
