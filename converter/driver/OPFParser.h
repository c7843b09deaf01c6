// The package reader: keeps a package document (OPF 2 or EPUB 3) as its
// node tree and answers the build's questions about manifest, spine, guide
// and metadata. The tree is the only copy of the package: every query and
// edit works on its nodes, so an edited package can be saved again.
//
// Manifest items are reached by id (slot 5), by position (slot 6, 0 to
// count_items() - 1) and counted (slot 7); every other operation that needs
// an item goes through these slots, which XOPFBuilder overrides to add the
// products of the package's make requests. (Slots 5 to 7 are also known as
// get_manifest_item_by_id, get_manifest_item and get_manifest_item_count.)
// Hrefs are stored URL-encoded and given back as paths (percent-decoded
// only: "+" stays a plus; f_href_to_path).
//
// Package elements: an element is the package element N when its local
// name is N (ASCII case ignored) and its namespace URI is empty, the OPF 2.0
// package namespace or the OEB 1.0 package namespace. Dublin Core elements
// are those with the prefix "dc" or in a Dublin Core namespace (1.0 or
// 1.1), whatever their prefix.
//
// Book folder. Every href the build turns into a file path goes through
// resolve_href, which keeps it inside the book's folder: the unpack folder
// when an entry unpacked the source, else the package's folder.
//
// Failure: bool results (-1 or 0 where an operation gives a node or a
// count); messages are raised on the reader's own Error state. After a
// failed load the tree and the fields keep what was read.
// Thread safety: loaded and edited on the driver's thread; afterwards a
// spine walk (get_next_spine_item, get_item_by_id, find_manifest_item) may
// run on another thread while nobody edits the reader or calls get_item_at
// (which writes the item-at cache).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Foundation/CombStorage.h"
#include "Foundation/Storage.h"
#include "Foundation/StrBinTree.h"
#include "Foundation/XmlParser.h"
#include "Unicode/String.h"

// A child document named by the manifest (type "qlv-special-child" or
// "qlv-special-indep-child").
struct SChildDocs {
  String href;
  String destination;
  String unused1;
  String unused2;
  String unused3;
  bool independent = false;
};

class OPFParser : public XmlParser {
 public:
  // Namespaces a package element may have besides none.
  static constexpr const char* kOpfNamespace = "http://www.idpf.org/2007/opf";
  static constexpr const char* kOebPackageNamespace =
      "http://openebook.org/namespaces/oeb-package/1.0/";
  // Dublin Core namespaces (OPF 2 and OEB 1.0).
  static constexpr const char* kDcNamespace = "http://purl.org/dc/elements/1.1/";
  static constexpr const char* kOebDcNamespace = "http://purl.org/dc/elements/1.0/";

  // Messages of the reader.
  static constexpr int32_t kErrNoManifest = 20001;
  static constexpr int32_t kErrNoSpine = 20002;
  static constexpr int32_t kErrNoDcMetadata = 20003;
  static constexpr int32_t kErrBadIdref = 20004;
  static constexpr int32_t kErrNoMainTitle = 20006;
  static constexpr int32_t kWarnUnknownContentType = 13001;
  static constexpr int32_t kWarnOutsideBook = 14211;
  static constexpr int32_t kWarnSeveralNavs = 30004;
  static constexpr int32_t kInfoOutputEncoding = 1028;

  // An attribute and the value that marks an item.
  struct AttributeValue {
    String name;
    String value;
  };
  struct SAudioTourItem {
    String href;
    String title;
  };
  // An EPUB 3 property: prefix:name, or name alone for an empty prefix.
  struct PropertyName {
    String prefix;
    String name;
  };
  // A metadata lookup's result: the element's "id", "scheme" and text.
  struct Epub3MetadataValue {
    String id;
    String scheme;
    String value;
  };
  // Audio output options; fields the package leaves alone keep their values.
  struct AudioOutputOptions {
    bool ogg_pass_through = true;
    int32_t max_channels = 2;
    int32_t max_frequency = 0;
    int32_t max_bit_rate = 0;
  };

  // An empty reader.
  OPFParser();
  ~OPFParser() override;
  OPFParser(const OPFParser&) = delete;
  OPFParser& operator=(const OPFParser&) = delete;

  // ---- Loading ---------------------------------------------------------------
  // Reads and parses the package file, locates its sections, appends
  // unlisted documents to the spine and indexes the manifest. False after
  // reporting an error (3011 unreadable, 20001 to 20003 missing sections,
  // the container memory error when the id index cannot hold an item or an
  // allocation was refused while the package was read or completed).
  // Called once on a fresh or reset reader.
  [[nodiscard]] bool load(const String& path);
  // Back to an empty reader (the package path kept).
  void reset();
  // reset, then the built-in empty package; whether the error state is
  // clear afterwards.
  [[nodiscard]] bool load_default_package();
  // Records the section fields from the tree; always true.
  bool locate_sections();
  // Every itemref names an item slot 5 finds; error 20004 and false
  // otherwise. (What some callers call read_spine is check_spine, then
  // add_unlisted_documents; read_manifest is index_manifest.)
  [[nodiscard]] bool check_spine();
  // Appends an itemref for every content document the spine does not
  // reference (in linear time over manifest and spine).
  void add_unlisted_documents();
  // Checks manifest, spine and Dublin Core metadata and indexes the items;
  // false after reporting an error.
  [[nodiscard]] bool index_manifest();
  // The element test of the class comment.
  bool is_package_element(uint32_t node, const String& name) const;
  // False when the item has a spine exclusion ("properties" holding the
  // word "nav").
  bool is_spine_candidate(uint32_t item) const;
  // True for a Dublin Core element (prefix "dc" or a Dublin Core URI).
  bool is_dc_element(uint32_t node) const;
  // Deletes the node with its subtree, unlinked from its parent.
  void delete_element(uint32_t node);
  // Writes the package tree as UTF-8 markup to the file.
  void save(const String& path);

  const String& get_package_path() const { return package_path_; }
  // The code page the package was read in; -1 before loading.
  int32_t get_code_page() const { return code_page_; }
  // Section nodes; 0 when absent.
  uint32_t get_manifest_node() const { return manifest_; }
  uint32_t get_spine_node() const { return spine_; }
  uint32_t get_metadata_node() const { return metadata_; }
  uint32_t get_dc_metadata_node() const { return dc_metadata_; }
  uint32_t get_x_metadata_node() const { return x_metadata_; }
  uint32_t get_guide_node() const { return guide_; }
  uint32_t get_package_node() const { return package_; }
  int32_t get_item_count() const { return item_count_; }
  int32_t get_next_item_number() const { return next_item_number_; }
  // The item element that the last successful get_item_at found.
  uint32_t get_cached_item() const { return cached_n_ == kNoNode ? kNoNode : cached_item_; }

  // ---- Book folder ---------------------------------------------------------------
  // The folder every book path must stay in (an entry sets it to the
  // unpack folder; otherwise the package's folder is taken).
  void set_book_folder(const String& folder) { book_folder_ = folder; }
  // Makes a path the package names (an href already decoded, its fragment
  // cut off) absolute against the package's folder, or against the folder
  // of base_file when one is given (an href of another book document). True
  // with the path in out; "http:" addresses are given back as they are.
  // Warning 14211 and false when the path is absolute or climbs out of the
  // book's folder.
  [[nodiscard]] bool resolve_href(const String& href, String& out,
                                  const String* base_file = nullptr);
  // resolve_href without the warning, for a spine walk on another thread,
  // which reports on its own state.
  bool locate_href(const String& href, String& out, const String* base_file = nullptr) const;

  // ---- Manifest (slots 5 to 7) -----------------------------------------------------
  // Slot 5: the item with that id (case counts): its href (decoded) and
  // media type; false when there is none.
  virtual bool get_item_by_id(const String& id, String& href, String& media_type);
  // Slot 6: the n-th manifest item with a media type (from 0): its id, href
  // (decoded) and media type.
  virtual bool get_item_at(uint32_t n, String& id, String& href, String& media_type);
  // Slot 7: the number of items with a media type.
  virtual int32_t count_items();

  // Node of the item with that id; -1 when none or removed.
  uint32_t find_manifest_item(const String& id);
  // The first item whose "type" is type: its media type and href
  // (decoded); -1 when none.
  uint32_t find_item_by_type(const String& type, String& media_type, String& href);
  // Appends every manifest item whose attribute name (blanks trimmed at
  // both ends) equals value, ASCII case ignored.
  void find_items_with_attribute(const String& name, const String& value,
                                 CombStorage<uint32_t>& out);
  // The href of the cover-image item, as stored (neither entity- nor
  // URL-decoded), and that of the navigation document (the first item
  // whose properties hold the word nav; decoded), with W30004 when there
  // are several navigation documents.
  bool get_cover_image_href(String& href);
  bool get_nav_href(String& href);
  // Absolute paths of the "text/asp" items, and of the resource items
  // (media types not text/ nor application/) with their media types;
  // hrefs outside the book are skipped (14211).
  void get_asp_files(CombStorage<String>& paths);
  void get_resource_files(CombStorage<String>& paths, CombStorage<String>& media_types);
  // The items inside the book whose file names end as compressible fonts
  // do (whatever their media type); nothing is reported.
  void get_font_files(CombStorage<String>& paths);
  // The spine's audio items with their titles; true when out holds one.
  bool get_audio_tour(CombStorage<SAudioTourItem>& out);
  void get_child_documents(Storage_d<SChildDocs>& out, bool keep_href);
  bool is_ui_manifest_item(uint32_t item) const;
  bool get_id(uint32_t node, String& out) const;
  bool get_idref(uint32_t node, String& out) const;

  // Adds an item (an empty id: a generated one); its node, or -1.
  [[nodiscard]] uint32_t add_manifest_item(const String& id, const String& href,
                                           const String& media_type);
  [[nodiscard]] bool remove_manifest_item(const String& id);
  // Edits of several attributes: false, with the memory error, when one of
  // them could not be set whole (the others may be set).
  [[nodiscard]] bool set_item_build_info(uint32_t item, const String& href,
                                         const String& media_type, const String& title,
                                         const String& plugin_id, const String& stylesheet,
                                         const String& output);

  // ---- Spine --------------------------------------------------------------------------
  // The itemref at or after pos (pos advanced past it): the href and media
  // type of the item it names, its idref and its linear attribute when
  // asked; false at the end of the spine and at an unknown idref.
  bool get_next_spine_item(uint32_t& pos, String& href, String& media_type, String* idref,
                           String* linear);
  int32_t count_spine_items();
  // The first itemref with that idref (ASCII case ignored) is moved behind
  // the last, or removed; false when there is none.
  bool move_spine_item_to_end(const String& idref);
  bool remove_spine_item(const String& idref);
  [[nodiscard]] bool move_spine_item_before(const String& idref, const String* before);
  [[nodiscard]] bool insert_spine_item(const String& idref, uint32_t pos);
  [[nodiscard]] bool insert_spine_item_for(uint32_t item, uint32_t pos);
  [[nodiscard]] bool move_into_spine(uint32_t node, uint32_t pos);
  bool get_spine_attribute(const String& name, String& value);
  bool get_spine_linked_href(String& href, const String& name);
  // Hrefs of the items the spine's "toc" and "page-map" attributes name.
  bool get_toc_href(String& href);
  bool get_page_map_href(String& href);

  // ---- Guide ------------------------------------------------------------------------------
  [[nodiscard]] bool ensure_guide();
  int32_t count_guide_references();
  // The n-th reference's texts, decoded (the href URL-decoded).
  bool get_guide_reference_at(uint32_t n, String& title, String& href, String& type,
                              String& onclick);
  bool get_guide_reference(const String& type, String& title, String& href, String& onclick,
                           uint32_t n);
  // False, with the memory error, when an attribute could not be set whole.
  [[nodiscard]] bool set_guide_reference(const String& type, const String& title,
                                         const String& href, const String& onclick, uint32_t n);
  [[nodiscard]] bool add_guide_reference(const String& title, const String& href,
                                         const String& type, const String& onclick);
  [[nodiscard]] bool remove_guide_reference(const String& type, uint32_t n);
  [[nodiscard]] bool remove_guide_reference_at(uint32_t n);

  // ---- Metadata ------------------------------------------------------------------------------
  // The value of a converter switch (the n-th meta of that name; EPUB 3
  // rendition properties win, "pre-paginated" giving "true" for
  // "fixed-layout"). error is true only when the value was refused with a
  // fatal error (34002).
  bool get_meta_content(const String& name, String& value, bool& error, uint32_t n);
  bool get_rendition_meta(const String& name, String& value);
  static bool get_rendition_property(const String& name, PropertyName& property);
  static bool map_rendition_value(const String& name, const Epub3MetadataValue& found,
                                  String& value);
  // The n-th EPUB 3 meta with that property that passes the filters.
  bool find_epub3_meta(const PropertyName& property, const String* filter, int32_t mode, uint32_t n,
                       const String& refines, const PropertyName* refining,
                       const String* refining_filter, int32_t refining_mode,
                       Epub3MetadataValue& out);
  bool find_epub3_meta(const String& refines, const PropertyName& property, const String* filter,
                       int32_t mode, Epub3MetadataValue& out, uint32_t n);
  bool find_epub3_meta(const String& refines, const PropertyName& property, Epub3MetadataValue& out,
                       uint32_t n);
  bool find_epub3_meta(const PropertyName& property, const String* filter, int32_t mode,
                       const PropertyName* refining, const String* refining_filter,
                       int32_t refining_mode, Epub3MetadataValue& out, uint32_t n);
  bool find_epub3_meta(const PropertyName& property, const PropertyName* refining,
                       const String* refining_filter, int32_t refining_mode,
                       Epub3MetadataValue& out, uint32_t n);
  bool find_epub3_meta(const PropertyName& property, const String* filter, int32_t mode,
                       Epub3MetadataValue& out, uint32_t n);
  bool find_epub3_meta(const PropertyName& property, Epub3MetadataValue& out, uint32_t n);
  static String make_property_name(const String& prefix, const String& name);
  static String get_property_name(const PropertyName& property);
  // Mode 1: filter equals text; mode 0: filter is text's URN namespace.
  static bool match_meta_filter(const String& filter, const String& text, int32_t mode);
  bool get_dcterms_value(const String& name, String& value, uint32_t n);

  bool find_metadata_element(const String& name, Epub3MetadataValue& out, const String& prefix,
                             uint32_t n, const String* attribute, const String* attribute_value,
                             bool check_prefix, const String* filter, int32_t mode);
  bool get_dc_metadata(const String& name, Epub3MetadataValue& out, const String& prefix,
                       uint32_t n, const String* attribute, const String* attribute_value);
  bool get_dc_metadata_text(const String& name, String& text, const String& prefix, uint32_t n,
                            const String* attribute, const String* attribute_value);
  // The main title; E20006 when several titles have none refined as main.
  bool get_main_title(Epub3MetadataValue& out);
  bool get_x_metadata_text(const String& name, String& text, uint32_t n, const String* attribute,
                           const String* attribute_value);
  bool get_filtered_metadata_text(const String& name, String& text, const String& prefix,
                                  uint32_t n, const String* filter, int32_t mode);
  bool get_metadata_attribute(const String& name, const String& attribute, String& value,
                              const String& prefix, uint32_t n, bool check_prefix);
  bool get_metadata_attribute(const String& name, const String& attribute, String& value,
                              const String& prefix, uint32_t n);
  bool get_metadata_attribute(const String& name, const String& attribute, String& value,
                              uint32_t n);

  // The x-metadata output options; each is filled only when not null.
  void get_output_options(bool* asp_as_binary, bool* keep_dynamic_dirs, int32_t* content_type,
                          AudioOutputOptions* audio = nullptr);
  // Always 65001; I1028 when the package asks for another known encoding.
  int32_t get_output_encoding();
  // f_check_original_resolution on the reader's error state.
  bool check_meta_value(const String& name, const String& value, bool& fatal);

  uint32_t ensure_metadata_section(bool x);
  [[nodiscard]] bool set_metadata_attribute(const String& name, const String& attribute,
                                            const String& value);
  [[nodiscard]] bool remove_metadata_attribute(const String& name, const String& attribute);
  [[nodiscard]] bool remove_metadata_element(const String& name, const String* attribute,
                                             const String& value);
  [[nodiscard]] bool set_metadata_text(const String& name, const String& text,
                                       const String* attribute, const String& value);

 private:
  // The n-th reference (of a type when type is given) among the guide's
  // children; kNoNode when none.
  uint32_t guide_reference(const String* type, uint32_t n) const;
  // The first (last with last) spine itemref whose idref is idref.
  uint32_t spine_itemref(const String& idref, bool last) const;
  // A new element as the last child of parent, written with an end tag
  // (or as an empty element); kNoNode when it cannot be made.
  [[nodiscard]] uint32_t new_element(uint32_t parent, const char* name, bool empty);
  // The href of an item as a path (decoded).
  static void href_to_path(const String& stored, String& out);
  static void url_encode(const String& href, String& out);
  // Absolute paths of the items whose media type passes keep.
  template <typename Keep>
  void collect_item_paths(CombStorage<String>& paths, CombStorage<String>* media_types, Keep keep);
  // The section a prefix (or an element name) chooses.
  uint32_t section_for_prefix(const String& prefix) const;
  uint32_t section_for_name(const String& name) const;
  bool path_selects(const char* request, std::string* value = nullptr) const;
  // The element text (decoded) of node.
  bool element_text(uint32_t node, String& out) const;
  // ok, unless an allocation was refused since watch was made (a name,
  // value or href of the edit may be missing or cut): then false, with the
  // memory error recorded.
  [[nodiscard]] bool whole_or_recorded(const RefusedAllocationWatch& watch, bool ok);
  // The index entry of an id; kNoNode when not present.
  uint32_t id_entry(const String& id) const;
  [[nodiscard]] bool set_id_entry(const String& id, uint32_t node);

  uint32_t manifest_ = 0;
  uint32_t spine_ = 0;
  String package_path_;
  int32_t code_page_ = -1;
  uint32_t metadata_ = 0;
  uint32_t dc_metadata_ = 0;
  uint32_t x_metadata_ = 0;
  uint32_t guide_ = 0;
  uint32_t tours_ = 0;
  uint32_t package_ = 0;
  BasicStrBinTree id_index_;  // id bytes -> item node; kNoNode marks a removed item
  int32_t item_count_ = 0;
  int32_t next_item_number_ = 1;
  uint32_t cached_item_ = 0;
  uint32_t cached_n_ = kNoNode;
  uint32_t cached_child_ = 0;
  CombStorage<AttributeValue> spine_exclusions_;
  String book_folder_;
};
