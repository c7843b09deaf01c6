/*
 * Fills the linked table with two functions that each allocate a new holder, owned by the caller.
 */
#include "converter/importers/FB2Transformer.h"
#include "converter/importers/XMDFTransformer.h"
#include "converter/importers/XsltTransforms.h"

namespace {

FB2Transforms* make_fb2(bool unit_testing) {
  return new FB2TransformerHolder(unit_testing);
}

XMDFTransforms* make_xmdf() {
  return new XMDFTransformerHolder();
}

}  // namespace

const XsltEntries* f_linked_xslt_entries() {
  // Static, so the returned pointer outlives the call.
  static const XsltEntries entries{make_fb2, make_xmdf};
  return &entries;
}
