// The XSLT conversions of the FB2 and XMDF imports seen from the importers:
// two small interfaces and a table of the functions that make them. The
// table comes from f_xslt_entries. Programs that link the conversions get
// them directly (XsltEntriesLinked.cpp); the converter program loads them,
// with the XML libraries they need, on the first FB2 or XMDF source, so that
// every other conversion starts without those libraries.
//
// Thread safety: as the holders behind them (one thread each).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Unicode/String.h"

// One FB2 conversion (FB2TransformerHolder).
class FB2Transforms {
 public:
  virtual ~FB2Transforms() = default;
  // False when the XML libraries did not start.
  virtual bool started() const = 0;
  virtual void set_no_validation(bool value) = 0;
  [[nodiscard]] virtual bool set_base_directory(const String& folder) = 0;
  [[nodiscard]] virtual bool run(int32_t kind, const String& source, const String& result,
                                 const std::string& original_file) = 0;
  [[nodiscard]] virtual bool write_default_css() = 0;
};

// The XMDF conversions of one package (XMDFTransformerHolder).
class XMDFTransforms {
 public:
  virtual ~XMDFTransforms() = default;
  // False when the XML libraries did not start.
  virtual bool started() const = 0;
  [[nodiscard]] virtual bool set_base_dir(const String& dir) = 0;
  [[nodiscard]] virtual bool transform_package(const String& source, const String& result,
                                               const std::string& original_file) = 0;
  [[nodiscard]] virtual bool transform_ncx(const String& source, const String& result) = 0;
  [[nodiscard]] virtual bool transform_content(const String& source, String& html) = 0;
};

struct XsltEntries {
  FB2Transforms* (*make_fb2)(bool unit_testing);
  XMDFTransforms* (*make_xmdf)();
};

// The stylesheet kinds of the FB2 conversion.
inline constexpr int32_t kFB2OpfKind = 0;
inline constexpr int32_t kFB2NavKind = 1;
inline constexpr int32_t kFB2ContentKind = 2;

// Error reported when the XML libraries cannot be started or loaded.
inline constexpr int32_t kErrXsltStart = 21023;

// The table of the program; null after error 21023 when the conversions
// cannot be loaded.
const XsltEntries* f_xslt_entries();
// The table of the conversions linked into this binary.
const XsltEntries* f_linked_xslt_entries();

// The holders made through the table; null when it cannot be had.
std::unique_ptr<FB2Transforms> f_make_fb2_transforms(bool unit_testing);
std::unique_ptr<XMDFTransforms> f_make_xmdf_transforms();
