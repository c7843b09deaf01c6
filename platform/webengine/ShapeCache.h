// Shaped texts a document's layouts reuse. A document is laid out again
// whole after any change to its tree (a reader changes it several times on
// every load: its settings, its alignment rules, its pagination), and a
// block's content-sized widths shape the texts its lines shape again; the
// shaper (Pango's itemisation, HarfBuzz, the font hook) is the largest part
// of a layout.
//
// A result is reused for the same font description, text with the context
// it was shaped in, range, direction and language options, and only while
// what else it depends on is as it was: the fonts (FontCache::state()),
// the font hook and the language options published for the hooks. Any
// change empties the cache; so does passing kMaxBytes, which bounds its
// memory (a chapter of text keeps about 2 megabytes, a table of 9,000
// cells 13).
//
// Ownership: a Document owns its cache; layouts use it through Scope.
// Threads: the engine's thread only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/webengine/Font.h"
#include "platform/webengine/TextShaper.h"

class LanguageOptions;

namespace WebCore {

class FontHelper;

class ShapeCache {
 public:
  // The memory the entries may take (as estimated) before the cache starts
  // afresh.
  static constexpr size_t kMaxBytes = size_t{16} << 20;

  ShapeCache() = default;
  ShapeCache(const ShapeCache&) = delete;
  ShapeCache& operator=(const ShapeCache&) = delete;

  // Makes cache the one shapeText uses on this thread while it lives (the
  // one before it again after), for one layout of its document.
  class Scope {
   public:
    explicit Scope(ShapeCache& cache);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    ShapeCache* previous_;
  };
  // The cache of the layout under way, or null.
  static ShapeCache* active();

  // The units [from, to) of text (the paragraph with its context) shaped
  // in font, as made before under the same conditions, or null. (bidi
  // spells out what the paragraph's bidi controls change in shaping it.)
  const ShapedText* find(const Font& font, std::u16string_view text, unsigned from, unsigned to,
                         bool rtl, const LanguageOptions* options, std::u16string_view bidi = {});
  // Keeps what shaping the same arguments gave.
  void add(const Font& font, std::u16string_view text, unsigned from, unsigned to, bool rtl,
           const LanguageOptions* options, const ShapedText& shaped, std::u16string_view bidi = {});
  void clear();
  bool empty() const { return entries_.empty(); }
  // The memory the entries take, as estimated against kMaxBytes.
  size_t bytes() const { return bytes_; }

 private:
  // What a lookup names; a kept entry owns copies of the description and
  // the text.
  struct Probe {
    const FontDescription& description;
    std::u16string_view text;
    unsigned from, to;
    bool rtl;
    const LanguageOptions* options;
    std::u16string_view bidi;
  };
  struct Key {
    FontDescription description;
    std::u16string text;
    unsigned from = 0, to = 0;
    bool rtl = false;
    const LanguageOptions* options = nullptr;
    std::u16string bidi;
    Probe probe() const { return {description, text, from, to, rtl, options, bidi}; }
  };
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(const Probe& probe) const;
    size_t operator()(const Key& key) const { return (*this)(key.probe()); }
  };
  struct KeyEqual {
    using is_transparent = void;
    static bool same(const Probe& a, const Probe& b);
    bool operator()(const Key& a, const Key& b) const { return same(a.probe(), b.probe()); }
    bool operator()(const Probe& a, const Key& b) const { return same(a, b.probe()); }
    bool operator()(const Key& a, const Probe& b) const { return same(a.probe(), b); }
  };
  // Empties the cache when the fonts, the font hook or the published
  // language options changed since its entries were made.
  void checkConditions();

  std::unordered_map<Key, ShapedText, KeyHash, KeyEqual> entries_;
  size_t bytes_ = 0;
  unsigned fontState_ = 0;
  const FontHelper* hook_ = nullptr;
  const LanguageOptions* published_ = nullptr;
};

}  // namespace WebCore
