/*
 * Recovers the table code of an English XSLT message by matching it against the English templates,
 * then fills the translated template with the arguments found. Each problem() overload brings its
 * position into one form and hands over to add(), which converts the text to UTF-8, translates it
 * and stores the result. A text that matches no template as a whole is split into type, message
 * and location, and the last two are translated separately. Apart from this, the file owns the
 * process's single loader, whose creation also fills the table that the translation reads.
 */
#include "messages/XalanMessageLayer.h"

#include <memory>
#include <optional>
#include <xalanc/PlatformSupport/XSLException.hpp>
#include <xercesc/sax/Locator.hpp>

#include "messages/MessageTemplate.h"
#include "messages/XercesMessageLayer.h"

namespace {

// Callers get a bare pointer to this object, which dangles once destroy_xslt_message_loader() has
// run. No lock guards it.
std::unique_ptr<XalanLocalizedMsgLoader> g_loader;

}  // namespace

bool XalanLocalizedMsgLoader::loadMsg(xalanc::XalanMessages::Codes code,
                                      xalanc::XalanDOMChar* buffer, xalanc::XalanSize_t capacity) {
  // A negative code would turn into a huge unsigned one in the cast below.
  if (code < 0) return false;
  return load_xslt_message(static_cast<uint32_t>(code), buffer, capacity);
}

XalanLocalizedMsgLoader* create_xslt_message_loader(int32_t language_index) {
  // A later call ignores its language index. To change the language this way, the loader must be
  // destroyed first.
  if (g_loader) return g_loader.get();
  g_loader = std::make_unique<XalanLocalizedMsgLoader>();
  fill_xslt_messages(language_index);
  return g_loader.get();
}

void destroy_xslt_message_loader() {
  // Only the loader goes; the filled table stays as it is, so translation goes on working.
  g_loader.reset();
}

namespace {

// A whole XSLT or XML parser message worded from the tables; nullopt when
// no template matches or the tables are not filled.
std::optional<std::string> translate_whole(std::string_view english) {
  // One past the last valid code, standing for "no match yet".
  uint32_t best_code = kXsltMessageCount;
  std::size_t best_literal = 0;
  TemplateArguments best_args;
  for (uint32_t code = 0; code < kXsltMessageCount; ++code) {
    const char* templ = xslt_text(code, XmlTextLanguage::kEnglish);
    TemplateArguments args;
    std::size_t literal = 0;
    // Several templates can match one text, and the one with the most literal characters is the
    // most specific. The strict comparison leaves a tie with the lower code and keeps out a
    // template that is all placeholders, since its literal count of 0 never beats the starting 0.
    if (templ && match_message_template(templ, english, &args, &literal) &&
        literal > best_literal) {
      best_code = code;
      best_literal = literal;
      best_args = std::move(args);
    }
  }
  if (best_code == kXsltMessageCount) {
    std::string parser = translate_xml_parser_text(english);
    // An unchanged text is how the parser's translation shows that it found nothing. A translation
    // that equals its English text counts as no match too.
    if (parser == english) return std::nullopt;
    return parser;
  }
  const char* text = nullptr;
  if (!find_xslt_message(best_code, &text) || !text) return std::nullopt;
  return fill_message_template(text, best_args);
}

}  // namespace

std::string translate_xslt_text(std::string_view english) {
  // The whole text goes first, so that a message which itself contains a colon and brackets is not
  // split when a template covers it.
  if (std::optional<std::string> whole = translate_whole(english)) return *whole;
  // The processor's exception texts: "<type>: <message> (<location>)", the
  // location being a message of its own.
  const std::size_t colon = english.find(": ");
  const std::size_t open = english.rfind(" (");
  if (colon == std::string_view::npos || colon == 0 || open == std::string_view::npos ||
      open <= colon || english.back() != ')' ||
      english.substr(0, colon).find(' ') != std::string_view::npos)
    return std::string(english);
  // For "Type: msg (loc)", colon is 4 and open is 9 in 15 characters: the message is 3 characters
  // from 6, and the location 3 characters from 11, without the closing bracket.
  const std::string_view message = english.substr(colon + 2, open - colon - 2);
  const std::string_view location = english.substr(open + 2, english.size() - open - 3);
  const std::optional<std::string> message_text = translate_whole(message);
  const std::optional<std::string> location_text = translate_whole(location);
  std::string out(english.substr(0, colon + 2));
  // Each part falls back to English by itself, so one unknown part does not undo the other's
  // translation.
  out += message_text ? *message_text : std::string(message);
  out += " (";
  out += location_text ? *location_text : std::string(location);
  out += ')';
  return out;
}

void XsltProblemListener::setPrintWriter(xalanc::PrintWriter*) {
  // Problems are collected, never printed.
}

void XsltProblemListener::problem(eSource source, eClassification classification,
                                  const xalanc::XalanDOMString& msg, const xalanc::Locator* locator,
                                  const xalanc::XalanNode*) {
  constexpr auto kUnknown = static_cast<xalanc::XalanFileLoc>(-1);
  // A null locator gives position 0, the same value that an unknown position gets below.
  const uint64_t line = locator ? static_cast<uint64_t>(locator->getLineNumber()) : 0;
  const uint64_t column = locator ? static_cast<uint64_t>(locator->getColumnNumber()) : 0;
  add(source, classification, msg, line == kUnknown ? 0 : line, column == kUnknown ? 0 : column);
}

void XsltProblemListener::problem(eSource source, eClassification classification,
                                  const xalanc::XalanDOMString& msg, const xalanc::XalanNode*) {
  add(source, classification, msg, 0, 0);
}

void XsltProblemListener::problem(eSource source, eClassification classification,
                                  const xalanc::XalanNode*, const xalanc::ElemTemplateElement*,
                                  const xalanc::XalanDOMString& msg, const xalanc::XalanDOMChar*,
                                  xalanc::XalanFileLoc line, xalanc::XalanFileLoc column) {
  // The processor marks an unknown position with all bits set.
  constexpr auto kUnknown = static_cast<xalanc::XalanFileLoc>(-1);
  add(source, classification, msg, line == kUnknown ? 0 : line, column == kUnknown ? 0 : column);
}

void XsltProblemListener::add(eSource source, eClassification classification,
                              const xalanc::XalanDOMString& msg, uint64_t line, uint64_t column) {
  XsltProblem problem;
  problem.source = source;
  problem.classification = classification;
  problem.line = line;
  problem.column = column;
  problem.text = translate_xslt_text(xml_text_to_utf8(msg.c_str()));
  problems_.push_back(std::move(problem));
}
