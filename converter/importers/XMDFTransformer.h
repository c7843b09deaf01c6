// The XMDF side of the XSLT conversion frame: the transformer with its three
// stylesheets (kind 0 "opfgenerate.xsl", 1 "NCXGeneration.xsl", 2
// "content_transformer.xsl"), the resolver over the embedded XMDF texts, the
// extension functions flush, append and test_img_size, and the holder that
// starts and stops the XML libraries around one transformer.
//
// Working files: flush and test_img_size only reach files inside the base
// directory; a name that is absolute or has a ".." component is refused
// (flush reports 35001 and drops the buffer, test_img_size gives false).
//
// Thread safety: one thread; holders are made one after another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Unicode/String.h"
#include "converter/importers/VXMEntityResolver.h"
#include "converter/importers/VXMMessaging.h"
#include "converter/importers/VXMXalanTransformer.h"
#include "converter/importers/XMDFPaths.h"
#include "converter/importers/XsltTransforms.h"

// The XMDF importer's sink: warnings 31001, errors 35002, anything else 16001.
class XMDFMessaging : public VXMMessaging {
 public:
  int32_t codeFor(int32_t kind) const override;
  int32_t codeForKind(int32_t kind) const override { return codeFor(kind); }
};

class XMDF_EntityResolver : public VXMEntityResolver {
 public:
  // The embedded stylesheet of name (ASCII case ignored); for any other name
  // whose suffix is "dtd", the XMDF document type definition.
  const char* findText(const std::string& name, std::size_t& length) const override;
};

// flush(file) or flush(file, text): writes the write buffer (after appending
// text and the line end) to base directory/file, created or emptied first;
// 35001 with the path when it cannot be written. The buffer is emptied and
// the result is true. Another argument count gives false.
class FunctionFlush : public xalanc::Function {
 public:
  static constexpr int32_t kErrTempFile = 35001;
  FunctionFlush(VXMWriteBuffer* buffer, VXMMessaging* sink) : buffer_(buffer), sink_(sink) {}
  xalanc::XObjectPtr execute(xalanc::XPathExecutionContext& context, xalanc::XalanNode* node,
                             const XObjectArgVectorType& args,
                             const LocatorType* locator) const override;
  using xalanc::Function::execute;
  FunctionFlush* clone(xalanc::MemoryManager& manager) const override;

  // The writing, apart from the processor.
  static void flush(VXMWriteBuffer& buffer, VXMMessaging* sink, const std::string& file);

 protected:
  const xalanc::XalanDOMString& getError(xalanc::XalanDOMString& buffer) const override;

 private:
  VXMWriteBuffer* buffer_;
  VXMMessaging* sink_;
};

// append(text): appends text and the line end to the write buffer; true.
// Another argument count gives false and changes nothing.
class FunctionAppend : public xalanc::Function {
 public:
  explicit FunctionAppend(VXMWriteBuffer* buffer) : buffer_(buffer) {}
  xalanc::XObjectPtr execute(xalanc::XPathExecutionContext& context, xalanc::XalanNode* node,
                             const XObjectArgVectorType& args,
                             const LocatorType* locator) const override;
  using xalanc::Function::execute;
  FunctionAppend* clone(xalanc::MemoryManager& manager) const override;

  static void append(VXMWriteBuffer& buffer, const std::string& text);

 protected:
  const xalanc::XalanDOMString& getError(xalanc::XalanDOMString& buffer) const override;

 private:
  VXMWriteBuffer* buffer_;
};

// test_img_size(file, min_width, min_height): true when the image at base
// directory/file can be read and is at least that large.
class FunctionTestImageSize : public xalanc::Function {
 public:
  FunctionTestImageSize(VXMMessaging* sink, const String& base_dir)
      : sink_(sink), base_dir_(base_dir) {}
  xalanc::XObjectPtr execute(xalanc::XPathExecutionContext& context, xalanc::XalanNode* node,
                             const XObjectArgVectorType& args,
                             const LocatorType* locator) const override;
  using xalanc::Function::execute;
  FunctionTestImageSize* clone(xalanc::MemoryManager& manager) const override;

  static bool test(const std::string& base_dir, const std::string& file, double min_width,
                   double min_height);

 protected:
  const xalanc::XalanDOMString& getError(xalanc::XalanDOMString& buffer) const override;

 private:
  VXMMessaging* sink_;
  String base_dir_;
};

class XMDFXalanTransformer : public VXMXalanTransformer {
 public:
  static constexpr int32_t kOpfKind = 0;
  static constexpr int32_t kNcxKind = 1;
  static constexpr int32_t kContentKind = 2;

  XMDFXalanTransformer();
  ~XMDFXalanTransformer() override = default;

  void registerEntityResolver() override;
  void registerExternalFunctions(String& base_dir) override;

 protected:
  const char* stylesheetName(int32_t kind) const override;
  bool reportSourceOnFailure() const override { return true; }
};

class XMDFTransformerHolder : public XMDFTransforms {
 public:
  // Starts the XML libraries and makes the transformer (none when they do
  // not start).
  XMDFTransformerHolder();
  // Deletes the transformer and stops the libraries.
  ~XMDFTransformerHolder() override;
  XMDFTransformerHolder(const XMDFTransformerHolder&) = delete;
  XMDFTransformerHolder& operator=(const XMDFTransformerHolder&) = delete;

  // Makes dir (UTF-8) the transformer's base directory and sets it up.
  bool started() const override { return transformer_ != nullptr; }
  [[nodiscard]] bool set_base_dir(const String& dir) override;

  // Kind 0 from source to result with originalfile.
  [[nodiscard]] bool transform_package(const String& source, const String& result,
                                       const std::string& original_file) override;
  // Kind 1 from source to result.
  [[nodiscard]] bool transform_ncx(const String& source, const String& result) override;
  // Kind 2 on the text object at source, with filename and basedir.
  [[nodiscard]] bool transform_content(const String& source, String& html) override;

  XMDFXalanTransformer* transformer() { return transformer_; }

 private:
  XMDFXalanTransformer* transformer_ = nullptr;
};
