// The package reader: keeps a package document (OPF 2 or EPUB 3) as its
// node tree and answers the build's questions about manifest, spine, guide
// and metadata.
//
// Manifest items are reached by id (slot 5), by position (slot 6, 0 to
// count_items() - 1) and counted (slot 7); every other operation that needs
// an item goes through these slots, which XOPFBuilder overrides to add the
// products of the package's make requests. Hrefs are stored URL-encoded and
// given back as paths (percent-decoded; "+" stays a plus).
//
// Book folder. Every href the build turns into a file path goes through
// resolve_href, which keeps it inside the book's folder: the unpack folder
// when an entry unpacked the source, else the package's folder.
//
// Failure: bool results; messages are raised on the reader's own Error
// state.
// Thread safety: loaded and edited on the driver's thread; afterwards the
// worker threads only query it.
#pragma once

#include <cstdint>

#include "Foundation/CombStorage.h"
#include "Foundation/XmlParser.h"
#include "Unicode/String.h"

class OPFParser : public XmlParser {
 public:
  // An empty reader.
  OPFParser();
  ~OPFParser() override;

  // ---- Loading ---------------------------------------------------------------
  // Reads and parses the package file, locates its sections, appends
  // unlisted documents to the spine and indexes the manifest. False after
  // reporting an error.
  bool load(const String& path);
  // Back to an empty reader (the package path kept).
  void reset();
  // Every itemref names an item slot 5 finds; error 20004 and false
  // otherwise. (What some callers call read_spine is check_spine, then
  // add_unlisted_documents; read_manifest is index_manifest.)
  bool check_spine();
  // Appends an itemref for every content document the spine does not
  // reference.
  void add_unlisted_documents();
  // Checks manifest, spine and Dublin Core metadata and indexes the items;
  // false after reporting an error.
  bool index_manifest();

  const String& get_package_path() const { return package_path_; }
  // The code page the package was read in; -1 before loading.
  int32_t get_code_page() const { return code_page_; }

  // ---- Book folder ---------------------------------------------------------------
  // The folder every book path must stay in (an entry sets it to the
  // unpack folder; otherwise the package's folder is taken).
  void set_book_folder(const String& folder) { book_folder_ = folder; }
  // Makes a path the package names (an href already decoded, its fragment
  // cut off) absolute against the package's folder. True with the path in
  // out; "http:" addresses are given back as they are. Warning 14211 and
  // false when the path is absolute or climbs out of the book's folder.
  bool resolve_href(const String& href, String& out);

  // ---- Manifest (slots 5 to 7) -----------------------------------------------------
  // Slot 5: the item with that id (case counts): its href (decoded) and
  // media type; false when there is none. (Slots 5 to 7 are also known as
  // get_manifest_item_by_id, get_manifest_item and
  // get_manifest_item_count.)
  virtual bool get_item_by_id(const String& id, String& href, String& media_type);
  // Slot 6: the n-th item with a media type (from 0).
  virtual bool get_item_at(uint32_t n, String& id, String& href, String& media_type);
  // Slot 7: the number of items with a media type.
  virtual int32_t count_items();

  // Node of the item with that id; -1 when none.
  uint32_t find_manifest_item(const String& id);
  // Hrefs of the cover-image and navigation items (as stored).
  bool get_cover_image_href(String& href);
  bool get_nav_href(String& href);
  // Absolute paths of the "text/asp" items, and of the resource items
  // (media types not text/ nor application/) with their media types.
  void get_asp_files(CombStorage<String>& paths);
  void get_resource_files(CombStorage<String>& paths, CombStorage<String>& media_types);

  // ---- Spine --------------------------------------------------------------------------
  // The itemref after pos (pos advanced): the href and media type of the
  // item it names, its idref and its linear attribute when asked; false at
  // the end of the spine.
  bool get_next_spine_item(uint32_t& pos, String& href, String& media_type, String* idref,
                           String* linear);
  int32_t count_spine_items();
  // The first itemref with that idref (ASCII case ignored) is removed, or
  // moved behind the last; false when there is none.
  bool remove_spine_item(const String& idref);
  bool move_spine_item_to_end(const String& idref);
  // Hrefs of the items the spine's "toc" and "page-map" attributes name.
  bool get_toc_href(String& href);
  bool get_page_map_href(String& href);

  // ---- Guide ------------------------------------------------------------------------------
  int32_t count_guide_references();
  // The n-th reference's texts, decoded (the href URL-decoded).
  bool get_guide_reference_at(uint32_t n, String& title, String& href, String& type,
                              String& onclick);

  // ---- Metadata ------------------------------------------------------------------------------
  // The value of a converter switch (the n-th meta of that name; EPUB 3
  // rendition properties are mapped, "pre-paginated" giving "true" for
  // "fixed-layout"). error is true only when the value was refused with a
  // fatal error (34002).
  bool get_meta_content(const String& name, String& value, bool& error, uint32_t n);
  // The x-metadata output options; each is filled only when not null.
  void get_output_options(bool* asp_as_binary, bool* keep_dynamic_dirs, int32_t* content_type);

 private:
  String package_path_;
  int32_t code_page_ = -1;
  String book_folder_;
};
