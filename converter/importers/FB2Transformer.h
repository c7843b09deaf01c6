// The FB2 side of the XSLT conversion frame: the transformer with its three
// stylesheets (kind 0 "opf_generation_FB.xsl", 1 "nav_generation_FB.xsl",
// 2 "content_generation_FB.xsl"), the resolver over the embedded FB2 texts,
// the extension functions write_b64 and conv_to_html_css, the selector
// rules that turn FB2 element names in a book's style sheet into HTML, and
// the holder that starts and stops the XML libraries around one conversion.
//
// Thread safety: one thread; holders are made one after another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Unicode/String.h"
#include "converter/css/CSSSelectorTransformer.h"
#include "converter/importers/VXMEntityResolver.h"
#include "converter/importers/VXMXalanTransformer.h"
#include "converter/importers/XsltTransforms.h"

// The FictionBook 2.0 namespace and the schema location the FB2 document is
// validated against.
inline constexpr const char* kFB2Namespace = "http://www.gribuser.ru/xml/fictionbook/2.0";
inline constexpr const char* kFB2SchemaLocation =
    "http://www.gribuser.ru/xml/fictionbook/2.0 FictionBook2_2.xsd";

class FB2EntityResolver : public VXMEntityResolver {
 public:
  // The embedded text of name; for an unknown or empty one whose suffix is
  // "xsd", the text of "FictionBook2_2.xsd".
  const char* findText(const std::string& name, std::size_t& length) const override;
};

class FB2CSSSelectorTransformer : public CSSSelectorTransformer {
 public:
  // The 27 FB2 element rules, in order.
  void fill_rules() override;
};

// write_b64(b64_content, mime_type, filename): decodes the content as a
// data URI of that type into base directory/filename.extension and returns
// the extension; false, after error 21028 (and 36002 when the file cannot be
// written), with the ok flag cleared.
class FunctionWriteB64 : public xalanc::Function {
 public:
  FunctionWriteB64(VXMMessaging* sink, bool* ok, const String& base_dir)
      : sink_(sink), ok_(ok), base_dir_(base_dir) {}
  xalanc::XObjectPtr execute(xalanc::XPathExecutionContext& context, xalanc::XalanNode* node,
                             const XObjectArgVectorType& args,
                             const LocatorType* locator) const override;
  using xalanc::Function::execute;
  FunctionWriteB64* clone(xalanc::MemoryManager& manager) const override;

  // The decoding and writing, apart from the processor: the extension, or
  // empty after the failure was reported.
  static std::string write(VXMMessaging* sink, bool* ok, const std::string& base_dir,
                           const std::string& b64_content, const std::string& mime_type,
                           const std::string& filename);

 protected:
  const xalanc::XalanDOMString& getError(xalanc::XalanDOMString& buffer) const override;

 private:
  VXMMessaging* sink_;
  bool* ok_;
  String base_dir_;
};

// conv_to_html_css(css_data): the style sheet with its FB2 element selectors
// rewritten; false with the ok flag cleared on failure.
class FunctionCSSSelectorTransform : public xalanc::Function {
 public:
  FunctionCSSSelectorTransform(bool* ok, const String& base_dir, VXMMessaging* sink,
                               CSSSelectorTransformer* transformer)
      : ok_(ok), base_dir_(base_dir), sink_(sink), transformer_(transformer) {}
  xalanc::XObjectPtr execute(xalanc::XPathExecutionContext& context, xalanc::XalanNode* node,
                             const XObjectArgVectorType& args,
                             const LocatorType* locator) const override;
  using xalanc::Function::execute;
  FunctionCSSSelectorTransform* clone(xalanc::MemoryManager& manager) const override;

 protected:
  const xalanc::XalanDOMString& getError(xalanc::XalanDOMString& buffer) const override;

 private:
  bool* ok_;
  String base_dir_;
  VXMMessaging* sink_;
  CSSSelectorTransformer* transformer_;
};

class FB2XalanTransformer : public VXMXalanTransformer {
 public:
  static constexpr int32_t kOpfKind = kFB2OpfKind;
  static constexpr int32_t kNavKind = kFB2NavKind;
  static constexpr int32_t kContentKind = kFB2ContentKind;

  FB2XalanTransformer();
  ~FB2XalanTransformer() override = default;

  void registerEntityResolver() override;
  void registerValidation() override;
  void registerExternalFunctions(String& base_dir) override;

 protected:
  const char* stylesheetName(int32_t kind) const override;
};

class FB2TransformerHolder : public FB2Transforms {
 public:
  static constexpr int32_t kErrTempFile = 36002;

  // Starts the XML libraries and makes the transformer (none when they do
  // not start).
  explicit FB2TransformerHolder(bool unit_testing);
  ~FB2TransformerHolder() override;
  FB2TransformerHolder(const FB2TransformerHolder&) = delete;
  FB2TransformerHolder& operator=(const FB2TransformerHolder&) = delete;

  bool started() const override { return transformer_ != nullptr; }
  void set_no_validation(bool value) override;
  // Stores the folder (UTF-8) and sets the transformer up for it.
  [[nodiscard]] bool set_base_directory(const String& folder) override;

  // One step: kind 0 with originalfile, kinds 1 and 2 with filename (both
  // the conversion source's file name) and basedir; all with unit_testing.
  // Kind 1 never validates.
  [[nodiscard]] bool run(int32_t kind, const String& source, const String& result,
                         const std::string& original_file) override;
  // Writes the embedded "default_fb2.css" into the work folder.
  [[nodiscard]] bool write_default_css() override;

  FB2XalanTransformer* transformer() { return transformer_; }

 private:
  String work_directory_;
  FB2XalanTransformer* transformer_ = nullptr;
  bool no_validation_ = false;
  bool unit_testing_ = false;
};
