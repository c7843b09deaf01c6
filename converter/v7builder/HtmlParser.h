// The version-7 text stream builder: an XmlParser whose write hooks rewrite
// each source document into the build's version-7 text stream (style
// markup, hidden content, fonts, lists, anchors, frames, forms, scripts,
// media and link references, dictionary markup), feeding the generator as
// it writes.
//
// The content assembler owns one per build and feeds it every version-7
// content file (reset, load_source or set_source_file, parse_to_stream);
// the generator makes a short-lived one for a slave frame's file.
//
// Failure: bool results; messages are raised on the parser's own Error
// state (a file counts as done when it holds no error or a markup error
// 3000 to 3014).
// Ownership: the generator, media collection and link resolver are the
// caller's; the parser owns its style engine.
// Thread safety: one parse thread.
#pragma once

#include <cstdint>
#include <deque>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Foundation/Outcome.h"
#include "Foundation/StrBinTree.h"
#include "Foundation/XmlParser.h"
#include "Unicode/String.h"
#include "converter/css/CSSParser.h"
#include "converter/pipeline/ListStateStack.h"
#include "converter/v7builder/DeferredWrite.h"

class LinkResolver;
class IndexCollection;
class MediaCollection;
class MediaTag;
class NodeOperation;
class ParsedString;
class RawFile;
class SlaveFrameTag;
class TavoGen;
class Writable;

class HtmlParser : public XmlParser {
 public:
  // media may be null; when given it is registered with the generator's
  // context (TavoGenProvider::set_media_collection).
  HtmlParser(TavoGen* generator, MediaCollection* media, LinkResolver* links);
  ~HtmlParser() override;

  // Stores the source path and kind (0 HTML-like, 1 other, 2 server page)
  // of a text the caller already holds.
  void set_source_file(const String& path, int32_t kind);
  // Reads the file (kind from its extension), detects its code page
  // (given through code_page_out when not null), then runs f_tidy_html on
  // the text with code_page and the three cleaner flags. The result is
  // f_tidy_html's.
  [[nodiscard]] bool load_source(const String& path, String& text, int32_t* code_page_out,
                                 int32_t code_page, bool clean, bool suppress, bool suppress_too);
  // Appends the document's body to the stream: write_body_start writes the
  // body start tag, keep_scripts leaves script elements to the hooks,
  // keep_special writes comments, declarations and processing
  // instructions. An allocation refused while it runs leaves the
  // out-of-memory error (2001) in the parser's error state.
  [[nodiscard]] bool parse_to_stream(RawFile& stream, ParsedString& text, int32_t code_page,
                                     bool write_body_start, bool keep_scripts, bool keep_special);
  // Writes every child of the node that is not an attribute through the
  // hooks; true when the parser holds no error afterwards. (Some callers
  // list the node first; the stream comes first here.)
  [[nodiscard]] bool write_children(RawFile& stream, uint32_t node);
  // Marks every child of the node that is not an attribute as skipped.
  void mark_children_skipped(uint32_t node);
  // Calls the operation on the node and, while it answers true, on each
  // child in order, depth first; false as soon as one call answers false.
  bool apply_operation(NodeOperation& operation, uint32_t node);
  // The style sheet a link's href attribute node names: the href decoded
  // and resolved against the source; when that is no non-empty ".css" file,
  // the only file with "css" in its name below the source's folder. False
  // when none is found, and (warning 14211) for a path outside the book's
  // folder, which is never read.
  [[nodiscard]] bool resolve_css_path(uint32_t href, String& path);

  // ---- Write hooks (called by the writer only) -------------------------------
  // Element dispatch, attribute rules, text bindings; false leaves the
  // node's own markup out. Every hook answers false inside a display:none
  // subtree.
  bool on_write_tag(RawFile* file, uint32_t node) override;
  bool on_after_write_tag(Writable& sink, uint32_t node) override;
  bool on_write_tag_close(RawFile* file, uint32_t node) override;
  bool on_after_write_tag_close(Writable& sink, uint32_t node) override;

  // ---- Element rewriting -------------------------------------------------------
  // Pushes the element's style; true when it opened a display:none subtree
  // (the element is then skipped), else its before-start markup is written.
  bool apply_css_start(RawFile* file, uint32_t node);
  // The top style's markup texts, when the top style belongs to the node;
  // the last one also pops the style.
  void write_css_after_start(RawFile* file, uint32_t node);
  void write_css_before_end(RawFile* file, uint32_t node);
  void write_css_after_end(RawFile* file, uint32_t node);
  // canvas, command, datalist, iframe, noscript, script: the subtree is
  // deleted and the element skipped (true); false for any other element.
  bool drop_unsupported_element(uint32_t node);
  // Replaces every text below a pre element by convert_pre_text of it.
  void convert_pre_subtree(uint32_t node);
  // Preformatted text as the reader shows it: line feeds as "<br/>",
  // carriage returns dropped, tabs and runs of spaces as hard and soft
  // spaces (see the source). out gets in's encoding.
  static void convert_pre_text(const String& in, String& out);
  // Binds each text piece of a converted pre text at its own stream
  // offset and line; true.
  bool bind_pre_text(uint32_t ancestor, uint32_t text_node, uint32_t offset);
  // A font start tag: "<tt>" before the first one whose face is monospace.
  bool on_font_start(RawFile* file, uint32_t node);
  // After a font element's end: "</tt>" when it opened the tt.
  void on_font_end(RawFile* file, uint32_t node);
  // A source element whose parent is video or audio.
  bool is_media_source(uint32_t node) const;
  // False for the "crossable" attribute of a qlv:pagebreak element.
  bool on_pagebreak_attribute(uint32_t attribute) const;
  // After a qlv:pagebreak: crossable="no" records a page break one byte
  // before the current offset; clean-write mode goes on.
  void on_pagebreak_end(Writable& sink, uint32_t node);

  // ---- Frames and framesets (HtmlParserFrames.cpp) -------------------------------
  // Start tag of qlv:frameset or qlv:section: in the main stream a frameset
  // opens at the current offset (error 22009 and false for an empty-element
  // tag); elsewhere a frameset is error 23016. True for any other element.
  bool on_frameset_start(RawFile* file, uint32_t node);
  // After the end of the same elements: the frameset closes (main stream
  // only) and the next text's leading blank is dropped.
  void on_frameset_end(Writable& sink, uint32_t node);
  // qlv:slave-frame (read whole): its attributes go to the generator as a
  // SlaveFrameTag (error 21001 when the frame could not be added); false,
  // the tag is never written. Dropped silently outside the main stream.
  // True for any other element.
  bool on_slave_frame(RawFile* file, uint32_t node);

  // ---- Forms (HtmlParserForms.cpp) -------------------------------------------------
  // A form start tag opens a form with the generator (14216 without a
  // name); a generated name replaces the element's name attribute. True.
  bool on_form_start(RawFile* file, uint32_t node);
  // input, select, textarea and button: a widget of the open form (14217
  // without a name; 14208 for multiple selections; 14207 for a value not
  // decoded exactly). True: the tag is always written.
  bool on_form_widget(RawFile* file, uint32_t node);

  // Sees every frameset start and end and every slave frame handed to the
  // generator (tools that show what a build wrote).
  class FrameObserver {
   public:
    virtual ~FrameObserver() = default;
    virtual void on_frameset(bool begin, uint32_t offset, bool crossable, bool additive) = 0;
    virtual void on_frame(const SlaveFrameTag& frame) = 0;
  };
  // Null (none) unless a tool sets it; not owned.
  FrameObserver* frame_observer = nullptr;

  // ---- Anchors and attribute filtering ------------------------------------------
  // Records an anchor for every "name" and "id" attribute (external ones
  // with the generator too); false for an empty-element "a" that has
  // nothing but anchor attributes.
  bool on_anchor_tag(RawFile* file, uint32_t node);
  // False for a title on "a", and for a name or id that the reader does
  // not need.
  bool filter_anchor_attribute(RawFile* file, uint32_t attribute);

  // The style parser used for the current file: the parser's own unless a
  // parse thread lent it a prepared one.
  CSSParser* get_style_parser() const { return style_parser_; }
  void set_style_parser(CSSParser* parser) { style_parser_ = parser != nullptr ? parser : &css; }
  void use_own_style_parser() { style_parser_ = &css; }

  TavoGen* get_generator() const { return generator_; }
  MediaCollection* get_media_collection() const { return media_; }
  LinkResolver* get_link_resolver() const { return links_; }

  // The document being parsed and its kind.
  String source_path;
  int32_t source_kind = 0;
  // False in a slave frame's sub-parser and while a slave frame's inline
  // content is written.
  bool in_main_stream = true;
  // Set at construction; the content assembler writes a page break after
  // a file only while it is set.
  bool page_break = true;
  // Stored by the content assembler before each file.
  int32_t option_word = 0;
  // The style parser a parse thread prepared for the current file (set
  // before the file, cleared after it); null when none.
  CSSParser* prepared_style_parser = nullptr;
  // The parser's own style engine (made from the generator's CSS mode and
  // context, no shared cache).
  CSSParser css;
  // Numbering of ordered lists over this parser.
  ListStateStack list_stack{this};
  // Open font elements, and the depth at which a generated tt was opened
  // (-1: none open).
  int32_t font_depth = 0;
  int32_t tt_font_depth = -1;
  // The display:none subtree being skipped: the name of the element that
  // opened it, the nesting of that name inside it (0: none open), the
  // element's source start and line, and the non-blank characters met.
  String hidden_tag;
  int32_t hidden_depth = 0;
  int32_t hidden_start = 0;
  int32_t hidden_line = 0;
  int32_t hidden_chars = 0;

  // ==== Dictionary markup ===========================================================
  // (DictionaryEntries.cpp, DictionaryMarkup.cpp, DictionaryKeys.cpp)
  //
  // Elements prefixed "idx" (some also "tei-ms") build the book's lookup
  // indexes through the generator's IndexCollection. An entry's subtree is
  // examined whole when its start tag is about to be written; what depends
  // on stream positions is recorded in the four lists below and completed
  // by the write hooks. Without an IndexCollection nothing touches an
  // index. Node arguments are node indexes of this parser's tree; "index"
  // is an index number of the collection, "entry" an entry of that index;
  // stream positions are byte offsets of the stream file. Messages are
  // raised on the parser's own Error state with the element's line and
  // source file.

  // The five flags of a style list.
  struct SStyleFlags {
    bool bold = false;
    bool italic = false;
    bool underlined = false;
    bool inactive = false;
    bool numbered = false;
  };

  // Dictionary bookkeeping (see DeferredWrite.h).
  DeferredWriteList short_ranges;
  int32_t entry_start = 0;
  DeferredWriteList scriptable_entries;
  DeferredWriteList subentry_starts;
  DeferredWriteList ext_subentries;
  // Names of the current entry's properties and their kinds (0 reserved
  // word, 1 key, 2 string, 4 subentry); refilled at every entry start.
  BasicStrBinTree property_names;

  // The four hook steps, in the order the write hooks call them.
  // Start tag of an element: the subentry_starts and short_ranges records
  // of the node.
  void on_dictionary_positions(RawFile* stream, uint32_t node);
  // Start tag of an element, after on_dictionary_positions: the entry,
  // word-list and ext-subentry handlers and the dropped dictionary tags;
  // false when the element's tags are not written (its content is).
  bool on_dictionary_start_tag(RawFile* stream, uint32_t node);
  // Close of an element: short ends, then the entry close.
  void on_dictionary_close(RawFile* stream, uint32_t node);
  // After the close of an element: ext-subentry close and the clean-write
  // state after entries and ext-subentries.
  void on_dictionary_after_close(Writable& writer, uint32_t node);

  // Entry, exclude-keys and compound-keys start tags; true when the node is
  // none of them or there is no IndexCollection.
  bool on_dictionary_tag(RawFile* stream, uint32_t node);
  // The headwords of entry_node in index; the main entry, or -1.
  int32_t add_headwords(int32_t entry_position, uint32_t entry_node, int32_t index);
  // The idx:infl groups under an orth.
  void add_inflection_groups(uint32_t orth_node, const String& headword, int32_t entry,
                             int32_t index);
  // The keys of an entry; failed when any key could not be entered (the
  // entry's remaining steps are then skipped).
  Outcome add_keys(uint32_t entry_node, int32_t index, int32_t main_entry);
  void collect_shorts(uint32_t entry_node, int32_t index, int32_t entry);
  void collect_subentries(uint32_t entry_node, int32_t index, int32_t entry,
                          int32_t entry_position);
  void add_strings(uint32_t entry_node, int32_t index, int32_t entry);
  void add_scriptable_entry(uint32_t entry_node, int32_t index, int32_t entry,
                            int32_t entry_position);
  void define_entry_id(uint32_t entry_node, int32_t index, int32_t entry);

  void on_short_start(RawFile* stream, uint32_t node, DeferredWrite& record);
  void on_short_end(RawFile* stream, uint32_t node, DeferredWrite& record);
  void on_subentry_start(RawFile* stream, uint32_t node, DeferredWrite& record);
  void on_entry_close(RawFile* stream, uint32_t node);
  // Moves and merges the short ranges over the entry's written text
  // [start, start + length) read back from the stream.
  void trim_short_ranges(DeferredWriteList& ranges, int32_t start, int32_t length, RawFile* stream);
  bool on_ext_subentry(RawFile* stream, uint32_t node);
  void close_ext_subentry(RawFile* stream, uint32_t node);
  void after_ext_subentry_close(Writable& writer, uint32_t node);
  void after_entry_close(Writable& writer, uint32_t node);
  // False for the dictionary elements whose tags never reach the stream.
  bool is_dictionary_tag_written(uint32_t node) const;

  // The nearest entry element above node is entry_node.
  bool is_in_entry(uint32_t entry_node, uint32_t node) const;
  // No ancestor of node is an entry element.
  bool is_outermost_entry(uint32_t node) const;
  static SStyleFlags parse_style_list(const String& text);
  // The attribute's value trimmed; when absent or empty and fallback is
  // set, the element's text trimmed.
  String get_attribute_or_text(uint32_t node, const String& name, bool fallback) const;

 private:
  // The build's IndexCollection; null without one.
  IndexCollection* dictionary_indexes() const;
  // The element is prefix:name (ASCII case ignored).
  bool is_dictionary_element(uint32_t node, const char* name, const char* prefix) const;
  bool is_entry_element(uint32_t node) const;
  // The current write position of the stream (0 without one).
  static int32_t stream_position(RawFile* stream);
  // Messages with the element's line and the source file.
  void dictionary_error(int32_t code, uint32_t node);
  void dictionary_warning(int32_t code, uint32_t node);
  uint32_t dictionary_file_id();
  // The entry start (steps 1 to 9).
  void on_entry_start(RawFile* stream, uint32_t node, IndexCollection& indexes);
  // One handled orth or gramgrp of the headword pass.
  struct SHandledItem {
    String text;
    int32_t number = -1;  // orth: its entry; gramgrp: its inflections label
    uint32_t node = 0;
    bool is_gramgrp = false;
  };
  // The infl= forms of the headword items.
  void add_infl_forms(const std::vector<SHandledItem>& items, int32_t first, int32_t index);
  // One key text entered whole; failed accumulates.
  void enter_key(int32_t key_index, uint32_t back_tag, int32_t index, int32_t main_entry,
                 const String& text, bool scriptable, bool& failed, int32_t& key_entry);
  // The short ranges' tags at the entry's close.
  void tag_short_ranges(int32_t entry_length);
  // A name of the dictionary markup as a String, made once per parser.
  const String& dictionary_name(const char* ascii) const;
  // The nearest entry above each element of the entry being started (one
  // pass), so that membership costs no walk up a deep subtree; empty
  // outside on_entry_start.
  void map_entry_owners(uint32_t entry_node);
  // The file part of source_path that anchors name, and the source_path it
  // was made from (every anchor of a file asks for it).
  const String& anchor_file();
  String anchor_file_;
  String anchor_file_source_;
  // A deque: a name added keeps the references given out before valid.
  mutable std::deque<std::pair<const char*, String>> dictionary_names_;
  uint32_t owners_root_ = 0xFFFFFFFFu;
  std::unordered_map<uint32_t, uint32_t> owners_;

 private:
  // Offset of the stream file (0 without one).
  static uint32_t stream_offset(RawFile* file);
  // Writes markup as it is, converted to the stream's code page.
  void write_markup(RawFile* file, const String& markup);
  void write_markup(RawFile* file, const char* markup);
  // A binding point for the node at the offset (nothing when the global
  // map is off).
  void bind_node(XmlParser& parser, uint32_t node, uint32_t offset);
  // The rules of on_write_tag for an element, an attribute and a text.
  bool dispatch_element(RawFile* file, uint32_t node);
  bool dispatch_attribute(RawFile* file, uint32_t node);
  bool dispatch_text(RawFile* file, uint32_t node);
  // Counts hidden text; error 3013 past the limit.
  void count_hidden_text(uint32_t node);
  // Replaces the element (or end tag) that closed a hidden subtree by the
  // placeholder element and writes the placeholder.
  void replace_hidden(Writable& sink, uint32_t node);
  // The source path as a message parameter.
  uint32_t source_parameter() const;
  // True when the node is an element (or end tag) named name with no
  // namespace prefix, or with prefix when one is given.
  bool named(uint32_t node, const char* name) const;
  bool named(uint32_t node, const char* name, const char* prefix) const;

  // The stream's code page while a parse writes.
  String::EEncoding stream_encoding_ = String::ENC_NONE;
  TavoGen* generator_ = nullptr;
  MediaCollection* media_ = nullptr;
  LinkResolver* links_ = nullptr;
  CSSParser* style_parser_ = &css;

  // ==== Media, hyperlinks and event scripts ====================================
  // (HtmlParserMedia.cpp, HtmlParserLinks.cpp, HtmlParserScripts.cpp,
  // ScriptChecks.cpp.) The handlers are called by on_write_tag; a false
  // result leaves the node (element or attribute) unwritten and ends the
  // dispatch of that node. out is the stream the writer writes to; without
  // one (a write into a string) references are written as they are, since
  // no placeholder could be patched. Placeholders written here are recorded
  // with the media collection or the link resolver and patched once all
  // text is written.
 public:
  // Sees every media reference as its placeholder is written and every
  // onclick as it is rewritten (tools that show what a build wrote).
  class MediaObserver {
   public:
    virtual ~MediaObserver() = default;
    // position: the placeholder's first digit; kind 34 image, 35 audio,
    // 36 video; item: the collection's item index.
    virtual void on_media(uint32_t position, int32_t kind, const String& path, int32_t item) = 0;
    // offset: the stream offset of the element whose onclick became text.
    virtual void on_onclick(uint32_t offset, const String& text) = 0;
  };
  // Null (none) unless a tool sets it; not owned.
  MediaObserver* media_observer = nullptr;

  // img elements (data URIs to files, svg dropped, onclick of media
  // links rewritten) and the src, losrc, hisrc attributes of img (replaced
  // by recindex placeholders); true for any other node.
  bool on_image(RawFile* out, uint32_t node);
  // video and audio elements: a playable source chosen, placeholder
  // posters for missing or unplayable media (warning 14012). Always true.
  bool on_media_element(RawFile* out, uint32_t node);
  // Attributes of video and audio: src becomes a mediarecindex
  // placeholder, poster a recindex one; true for any other attribute.
  bool on_media_attribute(RawFile* out, uint32_t node);
  // The reference (markup form: character references and URL escapes are
  // decoded) names a non-empty file inside the book's folder (warning 14211
  // and false outside it).
  bool is_usable_media_file(const String& reference);
  // The suffix of the reference's last path component is a supported
  // video, or audio, file suffix.
  static bool is_video_file(const String& reference);
  static bool is_audio_file(const String& reference);
  // href of a, reference and metadata: internal links become filepos
  // placeholders, image links media hrefs; external ones stay. global and
  // external attributes of those elements are dropped.
  bool on_link_attribute(RawFile* out, uint32_t node);
  // Replaces an href naming a media file by a media reference; true when
  // the href is left as it is (an external one).
  bool write_media_href(RawFile* out, uint32_t node);
  // onclick, onchange, onload, onreset and onsubmit are compiled as the
  // body of a function with the parameter "event"; a failure is warning
  // 14210. The attribute is written in any case.
  void check_event_attribute(uint32_t node);
  void check_event_script(int32_t line_offset, uint32_t node, bool with_parameter);
  // The element's onclick becomes a call, on the media element named by
  // the data attribute's value, of the function the onclick called.
  void rewrite_media_onclick(uint32_t data_attribute, uint32_t element);
  // Cleans script text: line ends unified, comments removed and, unless
  // strip_only, lines trimmed, leading empty lines and a leading "<!--"
  // line dropped (each adding 1 to line_offset) and trailing blank lines
  // dropped; the lines are joined with "\r\n" into out (UTF-8, the
  // source's name id). in_comment (may be null) carries an open "/*"
  // comment into and out of the call; without it an unclosed comment is
  // error 29004 on owner. An unclosed string is 29001. True when no error
  // was raised.
  [[nodiscard]] static bool clean_script_text(const String& source, int32_t& line_offset,
                                              String& out, Error& owner, bool* in_comment,
                                              bool strip_only);

 private:
  // The build's media collection: the parser's own, else the one the
  // generator's context holds (a slave frame's sub-parser).
  MediaCollection* build_media() const;
  // A media reference as a path: UTF-8, character references and URL
  // escapes decoded, made absolute against the source path (empty stays
  // empty).
  String media_path(const String& value) const;
  // Warning code with the text registered as its parameter.
  void warn_with_name(int32_t code, const String& text);
  bool on_image_element(RawFile* out, uint32_t node);
  void rewrite_media_onclicks(RawFile* out, uint32_t element);
  // Resolves the tag with the build's collection (record kept) and tells
  // the observer; false when refused.
  [[nodiscard]] bool resolve_media(MediaTag& tag, int32_t check_kind);
  bool on_image_attribute(RawFile* out, uint32_t node);
};

// Reads text with a plain streaming parser up to the first "body" element
// and writes its start tag (with its attributes) to the stream in the
// text's code page; error 19001 and false when no body comes.
[[nodiscard]] bool f_write_body_content(RawFile& stream, const String& text);
