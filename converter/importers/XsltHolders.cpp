/*
 * Takes ownership of the table's raw holders in unique_ptr, which deletes them through the
 * interfaces' virtual destructors.
 */
#include "converter/importers/XsltTransforms.h"

std::unique_ptr<FB2Transforms> f_make_fb2_transforms(bool unit_testing) {
  const XsltEntries* entries = f_xslt_entries();
  // The table must be tested before its function pointer is read.
  if (entries == nullptr) return nullptr;
  return std::unique_ptr<FB2Transforms>(entries->make_fb2(unit_testing));
}

std::unique_ptr<XMDFTransforms> f_make_xmdf_transforms() {
  const XsltEntries* entries = f_xslt_entries();
  if (entries == nullptr) return nullptr;
  return std::unique_ptr<XMDFTransforms>(entries->make_xmdf());
}
