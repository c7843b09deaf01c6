// Entry of the loadable module that holds the XSLT conversions and links the
// XML libraries; the converter program finds it beside itself.
#include "converter/importers/XsltTransforms.h"

extern "C" __attribute__((visibility("default"))) const XsltEntries* tomeforge_xslt_entries() {
  return f_linked_xslt_entries();
}
