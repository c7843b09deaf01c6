// What the navigation readers use of the build: the HTML file loader, the
// link resolver, the index collection and the generation's media lookup,
// each as an interface of exactly the calls made. The build binds them to
// its own objects (NCXBuilderBindings.cpp); tests bind fakes.
//
// Thread safety: as the objects bound.
#pragma once

#include <cstdint>

#include "Foundation/CombStorage.h"
#include "Unicode/String.h"

class HyperlinkTag;
struct SIndexPosInfo;

// f_load_html_file without a file resolver: reads the file into text,
// checked and converted to code_page (-1 keeps its own); 0, 3011 when it
// cannot be read, another code for other failures.
class NavFileLoader {
 public:
  virtual ~NavFileLoader() = default;
  [[nodiscard]] virtual int32_t load_html_file(const String& path, String& text,
                                               int32_t code_page) = 0;
};

// LinkResolver::resolve_hyperlinks: binds each record to the anchor of the
// same file and name (a null anchor when there is none).
class NavLinkResolver {
 public:
  virtual ~NavLinkResolver() = default;
  virtual void resolve_hyperlinks(CombStorage<HyperlinkTag>& links) = 0;
};

// The index calls that write the "$NCX" entries.
class NavIndexWriter {
 public:
  virtual ~NavIndexWriter() = default;
  // IndexCollection::get_ncx_index: the index number, -1 on failure.
  virtual int32_t get_ncx_index() = 0;
  // MemBuildIndex::add_label on that index: true when a new entry was made.
  virtual bool add_label(int32_t index, const uint8_t* label, uint32_t length, int32_t& entry,
                         bool duplicates) = 0;
  // IndexCollection::add_position_info: true on failure.
  [[nodiscard]] virtual bool add_position_info(const SIndexPosInfo& info) = 0;
  // IndexCollection::get_column_tag: 0 or the error code.
  [[nodiscard]] virtual int32_t get_column_tag(const uint8_t* name, uint32_t length, int32_t index,
                                               int32_t kind, uint32_t& tag, int32_t& property) = 0;
  // MemBuildIndex::set_tag_value on that index: true on failure.
  [[nodiscard]] virtual bool set_tag_value(int32_t index, int32_t entry, const uint32_t* values,
                                           uint32_t tag) = 0;
  // MemBuildIndex::add_cncx_text on that index: the reference, -1 on
  // failure.
  virtual int32_t add_cncx_text(int32_t index, const String& text) = 0;
  // The index's code page (meta column names are converted to it).
  virtual int32_t get_code_page() = 0;
};

// TavoGenInfoProvider::get_media_index: the media record number of an
// image, 0xFFFF when none.
class NavMediaLookup {
 public:
  virtual ~NavMediaLookup() = default;
  virtual uint16_t get_media_index(const String& path) = 0;
};

// Reads the file as it is, its encoding found from its own declarations,
// and checks and converts it (f_check_encoding): the loader used until the
// build's HTML file loader is bound.
class PlainNavFileLoader : public NavFileLoader {
 public:
  [[nodiscard]] int32_t load_html_file(const String& path, String& text,
                                       int32_t code_page) override;
};

// The build's HTML file loader (f_load_html_file, no file resolver, plain
// cleaning); defined with the bindings of NCXBuilderBindings.cpp.
class HtmlFileNavLoader : public NavFileLoader {
 public:
  [[nodiscard]] int32_t load_html_file(const String& path, String& text,
                                       int32_t code_page) override;
};
