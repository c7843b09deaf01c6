// The converter program's table of the XSLT conversions: the module beside
// the program, loaded on first use. When it cannot be loaded the failure is
// reported once; later calls give null without a message.
#include <mutex>

#include "converter/startup/XsltModule.h"

const XsltEntries* f_xslt_entries() {
  static std::once_flag once;
  static const XsltEntries* entries = nullptr;
  std::call_once(once, [] { entries = f_load_xslt_module(f_xslt_module_path()); });
  return entries;
}
