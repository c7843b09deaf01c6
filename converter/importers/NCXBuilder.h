// The navigation index builder: reads the book's table of contents (an NCX
// file or the "toc" list of an EPUB 3 navigation document), resolves each
// entry to a text position and writes the "$NCX" index.
//
// The generator of each container version owns one for the build (on that
// version's build thread): it sets the excluded page, loads one of the two
// sources, resolves the links and writes the index; an error left in the
// builder becomes error 24001 of the build.
//
// Index order: points are written ordered by level (outermost first) and,
// within a level, by order of insertion, the nav-list targets the same way;
// entry names are hexadecimal numbers of floor(log16(n)) + 1 digits, n the
// larger of the point and target counts.
//
// Failure: operations return false and raise their messages on the
// builder's own Error state.
#pragma once

#include <cstdint>

#include "Foundation/Error.h"
#include "Unicode/String.h"

class IndexCollection;
class LinkResolver;
class TavoGenInfoProvider;

class NCXBuilder : public Error {
 public:
  NCXBuilder();
  ~NCXBuilder() override;
  NCXBuilder(const NCXBuilder&) = delete;
  NCXBuilder& operator=(const NCXBuilder&) = delete;

  // Navigation points of this page (an absolute path: the cover page that
  // the spine handling suppressed) are dropped.
  void set_excluded_page(const String& path) { excluded_page_ = path; }

  // Reads an NCX file into navigation points and targets; error 24003 when
  // the root element is missing.
  bool load_ncx(const String& path, int32_t code_page);
  // Reads the "toc" list of an EPUB 3 navigation document into navigation
  // points; count receives their number.
  bool load_epub3_nav(const String& path, int32_t code_page, int32_t& count);
  // Resolves every entry through the build's anchors: positions, extents
  // (up to end_position, the end of flow 0) and the nesting check; relative
  // meta-image sources are made absolute against base_path.
  bool resolve_links(LinkResolver& resolver, uint32_t end_position, const String& base_path);
  // Writes the "$NCX" entries into the collection (media-record numbers of
  // meta images through the provider).
  bool write_index(IndexCollection* collection, TavoGenInfoProvider* provider);

 private:
  String excluded_page_;
};
