/*
 * Runs XSLT transformations with Xalan and turns their problems into messages for the sink. A
 * source first goes through check_source, which parses it once under limits, then through
 * read_source, which loads it and moves an embedded document type into it, and last through
 * Xalan's transform. That order is needed because check_source sets embedded_subset_, which
 * read_source tests. The listeners and the source checks share the sink and ok_: an error clears
 * the flag, and a transformation succeeds only while it is set. f_start_xslt must have run before
 * a transformer is used.
 */
#include "converter/importers/VXMXalanTransformer.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <xalanc/XPath/XObjectFactory.hpp>
#include <xalanc/XPath/XPathExecutionContext.hpp>
#include <xalanc/XSLT/XSLTInputSource.hpp>
#include <xalanc/XSLT/XSLTResultTarget.hpp>
#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/DeclHandler.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "converter/css/CSSSelectorTransformer.h"
#include "converter/importers/ImportText.h"
#include "messages/XalanMessageLayer.h"
#include "messages/XercesMessageLayer.h"

namespace {

using xalanc::XalanDOMString;

String from_utf8(const std::string& text) {
  return import_text::from_utf8(text);
}

// Reading of one UTF-8 sequence; U+FFFD for a broken one.
char32_t next_code_point(std::string_view s, std::size_t& i) {
  // The caller guarantees i < s.size(). At least this one byte is consumed, so a loop over the
  // text always ends.
  const auto b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  int extra = 0;
  char32_t cp = 0;
  // The lead byte gives the number of continuation bytes and the top bits of the code point. A
  // stray continuation byte, or one from 0xF8 up, matches no pattern and is replaced alone.
  if ((b & 0xE0) == 0xC0) {
    extra = 1;
    cp = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    extra = 2;
    cp = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    extra = 3;
    cp = b & 0x07;
  } else {
    return 0xFFFD;
  }
  for (int k = 0; k < extra; ++k) {
    // The byte that breaks the sequence is not consumed but starts the next one: C3 41 gives
    // U+FFFD and then "A".
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  // The smallest code point for each number of continuation bytes. C0 80 decodes to 0, which is
  // below 0x80, so this overlong form is refused, as are surrogates and values past U+10FFFF.
  static const char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
  return cp;
}

// Expects a valid code point; f_vxm_utf8 replaces lone surrogates before calling. U+20AC takes the
// three-byte branch: E0 | 2, 80 | 2 and 80 | 2C give E2 82 AC.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Builds and reports one message from the five arguments of set_error,
// set_warning and set_info.
xalanc::XObjectPtr report_call(int32_t kind, VXMMessaging* sink,
                               xalanc::XPathExecutionContext& context,
                               const xalanc::Function::XObjectArgVectorType& args) {
  VXMMessage message;
  message.kind = kind;
  // The arguments are code, file name, line, first text and second text. The execute methods have
  // checked that there are five, so the indexes are valid.
  const double code = args[0]->num(context);
  const double line = args[2]->num(context);
  // The range is tested before the cast, since casting a double that does not fit is undefined.
  // NaN fails both comparisons and becomes 0, as negative and too large values do.
  message.code = (code >= 0 && code < 2147483647.0) ? static_cast<int32_t>(code) : 0;
  message.line_no = (line >= 0 && line < 2147483647.0) ? static_cast<int32_t>(line) : 0;
  message.file_name = from_utf8(f_vxm_utf8(args[1]->str(context)));
  message.message1 = from_utf8(f_vxm_utf8(args[3]->str(context)));
  const XalanDOMString& second = args[4]->str(context);
  if (second.length() != 0) message.message2 = from_utf8(f_vxm_utf8(second));
  // Without a sink the message is dropped and the stylesheet still sees true.
  const bool result = sink == nullptr ? true : sink->report(message);
  return context.getXObjectFactory().createBoolean(result);
}

// Reads a whole source before it is transformed: its entities are expanded
// here first, within the expansion limits, so that the transformation
// never expands more. Stops at an external document type definition that
// is not one of the embedded texts, at elements nested deeper than the
// limit and at more expanded text than the limit allows. (The parser is
// left to finish the document type: stopping inside it loses the
// declaration it builds.)
class SourceScan : public xercesc::DefaultHandler {
 public:
  // Thrown from the callbacks to end the parse early. check_source swallows it and reads the
  // reason from the flags below.
  struct Stop {};
  SourceScan(const VXMEntityResolver* resolver, uint64_t max_text)
      : resolver_(resolver), max_text_(max_text) {}
  // An external subset is accepted only when it is one of the program's
  // embedded texts (it is then never read from outside).
  void startDTD(const XMLCh* const, const XMLCh* const, const XMLCh* const system_id) override {
    // A document type with only an internal subset has no system identifier and needs no decision
    // here.
    if (system_id == nullptr || *system_id == 0) return;
    std::size_t length = 0;
    const std::string name = VXMEntityResolver::last_component(xml_text_to_utf8(system_id));
    if (resolver_ == nullptr || resolver_->findText(name, length) == nullptr)
      external_subset = true;
    else
      embedded_subset = true;
  }
  // One entity declaration, even of an entity that is not used, switches on the text limit in
  // add_text and makes check_source treat a fatal parse error as a refusal.
  void internalEntityDecl(const XMLCh* const, const XMLCh* const) override { declared = true; }
  void externalEntityDecl(const XMLCh* const, const XMLCh* const, const XMLCh* const) override {
    declared = true;
  }
  void startElement(const XMLCh* const, const XMLCh* const, const XMLCh* const,
                    const xercesc::Attributes& attributes) override {
    // The root element is the first event after the document type, so a refused external subset
    // stops the scan here.
    if (external_subset) throw Stop();
    // The root counts as depth 1, so exactly kMaxDepth nested levels pass and the next one stops
    // the scan.
    if (++depth > VXMXalanTransformer::kMaxDepth) {
      too_deep = true;
      throw Stop();
    }
    // Entities expand inside attribute values too, so these count towards the same limit as
    // character data.
    for (XMLSize_t i = 0; i < attributes.getLength(); ++i)
      add_text(xercesc::XMLString::stringLen(attributes.getValue(i)));
  }
  void endElement(const XMLCh* const, const XMLCh* const, const XMLCh* const) override { --depth; }
  void characters(const XMLCh* const, const XMLSize_t length) override { add_text(length); }
  // Warnings and recoverable errors are ignored during the scan; the transformation parses the
  // source again and has its own error handler.
  void warning(const xercesc::SAXParseException&) override {}
  void error(const xercesc::SAXParseException&) override {}
  void fatalError(const xercesc::SAXParseException& e) override {
    fatal = true;
    // The text is copied now because the exception is gone once Stop has unwound the parser.
    fatal_text = translate_xml_parser_text(xml_text_to_utf8(e.getMessage()));
    throw Stop();
  }
  bool declared = false;
  bool external_subset = false;
  bool embedded_subset = false;
  bool too_deep = false;
  bool too_much_text = false;
  bool fatal = false;
  std::string fatal_text;
  uint32_t depth = 0;

 private:
  void add_text(uint64_t length) {
    // Lengths are in UTF-16 units, summed over the whole document. Without an entity declaration
    // the sum is not held against the limit, so a large plain document passes.
    text_ += length;
    if (!declared || text_ <= max_text_) return;
    too_much_text = true;
    throw Stop();
  }
  const VXMEntityResolver* resolver_;
  uint64_t max_text_;
  uint64_t text_ = 0;
};

}  // namespace

std::u16string f_vxm_utf16(std::string_view utf8) {
  std::u16string out;
  // Enough for any input, since no sequence gives more UTF-16 units than it has bytes: four bytes
  // become two units.
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const char32_t cp = next_code_point(utf8, i);
    if (cp >= 0x10000) {
      // Splits the code point into a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose top
      // bits 0x3D give D83D and whose low ten bits 0x200 give DE00.
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::string f_vxm_utf8(const char16_t* text, std::size_t length) {
  std::string out;
  if (text == nullptr) return out;
  out.reserve(length);
  for (std::size_t i = 0; i < length; ++i) {
    char32_t cp = text[i];
    // A high surrogate counts only with a low one right after it. A surrogate left alone, also at
    // the end of the text, becomes U+FFFD in the next branch.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // The reverse of the split in f_vxm_utf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
      // 0x1F600.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    append_utf8(out, cp);
  }
  return out;
}

std::string f_vxm_utf8(const XalanDOMString& text) {
  return f_vxm_utf8(text.c_str(), text.length());
}

XalanDOMString f_vxm_dom_string(std::string_view utf8) {
  const std::u16string wide = f_vxm_utf16(utf8);
  return XalanDOMString(wide.c_str(), xalanc::XalanMemMgrs::getDefault(),
                        static_cast<XalanDOMString::size_type>(wide.size()));
}

// XPath 1.0 has no escape for a quote inside a literal, so a value with apostrophes is cut at each
// one and joined again by concat. The value it's becomes concat('it', "'", 's').
std::string f_vxm_xpath_literal(std::string_view value) {
  if (value.find('\'') == std::string_view::npos) return "'" + std::string(value) + "'";
  std::string out = "concat(";
  std::size_t start = 0;
  for (;;) {
    const std::size_t quote = value.find('\'', start);
    out += "'";
    out += value.substr(start,
                        quote == std::string_view::npos ? std::string_view::npos : quote - start);
    out += "'";
    // The piece after the last apostrophe is written before the loop ends, even when empty, so
    // concat gets at least three arguments.
    if (quote == std::string_view::npos) break;
    out += ", \"'\", ";
    start = quote + 1;
  }
  out += ")";
  return out;
}

// ---- Embedded document types ------------------------------------------------------

namespace {

// The four characters that XML counts as white space.
bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

void skip_blanks(const std::string& s, std::size_t& at) {
  while (at < s.size() && is_blank(s[at])) ++at;
}

// Moves at past the text up to and including end; false when it is missing.
bool skip_past(const std::string& s, std::size_t& at, std::string_view end) {
  // On failure at keeps its place.
  const std::size_t found = s.find(end, at);
  if (found == std::string::npos) return false;
  at = found + end.size();
  return true;
}

// The literal ends at the same kind of quote that opened it, so the other kind may stand inside.
// When the closing quote is missing, at has already moved past the opening one, so the caller must
// give up.
bool read_literal(const std::string& s, std::size_t& at, std::string& value) {
  if (at >= s.size() || (s[at] != '"' && s[at] != '\'')) return false;
  const char quote = s[at++];
  const std::size_t end = s.find(quote, at);
  if (end == std::string::npos) return false;
  value = s.substr(at, end - at);
  at = end + 1;
  return true;
}

}  // namespace

// Replaces a document type that points to an embedded text by one that contains it, so <!DOCTYPE a
// SYSTEM "a.dtd"> becomes <!DOCTYPE a [...]> with the text of a.dtd in the brackets. The parser
// then has no external subset to ask for. The bytes change only in the last step, so they are
// untouched whenever the result is false.
bool f_vxm_inline_document_type(std::string& bytes, const VXMEntityResolver& resolver) {
  std::size_t at = 0;
  // A UTF-8 byte order mark is stepped over and stays in the bytes.
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) at = 3;
  // The prolog before the declaration: blanks, comments and processing
  // instructions (the XML declaration among them).
  for (;;) {
    skip_blanks(bytes, at);
    // at never exceeds the size of the text, so these compare calls cannot throw; at the very end
    // they just do not match.
    if (bytes.compare(at, 4, "<!--") == 0) {
      if (!skip_past(bytes, at, "-->")) return false;
    } else if (bytes.compare(at, 2, "<?") == 0) {
      if (!skip_past(bytes, at, "?>")) return false;
    } else {
      break;
    }
  }
  const std::size_t start = at;
  if (bytes.compare(at, 9, "<!DOCTYPE") != 0) return false;
  at += 9;
  const std::size_t name_begin = at;
  skip_blanks(bytes, at);
  // At least one blank must separate the keyword from the name.
  if (at == name_begin) return false;
  const std::size_t name_start = at;
  while (at < bytes.size() && !is_blank(bytes[at]) && bytes[at] != '[' && bytes[at] != '>') ++at;
  const std::string name = bytes.substr(name_start, at - name_start);
  skip_blanks(bytes, at);
  std::string literal;
  if (bytes.compare(at, 6, "SYSTEM") == 0) {
    at += 6;
    skip_blanks(bytes, at);
    if (!read_literal(bytes, at, literal)) return false;
  } else if (bytes.compare(at, 6, "PUBLIC") == 0) {
    at += 6;
    skip_blanks(bytes, at);
    std::string public_id;
    if (!read_literal(bytes, at, public_id)) return false;
    skip_blanks(bytes, at);
    if (!read_literal(bytes, at, literal)) return false;
  } else {
    // Without an external identifier there is nothing to put in place.
    return false;
  }
  skip_blanks(bytes, at);
  std::string internal;
  if (at < bytes.size() && bytes[at] == '[') {
    const std::size_t close = bytes.find(']', at);
    if (close == std::string::npos) return false;
    internal = bytes.substr(at + 1, close - at - 1);
    at = close + 1;
    skip_blanks(bytes, at);
  }
  if (at >= bytes.size() || bytes[at] != '>' || name.empty()) return false;
  const std::size_t end = at + 1;

  std::size_t length = 0;
  // Only the last path component counts, the same rule as in SourceScan::startDTD, so a text
  // accepted there is found here too.
  const char* text = resolver.findText(VXMEntityResolver::last_component(literal), length);
  if (text == nullptr) return false;
  std::string subset(text, length);
  // A text declaration belongs to an external subset only.
  if (subset.compare(0, 5, "<?xml") == 0) {
    const std::size_t close = subset.find("?>");
    if (close == std::string::npos) return false;
    subset.erase(0, close + 2);
  }
  // The lines of the document keep their numbers.
  for (char& c : subset)
    if (c == '\n' || c == '\r') c = ' ';
  std::size_t lines = 0;
  for (std::size_t i = start; i < end; ++i)
    if (bytes[i] == '\n') ++lines;
  // The document's own declarations come before the embedded ones. XML lets the first declaration
  // of an entity win, and a parser reads the internal subset before the external one, so the
  // document's overrides keep working.
  const std::string replacement =
      "<!DOCTYPE " + name + " [" + internal + subset + "]" + std::string(lines, '\n') + ">";
  bytes.replace(start, end - start, replacement);
  return true;
}

// ---- Listeners ---------------------------------------------------------------

void MsgRedirector::setPrintWriter(xalanc::PrintWriter*) {
  // The writer is not kept, because problems go to the sink; the call only prints a line.
  std::fputs("Redirected setprintwriter:)\n\n\n", stdout);
}

// The three problem overloads end here after bringing their location into one form. A
// classification other than message or warning counts as an error and clears the shared flag.
void MsgRedirector::route(eClassification classification, const XalanDOMString& msg,
                          const std::string& uri, uint64_t line) {
  if (sink_ == nullptr) return;
  VXMMessage message;
  if (classification == eMessage) {
    message.kind = VXMMessaging::kKindInfo;
  } else if (classification == eWarning) {
    message.kind = VXMMessaging::kKindWarning;
  } else {
    message.kind = VXMMessaging::kKindError;
    if (ok_ != nullptr) *ok_ = false;
  }
  message.code = sink_->codeFor(message.kind);
  message.file_name = from_utf8(uri);
  // A line number that does not fit in int32_t becomes 0, which means no line.
  message.line_no = line > 0x7FFFFFFF ? 0 : static_cast<int32_t>(line);
  message.message1 = from_utf8(translate_xslt_text(f_vxm_utf8(msg)));
  sink_->report(message);
}

void MsgRedirector::problem(eSource, eClassification classification, const xalanc::XalanNode*,
                            const xalanc::ElemTemplateElement*, const XalanDOMString& msg,
                            const xalanc::XalanDOMChar* uri, xalanc::XalanFileLoc line,
                            xalanc::XalanFileLoc) {
  const std::string where =
      uri == nullptr ? std::string() : f_vxm_utf8(uri, std::char_traits<char16_t>::length(uri));
  // Xalan marks an unknown line with a special value, which must become 0 or it would be handled
  // as a line number.
  route(classification, msg, where, line == xalanc::XalanLocator::getUnknownValue() ? 0 : line);
}

void MsgRedirector::problem(eSource, eClassification classification, const XalanDOMString& msg,
                            const xalanc::Locator* locator, const xalanc::XalanNode*) {
  std::string where;
  uint64_t line = 0;
  // The locator may be null, and so may its system identifier; the message then goes out with an
  // empty file name.
  if (locator != nullptr) {
    const XMLCh* id = locator->getSystemId();
    if (id != nullptr) where = f_vxm_utf8(id, std::char_traits<char16_t>::length(id));
    line = locator->getLineNumber();
    if (line == xalanc::XalanLocator::getUnknownValue()) line = 0;
  }
  route(classification, msg, where, line);
}

void MsgRedirector::problem(eSource, eClassification classification, const XalanDOMString& msg,
                            const xalanc::XalanNode*) {
  route(classification, msg, std::string(), 0);
}

void error_redirect::route(int32_t kind, const xercesc::SAXParseException& e) {
  // The flag is cleared before the sink is tested, so a parse error fails the transformation even
  // when nobody receives the message.
  if (kind == VXMMessaging::kKindError && ok_ != nullptr) *ok_ = false;
  if (sink_ == nullptr) return;
  VXMMessage message;
  message.kind = kind;
  message.code = sink_->codeFor(kind);
  message.file_name = from_utf8(xml_text_to_utf8(e.getSystemId()));
  const uint64_t line = e.getLineNumber();
  message.line_no = line > 0x7FFFFFFF ? 0 : static_cast<int32_t>(line);
  message.message1 = from_utf8(translate_xml_parser_text(xml_text_to_utf8(e.getMessage())));
  sink_->report(message);
}

void error_redirect::warning(const xercesc::SAXParseException& e) {
  route(VXMMessaging::kKindWarning, e);
}
void error_redirect::error(const xercesc::SAXParseException& e) {
  route(VXMMessaging::kKindError, e);
}
// The sink has no separate kind for fatal errors, so they are reported as errors.
void error_redirect::fatalError(const xercesc::SAXParseException& e) {
  route(VXMMessaging::kKindError, e);
}

// ---- Transformer -------------------------------------------------------------

VXMXalanTransformer::VXMXalanTransformer(VXMMessaging* sink,
                                         CSSSelectorTransformer* selector_transformer)
    : sink_(sink), selector_transformer_(selector_transformer) {
  write_buffer_.line_end = String("\n");
}

// Compiled stylesheets are destroyed first, while the streams they were read from still exist. The
// handlers are then detached, so that the base class keeps no pointer to members about to go. The
// transformer owns the sink and the selector transformer given to its constructor, so the caller
// must not delete them.
VXMXalanTransformer::~VXMXalanTransformer() {
  for (const xalanc::XalanCompiledStylesheet*& sheet : stylesheets_) {
    if (sheet != nullptr) destroyStylesheet(sheet);
    sheet = nullptr;
  }
  setEntityResolver(nullptr);
  setErrorHandler(nullptr);
  setProblemListener(nullptr);
  delete sink_;
  delete selector_transformer_;
}

void VXMXalanTransformer::registerErrorHandler() {
  // The handler gets the address of ok_, so an error during a parse shows up in the result of the
  // transform methods.
  parse_error_handler_.set_targets(sink_, &ok_);
  setErrorHandler(&parse_error_handler_);
}

void VXMXalanTransformer::registerProblemListener() {
  // The targets are in the opposite order to those of the parse error handler.
  problem_listener_.set_targets(&ok_, sink_);
  setProblemListener(&problem_listener_);
}

void VXMXalanTransformer::registerValidation() {
  setUseValidation(!no_validation_);
}

// The base class gets the new pointer before the assignment destroys the old resolver, so it never
// holds a deleted one. The old resolver takes its kept streams with it, so no source from it may
// still be in use.
void VXMXalanTransformer::set_entity_resolver(std::unique_ptr<VXMEntityResolver> resolver) {
  setEntityResolver(resolver.get());
  entity_resolver_ = std::move(resolver);
}

// For failures with a fixed code of their own, which bypass codeFor. It leaves ok_ alone; the
// callers return false themselves.
void VXMXalanTransformer::report_error(int32_t code, const String& file) {
  if (sink_ == nullptr) return;
  VXMMessage message;
  message.kind = VXMMessaging::kKindError;
  message.code = code;
  message.file_name = file;
  sink_->report(message);
}

// The base directory is stored first because registerExternalFunctions receives it. An exception
// from any registration is reported as kErrInitFailed, and the steps after it are skipped.
bool VXMXalanTransformer::setup(const String& base_dir) {
  base_directory_ = base_dir;
  base_directory_.select_all();
  write_buffer_.base_directory = base_directory_;
  try {
    registerProblemListener();
    registerErrorHandler();
    registerValidation();
    registerEntityResolver();
    registerExternalFunctions(base_directory_);
  } catch (...) {
    report_error(kErrInitFailed, String());
    return false;
  }
  return true;
}

// The stream reads the text in place, so the text must stay valid as long as the buffer. On
// success the buffer and stream are parked in other_buffer_ and other_stream_, where stylesheetFor
// picks them up; on failure they are released here and null is returned.
const xalanc::XalanCompiledStylesheet* VXMXalanTransformer::compileStylesheetText(
    const char* text, std::size_t length) {
  if (text == nullptr) return nullptr;
  auto buffer = std::make_unique<VXMMemoryStreamBuf>(text, length);
  auto stream = std::make_unique<std::istream>(buffer.get());
  const xalanc::XalanCompiledStylesheet* compiled = nullptr;
  try {
    xalanc::XSLTInputSource source(stream.get());
    const std::u16string dot = u".";
    source.setSystemId(dot.c_str());
    // A non-zero status means failure; the pointer is reset so that this case and an exception
    // both end in null.
    if (compileStylesheet(source, compiled) != 0) compiled = nullptr;
  } catch (...) {
    compiled = nullptr;
  }
  if (compiled != nullptr) {
    other_buffer_ = std::move(buffer);
    other_stream_ = std::move(stream);
  }
  return compiled;
}

// Compiles a stylesheet on first use and returns the cached one afterwards. The entity resolver
// must be set before, since it supplies the text. A failed compilation leaves the slot null, so
// the next call tries again.
const xalanc::XalanCompiledStylesheet* VXMXalanTransformer::stylesheetFor(int32_t kind) {
  if (kind < 0 || kind > 2) return nullptr;
  if (stylesheets_[kind] != nullptr) return stylesheets_[kind];
  const char* name = stylesheetName(kind);
  if (name == nullptr || entity_resolver_ == nullptr) return nullptr;
  std::size_t length = 0;
  const char* text = entity_resolver_->findText(name, length);
  if (text == nullptr) return nullptr;
  stylesheets_[kind] = compileStylesheetText(text, length);
  if (stylesheets_[kind] != nullptr) {
    // Takes over the parked buffer and stream, so that the next compilation does not replace them
    // while this stylesheet lives.
    buffers_[kind] = std::move(other_buffer_);
    streams_[kind] = std::move(other_stream_);
  }
  return stylesheets_[kind];
}

// Xalan evaluates the parameter as an XPath expression, so the value is wrapped as a literal: 5 is
// passed as '5' and arrives as a string, and a name is not taken for a path.
void VXMXalanTransformer::set_param(const char* key, std::string_view value) {
  setStylesheetParam(f_vxm_dom_string(key), f_vxm_dom_string(f_vxm_xpath_literal(value)));
}

bool VXMXalanTransformer::check_source(const std::string& path) {
  // A source that declares entities may expand to this much text: four
  // times its size, and kMaxExpandedText more.
  struct stat st;
  // A file that cannot be examined counts as 0 bytes, which leaves kMaxExpandedText alone as the
  // limit.
  const uint64_t size = ::stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
  SourceScan scan(entity_resolver_.get(), 4 * size + kMaxExpandedText);
  // Declared outside the try block, like scan, because the reader holds pointers to both and must
  // be destroyed before them.
  xercesc::SecurityManager security;
  security.setEntityExpansionLimit(kMaxEntityExpansions);
  try {
    std::unique_ptr<xercesc::SAX2XMLReader> reader(xercesc::XMLReaderFactory::createXMLReader());
    reader->setFeature(xercesc::XMLUni::fgSAX2CoreValidation, false);
    reader->setFeature(xercesc::XMLUni::fgSAX2CoreNameSpaces, true);
    // The external subset is not loaded during the scan; startDTD judges it by its name alone.
    reader->setFeature(xercesc::XMLUni::fgXercesLoadExternalDTD, false);
    reader->setFeature(xercesc::XMLUni::fgXercesSchema, false);
    reader->setContentHandler(&scan);
    reader->setErrorHandler(&scan);
    // Entity declarations arrive through the declaration handler and startDTD through the lexical
    // handler; without these two the scan would miss both.
    reader->setDeclarationHandler(&scan);
    reader->setLexicalHandler(&scan);
    reader->setEntityResolver(entity_resolver_.get());
    reader->setProperty(xercesc::XMLUni::fgXercesSecurityManager, &security);
    const std::u16string wide = f_vxm_utf16(path);
    xercesc::LocalFileInputSource source(wide.c_str());
    reader->parse(source);
  } catch (...) {
    // A scan stopped early, or a file that does not parse.
  }
  // Kept for read_source, which must follow for the same file.
  embedded_subset_ = scan.embedded_subset;
  // A file without entity declarations that does not parse is reported by
  // the transformation itself; one with them must have parsed whole here,
  // within the expansion limit.
  const bool unchecked = scan.declared && scan.fatal;
  // A file that cannot be opened passes too, since it has declared nothing; read_source then
  // refuses it.
  if (!unchecked && !scan.external_subset && !scan.too_deep && !scan.too_much_text) return true;
  ok_ = false;
  if (sink_ != nullptr) {
    VXMMessage message;
    message.kind = VXMMessaging::kKindError;
    message.code = sink_->codeFor(message.kind);
    message.file_name = from_utf8(path);
    // The depth text is the default and each later test overrides the ones before, so an external
    // document type is named ahead of any other reason.
    std::string why = "elements nest deeper than " + std::to_string(kMaxDepth) + " levels";
    if (unchecked) why = scan.fatal_text;
    if (scan.too_much_text) why = "its entities expand to too much text";
    if (scan.external_subset) why = "an external document type definition is not accepted";
    message.message1 = from_utf8(why);
    sink_->report(message);
  }
  return false;
}

bool VXMXalanTransformer::read_source(const std::string& path, std::string& bytes) {
  std::ifstream file(path, std::ios::binary);
  // Returns false without a message.
  if (!file) return false;
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  if (!embedded_subset_) return true;
  // The resolver knew the document type by name, but its declaration must also be readable as
  // bytes. A UTF-16 file fails here, because "<!DOCTYPE" is not found in it as single bytes.
  if (entity_resolver_ != nullptr && f_vxm_inline_document_type(bytes, *entity_resolver_))
    return true;
  ok_ = false;
  if (sink_ != nullptr) {
    VXMMessage message;
    message.kind = VXMMessaging::kKindError;
    message.code = sink_->codeFor(message.kind);
    message.file_name = from_utf8(path);
    message.message1 = from_utf8("the document type declaration cannot be read");
    sink_->report(message);
  }
  return false;
}

// Writes the result straight to a file. The stylesheet normally comes from stylesheetFor, and a
// null one, as after a failed compilation, gives false at once.
bool VXMXalanTransformer::transformFile(const String& source_path,
                                        const xalanc::XalanCompiledStylesheet* stylesheet,
                                        const String& result_path) {
  if (stylesheet == nullptr) return false;
  const std::string source = import_text::utf8(source_path);
  const std::string result = import_text::utf8(result_path);
  if (!check_source(source)) return false;
  std::string bytes;
  if (!read_source(source, bytes)) return false;
  // Starts as a failure, so a transformation that did not run is not taken for a success.
  int status = -1;
  try {
    // Read through a stream: a path is not a URL ("#" and "%" stay as they
    // are); the path still names the document in messages.
    std::istringstream file(bytes);
    const std::u16string wide_source = f_vxm_utf16(source);
    const std::u16string wide_result = f_vxm_utf16(result);
    xalanc::XSLTInputSource input(file);
    input.setSystemId(wide_source.c_str());
    xalanc::XSLTResultTarget target(wide_result.c_str());
    if (file) status = transform(input, stylesheet, target);
  } catch (...) {
    // The subclass decides through reportSourceOnFailure whether the message names the source
    // file.
    report_error(kErrTransformFailed, reportSourceOnFailure() ? source_path : String());
    return false;
  }
  // Xalan's status alone is not enough, because an error can clear ok_ while the transformation
  // runs to its end. The flag is not reset here, so an earlier error also gives false.
  return status == 0 && ok_;
}

// Works as transformFile but collects the result in memory. out_text is written only after full
// success, so a failed call leaves it unchanged.
bool VXMXalanTransformer::transformToString(const String& source_path,
                                            const xalanc::XalanCompiledStylesheet* stylesheet,
                                            String& out_text) {
  if (stylesheet == nullptr) return false;
  const std::string source = import_text::utf8(source_path);
  if (!check_source(source)) return false;
  std::string bytes;
  if (!read_source(source, bytes)) return false;
  std::ostringstream out;
  int status = -1;
  try {
    std::istringstream file(bytes);
    const std::u16string wide_source = f_vxm_utf16(source);
    xalanc::XSLTInputSource input(file);
    input.setSystemId(wide_source.c_str());
    xalanc::XSLTResultTarget target(out);
    if (file) status = transform(input, stylesheet, target);
  } catch (...) {
    report_error(kErrTransformFailed, String());
    return false;
  }
  if (status != 0 || !ok_) return false;
  // The output is decoded as UTF-8, so the stylesheet must write that encoding.
  out_text = from_utf8(out.str());
  return true;
}

// ---- Extension functions -----------------------------------------------------

xalanc::XObjectPtr FunctionSetError::execute(xalanc::XPathExecutionContext& context,
                                             xalanc::XalanNode* node,
                                             const XObjectArgVectorType& args,
                                             const LocatorType* locator) const {
  // report_call indexes five arguments without checking, so any other number is turned away here.
  // The message for that case comes from getError.
  if (args.size() != 5) {
    generalError(context, node, locator);
    return context.getXObjectFactory().createBoolean(false);
  }
  // Makes the whole transformation fail in the end, although the stylesheet goes on running and
  // gets the sink's answer as a boolean.
  if (ok_ != nullptr) *ok_ = false;
  return report_call(VXMMessaging::kKindError, sink_, context, args);
}

// Xalan works with its own copy, made in the given memory manager, which is why the copy does not
// come from plain new.
FunctionSetError* FunctionSetError::clone(xalanc::MemoryManager& manager) const {
  return xalanc::XalanCopyConstruct(manager, *this);
}

const XalanDOMString& FunctionSetError::getError(XalanDOMString& buffer) const {
  // The text goes into the caller's buffer, and the returned reference is that same buffer.
  buffer.assign("The set-error() function accepts five arguments!");
  return buffer;
}

xalanc::XObjectPtr FunctionSetWarning::execute(xalanc::XPathExecutionContext& context,
                                               xalanc::XalanNode* node,
                                               const XObjectArgVectorType& args,
                                               const LocatorType* locator) const {
  if (args.size() != 5) {
    generalError(context, node, locator);
    return context.getXObjectFactory().createBoolean(false);
  }
  // Unlike FunctionSetError, no success flag is touched, so a warning does not fail the
  // transformation.
  return report_call(VXMMessaging::kKindWarning, sink_, context, args);
}

FunctionSetWarning* FunctionSetWarning::clone(xalanc::MemoryManager& manager) const {
  return xalanc::XalanCopyConstruct(manager, *this);
}

const XalanDOMString& FunctionSetWarning::getError(XalanDOMString& buffer) const {
  buffer.assign("The set-warning() function accepts five arguments!");
  return buffer;
}

xalanc::XObjectPtr FunctionSetInfo::execute(xalanc::XPathExecutionContext& context,
                                            xalanc::XalanNode* node,
                                            const XObjectArgVectorType& args,
                                            const LocatorType* locator) const {
  if (args.size() != 5) {
    generalError(context, node, locator);
    return context.getXObjectFactory().createBoolean(false);
  }
  // Information likewise leaves the outcome of the transformation alone.
  return report_call(VXMMessaging::kKindInfo, sink_, context, args);
}

FunctionSetInfo* FunctionSetInfo::clone(xalanc::MemoryManager& manager) const {
  return xalanc::XalanCopyConstruct(manager, *this);
}

const XalanDOMString& FunctionSetInfo::getError(XalanDOMString& buffer) const {
  buffer.assign("The set-info() function accepts five arguments!");
  return buffer;
}

// ---- Library start and stop -----------------------------------------------------

bool f_start_xslt() {
  try {
    // Xerces must be started first, because Xalan is built on it and uses it from its own
    // initialization on.
    xercesc::XMLPlatformUtils::Initialize("en_US");
    xalanc::XalanTransformer::initialize();
  } catch (...) {
    // No transformer and no sink exist at this point, so the failure is raised on a local Error.
    Error report;
    report.set_error(VXMXalanTransformer::kErrInitFailed);
    return false;
  }
  return true;
}

// Stops the libraries in the reverse order of f_start_xslt, with ICU's clean-up last, when neither
// library needs it any more. Each step has its own try block, so that a failure in one does not
// skip the others. No transformer may be alive when this runs.
void f_stop_xslt() {
  try {
    xalanc::XalanTransformer::terminate();
  } catch (...) {
  }
  try {
    xercesc::XMLPlatformUtils::Terminate();
  } catch (...) {
  }
  try {
    xalanc::XalanTransformer::ICUCleanUp();
  } catch (...) {
  }
}
