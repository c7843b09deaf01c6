// The CSS engine: parses style sheets, <style> texts and style attributes
// into rules, checks every declaration against the property rule table,
// rewrites the text it parses in place for the version being built (url()
// references, data: URIs, fonts), and computes per-element styles on its
// tag-style stack.
//
// An engine works for one build through its generation context (null for
// engines outside a container build: the CSS check, the selector
// transformer, the image-only-page test, the source packer). Callers keep
// the edited texts.
//
// Failure: operations return bool and raise their messages on the engine's
// own Error state.
// Ownership: the engine owns its rules, tag styles and property table; the
// context, the parse cache and the selector transformer are the caller's.
// Thread safety: an engine is used by one thread; every style-sheet file
// load takes the process-wide CSS lock, which guards the shared parse cache
// and the stack of sheets being parsed (a private cache is read without
// it, see set_cache_private).
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "Foundation/BinTree.h"
#include "Foundation/CombStorage.h"
#include "Foundation/Error.h"
#include "Foundation/Memory.h"
#include "Foundation/Storage.h"
#include "Unicode/String.h"
#include "converter/css/CSSRule.h"

class CSSFontFace;
class CSSSelectorTransformer;
class CSSTagStyle;
class CssReferences;
class CssSelectorIndex;
class CssWorkText;
class TavoGenProvider;
class Unsupported_CSS_set;
class XmlParser;
struct CssCursor;
struct CssNode;

class CSSParser : public Error, public FAllocated {
 public:
  // mode: bit 0 drops font families and black text colour when rules are
  // written and when version-7 markup is made (the system passes 0).
  // context and cache may be null. The property rule table is built for
  // the context's fixed-layout answer (false without a context).
  CSSParser(int32_t mode, TavoGenProvider* context, BinTree<CssNode>* cache);
  // Frees the tag-style stack with its styles, the rules, the class-order
  // map and the property table (not the cache).
  ~CSSParser() override;
  CSSParser(const CSSParser&) = delete;
  CSSParser& operator=(const CSSParser&) = delete;

  // ---- Set-up --------------------------------------------------------------
  // The document or sheet against which url() and @import resolve.
  void set_base_path(const String& path);
  // The engine calls the transformer for the element part of every selector
  // it reads (and marks itself bound).
  void set_selector_transformer(CSSSelectorTransformer* transformer);
  CSSSelectorTransformer* get_selector_transformer() const { return transformer_; }
  // Collect mode: @font-face rules register nothing; their font references
  // are appended to list instead (null: rewrite as usual). Not owned.
  void set_font_collect_list(CombStorage<String>* list) { collect_list_ = list; }
  // The folder every path a style sheet names must stay inside (url(),
  // @import, fonts): a reference that leaves it gets warning 14211 and is
  // neither loaded nor registered. Without one the engine takes the media
  // collection's book folder, else the folder of its base path, else that
  // of the outermost sheet being parsed.
  void set_book_folder(const String& folder);

  // ---- Parsing (text edited in place) ----------------------------------------
  // Positions in texts are byte offsets. A text given to a reader is read
  // from its cursor's character (from the first one when the cursor is
  // -1); afterwards the text is the edited text, wholly selected, with its
  // cursor where reading stopped.
  //
  // A whole style-sheet text; its rules are appended to the active store
  // and its class names merged into the class-order map. line_counter (may
  // be null) counts the line feeds read.
  void parse_rules(String& text, uint32_t* line_counter, const String& file_path,
                   int32_t default_encoding);
  // One declaration block from the text's cursor up to its "}" (which it
  // steps over) or the end, into rule; url_offset (may be null) is the
  // running change of length of the block.
  void parse_declarations(String& text, CSSRule& rule, int32_t* url_offset, const String& file_path,
                          uint32_t* line_counter);
  // Loads the sheet into the engine's own store when its media list
  // applies; a given media list is replaced by the converted one
  // (version 8). True when loaded. (Callers holding the media
  // attribute's node pass its text.)
  bool parse_file(const String& path, String* media, int32_t default_encoding,
                  int32_t target_encoding);
  // The parse cache given at construction is this engine's alone: no other
  // engine or thread reads or fills it. A sheet found there is then copied
  // without the process-wide lock, which loads still take.
  void set_cache_private() { cache_private_ = true; }
  // Parses the content of a <style> element and replaces it by the edited
  // text.
  bool parse_style_text(String& text, String* media);
  // Reads and parses one file into the active store.
  [[nodiscard]] bool load_file(const String& path, int32_t default_encoding,
                               int32_t target_encoding);
  // The code page a leading @charset names; -1 when none or cut short.
  int32_t read_charset(const String& text);
  // One at-rule, the text's cursor on the character after its keyword.
  // True when imports are still allowed after it.
  bool parse_at_rule(String& text, const String& keyword, uint32_t* line_counter,
                     bool imports_allowed, int32_t* url_offset, const String& file_path,
                     int32_t default_encoding);
  // Whether a media list applies to the build; output receives the
  // converted list (" " and the queries; empty for an empty list).
  bool check_media_list(const String& media, String& output);
  // The media list of an @media rule, from the text's cursor to the next
  // "{"; false when it does not apply. Otherwise (version 8: the list
  // converted in the text) the cursor goes past the "{".
  bool parse_media_block(String& text);
  // Writes every rule of the active store to the file; false with error
  // 3005 when it cannot be created or a rule cannot be written whole (the
  // rules before it stay written).
  [[nodiscard]] bool write_rules(const String& path);

  // ---- url() and data: rewriting (version-8 builds) ---------------------------
  // Replaces a data: URI in a url() of the value (in text, from its
  // cursor on, and in value) by the path of a new temporary file holding
  // its decoded data; the same value text gives the same file for the
  // whole conversion (f_data_uri_file: the media collection's data-URI
  // tree, which also deletes the file). Nothing without a context or its
  // media collection. The file is created exclusively under its final
  // name; its extension must be 1-8 ASCII letters or digits (else warning
  // 14224).
  void extract_data_uri(String& text, String& value, const String& file_path);
  // Version-8 builds: rewrites the url() of an image property
  // ("background-image", "list-style-image", "background", "list-style")
  // at byte url_position to the internal reference of its image (an embed
  // URI, or a flow URI for SVG, with its "mime" attribute). True when
  // rewritten; the text stays as it was when the image cannot be had.
  bool rewrite_url_value(String& text, const String& property, String& value,
                         const String& file_path, int32_t url_position, int32_t* url_offset);
  // True with the absolute path of the image the value's url() names (SVG
  // images too).
  bool resolve_background_image(String& text, String& value, const String& file_path,
                                int32_t url_position, String& path);
  // The declaration block of an @font-face rule up to its "}"; true when
  // the rule is complete (information 10012 otherwise).
  bool parse_font_face_declarations(String& text, CSSFontFace& font_face, const String& file_path,
                                    uint32_t* line_counter);

  // ---- Styles of elements -------------------------------------------------------
  // Computes the style of the element from the rules of the active store
  // that match it (element name, each class, id, and "link" for an a
  // element with an href), its style attribute (specificity 1000; the
  // attribute gets the edited text) and, for body, its background
  // attribute; pushes it on the tag-style stack. Elements no declaration
  // applies to push nothing. With write_back it is also written into the
  // element as version-7 markup. True when a style was computed: it was
  // pushed, or, with error 2001, the stack could not grow and the style is
  // deleted.
  [[nodiscard]] bool apply_to_tag(XmlParser& parser, uint32_t node, bool write_back);
  // Number of styles on the stack.
  uint32_t tag_style_count() const { return tag_style_count_; }
  // True when path (resolved from reference in the file base) lies inside
  // the book folder; otherwise warning 14211 with the reference.
  [[nodiscard]] bool check_book_path(const String& path, const String& reference,
                                     const String& base);
  // The top style, or null.
  CSSTagStyle* top_tag_style();
  // The top style when its tag name equals element (ASCII case ignored),
  // else null. (For a node: its name.)
  CSSTagStyle* top_tag_style_for(const String& element);
  // Deletes the top style; false when the stack is empty.
  bool pop_tag_style();
  // The margin rule of pre elements, in the encoding.
  void add_pre_margin_rule(int32_t encoding);

  // ---- State that the pipeline and the workers read and reset ---------------------
  // Set when a style whose display is none was pushed; the version-7 CSS
  // listener works only for an engine that has it.
  bool is_hidden() const { return hidden_; }
  void set_hidden(bool hidden) { hidden_ = hidden; }
  // The order number of the next declaration; the version-8 listener sets
  // it back to 0 at every source file.
  void reset_declaration_counter() { declaration_counter_ = 0; }
  // A prepared engine may be used for its file only once it is ready.
  bool is_ready() const { return ready_; }
  void set_ready(bool ready) { ready_ = ready; }
  int32_t get_declaration_counter() const { return declaration_counter_; }
  int32_t get_mode() const { return mode_; }
  TavoGenProvider* get_context() const { return context_; }
  const String& get_base_path() const { return base_path_; }
  // The store that parsing appends to (the engine's own, or a load's
  // temporary one).
  Storage_d<CSSRule>& active_rules() { return *active_rules_; }
  // The engine's own rules, in the order they were read.
  Storage_d<CSSRule>& rules() { return rules_; }
  // Drops every rule (the version-8 listener does so at every file).
  void reset_rules();
  // Every class name of a kept selector with its order number (keys
  // compare ignoring ASCII case).
  const std::map<String, int>& class_order() const { return *classes_; }
  Unsupported_CSS_set& property_rules() { return *property_rules_; }

 private:
  // ---- Readers over the working text (the String forms wrap these) ----
  void read_rules(CssCursor& c, const String& file_path, int32_t default_encoding);
  // Appends a rule just read to the active store when it is whole. A rule
  // that lost a part (its own error, or an allocation refused since watch
  // was made) or that the store cannot hold is left out, with the memory
  // error on the engine: a rule with a part missing is another rule.
  void store_rule(CSSRule& rule, const RefusedAllocationWatch& watch);
  void read_declarations(CssCursor& c, CSSRule& rule, int32_t* url_offset, const String& file_path);
  bool read_at_rule(CssCursor& c, const String& keyword, bool imports_allowed, int32_t* url_offset,
                    const String& file_path, int32_t default_encoding);
  void read_import(CssCursor& c, int32_t* url_offset, const String& file_path,
                   int32_t default_encoding);
  bool read_media_block(CssCursor& c);
  bool read_font_face(CssCursor& c, CSSFontFace& font_face, const String& file_path);
  void extract_data_uri_at(CssCursor& c, String& value, const String& file_path,
                           uint32_t search_from);
  bool rewrite_url_at(CssCursor& c, const String& property, String& value, const String& file_path,
                      uint32_t url_position, int32_t* url_offset);
  bool resolve_background_at(CssCursor& c, String& value, const String& file_path,
                             uint32_t url_position, String& path);
  // Reads the reference of the url() that value starts with (information
  // 10006 when malformed); raw gets the text between "url(" and ")".
  [[nodiscard]] bool read_url_reference(const String& value, const String& file_path, String& raw,
                                        String& reference);
  // The reference as a usable path: resolved against base and allowed
  // (warning 14211 when it leaves the book folder).
  [[nodiscard]] bool resolve_book_path(const String& reference, const String& base, String& path);
  // True in a version-8 build.
  bool is_version8() const;
  // The book folder for the references resolved now.
  void update_book_folder(const String& file_path);
  // Adds the names of one text to the active class-order map; names
  // already there keep their numbers.
  void merge_classes(const std::map<String, int>& names);
  void report_info(int32_t code, const String& parameter);
  void report_warning(int32_t code, const String& parameter);
  // Deletes every style of the tag-style stack.
  void clear_tag_styles();
  // Pushes the style (taken over); false, the style deleted, when the
  // stack cannot grow.
  [[nodiscard]] bool push_tag_style(CSSTagStyle* style);

  Storage_d<CSSRule> rules_;
  Storage_d<CSSRule>* active_rules_ = &rules_;
  std::unique_ptr<std::map<String, int>> classes_;
  std::map<String, int>* active_classes_ = nullptr;
  bool hidden_ = false;
  bool ready_ = false;
  int32_t declaration_counter_ = 0;
  // The tag-style stack: owned styles, the top at tag_style_count_ - 1.
  CombStorage<CSSTagStyle*> tag_styles_;
  uint32_t tag_style_count_ = 0;
  int32_t mode_ = 0;
  String base_path_;
  TavoGenProvider* context_ = nullptr;
  std::unique_ptr<Unsupported_CSS_set> property_rules_;
  bool transformer_bound_ = false;
  CSSSelectorTransformer* transformer_ = nullptr;
  BinTree<CssNode>* cache_ = nullptr;
  bool cache_private_ = false;
  CombStorage<String>* collect_list_ = nullptr;
  String book_folder_;
  std::unique_ptr<CssReferences> references_;
  // The selectors of the active store, for styling elements; the
  // generation changes whenever the engine's rules are dropped.
  std::unique_ptr<CssSelectorIndex> selector_index_;
  uint64_t rules_generation_ = 0;
};
