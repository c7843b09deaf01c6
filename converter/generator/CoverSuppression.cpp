// The cover page given way to the cover image.
#include <string>

#include "TavoFormat/MediaTypes.h"
#include "converter/driver/OPFParser.h"
#include "converter/generator/EntryFunctions.h"
#include "converter/generator/GeneratorText.h"
#include "converter/generator/ImageOnlyPage.h"
#include "converter/pipeline/MediaCollection.h"

using gen_text::absolute_path;
using gen_text::equals_nocase;
using gen_text::from_utf8;
using gen_text::utf8;

namespace {

// " Brevel support cover images but does not support cover HTML. ..."
constexpr Error::EInfoCode kInfoCoverPageSuppressed = 1052;

// A page the package names, as an absolute path to read: a relative href
// must stay inside the book's folder (warning 14211 otherwise, and empty);
// an absolute path is the caller's and taken as it is.
std::string page_to_read(OPFParser& package, const std::string& href) {
  if (href.empty()) return std::string();
  if (href[0] == '/') return absolute_path(href, href);
  String resolved;
  if (!package.resolve_href(from_utf8(href), resolved)) return std::string();
  return absolute_path(utf8(resolved), utf8(resolved));
}

class CoverSuppression {
 public:
  CoverSuppression(OPFParser& package, MediaCollection& media, bool test, uint8_t cleaner)
      : package_(package), media_(media), test_(test), cleaner_(cleaner != 0) {
    package_file_ = utf8(package.get_package_path());
    image_ = absolute(utf8(media.cover_path));
  }

  void run(const String& cover_page, const String& start_page) {
    const std::string start = absolute(utf8(start_page));
    std::string cover;
    if (!cover_page.is_empty()) {
      cover = absolute(utf8(cover_page));
      if (cover_page_step(cover, page_to_read(package_, utf8(cover_page)), start)) return;
    }
    if (!test_) return;
    uint32_t pos = 0;
    String href, media_type, idref;
    if (!package_.get_next_spine_item(pos, href, media_type, &idref, nullptr)) return;
    const std::string first = absolute(utf8(href));
    if (equals_nocase(first, start) || (!cover.empty() && equals_nocase(first, cover))) return;
    const std::string readable = page_to_read(package_, utf8(href));
    if (!readable.empty() && is_image_only(readable)) {
      record(readable);
      package_.remove_spine_item(idref);
    } else if (equals_nocase(first, image_) && MediaFileUtils::is_supported_image_extension(
                                                   from_utf8(gen_text::extension_of(first)))) {
      package_.remove_spine_item(idref);
    }
  }

 private:
  std::string absolute(const std::string& path) const {
    return path.empty() ? std::string() : absolute_path(path, package_file_);
  }

  bool is_image_only(const std::string& page) const {
    return !image_.empty() &&
           f_is_image_only_page(from_utf8(page), from_utf8(image_), cleaner_, media_.book_folder);
  }

  void record(const std::string& page) {
    media_.removed_cover_page = from_utf8(page);
    const int id = Error::register_name(media_.removed_cover_page, Error::PERSIST_SHORT);
    media_.set_info(kInfoCoverPageSuppressed, id < 0 ? Error::kNoValue : static_cast<uint32_t>(id));
  }

  // The manifest id of the first item whose href is page; empty when none.
  std::string manifest_id_of(const std::string& page) {
    const int32_t count = package_.count_items();
    for (int32_t n = 0; n < count; ++n) {
      String id, href, media_type;
      if (!package_.get_item_at(static_cast<uint32_t>(n), id, href, media_type)) continue;
      if (equals_nocase(absolute(utf8(href)), page)) return utf8(id);
    }
    return std::string();
  }

  // Step one: the given cover page. True when the function ends here.
  bool cover_page_step(const std::string& cover, const std::string& readable,
                       const std::string& start) {
    const std::string id = manifest_id_of(cover);
    if (id.empty()) return false;
    uint32_t pos = 0;
    String href, media_type, idref, linear;
    for (;;) {
      const uint32_t before = pos;
      if (package_.get_next_spine_item(pos, href, media_type, &idref, &linear)) {
        if (utf8(idref) == id) break;
        continue;
      }
      // An itemref naming an unknown item stops the reader's walk (pos
      // moved past it) but not the spine; the end leaves pos where it was.
      if (pos == before) return false;
    }
    const bool not_linear = equals_nocase(utf8(linear), "no");
    if (test_ && !readable.empty() && is_image_only(readable)) {
      if (!(equals_nocase(cover, start) && !not_linear)) {
        package_.remove_spine_item(idref);
        record(readable);
      }
      return true;
    }
    if (not_linear) {
      package_.move_spine_item_to_end(idref);
      record(readable.empty() ? cover : readable);
      return true;
    }
    return false;
  }

  OPFParser& package_;
  MediaCollection& media_;
  bool test_;
  bool cleaner_;
  std::string package_file_;
  std::string image_;
};

}  // namespace

void f_suppress_cover_html(const String& cover_page, OPFParser& package, MediaCollection& media,
                           bool image_page_test, const String& start_page, uint8_t cleaner) {
  CoverSuppression(package, media, image_page_test, cleaner).run(cover_page, start_page);
}
