// XmlParser: loading files for parsing, finding a text's encoding from the
// text itself, the lookups that read an encoding name from a parsed tree,
// the encoding-name table, and the HTML head queries (refresh, base URL).
//
// Detection never touches the caller's tree: it parses with a temporary
// parser in the partial modes, which stop after the XML prolog or the HTML
// head. A label of 65001 or 65002 (the text said so itself, by a byte-order
// mark) is never changed by any detection.
#include "Foundation/Memory.h"
#include "Foundation/ParsedString.h"
#include "Foundation/XmlParser.h"
#include "Unicode/CodePages.h"

namespace {

struct SEncodingName {
  const char* name;
  String::EEncoding code_page;
};

// Encoding names and their code pages, searched in this order; the first
// row whose name matches (ASCII case ignored) wins.
const SEncodingName kgEncodingNames[] = {
    {"x-sjis", 932},
    {"gb2312", 936},
    {"iso-8859-1", 1252},
    {"korean", 949},
    {"big5", 950},
    {"us-ascii", 20105},
    {"utf-8", 65001},
    {"macintosh", 10000},
    {"mac", 10000},
    {"csMacintosh", 10000},
    {"shift_jis", 932},
    {"ms_Kanji", 932},
    {"csShiftJIS", 932},
    {"x-ms-cp932", 932},
    {"euc-jp", 51932},
    {"utf8", 65001},
    {"unicode-1-1-utf-8", 65001},
    {"unicode-2-0-utf-8", 65001},
    {"csGB2312", 936},
    {"csISO58GB231280", 936},
    {"chinese", 936},
    {"iso-ir-58", 936},
    {"GB_2312-80", 936},
    {"cseuckr", 949},
    {"csksc56011987", 949},
    {"euc-kr", 949},
    {"iso-ir-149", 949},
    {"ks-c-5601", 949},
    {"ks-c-5601-1987", 949},
    {"ks_c_5601 949", 949},
    {"ks_c_5601-1987", 949},
    {"ks_c_5601-1989", 949},
    {"ksc-5601", 949},
    {"ksc5601", 949},
    {"ksc_5601", 949},
    {"csbig5", 950},
    {"x-x-big5", 950},
    {"iso8859-1", 1252},
    {"iso_8859-1", 1252},
    {"ANSI_X3.4-1968", 1252},
    {"iso-ir-6", 1252},
    {"ANSI_X3.4-1986", 1252},
    {"ISO_646", 1252},
    {"irv:1991", 1252},
    {"ISO646-US", 1252},
    {"us", 1252},
    {"IBM367", 1252},
    {"cp367", 1252},
    {"csASCII", 1252},
    {"latin1", 1252},
    {"iso_8859-1:1987", 1252},
    {"iso-ir-100", 1252},
    {"ibm819", 1252},
    {"cp819", 1252},
    {"Windows-1252", 1252},
    {"iso8859-2", 28592},
    {"iso-8859-2", 28592},
    {"iso_8859-2", 28592},
    {"latin2", 28592},
    {"iso_8859-2:1987", 28592},
    {"iso-ir-101", 28592},
    {"l2", 28592},
    {"csISOLatin2", 28592},
    {"Windows-1250", 1250},
    {"x-cp1250", 1250},
    {"Windows-1251", 1251},
    {"x-cp1251", 1251},
    {"Windows-1253", 1253},
    {"Windows-1254", 1254},
    {"koi8-r", 20866},
    {"csKOI8R", 20866},
    {"ISO_8859-4:1988", 28594},
    {"iso-ir-110", 28594},
    {"ISO_8859-4", 28594},
    {"ISO-8859-4", 28594},
    {"latin4", 28594},
    {"l4", 28594},
    {"csISOLatin4", 28594},
    {"ISO_8859-5:1988", 28595},
    {"iso-ir-144", 28595},
    {"ISO_8859-5", 28595},
    {"ISO-8859-5", 28595},
    {"cyrillic", 28595},
    {"csISOLatinCyrillic", 28595},
    {"ISO_8859-7:1987", 28597},
    {"iso-ir-126", 28597},
    {"ISO_8859-7", 28597},
    {"ISO-8859-7", 28597},
    {"ELOT_928", 28597},
    {"ECMA-118", 28597},
    {"greek", 28597},
    {"greek8", 28597},
    {"csISOLatinGreek", 28597},
    {"ISO_8859-9:1989", 28599},
    {"iso-ir-148", 28599},
    {"ISO_8859-9", 28599},
    {"ISO-8859-9", 28599},
    {"latin5", 28599},
    {"l5", 28599},
    {"csISOLatin5", 28599},
    {"Windows-1256", 1256},
    {"Windows-874", 874},
    {"Windows-1258", 1258},
    {"ascii", 20105},
};

bool is_unknown_label(String::EEncoding enc) {
  return enc == String::ENC_NONE || enc == String::ENC_ASCII7;
}

bool is_unicode_label(String::EEncoding enc) {
  return enc == String::ENC_UTF8 || enc == String::ENC_UTF16;
}

// Selects identifiers one after another, stepping over any other
// character, until one equals word; false (at the end) when none does. On
// true the cursor is just past the word.
bool find_identifier(ParsedString& text, const char* word) {
  for (;;) {
    text.select_next_identifier();
    if (text.selected_empty()) {
      if (text.get_selection_end() >= text.nb_bytes()) return false;
      text.comeback();
      text.read_next_char();
      continue;
    }
    text.continuer();
    if (text == word) return true;
  }
}

// The first run of non-blank characters of a value.
String first_nonblank_run(const String& value) {
  ParsedString scan(value);
  scan.set_cursor(-1);
  scan.select_next_nonblank();
  return String(scan);
}

}  // namespace

// ---- The name table -----------------------------------------------------------------

int32_t XmlParser::decode_encoding(String& target, const String& name) {
  if (name.selected_empty()) return kWarnNoEncoding;
  for (const SEncodingName& row : kgEncodingNames) {
    if (name == row.name) {
      target.set_encoding(row.code_page);
      return 0;
    }
  }
  return kWarnBadEncoding;
}

int32_t XmlParser::check_numeric_encoding(String& target, String::EEncoding code_page) {
  for (const SEncodingName& row : kgEncodingNames) {
    if (row.code_page == code_page) {
      target.set_encoding(code_page);
      return 0;
    }
  }
  return kWarnBadEncoding;
}

// ---- Lookups on a parsed tree -------------------------------------------------------------

int32_t XmlParser::xml_get_encoding(String& text) const {
  if (is_unicode_label(text.get_encoding())) return 0;
  String name;
  const uint32_t count = nb_nodes();
  for (uint32_t i = 0; i < count; ++i) {
    if (node_at(i).type != XmlNode::NODE_COMMENT) continue;
    // Only the first comment node (the XML declaration, when there is one).
    ParsedString scan(node_at(i).text);
    scan.set_cursor(-1);
    if (find_identifier(scan, "encoding")) {
      scan.skip_blanks();
      scan.read_next_char();  // the "="
      scan.skip_blanks();
      scan.select_next_expression();
      name = scan;
    }
    break;
  }
  return decode_encoding(text, name);
}

int32_t XmlParser::html_get_encoding(String& text) const {
  if (is_unicode_label(text.get_encoding())) return 0;
  const String http_equiv("http-equiv");
  const String content("content");
  String name;
  const uint32_t count = nb_nodes();
  for (uint32_t i = 0; i < count && name.selected_empty(); ++i) {
    const XmlNode& node = node_at(i);
    if (node.type != XmlNode::NODE_ELEMENT || !(node.text == "meta")) continue;
    String value;
    if (find_attribute_node(node, http_equiv) == kNoNode ||
        !find_attribute(node, content, value, false))
      continue;
    ParsedString scan(value);
    scan.set_cursor(-1);
    if (!find_identifier(scan, "charset")) continue;
    scan.skip_blanks();
    if (scan.nb_bytes() == 0 || scan.get_cursor() < 0 ||
        static_cast<uint32_t>(scan.get_cursor()) >= scan.nb_bytes() ||
        scan.read_current_char() != '=')
      continue;
    scan.read_next_char();
    scan.select_next_identifier();
    name = scan;
  }
  return decode_encoding(text, name);
}

int32_t XmlParser::xsl_get_encoding(String& text) const {
  if (is_unicode_label(text.get_encoding())) return 0;
  String name;
  const uint32_t count = nb_nodes();
  for (uint32_t i = 0; i < count; ++i) {
    const XmlNode& node = node_at(i);
    if (node.type != XmlNode::NODE_ELEMENT || !(node.text == "xsl:stylesheet")) continue;
    // Only the first such element; the last encoding attribute counts.
    for (uint32_t k = 0; k < node.nb_children(); ++k) {
      const uint32_t c = node.child(k);
      if (valid(c) && node_at(c).type == XmlNode::NODE_ATTRIBUTE &&
          node_at(c).attr_name == "encoding")
        name = node_at(c).text;
    }
    break;
  }
  return decode_encoding(text, name);
}

bool XmlParser::html_get_refresh(uint32_t& seconds, String& address) const {
  const uint32_t count = nb_nodes();
  for (uint32_t i = 0; i < count; ++i) {
    const XmlNode& node = node_at(i);
    if (node.type != XmlNode::NODE_ELEMENT || !(node.text == "meta")) continue;
    bool refresh = false;
    bool has_content = false;
    String content;
    for (uint32_t k = 0; k < node.nb_children() && !(refresh && has_content); ++k) {
      const uint32_t c = node.child(k);
      if (!valid(c) || node_at(c).type != XmlNode::NODE_ATTRIBUTE) continue;
      const XmlNode& attr = node_at(c);
      if (attr.attr_name == "http-equiv" && first_nonblank_run(attr.text) == "refresh")
        refresh = true;
      if (attr.attr_name == "content") {
        content = attr.text;
        has_content = true;
      }
    }
    if (!refresh || !has_content) continue;
    // "seconds ; url = address": the word url itself is not checked.
    ParsedString scan(content);
    scan.set_cursor(-1);
    scan.select_next_number();
    seconds = String(scan).to_integer(10);
    scan.continuer();
    scan.skip_blanks();
    scan.read_next_char();  // the ";"
    scan.skip_blanks();
    scan.select_next_identifier();
    scan.continuer();
    scan.read_next_char();  // the "="
    scan.select_end_of_string();
    address = scan;
    return true;
  }
  return false;
}

bool XmlParser::html_get_baseurl(String& address) const {
  const String href("href");
  const uint32_t count = nb_nodes();
  for (uint32_t i = 0; i < count; ++i) {
    const XmlNode& node = node_at(i);
    if (node.type != XmlNode::NODE_ELEMENT || !(node.text == "base")) continue;
    String value;
    if (!find_attribute(node, href, value, false)) continue;
    address = first_nonblank_run(value);
    address.convert_to_system();
    return true;
  }
  return false;
}

// ---- Detection ------------------------------------------------------------------------------

namespace {

// A server page may name its code page in its page directive:
// <%@ ... Codepage=NUMBER or NAME ... %>.
void find_server_page_encoding(ParsedString& text) {
  text.select_all();
  if (!text.starts_with("<%@")) return;
  text.set_cursor(-1);
  text.select_next_substring(String("Codepage="), false);
  if (text.selected_empty()) return;
  text.continuer();
  text.select_next_number();
  if (!text.selected_empty()) {
    XmlParser::check_numeric_encoding(text, String(text).to_integer(10));
    return;
  }
  text.select_next_expression();
  const String name(text);
  if (!name.selected_empty()) XmlParser::decode_encoding(text, name);
}

// True when the text parsed in mode 7 holds an XML declaration.
bool has_xml_declaration(const XmlParser& parser) {
  for (uint32_t i = 0; i < parser.nb_nodes(); ++i) {
    const XmlNode& node = parser.get_node(i);
    if (node.type == XmlNode::NODE_COMMENT && node.text.starts_with("?xml")) return true;
  }
  return false;
}

// True when the text's bytes are UTF-8 with at least one character beyond
// ASCII: markup that declares no encoding is then UTF-8, as an XML document
// without a declaration is by rule. Western single-byte text almost never
// forms such sequences, and plain ASCII reads the same either way.
bool reads_as_utf8(const ParsedString& text) {
  const uint8_t* bytes = text.get_buffer();
  const uint32_t n = text.nb_bytes();
  if (!bytes || n == 0) return false;
  bool beyond_ascii = false;
  for (uint32_t i = 0; i < n && !beyond_ascii; ++i) beyond_ascii = bytes[i] >= 0x80;
  return beyond_ascii && f_check_valid_utf8(bytes, n);
}

}  // namespace

void XmlParser::find_encoding(ParsedString& text, EMediaType media_type) {
  if (!text.is_ok()) return;
  text.reset();
  if (is_unknown_label(text.get_encoding())) {
    // A text without any label cannot be read by character; it is read as
    // ASCII bytes for the detection (the bytes are not touched).
    if (text.get_encoding() == String::ENC_NONE) text.set_encoding(String::ENC_ASCII7);
    if (media_type == MEDIA_SERVER_PAGE) {
      find_server_page_encoding(text);
    } else if (media_type == MEDIA_PLAIN_TEXT) {
      text.set_encoding(f_get_preferred_encoding());
    } else {
      XmlParser detector;
      detector.disable_errors();
      const EParserMode modes[] = {PARSE_XML_PROLOG_ENCODING, PARSE_HTML_HEAD_ENCODING,
                                   PARSE_XML_PROLOG};
      for (EParserMode mode : modes) {
        if (!is_unknown_label(text.get_encoding())) break;
        detector.reset();
        detector.disable_errors();
        text.reset();
        detector.set_mode(mode);
        detector.parse(text);
        if (mode == PARSE_XML_PROLOG && has_xml_declaration(detector))
          text.set_encoding(String::ENC_UTF8);
      }
    }
    if (is_unknown_label(text.get_encoding()))
      text.set_encoding(media_type != MEDIA_PLAIN_TEXT && media_type != MEDIA_SERVER_PAGE &&
                                reads_as_utf8(text)
                            ? String::ENC_UTF8
                            : f_get_preferred_encoding());
  }
  text.reset();
}

// ---- Loading --------------------------------------------------------------------------------

String::EEncoding XmlParser::load(const Storage_d<String>& file_names, EParserMode mode,
                                  String::EEncoding encoding) {
  // The encoding detection and the conversion can lose a part as well (an
  // encoding declaration not read, a text converted in part).
  const RefusedAllocationWatch watch;
  XmlParser detector;
  ParsedString text;
  if (errors_disabled()) text.disable_errors();
  String::EEncoding result = String::ENC_NONE;
  bool loaded_one = false;
  for (uint32_t i = 0; i < file_names.nb_elem(); ++i) {
    if (!text.load(file_names[i])) {
      set_error(kErrLoad);
      continue;
    }
    if (encoding == String::ENC_NONE) {
      detector.set_mode(PARSE_XML_PROLOG_ENCODING);
      if (i > 0) detector.disable_errors();
      detector.parse(text);
      detector.enable_errors();
      detector.reset();
      if (is_unknown_label(text.get_encoding())) text.set_encoding(String::ENC_UTF8);
    } else {
      text.set_encoding(encoding);
    }
    if (!loaded_one) {
      result = text.get_encoding();
      loaded_one = true;
    }
    if (target_encoding_ != String::ENC_NONE) text.convert(target_encoding_);
    text.reset();
    mode_ = mode;
    parse(text);
  }
  if (watch.any_refused() && get_error() != kErrMemory) set_error(kErrMemory);
  return result;
}

String::EEncoding XmlParser::load(const String& file_name, EParserMode mode,
                                  String::EEncoding encoding) {
  Storage_d<String> names(1);
  names[0] = file_name;
  return load(names, mode, encoding);
}
