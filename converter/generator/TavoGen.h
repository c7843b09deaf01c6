// One build of the book in one container version (version index 0:
// version 7, 1: version 8).
//
// While the sources are parsed, the content producers write into the
// build's text stream and call the operations below for anchors, page
// breaks, forms, framesets and slave frames; the CSS engine and the other
// parsers reach it only through its generation context (get_info_provider).
// Then generate turns the build into one container file: links resolved,
// text records, indexes, media and auxiliary records, record 0.
//
// Calling order: construct, reset, reset_indexes, the parse-time calls,
// generate once.
// Failure: messages are raised on the build's own Error state ("tavogen");
// generate answers 0 (success), 1 (warnings) or 2 (errors).
// Ownership: the build owns its streams (temporary files removed by the
// destructor), its index collection and its generation context; the link
// resolver, the package reader and the media collection are the caller's.
// Thread safety: a build is used by one thread at a time (its parse
// thread, then its generation thread).
#pragma once

#include <cstdint>
#include <memory>

#include "Foundation/CombStorage.h"
#include "Foundation/Error.h"
#include "SystemUnix/RawFile.h"
#include "Unicode/String.h"

class FormTag;
class HeaderCollection;
class IndexCollection;
class LinkResolver;
class MediaCollection;
class OPFParser;
class PageMapBuilder;
class SlaveFrameTag;
class SourceAdder;
class Tag;
class TavoGenInfoProvider;
class WidgetTag;

// The record handed with an anchor (five 32-bit values). Kinds 0 to 3:
// one per source file (value: the slave-stream number of a server page;
// start and end: the file's text positions). Kind 258: an audio or video
// element's id (value: the media type byte; start n and end n + 1 for media
// item n).
struct SAnchorRecord {
  int32_t kind = 0;
  int32_t value = 0;
  int32_t start = 0;
  int32_t end = -1;
  int32_t extra = 0;
};

class TavoGen : public Error {
 public:
  // version_index 0 or 1; package may be null (version 7, single HTML
  // files). Draws the two temporary stream names (files not opened yet)
  // and makes the generation context.
  TavoGen(int32_t version_index, LinkResolver* links, OPFParser* package);
  ~TavoGen() override;
  TavoGen(const TavoGen&) = delete;
  TavoGen& operator=(const TavoGen&) = delete;

  // ---- Run ---------------------------------------------------------------------
  // Empties the stream records and slave streams and opens both stream
  // files; error 21010 and false when they cannot be opened.
  bool reset();
  // Replaces the index collection by a new one for the code page and
  // language; keeps the default lookup index and key names (the package's
  // "DefaultLookupIndex" and "DefaultLookupKey"). True when it was made.
  bool reset_indexes(int32_t code_page, uint16_t language, const String& lookup_index,
                     const String& lookup_key);
  // Builds this version's container at output_path. compression 1 none,
  // 2 PalmDOC, 17480 Huffdic; document_type 2 (517 plain text); language:
  // the book's language id; code_page 65001 or 1252; image_size_limit_kb
  // (0: none); position_map: write the position map (version-7 build only);
  // build_info: write the build information (version 7 on a build thread);
  // threaded: run by a build thread. 0, 1 or 2.
  int32_t generate(const String& output_path, HeaderCollection* header, MediaCollection* media,
                   PageMapBuilder* page_map, SourceAdder* sources, int32_t compression,
                   int32_t document_type, uint16_t language, int32_t code_page,
                   int32_t image_size_limit_kb, bool version8, bool position_map, bool build_info,
                   bool threaded);

  // ---- Context and streams --------------------------------------------------------
  TavoGenInfoProvider* get_info_provider() const { return info_provider_.get(); }
  // Stores text as a slave stream (see TavoGenProvider::add_stream_record):
  // its number, or -1 for blank text or an unreadable named file. A name
  // already stored gives its number without writing.
  int32_t add_stream_record(const String& text, const String& name, int32_t code_page);
  bool add_stream(const String& text, const String& name, int32_t code_page);
  // Runs a server-page source into a slave stream of its own (information
  // 1003); stream receives its number. A source already run gives true and
  // no number.
  bool parse_asp_file(const String& path, const String& text, int32_t& stream);
  // Makes a source path relative to the package directory, in the index
  // collection's code page; warning 14211 and false when it lies outside.
  bool resolve_source_path(const String& path, String& out);
  // "WxH" entries joined by ":": the resource container's resolutions; the
  // container is switched on only when every entry was read.
  void add_resolutions(const String& list);
  // Parses and merges the drug definitions and interactions databases
  // (mode 0, 1 or 2 each); false on failure.
  bool add_interaction_database(const String& definitions_path, int32_t definitions_merge,
                                int32_t definitions_mode, const String& interactions_path,
                                int32_t interactions_merge, int32_t interactions_mode);

  // ---- Parse-time calls -------------------------------------------------------------
  // Starts the stream record of the next source file (and its file anchor
  // unless no_anchor). (The assembler knows the flag as its version-8
  // flag.)
  void begin_source_file(const String& path, bool no_anchor);
  // reference: a file name, optionally "#" and an id. Warning 14212 for a
  // duplicate id.
  void add_anchor(const String& reference, const SAnchorRecord& record);
  // The anchor name with its text position in the external-anchor index;
  // warning 14220 when the name is defined already.
  void add_external_anchor(Tag& anchor);
  // True only when neither page-break list could take the break.
  bool add_page_break(uint32_t position, uint8_t flag);
  // A guide reference: warning 14021 for an empty title, 14022 for an
  // empty type (not added); version 8 keeps a guide item, version 7 writes
  // a reference element into the guide text.
  void add_guide_item(const String& title, const String& type, const String& href,
                      const String& onclick, int32_t code_page);
  // Framesets at text-stream positions: no_page_break unless "crossable"
  // is "no", inherit unless "additive" is "no".
  void begin_frameset(uint32_t position, bool no_page_break, bool inherit);
  void end_frameset(uint32_t position);
  // Parses the frame's content into the slave stream and places the frame
  // in the open frameset; false when the frame's file could not be parsed.
  bool add_slave_frame(SlaveFrameTag& frame);
  // Opens a form (warning 14215 when one is open; an empty or refused name
  // gets a generated one, 14221); the form's widget list is taken over.
  void begin_form(FormTag& form);
  // Warning 14218 when no form is open.
  void add_form_widget(WidgetTag& widget);
  // Writes the open form into the forms index and closes it (nothing
  // without an index collection; warning 14219 when none is open).
  void end_form(uint32_t position);

  // ---- What the producers read ---------------------------------------------------------
  RawFile& get_text_stream() { return text_stream_; }
  RawFile& get_slave_stream() { return slave_stream_; }
  // Null when the book has no indexes; replaced by reset_indexes, so read
  // anew at each file.
  IndexCollection* get_index_collection() const { return index_collection_.get(); }
  LinkResolver* get_link_resolver() const { return link_resolver_; }
  int32_t get_version_index() const { return version_index_; }

  // ---- Settings (written by the driver before the run, read by the
  // producers) -----------------------------------------------------------------------------
  // The package path (version 8: with "8" appended); its directory is the
  // base of relative source paths.
  String source_path;
  // Messages show file names relative to the input.
  uint8_t relative_paths = 0;
  // OR-ed into record 0's header flags (2, 8 start page, 0x80 lang
  // attributes, 0x2000 replica view, ...).
  uint32_t flag_word = 0;
  // The package's output settings.
  bool asp_as_binary = false;
  bool keep_dynamic_dirs = true;
  // Four random characters (EXTH 542).
  String book_id;
  // The book language's LCID (version 8).
  uint16_t language = 0;
  // A dictionary's input and output languages (0 for other books).
  uint16_t input_language = 0;
  uint16_t output_language = 0;
  // The package lists server pages, audio or video.
  bool has_scripts_or_media = false;
  String package_path;
  uint8_t package_path_set = 0;
  // Navigation inputs and guide pages.
  String ncx_path;
  String nav_path;
  String toc_href;
  String text_href;
  // Record databases named in the package ("application/x-pilot",
  // "application/vnd.palm"), merged into the container.
  CombStorage<String> merged_databases;

  // ---- State the producers keep in the build ------------------------------------------------
  // The version-7 guide's reference elements.
  String guide_text;
  // Source and slave-frame files parsed so far.
  int32_t file_count = 0;
  // The style mode style parsers are made with.
  int32_t css_mode = 0;
  // Counter of generated form names.
  int32_t form_name_counter = 0;
  // Server pages are written compiled (false; nothing sets it).
  bool write_compiled_asp = false;
  // Set by the region-magnification listener.
  bool region_magnification = false;
  // Set by the media collection for an audio or video element with an id,
  // with the file it lies in.
  bool media_anchor_flag_a = false;
  bool media_anchor_flag_b = false;
  String media_anchor_file;

 private:
  int32_t version_index_ = 0;
  LinkResolver* link_resolver_ = nullptr;
  RawFile text_stream_;
  RawFile slave_stream_;
  std::unique_ptr<IndexCollection> index_collection_;
  std::unique_ptr<TavoGenInfoProvider> info_provider_;
};
