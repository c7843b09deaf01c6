// What the script engine needs of the reader around it: a message sink for
// run-time errors, the reader environment's interface texts, and the book's
// scripting object that runs timer code. The reader's user interface and
// interactive content implement them; tests use fakes.
#pragma once

#include <cstdint>

#include "Foundation/StrDescriptor.h"

class ScriptableObject;

enum EMsgBoxType : int32_t {
  MSGBOX_INFORMATION = 0,
  MSGBOX_QUESTION = 1,
  MSGBOX_ERROR = 2,
};

class IMessageBox {
 public:
  virtual ~IMessageBox() = default;
  // Shows a message box; the interpreter passes 0xFFFFFFFF, the full error
  // message and MSGBOX_ERROR.
  virtual void message_box(uint32_t flags, const StrDescriptor& text, EMsgBoxType type) = 0;
};

class IQLVReaderEnvironment {
 public:
  virtual ~IQLVReaderEnvironment() = default;
  // The interface text with that id; false (out unchanged) when there is
  // none. The interpreter asks for 5030 (the error message template) and
  // 5031 (the text of error 8).
  virtual bool get_gui_string(StrDescriptor& out, uint32_t id) = 0;
};

// A point on a page.
struct QLVPoint {
  int32_t x = 0;
  int32_t y = 0;
};

// The book's scripting object (interactive content).
class EBookScripting {
 public:
  virtual ~EBookScripting() = default;
  // Compiles code and runs it with target in the scope chain; true on
  // success.
  [[nodiscard]] virtual bool execute(ScriptableObject* target, const StrDescriptor& code,
                                     const QLVPoint& point, StrDescriptor* result) = 0;
};
