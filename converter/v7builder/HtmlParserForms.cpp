// HtmlParser: form and widget start tags, handed to the generator, which
// keeps the open form and writes it into the forms index at the form's end
// (on_write_tag_close calls TavoGen::end_form).
//
// The tags are written in every case; only the index entries depend on the
// checks.
#include "SystemUnix/RawFile.h"
#include "Unicode/Escaping.h"
#include "converter/generator/TavoGen.h"
#include "converter/v7builder/FormTag.h"
#include "converter/v7builder/HtmlParser.h"

namespace {

// These two print their one value as a name: the document, not the line.
constexpr int32_t kWarnFormWithoutName = 14216;
constexpr int32_t kWarnWidgetWithoutName = 14217;
constexpr int32_t kWarnMultipleSelection = 14208;
constexpr int32_t kWarnInexactDecoding = 14207;

constexpr int32_t kKindText = 2;
constexpr int32_t kKindSelect = 12;
constexpr int32_t kKindTextarea = 13;
constexpr int32_t kKindButton = 14;

// Kinds of input elements by their "type" (anything else is text).
constexpr struct {
  const char* type;
  int32_t kind;
} kInputKinds[] = {{"checkbox", 4}, {"file", 5},   {"button", 6}, {"hidden", 7},
                   {"reset", 8},    {"submit", 9}, {"image", 10}, {"radio", 11}};

int32_t input_kind(const String& type) {
  String copy(type);
  copy.select_all();
  copy.select_trim_blank();
  for (const auto& entry : kInputKinds) {
    if (copy.compare(String(entry.type, String::ENC_ASCII7), false, false)) return entry.kind;
  }
  return kKindText;
}

}  // namespace

bool HtmlParser::on_form_start(RawFile* file, uint32_t node) {
  if (!named(node, "form")) return true;
  const XmlNode& n = get_node(node);
  FormTag form;
  String name;
  if (!find_attribute(node, String("name"), name, true) || name.is_empty()) {
    set_warning(kWarnFormWithoutName, source_parameter());
    name.empty();
    name.set_encoding(n.text.get_encoding());
  }
  name.select_all();
  form.name = name;
  form.name.select_all();
  find_attribute(node, String("action"), form.action, true);
  find_attribute(node, String("method"), form.method, true);
  find_attribute(node, String("enctype"), form.enctype, true);
  find_attribute(node, String("onsubmit"), form.onsubmit, true);
  String flag;
  const String qlv("qlv");
  form.auto_submit =
      find_attribute(node, String("auto-submit"), flag, true, qlv) && flag == String("yes");
  flag.empty();
  form.persistent =
      find_attribute(node, String("persistent"), flag, true, qlv) && flag == String("yes");
  form.position.offset = stream_offset(file);
  form.absolute = in_main_stream;
  form.file = source_path;
  form.file.select_all();
  if (generator_ == nullptr) return true;
  generator_->begin_form(form);
  // A generated name goes into the start tag, for the scripts that name it.
  form.name.select_all();
  if (!(form.name == name)) set_attribute(node, String("name"), form.name, true);
  return true;
}

bool HtmlParser::on_form_widget(RawFile* file, uint32_t node) {
  const bool input = named(node, "input");
  const bool select = !input && named(node, "select");
  const bool textarea = !input && !select && named(node, "textarea");
  const bool button = !input && !select && !textarea && named(node, "button");
  if (!input && !select && !textarea && !button) return true;
  const XmlNode& n = get_node(node);
  WidgetTag widget;
  if (!find_attribute(node, String("name"), widget.name, true)) {
    set_warning(kWarnWidgetWithoutName, source_parameter());
    return true;
  }
  widget.name.select_all();
  String value;
  if (input) {
    String type;
    widget.kind = find_attribute(node, String("type"), type, true) ? input_kind(type) : kKindText;
    find_attribute(node, String("value"), value, false);
    widget.checked = find_attribute_node(node, String("checked")) != kNoNode;
  } else if (textarea || button) {
    widget.kind = textarea ? kKindTextarea : kKindButton;
    find_attribute(node, String("value"), value, false);
  } else {
    widget.kind = kKindSelect;
    if (find_attribute_node(node, String("multiple")) != kNoNode)
      set_warning(kWarnMultipleSelection, n.line, source_parameter());
    // The first option and every selected one are taken: the value is the
    // first selected option's (or the first option's), the index the last
    // selected option's.
    bool seen_selected = false;
    int32_t position = 0;
    Iterator it;
    for (uint32_t option = first_subnode(it, true, node, XmlNode::NODE_ELEMENT); option != kNoNode;
         option = it.get_next_node(true, XmlNode::NODE_ELEMENT)) {
      if (!named(option, "option")) continue;
      const bool selected = find_attribute_node(option, String("selected")) != kNoNode;
      if (position == 0 || selected) {
        widget.selected_index = position;
        if (!seen_selected) {
          value.empty();
          if (!find_attribute(option, String("value"), value, false))
            get_text_content(option, value, String::ENC_NONE, false);
        }
        if (selected && seen_selected)
          set_warning(kWarnMultipleSelection, get_node(option).line, source_parameter());
        seen_selected = seen_selected || selected;
      }
      ++position;
    }
  }
  value.select_all();
  if (!value.is_empty()) {
    String decoded;
    if (!f_html_entities_code(value, decoded, false))
      set_warning(kWarnInexactDecoding, n.line, source_parameter());
    decoded.select_all();
    widget.value = decoded;
  }
  widget.value.select_all();
  widget.position.offset = stream_offset(file);
  widget.absolute = true;
  widget.file = source_path;
  widget.file.select_all();
  if (generator_ != nullptr) generator_->add_form_widget(widget);
  return true;
}
