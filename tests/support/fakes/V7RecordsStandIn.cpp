// Stand-in for the version-7 builder's form and slave-frame records while
// their sources are not in the converter's libraries: names are entered in
// the forms index, generated names count in base 36 with "__form", and
// frames answer from their fields.
#include <string>

#include "converter/generator/MemBuildIndex.h"
#include "converter/v7builder/FormTag.h"
#include "converter/v7builder/SlaveFrameTag.h"

namespace {

bool enter(MemBuildIndex& forms, const String& name) {
  String label(name);
  label.select_all();
  int32_t entry = -1;
  return forms.add_label(label.get_buffer(), label.nb_bytes(), entry, false);
}

}  // namespace

bool FormTag::register_name(MemBuildIndex& forms) {
  return !name.is_empty() && enter(forms, name);
}

bool FormTag::make_unique_name(MemBuildIndex& forms, int32_t& counter) {
  for (int tries = 0; tries < 1000; ++tries) {
    String candidate("", String::ENC_UTF8);
    candidate.cat_num(static_cast<uint32_t>(counter++), 36);
    candidate.concat(String("__form", String::ENC_UTF8));
    candidate.select_all();
    if (enter(forms, candidate)) {
      name = candidate;
      name.select_all();
      return true;
    }
  }
  return false;
}

bool FormTag::write_index_entry(MemBuildIndex& forms) {
  String label(name);
  label.select_all();
  int32_t entry = -1;
  forms.add_label(label.get_buffer(), label.nb_bytes(), entry, false);
  if (entry < 0) return false;
  const uint32_t values[2] = {position.offset, static_cast<uint32_t>(end_offset)};
  return !forms.set_tag_value(entry, values, 0x201);
}

uint16_t SlaveFrameTag::get_flags() const {
  return static_cast<uint16_t>(device | (breadth_auto ? 8 : 0) | (scrolling ? 0x100 : 0) |
                               (user_selection ? 0x200 : 0));
}

bool SlaveFrameTag::is_side_frame() const {
  return display == 1 || display == 2;
}

void SlaveFrameTag::make_body_open(String& out) const {
  out = String("<body>", String::ENC_UTF8);
}

void SlaveFrameTag::make_body_close(String& out) const {
  out = String("</body>", String::ENC_UTF8);
}
