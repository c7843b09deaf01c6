// FormTag: form names in the forms index and the index entries of a form
// with its widgets.
//
// Entries written per form (tag code = values << 8 | tag number):
//   form entry, label NAME (one per name):
//     518 start, end              form in the main stream
//     257 1
//     779 0|2|1, text, bytes       action, method, enctype
//     519 7, 1 / 519 9, 1          auto submit / persistent
//     779 8, text, bytes           onsubmit, when not empty
//   widget entry, label NAME "." WIDGET (always a new entry):
//     258 offset                   form in the main stream
//     257 kind
//     779 3, text, bytes           value, when not empty
//     519 5, 1                     checked checkbox or radio
//     519 6, index                 select with a selected index
//     277 form entry
//   position entry, label = the widget offset in decimal (main stream only):
//     277 form entry, 278 widget entry
// Texts are raw strings of the index's string table: (reference, bytes).
#include "converter/v7builder/FormTag.h"

#include <string>

#include "converter/generator/MemBuildIndex.h"

namespace {

constexpr uint32_t kTagFormRange = 518;
constexpr uint32_t kTagKind = 257;
constexpr uint32_t kTagText = 779;
constexpr uint32_t kTagFlag = 519;
constexpr uint32_t kTagWidgetOffset = 258;
constexpr uint32_t kTagFormEntry = 277;
constexpr uint32_t kTagWidgetEntry = 278;

constexpr uint32_t kFieldAction = 0;
constexpr uint32_t kFieldEnctype = 1;
constexpr uint32_t kFieldMethod = 2;
constexpr uint32_t kFieldValue = 3;
constexpr uint32_t kFieldChecked = 5;
constexpr uint32_t kFieldSelected = 6;
constexpr uint32_t kFieldAutoSubmit = 7;
constexpr uint32_t kFieldOnsubmit = 8;
constexpr uint32_t kFieldPersistent = 9;

constexpr int32_t kKindCheckbox = 4;
constexpr int32_t kKindRadio = 11;
constexpr int32_t kKindSelect = 12;

constexpr int kMaxNameTries = 1000;

// The label bytes of a text in the index's code page (65002 labels are
// given as UTF-8; an index without a code page takes the text's bytes).
String label_bytes(const String& text, const MemBuildIndex& index) {
  String out(text);
  out.select_all();
  const int32_t code_page = index.get_code_page();
  const String::EEncoding target = code_page == 65002 ? String::ENC_UTF8 : code_page;
  if (code_page >= 0 && out.get_encoding() != target && out.get_encoding() != String::ENC_NONE)
    out.convert(target);
  out.select_all();
  return out;
}

int32_t add_label(MemBuildIndex& index, const String& label, bool duplicates, bool* added) {
  const String bytes = label_bytes(label, index);
  int32_t entry = -1;
  const bool is_new = index.add_label(bytes.get_buffer(), bytes.nb_bytes(), entry, duplicates);
  if (added != nullptr) *added = is_new;
  return entry;
}

// The counter in base 36: digits, then upper-case letters, no leading
// zeros.
std::string base36(uint32_t value) {
  static const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string out;
  do {
    out.insert(out.begin(), kDigits[value % 36]);
    value /= 36;
  } while (value != 0);
  return out;
}

// A value that cannot be stored is the index's memory error.
void set_values(MemBuildIndex& index, int32_t entry, uint32_t tag,
                std::initializer_list<uint32_t> values) {
  f_store_tag_value(index, entry, values.begin(), tag, index);
}

// A 779 text field; nothing when the text cannot be stored.
void set_text(MemBuildIndex& index, int32_t entry, uint32_t field, const String& text) {
  uint32_t length = 0;
  const int32_t reference = index.add_text_string(text, length);
  if (reference < 0) return;
  set_values(index, entry, kTagText, {field, static_cast<uint32_t>(reference), length});
}

}  // namespace

bool FormTag::register_name(MemBuildIndex& forms) {
  if (name.is_empty()) return false;
  bool added = false;
  return add_label(forms, name, false, &added) >= 0 && added;
}

bool FormTag::make_unique_name(MemBuildIndex& forms, int32_t& counter) {
  // Generated names keep the width of the name they replace.
  const String::EEncoding encoding = name.get_encoding();
  for (int tries = 0; tries < kMaxNameTries; ++tries) {
    ++counter;
    const std::string candidate = base36(static_cast<uint32_t>(counter)) + "__form";
    name = String(candidate.c_str(), String::ENC_ASCII7);
    if (encoding != String::ENC_NONE && encoding != String::ENC_SYSTEM) name.convert(encoding);
    name.select_all();
    if (register_name(forms)) return true;
  }
  return false;
}

bool FormTag::write_index_entry(MemBuildIndex& forms) {
  const bool main_stream = absolute;
  const int32_t form = add_label(forms, name, false, nullptr);
  if (form < 0) return false;
  if (main_stream)
    set_values(forms, form, kTagFormRange, {position.offset, static_cast<uint32_t>(end_offset)});
  set_values(forms, form, kTagKind, {1});
  set_text(forms, form, kFieldAction, action);
  set_text(forms, form, kFieldMethod, method);
  set_text(forms, form, kFieldEnctype, enctype);
  if (auto_submit) set_values(forms, form, kTagFlag, {kFieldAutoSubmit, 1});
  if (persistent) set_values(forms, form, kTagFlag, {kFieldPersistent, 1});
  if (!onsubmit.is_empty()) set_text(forms, form, kFieldOnsubmit, onsubmit);

  for (uint32_t i = 0; i < widgets.get_count(); ++i) {
    const WidgetTag& widget = widgets[i];
    String label(name);
    label.select_all();
    label.convert(String::ENC_UTF8);
    label.concat(String(".", String::ENC_UTF8));
    String widget_name(widget.name);
    widget_name.select_all();
    widget_name.convert(String::ENC_UTF8);
    label.concat(widget_name);
    label.select_all();
    const int32_t entry = add_label(forms, label, true, nullptr);
    if (entry < 0) continue;
    if (main_stream) set_values(forms, entry, kTagWidgetOffset, {widget.position.offset});
    set_values(forms, entry, kTagKind, {static_cast<uint32_t>(widget.kind)});
    if (!widget.value.is_empty()) set_text(forms, entry, kFieldValue, widget.value);
    if ((widget.kind == kKindCheckbox || widget.kind == kKindRadio) && widget.checked)
      set_values(forms, entry, kTagFlag, {kFieldChecked, 1});
    if (widget.kind == kKindSelect && widget.selected_index != 0)
      set_values(forms, entry, kTagFlag,
                 {kFieldSelected, static_cast<uint32_t>(widget.selected_index)});
    set_values(forms, entry, kTagFormEntry, {static_cast<uint32_t>(form)});
    if (!main_stream) continue;
    const std::string digits = std::to_string(widget.position.offset);
    const int32_t at = add_label(forms, String(digits.c_str(), String::ENC_ASCII7), true, nullptr);
    if (at < 0) continue;
    set_values(forms, at, kTagFormEntry, {static_cast<uint32_t>(form)});
    set_values(forms, at, kTagWidgetEntry, {static_cast<uint32_t>(entry)});
  }
  return true;
}
