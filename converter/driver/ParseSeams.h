// The narrow faces through which the parse-phase workers reach the build's
// objects: the loader of content files, each version's generator and
// content assembler, the media collection and the spine resource. The
// package build binds them to the real objects; tests bind recording fakes.
//
// Thread safety: a ParseGenerator and a ParseAssembler belong to one
// version and are used by that version's parse thread (the pre-processor
// only asks the generators for style parsers and loader settings, which
// must be safe beside the parse threads). ParseMedia is called by both
// parse threads at once and must serialise itself; ParseLoader is called by
// the pre-processing thread only; ParseSpineResource by the version-8 parse
// thread only.
#pragma once

#include <cstdint>

#include "Foundation/BinTree.h"
#include "Unicode/String.h"
#include "converter/driver/PreProcessNode.h"

class CSSParser;
class Error;
class FileResolver;
struct CssNode;

// What the workers need of one version's generator (TavoGen).
class ParseGenerator {
 public:
  virtual ~ParseGenerator() = default;

  // The generator's error state: the phase reads its last warning and
  // reports 12001 or 4001 on it after the join.
  virtual Error& state() = 0;
  // Stores a code that was reported elsewhere already as the generator's
  // error, without reporting it again.
  virtual void keep_error(int32_t code) = 0;
  // A new style parser made with the generator's style mode and generation
  // context and the shared cache (may be null); owned by the caller, null
  // when it cannot be made.
  [[nodiscard]] virtual CSSParser* make_style_parser(BinTree<CssNode>* cache) = 0;
  // The language and hyphenation setting the loader cleans with.
  virtual void get_loader_settings(uint16_t& language, uint8_t& hyphenate) = 0;
  // Appends a path to the generator's list of record-database items.
  virtual void add_database_item(const String& path) = 0;
};

// What the workers need of one version's content assembler and its parser.
class ParseAssembler {
 public:
  virtual ~ParseAssembler() = default;

  // The loaded text (and its values) of the next file.
  virtual void set_file_info(const PreProcessContent& content) = 0;
  // Makes parser the style parser that the assembler's HtmlParser uses for
  // the next file (its current style parser).
  virtual void use_style_parser(CSSParser* parser) = 0;
  // Puts parser into the HtmlParser's prepared style-sheet slot; its
  // current style parser stays its own.
  virtual void prepare_style_parser(CSSParser* parser) = 0;
  // Gives the HtmlParser back its own style parser and clears the prepared
  // slot.
  virtual void restore_style_parser() = 0;
  // The index the next file gets in the assembler, or -1.
  virtual int32_t file_index() = 0;
  [[nodiscard]] virtual bool parse_file(const String& path, int32_t code_page, bool flag1,
                                        bool flag2, bool flag3, bool page_break,
                                        int32_t parser_option) = 0;
  [[nodiscard]] virtual bool add_image_page(const String& path, int32_t code_page,
                                            bool page_break) = 0;
};

// MediaCollection::add_audio_video.
class ParseMedia {
 public:
  virtual ~ParseMedia() = default;
  [[nodiscard]] virtual bool add_audio_video(const String& path, const String& media_type,
                                             bool jpeg) = 0;
};

// SpineResource::add_itemref.
class ParseSpineResource {
 public:
  virtual ~ParseSpineResource() = default;
  virtual void add_itemref(const String& idref, int32_t file_index) = 0;
};

// f_load_html_file with the build's settings.
class ParseLoader {
 public:
  virtual ~ParseLoader() = default;
  // Loads, converts and cleans the file into content; 0, or the loader's
  // error code.
  [[nodiscard]] virtual int32_t load(const String& path, PreProcessContent& content,
                                     int32_t code_page, FileResolver* resolver, bool cleaner_flag,
                                     uint16_t language, uint8_t hyphenate) = 0;
};
