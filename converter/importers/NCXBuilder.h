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
// larger of the point and target counts; target names begin with "|".
//
// NCX trees nested deeper than kMaxNavPointDepth fail with error 24001.
//
// Failure: operations return false and raise their messages on the
// builder's own Error state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Foundation/CombStorage.h"
#include "Foundation/Error.h"
#include "Unicode/String.h"
#include "converter/importers/NavItem.h"
#include "converter/importers/NavServices.h"

class IndexCollection;
class LinkResolver;
class TavoGenInfoProvider;
class XmlParser;

// Deepest nesting of navPoint elements that is read.
inline constexpr int32_t kMaxNavPointDepth = 64;

class NCXBuilder : public Error {
 public:
  struct NavPoint {
    struct Meta {
      String name;   // the index column
      String value;  // meta: the text; meta-img: the image path
      uint32_t tag_code = 0;
    };
    // The entry text, in the book's code page.
    String label;
    int32_t depth = 0;
    NavPoint* parent = nullptr;
    NavPoint* first_child = nullptr;
    NavPoint* last_child = nullptr;
    uint32_t position = 0;
    bool fragment_known = false;
    int32_t fragment_id = -1;
    int32_t offset = -1;
    uint32_t length = 0;
    String class_name;
    int32_t entry_number = -1;
    // The link target as written; emptied once resolved.
    String source;
    int32_t sequence = 0;
    std::vector<Meta> metas;
    std::vector<Meta> meta_images;
  };

  NCXBuilder();
  ~NCXBuilder() override;
  NCXBuilder(const NCXBuilder&) = delete;
  NCXBuilder& operator=(const NCXBuilder&) = delete;

  // Navigation points of this page (an absolute path: the cover page that
  // the spine handling suppressed) are dropped.
  void set_excluded_page(const String& path) { excluded_page_ = path; }
  // The loader of navigation documents (not owned; the plain loader when
  // none is set).
  void set_file_loader(NavFileLoader* loader) { loader_ = loader; }

  // Reads an NCX file into navigation points and targets; error 24003 when
  // the root element is missing.
  [[nodiscard]] bool load_ncx(const String& path, int32_t code_page);
  // Reads the "toc" list of an EPUB 3 navigation document into navigation
  // points; count receives their number.
  [[nodiscard]] bool load_epub3_nav(const String& path, int32_t code_page, int32_t& count);
  // Resolves every entry through the build's anchors: positions, extents
  // (up to end_position, the end of flow 0) and the nesting check; relative
  // sources and meta-image paths are made absolute against base_path (the
  // file that was read).
  [[nodiscard]] bool resolve_links(NavLinkResolver& resolver, uint32_t end_position,
                                   const String& base_path);
  [[nodiscard]] bool resolve_links(LinkResolver& resolver, uint32_t end_position,
                                   const String& base_path);
  // Writes the "$NCX" entries into the collection (media-record numbers of
  // meta images through the provider).
  [[nodiscard]] bool write_index(NavIndexWriter* writer, NavMediaLookup* media);
  [[nodiscard]] bool write_index(IndexCollection* collection, TavoGenInfoProvider* provider);

  const CombStorage<NavPoint>& get_points() const { return points_; }
  const CombStorage<NavPoint>& get_targets() const { return targets_; }
  // The order entries of the list are written in (by depth, then
  // sequence), and the width of their names.
  [[nodiscard]] static bool write_order(const CombStorage<NavPoint>& list,
                                        std::vector<uint32_t>& order);
  uint32_t name_width() const;
  // Entry name i of the width ("|" first for targets).
  static std::string entry_name(uint32_t i, uint32_t width, bool target);

 private:
  [[nodiscard]] bool parse_nav_point(XmlParser& document, uint32_t element, bool map,
                                     int32_t code_page, int32_t depth, NavPoint* parent);
  [[nodiscard]] bool add_nav_point(CombStorage<NavPoint>& list, NavPoint& point, int32_t code_page,
                                   NavPoint* parent, int32_t depth, NavPoint*& added,
                                   int32_t& next_depth);
  [[nodiscard]] bool add_nav_tree(const NavTree& tree, uint32_t node, int32_t code_page,
                                  NavPoint* parent, int32_t depth);
  [[nodiscard]] bool make_hyperlinks(NavLinkResolver& resolver, CombStorage<NavPoint>& list,
                                     bool targets, const String& base_path);
  void resolve_meta_images(CombStorage<NavPoint>& list, const String& base_path);
  [[nodiscard]] bool add_entry(NavIndexWriter& writer, int32_t index, NavPoint& point,
                               const std::string& name);
  [[nodiscard]] bool write_entry_tags(NavIndexWriter& writer, int32_t index, NavPoint& point,
                                      NavMediaLookup* media);
  [[nodiscard]] bool write_list(NavIndexWriter& writer, int32_t index, CombStorage<NavPoint>& list,
                                bool targets, uint32_t width, NavMediaLookup* media);

  CombStorage<NavPoint> points_;
  CombStorage<NavPoint> targets_;
  String excluded_page_;
  String document_path_;
  NavFileLoader* loader_ = nullptr;
};

// An index order of the list's elements under less (a stable sort of
// indexes: the elements never move). False when the order cannot be made.
[[nodiscard]] bool f_sort_nav_points(const CombStorage<NCXBuilder::NavPoint>& list,
                                     bool (*less)(const NCXBuilder::NavPoint&,
                                                  const NCXBuilder::NavPoint&),
                                     std::vector<uint32_t>& order);
