#include "converter/css/CSSFontFace.h"

#include "SystemUnix/FileSystem.h"
#include "TavoFormat/BrevelUri.h"
#include "converter/css/CssReferences.h"
#include "converter/css/CssStrings.h"
#include "converter/css/CssText.h"
#include "converter/css/CssWorkText.h"
#include "converter/generator/TavoGenProvider.h"

using css_internal::char_at;
using css_internal::utf8;

namespace {

constexpr Error::EInfoCode kInfoBadUrl = 10006;
constexpr Error::EInfoCode kInfoEmptyFormat = 10007;
constexpr Error::EInfoCode kInfoLocalValues = 10008;
constexpr Error::EInfoCode kInfoBadSrc = 10009;
constexpr Error::EInfoCode kInfoResourceName = 10010;
constexpr Error::EWarningCode kWarnMissingFile = 14028;
constexpr Error::EWarningCode kWarnOutsideBook = 14211;

uint32_t skip_blanks_at(const String& s, uint32_t p) {
  uint32_t length;
  for (;;) {
    const uint32_t c = char_at(s, p, length);
    if (length == 0 || !css_internal::is_blank(c)) return p;
    p += length;
  }
}

bool looking_at(const String& s, uint32_t p, const char* ascii) {
  for (; *ascii != 0; ++ascii) {
    uint32_t length;
    const uint32_t c = char_at(s, p, length);
    if (length == 0 || c > 0x7F ||
        css_internal::ascii_lower(static_cast<char>(c)) != css_internal::ascii_lower(*ascii))
      return false;
    p += length;
  }
  return true;
}

}  // namespace

CSSFontFace::CSSFontFace(const String& base_path, TavoGenProvider* context)
    : base_path_(base_path), context_(context) {
  base_path_.select_all();
}

CSSFontFace::~CSSFontFace() = default;

void CSSFontFace::set_collect_list(CombStorage<String>* list) {
  if (list != nullptr) collect_list_ = list;
}

void CSSFontFace::report(int32_t code, const String& parameter, bool warning) {
  const uint32_t id = static_cast<uint32_t>(register_name(parameter, PERSIST_SHORT));
  if (warning)
    set_warning(code, id);
  else
    set_info(code, id);
}

void CSSFontFace::add_declaration(CssCursor& cursor, uint32_t property_start, uint32_t property_end,
                                  uint32_t value_start, uint32_t value_end, bool collect) {
  if (property_start >= property_end) return;
  const std::string property =
      std::string(css_internal::trim_blanks(utf8(cursor.text.slice(property_start, property_end))));
  if (css_internal::equals_nocase(property, "src")) {
    src_start_ = value_start;
    src_end_ = value_end;
    has_src_ = true;
  } else if (css_internal::equals_nocase(property, "font-family")) {
    has_font_family_ = true;
  } else {
    return;
  }
  if (!is_complete()) return;
  String src = cursor.text.slice(src_start_, src_end_);
  CombStorage<StringSelector> urls;
  if (!parse_src(src, urls)) return;
  if (collect) {
    collect_src_urls(src, urls);
    return;
  }
  int32_t change = 0;
  (void)rewrite_src_urls(cursor, src_start_, src, urls, change);  // no context: urls stay
  src_end_ = static_cast<uint32_t>(static_cast<int64_t>(src_end_) + change);
}

bool CSSFontFace::parse_src(String& src, CombStorage<StringSelector>& urls) {
  const uint32_t end = src.nb_bytes();
  uint32_t p = 0;
  uint32_t length;
  for (;;) {
    p = skip_blanks_at(src, p);
    if (p >= end) return true;
    StringSelector range;
    range.start = p;
    range.end = end;
    range.cursor = static_cast<int32_t>(p);
    if (looking_at(src, p, "url(")) {
      CombStorage<StringSelector> found;
      if (!f_css_read_function(src, range, String("url("), ')', found, 0) ||
          found.get_count() > 1) {
        report(kInfoBadUrl, base_path_, false);
        return false;
      }
      for (uint32_t i = 0; i < found.get_count(); ++i) urls.push(found[i]);
      p = skip_blanks_at(src, range.start);
      if (looking_at(src, p, "format(")) {
        range.cursor = static_cast<int32_t>(p);
        CombStorage<StringSelector> formats;
        if (!f_css_read_function(src, range, String("format("), ')', formats, ',') ||
            formats.get_count() == 0) {
          report(kInfoEmptyFormat, base_path_, false);
          return false;
        }
        p = range.start;
      }
    } else {
      CombStorage<StringSelector> names;
      if (!looking_at(src, p, "local(") ||
          !f_css_read_function(src, range, String("local("), ')', names, ',')) {
        report(kInfoBadSrc, base_path_, false);
        return false;
      }
      if (names.get_count() != 1) {
        report(kInfoLocalValues, base_path_, false);
        return false;
      }
      p = range.start;
    }
    p = skip_blanks_at(src, p);
    const uint32_t c = char_at(src, p, length);
    if (length == 0 || c == ';' || c == '}' || c == 0) return true;
    if (c == ',') p += length;
  }
}

bool CSSFontFace::rewrite_src_urls(CssCursor& cursor, uint32_t src_start, const String& src,
                                   CombStorage<StringSelector>& urls, int32_t& change) {
  change = 0;
  if (context_ == nullptr) return false;
  for (uint32_t k = urls.get_count(); k-- > 0;) {
    const StringSelector range = urls[k];
    String reference;
    bool well_formed = f_css_range_text(reference, src, range);
    uint16_t number = 0xFFFF;
    bool rejected = false;
    if (well_formed && !reference.is_empty()) {
      String path;
      uint32_t size = 0;
      const bool resolved = CssReferences::resolve(reference, base_path_, path);
      // A file outside the book is told from its status alone, never opened.
      if (resolved && (references_ == nullptr || !references_->allowed(path))) {
        report(f_is_nonempty_regular_file(path, size) ? kWarnOutsideBook : kWarnMissingFile,
               reference, true);
      } else if (!resolved || !f_get_file_size(path, size)) {
        report(kWarnMissingFile, reference, true);
      } else {
        number = context_->get_checked_media_index(path, String(), 0, rejected);
        if (number == 0xFFFF && !rejected) report(kInfoResourceName, path, false);
      }
    }
    String replacement;
    // A reference whose URI cannot be made (memory) stays as it is.
    if (number != 0xFFFF) {
      if (URIGenerator::generateEmbedURI(replacement, number) != 0) continue;
    } else {
      if (URIGenerator::generateURITemplate(replacement, BrevelURIFormat::URI_FLOW) != 0) continue;
      if (!rejected) report(kInfoBadUrl, base_path_, false);
    }
    int32_t delta = 0;
    if (cursor.replace(src_start + range.start, src_start + range.end, replacement, &delta))
      change += delta;
  }
  return true;
}

bool CSSFontFace::collect_src_urls(const String& src, CombStorage<StringSelector>& urls) {
  if (collect_list_ == nullptr) return false;
  for (uint32_t k = urls.get_count(); k-- > 0;) {
    String reference;
    if (f_css_range_text(reference, src, urls[k])) collect_list_->push(reference);
  }
  return collect_list_->get_count() != 0;
}
