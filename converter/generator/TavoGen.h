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
#include <optional>
#include <random>
#include <vector>

#include "Foundation/CombStorage.h"
#include "Foundation/Error.h"
#include "Foundation/Outcome.h"
#include "SystemUnix/RawFile.h"
#include "Unicode/String.h"
#include "converter/generator/FramesetInfo.h"
#include "converter/generator/GuideItem.h"
#include "converter/v7builder/FormTag.h"

class EBookFramesetBuilder;
class HeaderCollection;
class IndexCollection;
class LinkResolver;
class MediaCollection;
class OPFParser;
class PageMapBuilder;
class ResourceContainerBuilder;
class SlaveFrameTag;
class SourceAdder;
class Tag;
class TavoAssembler;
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
  [[nodiscard]] bool reset();
  // Replaces the index collection by a new one for the code page and
  // language; keeps the default lookup index and key names (the package's
  // "DefaultLookupIndex" and "DefaultLookupKey"). True when it was made.
  [[nodiscard]] bool reset_indexes(int32_t code_page, uint16_t language, const String& lookup_index,
                                   const String& lookup_key);
  // Builds this version's container at output_path. compression 1 none,
  // 2 PalmDOC, 17480 Huffdic; document_type 2 (517 plain text); language:
  // the book's language id; code_page 65001 or 1252; image_size_limit_kb
  // (0: none); position_map: write the position map (version-7 build only);
  // build_info: write the build information (version 7 on a build thread);
  // threaded: run by a build thread. 0, 1 or 2.
  [[nodiscard]] int32_t generate(const String& output_path, HeaderCollection* header,
                                 MediaCollection* media, PageMapBuilder* page_map,
                                 SourceAdder* sources, int32_t compression, int32_t document_type,
                                 uint16_t language, int32_t code_page, int32_t image_size_limit_kb,
                                 bool version8, bool position_map, bool build_info, bool threaded);

  // ---- Context and streams --------------------------------------------------------
  TavoGenInfoProvider* get_info_provider() const { return info_provider_.get(); }
  // Stores text as a slave stream (see TavoGenProvider::add_stream_record):
  // its number, or -1 for blank text or an unreadable named file. A name
  // already stored gives its number without writing.
  int32_t add_stream_record(const String& text, const String& name, int32_t code_page);
  [[nodiscard]] bool add_stream(const String& text, const String& name, int32_t code_page);
  // Runs a server-page source into a slave stream of its own (information
  // 1003); stream receives its number. A source already run gives true and
  // no number.
  [[nodiscard]] bool parse_asp_file(const String& path, const String& text, int32_t& stream);
  // Makes a source path relative to the package directory, in the index
  // collection's code page; warning 14211 and false when it lies outside.
  [[nodiscard]] bool resolve_source_path(const String& path, String& out);
  // "WxH" entries joined by ":": the resource container's resolutions; the
  // container is switched on only when every entry was read.
  void add_resolutions(const String& list);
  // Parses the drug definitions and interactions files into the index
  // collection's interaction tables (mode 1: merged into the named index of
  // that name, 2: into the key index, else a separate table); sets bit 0 of
  // the header flags. False on failure.
  [[nodiscard]] bool add_interaction_database(
      const String& definitions_path, const String& definitions_name, int32_t definitions_mode,
      const String& interactions_path, const String& interactions_name, int32_t interactions_mode);

  // ---- Stream registry (the generation context's backing) -----------------------------
  // Creates or truncates both stream files; error 21010 and false when
  // either cannot be opened.
  [[nodiscard]] bool open_streams();
  // Appends a descriptor with number = its position, empty name, offsets 0.
  void append_empty_stream();
  // The descriptor of that name (compared exactly; never descriptor 0), or
  // a new one appended; added (when given) tells which.
  SlaveStream* find_or_add_stream(const String& name, bool* added);
  // The number of the descriptor of that name; -1 when none.
  int32_t find_stream(const String& name) const;
  // Writes text into the slave stream in code_page and sets the
  // descriptor's offsets; false when the build carries an error after.
  [[nodiscard]] bool write_stream_text(const String& text, int32_t code_page, SlaveStream& stream);
  // Copies the whole slave stream to the end of the text stream and closes
  // the slave stream; false when a read or write fell short.
  [[nodiscard]] bool append_slave_stream();
  const std::vector<SlaveStream>& get_slave_streams() const { return slave_streams_; }
  const std::vector<FramesetInfo>& get_stream_records() const { return stream_records_; }
  // Set by the generation context when an embedded font was accepted.
  void set_embedded_fonts() { embedded_fonts_ = true; }
  bool has_embedded_fonts() const { return embedded_fonts_; }
  bool is_auto_breadth() const { return auto_breadth_; }
  OPFParser* get_package() const { return package_; }
  // The folder of source_path (with its final "/"): the base of relative
  // source, guide and start-reading paths.
  String get_base_directory() const;
  // The build's own random engine for stream names.
  uint32_t next_random() { return random_(); }

  // ---- Generation steps ---------------------------------------------------------------------
  // The media step: cover, every media item handed to the assembler (and
  // to the resource container), the media work database saved. False when
  // saving failed.
  [[nodiscard]] bool write_media(const String& output_path, TavoAssembler& assembler,
                                 int32_t image_size_limit_kb, bool threaded, bool version8);
  // Gives the resource container these parameters: its builder, whose
  // build() then writes it (the result stays with the builder), or null
  // when there is none.
  ResourceContainerBuilder* prepare_resource_container(HeaderCollection* header,
                                                       const String& container_id,
                                                       uint16_t language, uint16_t input,
                                                       uint16_t output, int32_t code_page,
                                                       bool no_downscaling, uint32_t size_limit);
  bool is_resource_container_on() const { return resource_container_on_; }
  ResourceContainerBuilder* get_resource_container() const { return resources_.get(); }
  // Version 8: resolves every guide item to a text anchor or a media item.
  void resolve_guide_items();
  // Version 8: the guide items as "$GUIDE" entries.
  void write_guide_index();
  // Fills a frameset builder from the stream records and slave streams
  // and has the assembler write its records.
  void write_frameset_records(TavoAssembler& assembler, const uint8_t* text, uint32_t length);
  // Fills builder as write_frameset_records does (the records and slave
  // streams are consumed).
  void fill_frameset_builder(EBookFramesetBuilder& builder, const uint8_t* text, uint32_t length);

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
  // Failed (nothing kept) when the page-break lists could not take the
  // break.
  Outcome add_page_break(uint32_t position, uint8_t flag);
  // A guide reference: warning 14021 for an empty title, 14022 for an
  // empty type (not added); version 8 keeps a guide item, version 7 writes
  // a reference element into the guide text.
  void add_guide_item(const String& title, const String& type, const String& href,
                      const String& onclick, int32_t code_page);
  // The version-7 form: a reference element appended to guide_text.
  void add_guide_reference(const String& title, const String& type, const String& href,
                           const String& onclick, int32_t code_page);
  const std::vector<GuideItem>& get_guide_items() const { return guide_items_; }
  // Framesets at text-stream positions: no_page_break unless "crossable"
  // is "no", inherit unless "additive" is "no".
  void begin_frameset(uint32_t position, bool no_page_break, bool inherit);
  void end_frameset(uint32_t position);
  // Parses the frame's content into the slave stream and places the frame
  // in the open frameset; false when the frame's file could not be parsed.
  [[nodiscard]] bool add_slave_frame(SlaveFrameTag& frame);
  // Opens a form (warning 14215 when one is open; an empty or refused name
  // gets a generated one, 14221); the form's widget list is taken over.
  void begin_form(FormTag& form);
  // Warning 14218 when no form is open.
  void add_form_widget(WidgetTag& widget);
  // Writes the open form into the forms index and closes it (nothing
  // without an index collection; warning 14219 when none is open).
  void end_form(uint32_t position);
  bool is_form_open() const { return open_form_.position.offset != kNoPosition; }
  CombStorage<uint32_t>& get_page_break_positions() { return page_break_positions_; }
  CombStorage<bool>& get_page_break_flags() { return page_break_flags_; }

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
  // The output is a part that the join reads into the final file (which
  // is saved for good): its own save does not wait for the disk.
  bool output_joined = false;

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
  // Reference of the start-reading position (a file path, "#" and an
  // anchor name; empty: none) and the page whose first link gives it.
  String start_reading_anchor;
  String start_page;
  // No media records are written.
  bool no_media = false;
  // The two byte counts of the assembler, copied at the end of generate.
  uint32_t excluded_bytes = 0;
  uint32_t media_bytes = 0;

 private:
  static constexpr uint32_t kNoPosition = 0xFFFFFFFFu;
  // One saved frameset of the frameset stack.
  struct SFramesetLevel {
    uint32_t record = 0;
    std::optional<std::vector<uint32_t>> node;
    int32_t child = -1;
  };

  // Generation steps (TavoGenGenerate.cpp).
  void mark_linked_stream_records();
  bool resolve_links_and_guide(bool version8);
  void resolve_start_reading(TavoAssembler& assembler, uint16_t language);
  [[nodiscard]] bool build_table_of_contents(int32_t code_page);
  // Frames (TavoGenFrames.cpp).
  void append_stream_record(const EBookFramesetBuilder::FramesetDesc& layout, uint32_t position,
                            bool has_frames, bool keep);
  EBookFramesetBuilder::FramesetDesc* current_node();
  void place_slave_frame(const SlaveFrameTag& frame, int32_t flow);
  // Parses a frame's file into the slave stream; false when it lies
  // outside the book's folder or could not be parsed.
  [[nodiscard]] bool parse_frame_file(const String& path);
  void reset_open_form();

  int32_t version_index_ = 0;
  // The code page generate was given (frame names are written in it).
  int32_t book_code_page_ = 65001;
  LinkResolver* link_resolver_ = nullptr;
  OPFParser* package_ = nullptr;
  MediaCollection* media_ = nullptr;
  RawFile text_stream_;
  String text_stream_path_;
  RawFile slave_stream_;
  String slave_stream_path_;
  std::unique_ptr<IndexCollection> index_collection_;
  String default_lookup_index_;
  String default_lookup_key_;
  std::unique_ptr<TavoGenInfoProvider> info_provider_;
  std::mt19937 random_;

  // Forms.
  FormTag open_form_;
  // Stream records and framesets; the current node is a path of child
  // positions from the last record's top node (none: no current node).
  std::vector<FramesetInfo> stream_records_;
  std::optional<std::vector<uint32_t>> current_node_;
  int32_t current_child_ = -1;
  std::vector<SFramesetLevel> frameset_stack_;
  // Descriptor 0 is the main text.
  std::vector<SlaveStream> slave_streams_;
  CombStorage<uint32_t> page_break_positions_;
  CombStorage<bool> page_break_flags_;
  bool auto_breadth_ = false;
  bool embedded_fonts_ = false;

  std::vector<GuideItem> guide_items_;
  // Made by add_resolutions, which also sets its deleter (the builder's
  // code is needed only by programs that generate).
  std::unique_ptr<ResourceContainerBuilder, void (*)(ResourceContainerBuilder*)> resources_{
      nullptr, nullptr};
  bool resource_container_on_ = false;
};
