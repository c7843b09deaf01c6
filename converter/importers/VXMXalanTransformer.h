// The XSLT conversion frame of the importers whose sources are turned into a
// package by embedded stylesheets: the transformer with its registration
// hooks and stylesheet cache, the listeners that route the XSLT processor's
// problems and the parser's errors to the importer's message sink, the
// extension functions every importer installs, and the start and stop of
// the XML libraries.
//
// The transformer's ok flag is its only error state: once an error reached
// the sink through it (a set_error call, an XSLT error, a parse error), every
// later transformation by it fails.
//
// Thread safety: a transformer, its sink and its resolver are used by one
// thread at a time; starting and stopping the libraries is not guarded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <xalanc/XPath/Function.hpp>
#include <xalanc/XSLT/ProblemListener.hpp>
#include <xalanc/XalanTransformer/XalanTransformer.hpp>
#include <xercesc/sax/ErrorHandler.hpp>

#include "Unicode/String.h"
#include "converter/importers/VXMEntityResolver.h"
#include "converter/importers/VXMMessaging.h"

class CSSSelectorTransformer;

// The namespace under which the importers install their extension
// functions: the one the XSLT processor documents for external functions.
inline constexpr const char* kVXMExternalNamespace =
    "http://ExternalFunction.xalan-c++.xml.apache.org";

// UTF-8 to UTF-16 and back (a broken sequence becomes U+FFFD).
std::u16string f_vxm_utf16(std::string_view utf8);
std::string f_vxm_utf8(const char16_t* text, std::size_t length);
std::string f_vxm_utf8(const xalanc::XalanDOMString& text);
xalanc::XalanDOMString f_vxm_dom_string(std::string_view utf8);

// A stylesheet parameter value as an XPath expression giving value
// unchanged: a literal between apostrophes, or, when the value holds an
// apostrophe, a concat() of such literals and "'" pieces.
std::string f_vxm_xpath_literal(std::string_view value);

// Rewrites a document whose type declaration names an external subset that
// resolver serves from its embedded texts: that text becomes the internal
// subset (after the document's own), on the declaration's lines, so that
// the parser never loads an external subset (the installed parser loses
// memory on each one). False, with bytes unchanged, when the prolog cannot
// be read this way (an encoding that is not ASCII-compatible, no such
// declaration, a text that is not embedded).
[[nodiscard]] bool f_vxm_inline_document_type(std::string& bytes,
                                              const VXMEntityResolver& resolver);

struct VXMWriteBuffer {
  String base_directory;
  String buffer;
  String line_end;
};

class VXMXalanTransformer;

// Receives the XSLT processor's problems.
class MsgRedirector : public xalanc::ProblemListener {
 public:
  void set_targets(bool* ok, VXMMessaging* sink) {
    ok_ = ok;
    sink_ = sink;
  }
  void setPrintWriter(xalanc::PrintWriter* writer) override;
  void problem(eSource source, eClassification classification, const xalanc::XalanNode* source_node,
               const xalanc::ElemTemplateElement* style_node, const xalanc::XalanDOMString& msg,
               const xalanc::XalanDOMChar* uri, xalanc::XalanFileLoc line,
               xalanc::XalanFileLoc column) override;
  void problem(eSource source, eClassification classification, const xalanc::XalanDOMString& msg,
               const xalanc::Locator* locator, const xalanc::XalanNode* source_node) override;
  void problem(eSource source, eClassification classification, const xalanc::XalanDOMString& msg,
               const xalanc::XalanNode* source_node) override;

 private:
  void route(eClassification classification, const xalanc::XalanDOMString& msg,
             const std::string& uri, uint64_t line);
  bool* ok_ = nullptr;
  VXMMessaging* sink_ = nullptr;
};

// Receives the XML parser's warnings and errors.
class error_redirect : public xercesc::ErrorHandler {
 public:
  void set_targets(VXMMessaging* sink, bool* ok) {
    sink_ = sink;
    ok_ = ok;
  }
  void warning(const xercesc::SAXParseException& e) override;
  void error(const xercesc::SAXParseException& e) override;
  void fatalError(const xercesc::SAXParseException& e) override;
  void resetErrors() override {}

 private:
  void route(int32_t kind, const xercesc::SAXParseException& e);
  VXMMessaging* sink_ = nullptr;
  bool* ok_ = nullptr;
};

class VXMXalanTransformer : public xalanc::XalanTransformer {
 public:
  // Error codes of the frame.
  static constexpr int32_t kErrInitFailed = 21023;
  static constexpr int32_t kErrTransformFailed = 21024;
  // The deepest element nesting a source may have: the stylesheets recurse
  // once per level.
  static constexpr uint32_t kMaxDepth = 1000;
  // Entity expansions the source check allows before it gives up, and the
  // text that the entities of a source may add beyond four times its size.
  static constexpr uint32_t kMaxEntityExpansions = 20000;
  static constexpr uint64_t kMaxExpandedText = 16u << 20;

  // Takes ownership of sink and of selector_transformer (either may be null).
  VXMXalanTransformer(VXMMessaging* sink, CSSSelectorTransformer* selector_transformer);
  ~VXMXalanTransformer() override;
  VXMXalanTransformer(const VXMXalanTransformer&) = delete;
  VXMXalanTransformer& operator=(const VXMXalanTransformer&) = delete;

  virtual void registerEntityResolver() {}
  virtual void registerErrorHandler();
  virtual void registerProblemListener();
  virtual void registerValidation();
  virtual void registerExternalFunctions(String& /*base_dir*/) {}

  // Runs the five hooks with base_dir (UTF-8); false, after error 21023,
  // when one of them throws.
  [[nodiscard]] bool setup(const String& base_dir);

  // The compiled stylesheet of kind 0, 1 or 2, compiled from the resolver's
  // text on first use; null for another kind, an unknown name or a text
  // that does not compile.
  const xalanc::XalanCompiledStylesheet* stylesheetFor(int32_t kind);
  const xalanc::XalanCompiledStylesheet* compileStylesheetText(const char* text,
                                                               std::size_t length);

  // Transforms the file at source_path (UTF-8) into the file at
  // result_path, or into out_text; true when the processor succeeded and
  // the ok flag is still set. A source that check_source refuses is not
  // transformed.
  [[nodiscard]] bool transformFile(const String& source_path,
                                   const xalanc::XalanCompiledStylesheet* stylesheet,
                                   const String& result_path);
  [[nodiscard]] bool transformToString(const String& source_path,
                                       const xalanc::XalanCompiledStylesheet* stylesheet,
                                       String& out_text);

  // Sets a stylesheet parameter to the text value (f_vxm_xpath_literal).
  void set_param(const char* key, std::string_view value);

  bool ok() const { return ok_; }
  bool* ok_flag() { return &ok_; }
  void set_no_validation(bool value) { no_validation_ = value; }
  bool no_validation() const { return no_validation_; }
  VXMMessaging* sink() { return sink_; }
  CSSSelectorTransformer* selector_transformer() { return selector_transformer_; }
  VXMEntityResolver* entity_resolver() { return entity_resolver_.get(); }
  const String& base_directory() const { return base_directory_; }
  VXMWriteBuffer& write_buffer() { return write_buffer_; }

  // False, after an error through the sink, when the XML file at path names
  // an external document type definition that is not one of the entity
  // resolver's embedded texts (nothing is read from outside), nests its
  // elements deeper than kMaxDepth, or declares entities and cannot be
  // read whole within kMaxEntityExpansions and kMaxExpandedText.
  [[nodiscard]] bool check_source(const std::string& path);

 protected:
  // The embedded file name of a stylesheet kind; null when there is none.
  virtual const char* stylesheetName(int32_t kind) const = 0;
  void set_entity_resolver(std::unique_ptr<VXMEntityResolver> resolver);
  // Reports a frame error with an optional file parameter.
  void report_error(int32_t code, const String& file);
  // Whether transformFile reports its failure with the source as file.
  virtual bool reportSourceOnFailure() const { return false; }
  // The bytes of the source check_source accepted, with an embedded
  // external subset made internal; false, after an error through the sink,
  // when that cannot be done.
  [[nodiscard]] bool read_source(const std::string& path, std::string& bytes);

 private:
  bool ok_ = true;
  bool no_validation_ = false;
  VXMWriteBuffer write_buffer_;
  VXMMessaging* sink_;
  CSSSelectorTransformer* selector_transformer_;
  MsgRedirector problem_listener_;
  error_redirect parse_error_handler_;
  std::unique_ptr<VXMEntityResolver> entity_resolver_;
  String base_directory_;
  // Set by check_source: the source's external subset is an embedded text.
  bool embedded_subset_ = false;
  const xalanc::XalanCompiledStylesheet* stylesheets_[3] = {};
  // What a compiled stylesheet reads from: kept while it lives.
  std::unique_ptr<VXMMemoryStreamBuf> buffers_[3];
  std::unique_ptr<std::istream> streams_[3];
  std::unique_ptr<VXMMemoryStreamBuf> other_buffer_;
  std::unique_ptr<std::istream> other_stream_;
};

// The shared extension functions: five arguments (code, file_name,
// line_no, message1, message2), a message of kind 2, 1 or 0 through the
// sink; set_error clears the ok flag first. Each returns true.
class FunctionSetError : public xalanc::Function {
 public:
  FunctionSetError(VXMMessaging* sink, bool* ok) : sink_(sink), ok_(ok) {}
  xalanc::XObjectPtr execute(xalanc::XPathExecutionContext& context, xalanc::XalanNode* node,
                             const XObjectArgVectorType& args,
                             const LocatorType* locator) const override;
  using xalanc::Function::execute;
  FunctionSetError* clone(xalanc::MemoryManager& manager) const override;

 protected:
  const xalanc::XalanDOMString& getError(xalanc::XalanDOMString& buffer) const override;

 private:
  VXMMessaging* sink_;
  bool* ok_;
};

class FunctionSetWarning : public xalanc::Function {
 public:
  explicit FunctionSetWarning(VXMMessaging* sink) : sink_(sink) {}
  xalanc::XObjectPtr execute(xalanc::XPathExecutionContext& context, xalanc::XalanNode* node,
                             const XObjectArgVectorType& args,
                             const LocatorType* locator) const override;
  using xalanc::Function::execute;
  FunctionSetWarning* clone(xalanc::MemoryManager& manager) const override;

 protected:
  const xalanc::XalanDOMString& getError(xalanc::XalanDOMString& buffer) const override;

 private:
  VXMMessaging* sink_;
};

class FunctionSetInfo : public xalanc::Function {
 public:
  explicit FunctionSetInfo(VXMMessaging* sink) : sink_(sink) {}
  xalanc::XObjectPtr execute(xalanc::XPathExecutionContext& context, xalanc::XalanNode* node,
                             const XObjectArgVectorType& args,
                             const LocatorType* locator) const override;
  using xalanc::Function::execute;
  FunctionSetInfo* clone(xalanc::MemoryManager& manager) const override;

 protected:
  const xalanc::XalanDOMString& getError(xalanc::XalanDOMString& buffer) const override;

 private:
  VXMMessaging* sink_;
};

// Starts the XML parser and the XSLT processor; false, after error 21023,
// when either throws.
[[nodiscard]] bool f_start_xslt();
// Stops them again (exceptions are swallowed).
void f_stop_xslt();
