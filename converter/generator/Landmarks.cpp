/*
 * Resolves one landmark of a navigation document into the title, link and type of a guide item,
 * doing the path work in UTF-8.
 */
#include "converter/generator/Landmarks.h"

#include "Unicode/Escaping.h"
#include "Unicode/FilenameString.h"
#include "converter/importers/NavItem.h"

bool f_landmark_to_guide_item(uint32_t landmark, TreeStore<NavItem>& landmarks,
                              const String& nav_path, const String& base_directory,
                              int32_t code_page, String& title, String& href, String& type) {
  // Cleared first, so a false return leaves all three outputs empty.
  title.empty();
  href.empty();
  type.empty();
  if (landmark >= landmarks.get_count()) return false;
  const NavItem& item = landmarks.node(landmark).item;
  title = item.label;
  title.select_all();
  type = item.type;
  type.select_all();
  if (type.c_compare("bodymatter", -1, String::ENC_UTF8, false, true) == 0) {
    type = String("text", String::ENC_UTF8);
    type.convert(static_cast<String::EEncoding>(code_page));
    type.select_all();
  }
  String target(item.href);
  target.select_all();
  target.convert(String::ENC_UTF8);
  target.select_all();
  // A bare fragment needs the document's own file name in front before it can be resolved: "#toc"
  // in "text/nav.xhtml" becomes "nav.xhtml#toc".
  if (target.nb_bytes() > 0 && target.get_buffer()[0] == '#') {
    // A fragment of the navigation document itself.
    FilenameString name(nav_path);
    name.select_all();
    name.convert(String::ENC_UTF8);
    name.select_all();
    name.select_filename(false, true);
    String file(name);
    file.crop();
    file.select_all();
    file.concat(target);
    target = file;
    target.select_all();
  }
  // Despite its name this holds the full path of the navigation document, file name included.
  String folder_of_nav(nav_path);
  folder_of_nav.select_all();
  folder_of_nav.convert(String::ENC_UTF8);
  folder_of_nav.select_all();
  // The link is written relative to the navigation document, so it is made absolute against that
  // before being made relative to the book's folder.
  FilenameString::absolutize(target, folder_of_nav, true);
  target.select_all();
  String base(base_directory);
  base.select_all();
  base.convert(String::ENC_UTF8);
  base.select_all();
  FilenameString::relativize(target, base, false, true);
  target.select_all();
  String decoded;
  decoded.set_encoding(String::ENC_UTF8);
  // Decoding comes last, so the fragment test above sees the link as written; a failed or empty
  // result keeps the undecoded link.
  if (f_url_string_code(target, decoded, false) && !decoded.is_empty()) target = decoded;
  target.select_all();
  href = target;
  href.select_all();
  return true;
}
