// The XSLT processor's messages in the converter's language.
//
// The processor picks its message loader when it is built, so the converter
// translates where its problems reach it: XsltProblemListener words every
// problem the processor reports in the language of the last fill of the
// XSLT table (XsltMessages.h). Problems arrive as English text; the code is
// recovered from the English template (the processor's own first, then the
// XML parser's, whose messages the processor passes on) and the message
// worded again from the translated template.
//
// XalanLocalizedMsgLoader is the converter's loader over the XSLT table;
// create_xslt_message_loader keeps one per process, as the processor keeps
// its loader.
//
// Threads: a listener belongs to one transformer and its thread. The loader
// functions run where the processor is initialised and terminated.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include <xalanc/PlatformSupport/XalanMessageLoader.hpp>
#include <xalanc/XSLT/ProblemListener.hpp>

#include "messages/Messaging.h"
#include "messages/XsltMessages.h"

class XalanLocalizedMsgLoader : public xalanc::XalanMessageLoader, public Messaging {
 public:
  // The table's text of `code` in `buffer` (load_xslt_message).
  [[nodiscard]] bool loadMsg(xalanc::XalanMessages::Codes code, xalanc::XalanDOMChar* buffer,
                             xalanc::XalanSize_t capacity) override;
};

// The process's loader: made and the table filled with the language of
// `language_index` on the first call after start or after
// destroy_xslt_message_loader; later calls return the same loader and do
// not fill again.
XalanLocalizedMsgLoader* create_xslt_message_loader(int32_t language_index);
// Destroys the process's loader, if any (the processor's termination).
void destroy_xslt_message_loader();

// An XSLT problem that reached the converter in English, worded from the
// XSLT table, or from the XML parser's tables when it is a parser message;
// unchanged when no template matches or the tables are not filled.
std::string translate_xslt_text(std::string_view english);

struct XsltProblem {
  xalanc::ProblemListenerBase::eSource source = xalanc::ProblemListenerBase::eXSLPROCESSOR;
  xalanc::ProblemListenerBase::eClassification classification = xalanc::ProblemListenerBase::eError;
  uint64_t line = 0;
  uint64_t column = 0;
  std::string text;  // UTF-8, in the tables' language
};

class XsltProblemListener : public xalanc::ProblemListener {
 public:
  void setPrintWriter(xalanc::PrintWriter* writer) override;
  void problem(eSource source, eClassification classification, const xalanc::XalanDOMString& msg,
               const xalanc::Locator* locator, const xalanc::XalanNode* source_node) override;
  void problem(eSource source, eClassification classification, const xalanc::XalanDOMString& msg,
               const xalanc::XalanNode* source_node) override;
  void problem(eSource source, eClassification classification, const xalanc::XalanNode* source_node,
               const xalanc::ElemTemplateElement* style_node, const xalanc::XalanDOMString& msg,
               const xalanc::XalanDOMChar* uri, xalanc::XalanFileLoc line,
               xalanc::XalanFileLoc column) override;

  const std::vector<XsltProblem>& problems() const { return problems_; }

 private:
  void add(eSource source, eClassification classification, const xalanc::XalanDOMString& msg,
           uint64_t line, uint64_t column);
  std::vector<XsltProblem> problems_;
};
