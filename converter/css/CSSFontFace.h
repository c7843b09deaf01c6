// One @font-face rule being read by the CSS engine: it notes the rule's
// "src" and "font-family" declarations and, once it has both, checks the
// src list (url(), local(), format()) and rewrites every font url() to the
// embed URI of the font's record in the book, or, in collect mode, only
// collects the references.
//
// The rule's text is the engine's working text; positions are byte
// offsets in it. Messages (informations 10006-10010, warnings 14028 and
// 14211) are raised on this object with the base path or the reference.
//
// Ownership: the context and the collect list are the caller's.
// Thread safety: one thread.
#pragma once

#include <cstdint>

#include "Foundation/CombStorage.h"
#include "Foundation/Error.h"
#include "Unicode/String.h"

class CssReferences;
struct CssCursor;
class TavoGenProvider;

class CSSFontFace : public Error {
 public:
  // base_path: the sheet or document holding the rule (references resolve
  // against it); context may be null (nothing is then rewritten).
  CSSFontFace(const String& base_path, TavoGenProvider* context);
  ~CSSFontFace() override;

  // Collect mode: font references go to list instead of being rewritten
  // (a null list is ignored).
  void set_collect_list(CombStorage<String>* list);
  // Which paths fonts may come from (the engine's book folder and data
  // files); without it no font file is registered. Not owned.
  void set_references(const CssReferences* references) { references_ = references; }

  // Notes one declaration: property [property_start, property_end) and
  // value [value_start, value_end) of the cursor's text. When the rule then
  // has both a src and a font-family (a later src is handled again), the
  // src list is checked and rewritten or collected; the cursor stays on
  // its character. Nothing happens for an empty property.
  void add_declaration(CssCursor& cursor, uint32_t property_start, uint32_t property_end,
                       uint32_t value_start, uint32_t value_end, bool collect);
  // Both a "font-family" and a "src" declaration were seen.
  bool is_complete() const { return has_src_ && has_font_family_; }

  // Reads the src value (a String of it alone): url() sources with an
  // optional format(), and local() sources, separated by ","; the content
  // ranges of the url()s (offsets in src) go to urls. False, with
  // information 10006, 10007, 10008 or 10009, when the list is malformed.
  [[nodiscard]] bool parse_src(String& src, CombStorage<StringSelector>& urls);
  // Replaces, from the last to the first, each url range (offsets from
  // src_start in the cursor's text) by the embed URI of its font, or by
  // the placeholder flow reference when the font cannot be had. change
  // receives the change of length. False without a context.
  [[nodiscard]] bool rewrite_src_urls(CssCursor& cursor, uint32_t src_start, const String& src,
                                      CombStorage<StringSelector>& urls, int32_t& change);
  // Appends each url reference, quotes stripped, from the last to the
  // first; true when the collect list is not empty afterwards.
  bool collect_src_urls(const String& src, CombStorage<StringSelector>& urls);

 private:
  void report(int32_t code, const String& parameter, bool warning);

  String base_path_;
  TavoGenProvider* context_;
  CombStorage<String>* collect_list_ = nullptr;
  const CssReferences* references_ = nullptr;
  uint32_t src_start_ = 0;
  uint32_t src_end_ = 0;
  bool has_src_ = false;
  bool has_font_family_ = false;
};
