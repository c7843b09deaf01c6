// Runs the scripts of a book's JavaScript links; a kind of book that has
// scripts hands one out from its viewer.
#pragma once

namespace VLX {
namespace Reader {

class IJavascriptInterpreter {
 public:
  // Runs the script (UTF-8); false when it could not run.
  virtual bool execute(const char* script) = 0;
  virtual ~IJavascriptInterpreter() = default;
};

}  // namespace Reader
}  // namespace VLX
