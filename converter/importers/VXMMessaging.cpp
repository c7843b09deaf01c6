/*
 * Turns a VXMMessage into a call on the sink's Error: the kind picks the severity, and the code
 * picks which parameters are passed. Texts travel as registered name ids.
 */
#include "converter/importers/VXMMessaging.h"

namespace {

// Warnings that carry two texts and no line.
bool is_two_text_warning(int32_t code) {
  return code == 31002 || code == 31003 || code == 31005;
}

// Selects on a copy, so the caller's text keeps its selection. An empty text and a failed
// registration both give kNoValue.
uint32_t name_id(const String& text) {
  String copy(text);
  copy.select_all();
  if (copy.is_empty()) return Error::kNoValue;
  const int id = Error::register_name(copy, Error::PERSIST_SHORT);
  return id < 0 ? Error::kNoValue : static_cast<uint32_t>(id);
}

}  // namespace

bool VXMMessaging::report(const VXMMessage& message) {
  const uint32_t file = name_id(message.file_name);
  const uint32_t line =
      message.line_no == 0 ? Error::kNoValue : static_cast<uint32_t>(message.line_no);
  uint32_t text1 = Error::kNoValue;
  uint32_t text2 = Error::kNoValue;
  String first(message.message1);
  first.select_all();
  if (!first.is_empty()) {
    text1 = name_id(first);
    text2 = name_id(message.message2);
  }
  switch (message.kind) {
    case kKindError:
      error_.set_error(message.code, file, line, text1);
      break;
    case kKindWarning:
      // These codes drop the line: 31002 passes file, text1 and text2, while 31004 would pass
      // file, line and text1.
      if (is_two_text_warning(message.code))
        error_.set_warning(message.code, file, text1, text2, Error::kNoValue);
      else
        error_.set_warning(message.code, file, line, text1, Error::kNoValue);
      break;
    case kKindInfo:
      error_.set_info(message.code, file, line, text1);
      break;
    // An unknown kind raises nothing, yet the caller still gets true.
    default:
      break;
  }
  return true;
}

int32_t FB2Messaging::codeFor(int32_t kind) const {
  if (kind == kKindWarning) return 32001;
  if (kind == kKindError) return 36001;
  return 17001;
}
