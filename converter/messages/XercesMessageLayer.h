// The XML parser library's messages in the converter's language.
//
// The library picks its message loader when it is built, so the converter
// translates where the parser's messages reach it: XmlParserErrorListener
// is an error handler that words every warning, error and fatal error in
// the language of the last fill of the XML parser's tables
// (XmlParserMessages.h). Its messages arrive as English text; the id is
// recovered from the English template and the message worded again from
// the translated one with the same replacement texts.
//
// XERCESLocalizedMsgLoader is the converter's message loader for one
// domain, serving the process tables; it is what a library build that takes
// an outside loader would use.
//
// Threads: a listener belongs to one parser and the thread that runs it;
// loaders may be used from any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/util/MsgLoaders/InMemory/InMemMsgLoader.hpp>

#include "messages/Messaging.h"
#include "messages/XmlParserMessages.h"

class XERCESLocalizedMsgLoader : public xercesc::InMemMsgLoader, public Messaging {
 public:
  // `domain` must be one of the four names (xml_domain_from_name): the
  // library's base refuses any other with its panic.
  XERCESLocalizedMsgLoader(const XMLCh* domain, XmlMessageDomain known);

  // The process table's text of `id` in `buffer` (load_xml_parser_message).
  [[nodiscard]] bool loadMsg(xercesc::XMLMsgLoader::XMLMsgId id, XMLCh* buffer,
                             XMLSize_t capacity) override;
  // The library's variants with replacement texts call the one above.
  using xercesc::InMemMsgLoader::loadMsg;

 private:
  XmlMessageDomain domain_;
};

// Makes the loader of a domain and fills the tables with the language of
// `language_index`. Returns null for a domain that is not one of the four.
// The library must be initialised; the caller owns the loader.
std::unique_ptr<XERCESLocalizedMsgLoader> create_xml_parser_message_loader(const XMLCh* domain,
                                                                           int32_t language_index);

// A parser message that reached the converter in English, worded from the
// process tables: the domains are searched in the order "XMLErrors",
// "XMLValidity", "XML4CErrors", "XMLDOMMsg", and the English template with
// the most literal text that matches gives the id. The text is returned
// unchanged when no template matches or the tables are not filled.
std::string translate_xml_parser_text(std::string_view english);

struct XmlParserReport {
  enum Kind { kWarning, kError, kFatal };
  Kind kind = kError;
  uint64_t line = 0;
  uint64_t column = 0;
  std::string text;  // UTF-8, in the tables' language
};

class XmlParserErrorListener : public xercesc::ErrorHandler {
 public:
  void warning(const xercesc::SAXParseException& e) override;
  void error(const xercesc::SAXParseException& e) override;
  void fatalError(const xercesc::SAXParseException& e) override;
  void resetErrors() override;

  const std::vector<XmlParserReport>& reports() const { return reports_; }

 private:
  void add(XmlParserReport::Kind kind, const xercesc::SAXParseException& e);
  std::vector<XmlParserReport> reports_;
};

// UTF-16 library text as UTF-8 (empty for null).
std::string xml_text_to_utf8(const XMLCh* text);
