/*
 * Collects the parser's warnings and errors as translated UTF-8 reports. The listener's three
 * callbacks go through add(), which converts the UTF-16 message and lets
 * translate_xml_parser_text() find its English template and fill the translated one. The same
 * tables also serve the loader class, which only looks texts up by id. Translation needs the
 * tables to have been filled once, which create_xml_parser_message_loader() does; until then the
 * English text passes through.
 */
#include "messages/XercesMessageLayer.h"

#include <type_traits>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/XMLString.hpp>

#include "messages/MessageTemplate.h"

// Message buffers go to functions that take char16_t without a cast, which compiles only if the
// two types are the same.
static_assert(std::is_same_v<XMLCh, char16_t>, "the parser library's characters are UTF-16");

namespace {

// Runs of blanks as one, as the tables keep the English texts.
std::string squeeze_blanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Only spaces are merged; tabs and line breaks stay. A single leading space is kept.
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  return out;
}

}  // namespace

XERCESLocalizedMsgLoader::XERCESLocalizedMsgLoader(const XMLCh* domain, XmlMessageDomain known)
    : xercesc::InMemMsgLoader(domain), domain_(known) {}

bool XERCESLocalizedMsgLoader::loadMsg(xercesc::XMLMsgLoader::XMLMsgId id, XMLCh* buffer,
                                       XMLSize_t capacity) {
  return load_xml_parser_message(domain_, id, buffer, capacity);
}

std::unique_ptr<XERCESLocalizedMsgLoader> create_xml_parser_message_loader(const XMLCh* domain,
                                                                           int32_t language_index) {
  XmlMessageDomain known;
  // The name is checked before the loader is built, because the base class does not return
  // normally for an unknown domain.
  if (!domain || !xml_domain_from_name(domain, &known)) return nullptr;
  auto loader = std::make_unique<XERCESLocalizedMsgLoader>(domain, known);
  fill_xml_parser_messages(language_index);
  return loader;
}

std::string xml_text_to_utf8(const XMLCh* text) {
  std::string out;
  if (!text) return out;
  for (std::size_t i = 0; text[i] != 0; ++i) {
    uint32_t c = text[i];
    // Reading text[i + 1] stays in bounds, as it is at worst the closing zero. The pair D83D DE00
    // gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written as the four bytes F0 9F 98 80.
    if (c >= 0xD800 && c <= 0xDBFF && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;  // a lone surrogate
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string translate_xml_parser_text(std::string_view english) {
  static constexpr XmlMessageDomain kOrder[] = {
      XmlMessageDomain::kErrors, XmlMessageDomain::kValidity, XmlMessageDomain::kExceptions,
      XmlMessageDomain::kDom};
  const std::string message = squeeze_blanks(english);
  XmlMessageDomain best_domain = XmlMessageDomain::kErrors;
  uint32_t best_id = 0;
  std::size_t best_literal = 0;
  TemplateArguments best_args;
  for (XmlMessageDomain domain : kOrder) {
    const uint32_t size = xml_domain_size(domain);
    for (uint32_t id = 1; id <= size; ++id) {
      const char* templ = xml_parser_text(domain, id, XmlTextLanguage::kEnglish);
      TemplateArguments args;
      std::size_t literal = 0;
      // The strict comparison means that on equal literal length the earlier domain, and within it
      // the lower id, wins.
      if (templ && match_message_template(templ, message, &args, &literal) &&
          literal > best_literal) {
        best_domain = domain;
        best_id = id;
        best_literal = literal;
        best_args = std::move(args);
      }
    }
  }
  const char* text = nullptr;
  // Ids start at 1, so 0 means no match. The text is null while the tables are unfilled. The
  // untouched input is returned, not the squeezed copy: translate_xslt_text() relies on equality
  // to see that nothing was found.
  if (best_id == 0 || !find_xml_message(best_domain, best_id, &text) || !text)
    return std::string(english);
  return fill_message_template(text, best_args);
}

void XmlParserErrorListener::warning(const xercesc::SAXParseException& e) {
  add(XmlParserReport::kWarning, e);
}

void XmlParserErrorListener::error(const xercesc::SAXParseException& e) {
  add(XmlParserReport::kError, e);
}

void XmlParserErrorListener::fatalError(const xercesc::SAXParseException& e) {
  add(XmlParserReport::kFatal, e);
}

void XmlParserErrorListener::resetErrors() {
  // References to single reports taken through reports() are invalid after this.
  reports_.clear();
}

void XmlParserErrorListener::add(XmlParserReport::Kind kind, const xercesc::SAXParseException& e) {
  XmlParserReport report;
  report.kind = kind;
  report.line = e.getLineNumber();
  report.column = e.getColumnNumber();
  report.text = translate_xml_parser_text(xml_text_to_utf8(e.getMessage()));
  reports_.push_back(std::move(report));
}
