// The table of a program that links the XSLT conversions.
#include "converter/importers/XsltTransforms.h"

const XsltEntries* f_xslt_entries() {
  return f_linked_xslt_entries();
}
