/*
 * Walks the links of a contents page in document order and returns the text position of the first
 * one that falls in a window: after the page itself and before half the text length. The
 * constructor resolves the page's own position, which is the lower bound; the upper bound needs
 * set_text_length before find, since a length of 0 leaves an empty window. Each link goes through
 * resolve, which turns it into a file and an anchor for the link resolver.
 */
#include "converter/pipeline/StartReadingLocator.h"

#include <string>

#include "Foundation/XmlParser.h"
#include "SystemUnix/FileSystem.h"
#include "Unicode/Escaping.h"
#include "Unicode/FilenameString.h"
#include "Unicode/UrlString.h"
#include "converter/pipeline/HTMLStreamParser.h"
#include "converter/pipeline/LinkResolver.h"

namespace {

std::string utf8_of(const String& s) {
  String copy(s);
  copy.select_all();
  if (copy.nb_bytes() > 0 && copy.get_encoding() != String::ENC_UTF8)
    copy.convert(String::ENC_UTF8);
  const unsigned char* b = copy.get_buffer();
  return b ? std::string(reinterpret_cast<const char*>(b), copy.nb_bytes()) : std::string();
}

String canonical(const String& path) {
  FilenameString out(path);
  out.select_all();
  out.canonize_path();
  out.select_all();
  return String(out);
}

}  // namespace

StartReadingLocator::StartReadingLocator(const String& page, LinkResolver* resolver)
    : resolver_(resolver) {
  // Resolved with the anchor still attached, while page_ loses it below because page_ is opened as
  // a file.
  page_position_ = resolve(page, false);
  UrlString path(page);
  path.select_all();
  path.remove_anchor();
  path.select_all();
  page_ = path;
  page_.select_all();
}

void StartReadingLocator::set_book_folder(const String& folder) {
  book_folder_ = folder;
  book_folder_.select_all();
}

bool StartReadingLocator::page_inside_book() const {
  if (book_folder_.nb_bytes() == 0) return true;
  std::string folder = utf8_of(canonical(book_folder_));
  const std::string page = utf8_of(canonical(page_));
  // The closing slash keeps a folder /book from matching a page in /book2.
  if (folder.empty() || folder.back() != '/') folder += '/';
  return page.compare(0, folder.size(), folder) == 0;
}

uint32_t StartReadingLocator::resolve(const String& link, bool relative) {
  if (resolver_ == nullptr) return 0;
  String text(link);
  text.select_all();
  text.convert_to_system();
  text.select_all();
  f_html_entities_code(text, text, false);
  text.select_all();
  UrlString url(text);
  url.select_all();
  String anchor;
  url.get_anchor(anchor);
  // The anchor is split off before the path is percent-decoded, so an escaped number sign in a
  // file name is not taken for the start of an anchor.
  url.remove_anchor();
  url.select_all();
  String path(url);
  if (path.nb_bytes() > 0) f_url_string_code(path, path, false);
  path.select_all();
  if (relative) {
    FilenameString::absolutize(path, page_, true);
    path.select_all();
  }
  Tag target;
  target.file = path;
  target.name = anchor;
  target.name.select_all();
  return resolver_->find_anchor_position(target).offset;
}

uint32_t StartReadingLocator::find() {
  if (!page_inside_book()) {
    const int id = Error::register_name(page_, Error::PERSIST_SHORT);
    set_warning(kWarnOutsideBook, id < 0 ? Error::kNoValue : static_cast<uint32_t>(id));
    return 0;
  }
  uint32_t size = 0;
  if (!f_get_file_size(page_, size)) return 0;
  String text;
  if (!text.load(page_)) return 0;
  text.select_all();
  HTMLStreamParser parser;
  f_set_parse_document(parser, page_, text, text.get_encoding());
  const uint32_t half = text_length_ / 2;
  const String a("a", String::ENC_UTF8);
  const String href_name("href", String::ENC_UTF8);
  while (f_parse_next_node(parser)) {
    const XmlNode& root = static_cast<const XmlParser&>(parser).get_node(0);
    for (uint32_t i = 0; i < root.nb_children(); ++i) {
      const uint32_t n = root.child(i);
      if (n >= parser.nb_nodes()) continue;
      const XmlNode& node = static_cast<const XmlParser&>(parser).get_node(n);
      if (!node.is_element() || !(node.text == a)) continue;
      String href;
      if (!parser.find_attribute(n, href_name, href, false)) continue;
      href.select_all();
      if (href.is_all_blanks()) continue;
      const uint32_t position = resolve(href, true);
      // Both bounds are exclusive: with a length of 1000 and the page at 120, positions 121 to 499
      // qualify. The first match in page order wins, even when a later link has a lower position.
      if (position != 0 && position > page_position_ && position < half) return position;
    }
  }
  return 0;
}
