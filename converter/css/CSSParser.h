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
// and the stack of sheets being parsed.
#pragma once

#include <cstdint>

#include "Foundation/BinTree.h"
#include "Foundation/Error.h"
#include "Foundation/Storage.h"
#include "Unicode/String.h"
#include "converter/css/CSSRule.h"

class CSSFontFace;
class CSSSelectorTransformer;
class CSSTagStyle;
class TavoGenInfoProvider;
class XmlParser;
struct CssNode;

class CSSParser : public Error {
 public:
  // mode: bit 0 drops font families and black text colour when rules are
  // written and when version-7 markup is made (the system passes 0).
  // context and cache may be null.
  CSSParser(int32_t mode, TavoGenInfoProvider* context, BinTree<CssNode>* cache);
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

  // ---- Parsing (text edited in place) ----------------------------------------
  // A whole style-sheet text; its rules are appended to the active store.
  // line_counter (may be null) counts the line feeds read.
  void parse_rules(String& text, uint32_t* line_counter, const String& file_path,
                   int32_t default_encoding);
  // One declaration block from the text's cursor up to its "}" or the end,
  // into rule; url_offset is the running change of length of the block.
  void parse_declarations(String& text, CSSRule& rule, int32_t* url_offset, const String& file_path,
                          uint32_t* line_counter);
  // Loads the sheet into the engine's own store when its media list
  // applies; a given media list is replaced by the converted one
  // (version 8). True when loaded. (Callers holding the media
  // attribute's node pass its text.)
  bool parse_file(const String& path, String* media, int32_t default_encoding,
                  int32_t target_encoding);
  // Parses the content of a <style> element and replaces it by the edited
  // text.
  bool parse_style_text(String& text, String* media);
  // Reads and parses one file into the active store.
  bool load_file(const String& path, int32_t default_encoding, int32_t target_encoding);
  // The code page a leading @charset names; -1 when none or cut short.
  int32_t read_charset(const String& text);
  // One at-rule, the text positioned at the end of its keyword.
  void parse_at_rule(String& text, const String& keyword, uint32_t* line_counter,
                     bool imports_allowed, int32_t* url_offset, const String& file_path,
                     int32_t default_encoding);
  bool check_media_list(const String& media, String& output);
  bool parse_media_block(String& text);
  // Writes every rule of the active store to the file.
  void write_rules(const String& path);

  // ---- url() and data: rewriting (version-8 builds) ---------------------------
  // Replaces a data: URI in a url() of the value (in text and value) by the
  // path of a file holding its data; nothing without a context.
  void extract_data_uri(String& text, String& value, const String& file_path);
  // Rewrites the url() of an image property at url_position.
  bool rewrite_url_value(String& text, const String& property, String& value,
                         const String& file_path, int32_t url_position, int32_t* url_offset);
  // True with the absolute path of the image the value's url() names.
  bool resolve_background_image(String& text, String& value, const String& file_path,
                                int32_t url_position, String& path);
  // The declaration block of an @font-face rule up to its "}"; true when
  // the rule is complete.
  bool parse_font_face_declarations(String& text, CSSFontFace& font_face, const String& file_path,
                                    uint32_t* line_counter);

  // ---- Styles of elements -------------------------------------------------------
  // Computes the style of the element and pushes it (elements no
  // declaration applies to push nothing); with write_back it is also
  // written into the element as version-7 markup. True when a style was
  // pushed.
  bool apply_to_tag(XmlParser& parser, uint32_t node, bool write_back);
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
  int32_t get_mode() const { return mode_; }
  TavoGenInfoProvider* get_context() const { return context_; }
  // The store that parsing appends to (the engine's own, or a load's
  // temporary one).
  Storage_d<CSSRule>& active_rules() { return *active_rules_; }

 private:
  Storage_d<CSSRule> rules_;
  Storage_d<CSSRule>* active_rules_ = &rules_;
  bool hidden_ = false;
  bool ready_ = false;
  int32_t declaration_counter_ = 0;
  int32_t mode_ = 0;
  TavoGenInfoProvider* context_ = nullptr;
};
