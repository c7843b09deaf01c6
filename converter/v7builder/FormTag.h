// Forms and their widgets in the version-7 text stream, as the builder
// records them and the generator writes them into the forms index.
//
// The Tag part: position.offset is the stream offset at the start tag
// (-1, all bits, while no form is open), absolute the builder's
// in_main_stream, name the "name" attribute (possibly replaced by a
// generated name).
#pragma once

#include <cstdint>

#include "Foundation/CombStorage.h"
#include "Unicode/String.h"
#include "converter/pipeline/Tag.h"

class MemBuildIndex;

// One input, select, textarea or button widget. Kinds: input text (and any
// unknown type) 2, checkbox 4, file 5, button 6, hidden 7, reset 8,
// submit 9, image 10, radio 11; select 12, textarea 13, button 14.
class WidgetTag : public Tag {
 public:
  int32_t kind = 2;
  // The initial value, character references decoded.
  String value;
  bool checked = false;
  // The position of a select's selected option; 0 when none.
  int32_t selected_index = 0;
};

class FormTag : public Tag {
 public:
  FormTag() : widgets(4) {}

  // Enters the name as a label of the forms index; true when it was not
  // there before; false for an empty name.
  [[nodiscard]] bool register_name(MemBuildIndex& forms);
  // Gives the form the first name "<counter in base 36>__form" not yet in
  // the index, counting up (at most 1000 tries); false when none was found.
  [[nodiscard]] bool make_unique_name(MemBuildIndex& forms, int32_t& counter);
  // Writes the form, widget and position entries into the forms index.
  [[nodiscard]] bool write_index_entry(MemBuildIndex& forms);

  // Set by the generator at the form's end; -1 until then.
  int32_t end_offset = -1;
  // "qlv:auto-submit" and "qlv:persistent" equal "yes".
  bool auto_submit = false;
  bool persistent = false;
  String action;
  String method;
  String enctype;
  String onsubmit;
  // Filled by TavoGen::add_form_widget.
  CombStorage<WidgetTag> widgets;
};
