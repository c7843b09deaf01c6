/*
 * Reads the products and dependencies declared in XML and appends them to a make-table list. The
 * file variant loads a document and passes its node 0 to the node variant, which picks out the
 * elements it knows by name and turns their attributes into entries. Item and step stay -1 here,
 * because only the engine knows them and fills them in afterwards. Entries are appended as they
 * are read, so a failure leaves the earlier ones in the list.
 */
#include "Foundation/XmlParser.h"
#include "Unicode/Escaping.h"
#include "Unicode/FilenameString.h"
#include "converter/driver/XmlMake.h"

namespace {

// Compares a copy, because select_all changes the string and name is const.
bool named(const String& name, const char* expected) {
  String copy(name);
  copy.select_all();
  return copy.c_compare(expected, -1, String::ENC_ASCII7, false, false) == 0;
}

// The attribute's value converted to the base path's encoding; empty when
// absent.
String attribute(const XmlParser& document, uint32_t node, const char* name,
                 const String& base_path) {
  String value;
  if (!document.find_attribute(node, String(name, String::ENC_UTF8), value, true)) return String();
  value.select_all();
  if (value.get_encoding() != base_path.get_encoding()) value.convert(base_path.get_encoding());
  value.select_all();
  return value;
}

// The href as a file path: %-decoded, made absolute against the base path.
String file_of(const XmlParser& document, uint32_t node, const String& base_path) {
  String href;
  if (!document.find_attribute(node, String("href", String::ENC_UTF8), href, true)) return href;
  href.select_all();
  String decoded;
  // An href that cannot be decoded is used as written. Decoding comes before the base path is
  // joined on, so a % in the base path itself is not decoded.
  if (!f_url_string_code(href, decoded, false)) decoded = href;
  decoded.select_all();
  if (decoded.get_encoding() != base_path.get_encoding()) decoded.convert(base_path.get_encoding());
  decoded.select_all();
  // An empty path must stay empty, since the collector tests for that to detect a missing href.
  if (decoded.is_empty()) return decoded;
  // absolutize leaves absolute paths and "http:" addresses alone.
  FilenameString::absolutize(decoded, base_path, true);
  decoded.select_all();
  return decoded;
}

void report(Error& error, int32_t code, const String& text) {
  const int id = Error::register_name(text, Error::PERSIST_SHORT);
  // A negative id means the text could not be registered; the code is then set without a name, so
  // the error itself is not lost.
  error.set_error(code, id >= 0 ? static_cast<uint32_t>(id) : Error::kNoValue);
}

}  // namespace

bool f_collect_products_from_node(uint32_t node, const XmlParser& document,
                                  CombStorage<SXMProductDependency>& table, const String& base_path,
                                  Error& error) {
  XmlParser::Iterator it;
  for (uint32_t n = document.first_subnode(it, true, node, XmlNode::NODE_ELEMENT);
       n != XmlParser::kNoNode; n = it.get_next_node(true, XmlNode::NODE_ELEMENT)) {
    const String& name = document.get_node(n).text;
    const bool dependency = named(name, "input") || named(name, "dependency");
    const bool product = named(name, "product") || named(name, "output");
    if (!dependency && !product) continue;
    SXMProductDependency entry;
    entry.kind = product ? SXMProductDependency::kProduct : SXMProductDependency::kDependency;
    entry.item = -1;
    entry.step = -1;
    entry.href = file_of(document, n, base_path);
    entry.id = attribute(document, n, product ? "id" : "idref", base_path);
    entry.media_type = attribute(document, n, "media-type", base_path);
    if (product && entry.href.is_empty()) {
      // A product without an id is reported under the id of the enclosing node, so the message
      // still points somewhere.
      report(error, XmlMake::kErrProductWithoutFile,
             entry.id.is_empty() ? attribute(document, node, "id", base_path) : entry.id);
      return false;
    }
    // The two tests are equal when both attributes are empty or both are set, so exactly one of
    // href and idref is required. An href "a.xml" together with an idref "b" is rejected, just
    // like an element with neither.
    if (dependency && entry.href.is_empty() == entry.id.is_empty()) {
      report(error, XmlMake::kErrDependencyFileOrId, attribute(document, node, "id", base_path));
      return false;
    }
    if (table.push(entry) == CombStorage<SXMProductDependency>::kNoIndex) {
      error.set_error(XmlMake::kErrMemory);
      return false;
    }
  }
  return true;
}

bool f_collect_products_from_file(const String& path, CombStorage<SXMProductDependency>& table,
                                  const String& base_path, Error& error) {
  XmlParser document;
  if (document.load(path, XmlParser::PARSE_XML, String::ENC_NONE) == String::ENC_NONE ||
      !document.is_ok())
    return false;
  return f_collect_products_from_node(0, document, table, base_path, error);
}
