// The open form of the version-7 stream and its entry in the forms index.
#include "converter/generator/IndexCollection.h"
#include "converter/generator/MemBuildIndex.h"
#include "converter/generator/TavoGen.h"
#include "converter/generator/TavoGenMessages.h"

void TavoGen::begin_form(FormTag& form) {
  if (is_form_open()) {
    set_warning(kWarnNestedForm);
    return;
  }
  if (index_collection_) {
    MemBuildIndex& forms = index_collection_->get_forms_index();
    bool named = true;
    if (form.name.is_empty()) {
      named = form.make_unique_name(forms, form_name_counter);
    } else if (!form.register_name(forms)) {
      const String used(form.name);
      named = form.make_unique_name(forms, form_name_counter);
      set_warning(kWarnFormNameUsed, f_message_name(used));
    }
    // Without a free name the last candidate belongs to another form: the
    // form stays out of the index rather than writing into that entry.
    if (!named) form.name = String();
  }
  // The form's fields are copied; its widget list is taken over.
  CombStorage<WidgetTag> widgets;
  widgets.move_from(form.widgets);
  static_cast<Tag&>(open_form_) = static_cast<const Tag&>(form);
  open_form_.end_offset = form.end_offset;
  open_form_.auto_submit = form.auto_submit;
  open_form_.persistent = form.persistent;
  open_form_.action = form.action;
  open_form_.method = form.method;
  open_form_.enctype = form.enctype;
  open_form_.onsubmit = form.onsubmit;
  open_form_.widgets.move_from(widgets);
  // A form whose start was never set still counts as open.
  if (open_form_.position.offset == kNoPosition) open_form_.position.offset = 0;
}

void TavoGen::add_form_widget(WidgetTag& widget) {
  if (!is_form_open()) {
    set_warning(kWarnWidgetOutsideForm);
    return;
  }
  open_form_.widgets.push(widget);
}

void TavoGen::end_form(uint32_t position) {
  if (!index_collection_) return;
  if (!is_form_open()) {
    set_warning(kWarnFormEndWithoutForm);
    return;
  }
  if (!open_form_.name.is_empty()) {
    open_form_.end_offset = static_cast<int32_t>(position);
    if (!open_form_.write_index_entry(index_collection_->get_forms_index()))
      set_error(Error::kErrContainerMemory);
  }
  reset_open_form();
}
