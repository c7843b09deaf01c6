// Runs scripts in one viewer of the viewer library: UTF-8 in, UTF-8 out.
//
// Ownership: the viewer is borrowed and outlives the interpreter (both
// belong to the version-8 viewer). Thread safety: the viewer's thread.
#pragma once

#include "VLX/Reader/IJavascriptInterpreter.h"
#include "VLX/ReaderInternal/IPageViewerWebCore.h"

namespace VLX {
namespace ReaderInternal {

class JavascriptInterpreterWebCore : public Reader::IJavascriptInterpreter {
 public:
  explicit JavascriptInterpreterWebCore(IPageViewerWebCore& viewer) : viewer(&viewer) {}

  // False for a null script or when the viewer cannot run it.
  bool execute(const char* script) override;
  // The script's value as a new UTF-8 text (release with delete[]), or null
  // when it gives none.
  virtual char* evaluate(const char* script);

 private:
  IPageViewerWebCore* viewer;  // not owned
};

}  // namespace ReaderInternal
}  // namespace VLX
