// Reading an EPUB 3 navigation document: one of its nav elements (by
// epub:type: 1 "toc", 2 "landmarks", 3 any other) becomes a tree of
// navigation items.
//
// The supported structure: a nav holds at most one heading (h1-h6 or
// hgroup) and exactly one ol; each li of a list holds an a (a link) or a
// span (a heading, which must be followed by a nested ol), and an optional
// nested ol. Departures are reported as warnings 30005 to 30014 (document
// path and element line); those that make the list unusable fail the tree
// (the nodes added so far stay). Lists nested deeper than kMaxNavDepth
// fail the tree with warning 30012.
//
// Calling order: construct, load, build_nav_tree, read the tree, destroy.
// Thread safety: each reader is used by one thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Foundation/Error.h"
#include "Unicode/String.h"
#include "converter/importers/NavItem.h"
#include "converter/importers/NavServices.h"
#include "converter/pipeline/HTMLStreamParser.h"

inline constexpr int32_t kNavTypeToc = 1;
inline constexpr int32_t kNavTypeLandmarks = 2;
inline constexpr int32_t kNavTypeOther = 3;
// Deepest nesting of ol lists that is read.
inline constexpr int32_t kMaxNavDepth = 64;

class Epub3Nav : public Error {
 public:
  Epub3Nav() = default;
  ~Epub3Nav() override = default;
  Epub3Nav(const Epub3Nav&) = delete;
  Epub3Nav& operator=(const Epub3Nav&) = delete;

  // The loader that reads the document (the plain loader when none is set;
  // not owned).
  void set_file_loader(NavFileLoader* loader) { loader_ = loader; }

  // Reads and parses the document: warning 30006 when it cannot be read,
  // 30012 when it does not parse; false then.
  [[nodiscard]] bool load(const String& path, int32_t code_page);
  // Fills the tree from the first nav of the type (document order); true
  // and nothing added when there is none. Links to the excluded files
  // (absolute paths) are left out. False without a loaded document or when
  // the list fails.
  [[nodiscard]] bool build_nav_tree(int32_t type, NavTree& tree,
                                    const std::vector<String>& excluded);

  // The navigation type of an epub:type value.
  static int32_t nav_type_of(const String& value);

 protected:
  // Stores an item under parent; index receives the node (0 when the item
  // was left out). False when the tree cannot grow.
  [[nodiscard]] virtual bool push_nav_item(NavTree& tree, const NavItem& item, int32_t parent,
                                           int32_t& index);
  // Decides about one li from its first a, span and ol (node indexes, -1
  // when missing): false fails the list, skip passes over the li.
  [[nodiscard]] virtual bool check_item(int32_t li, int32_t& a, int32_t& span, int32_t& ol,
                                        bool& skip);
  // Adds what a reader needs beyond label and href; false fails the list.
  [[nodiscard]] virtual bool add_epub_type_specific_nav_item_params(NavItem& item, int32_t a,
                                                                    int32_t span);

  // Warning code with the document path and, when line is not kNoValue,
  // the line.
  void warn(int32_t code, uint32_t line);
  uint32_t line_of(int32_t node) const;
  bool is_excluded(const String& href) const;

  HTMLStreamParser document_;

 private:
  uint32_t find_nav(uint32_t node, int32_t type) const;
  bool find_nav_list(uint32_t nav, uint32_t& list);
  [[nodiscard]] bool parse_list(uint32_t list, NavTree& tree, int32_t parent, int32_t depth);
  bool get_label(uint32_t element, String& out);
  void collect_text(uint32_t node, std::string& out) const;
  int32_t first_child(uint32_t node, const char* name) const;

  bool loaded_ = false;
  String document_path_;
  std::vector<String> excluded_;
  NavFileLoader* loader_ = nullptr;
};

// The table of contents ("toc"): headings nest, excluded entries hand
// their nested lists to the root.
class Epub3NavTOCParser : public Epub3Nav {};

// The landmarks: every link needs an epub:type, whose words each give a
// node; spans and nested lists are ignored.
class Epub3NavLandmarksParser : public Epub3Nav {
 protected:
  [[nodiscard]] bool push_nav_item(NavTree& tree, const NavItem& item, int32_t parent,
                                   int32_t& index) override;
  [[nodiscard]] bool check_item(int32_t li, int32_t& a, int32_t& span, int32_t& ol,
                                bool& skip) override;
  [[nodiscard]] bool add_epub_type_specific_nav_item_params(NavItem& item, int32_t a,
                                                            int32_t span) override;
};
