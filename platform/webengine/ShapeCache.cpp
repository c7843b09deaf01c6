/*
 * Stores shaping results in a hash map and hands them back while the conditions they were made
 * under still hold. A Scope puts one cache in a thread-local pointer, through which active() finds
 * it. Both find and add compare the fonts, hook and language options with the recorded ones before
 * touching the map. Lookups use a Probe that only views its text; owned copies are made when an
 * entry is added.
 */
#include "platform/webengine/ShapeCache.h"

#include <string_view>

#include "platform/webengine/FontCache.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/WebKitExtension.h"

namespace WebCore {

namespace {

thread_local ShapeCache* activeCache = nullptr;

size_t mix(size_t seed, size_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

}  // namespace

// Scopes may nest, and must end in the reverse order of their creation for the right cache to come
// back.
ShapeCache::Scope::Scope(ShapeCache& cache) : previous_(activeCache) {
  activeCache = &cache;
}

ShapeCache::Scope::~Scope() {
  activeCache = previous_;
}

ShapeCache* ShapeCache::active() {
  return activeCache;
}

// Every field hashed here must also take part in same(), or equal keys could land in different
// buckets. A compared field left out of the hash costs only collisions.
size_t ShapeCache::KeyHash::operator()(const Probe& probe) const {
  size_t h = std::hash<std::u16string_view>()(probe.text);
  if (!probe.bidi.empty()) h = mix(h, std::hash<std::u16string_view>()(probe.bidi));
  h = mix(h, probe.from);
  h = mix(h, probe.to);
  h = mix(h, std::hash<float>()(probe.description.size));
  h = mix(h, static_cast<size_t>(probe.description.weight));
  h = mix(h, (probe.rtl ? 1u : 0u) | (probe.description.italic ? 2u : 0u) |
                 (probe.description.vertical ? 4u : 0u) | (probe.description.smallCaps ? 8u : 0u));
  return mix(h, std::hash<const void*>()(probe.options));
}

// The options are compared by address, not by content.
bool ShapeCache::KeyEqual::same(const Probe& a, const Probe& b) {
  return a.from == b.from && a.to == b.to && a.rtl == b.rtl && a.options == b.options &&
         a.text == b.text && a.bidi == b.bidi && a.description == b.description;
}

void ShapeCache::checkConditions() {
  const unsigned fonts = FontCache::singleton().state();
  const FontHelper* hook = staticFontHelper();
  if (fonts == fontState_ && hook == hook_ && Frame::languageOptions == published_) return;
  clear();
  fontState_ = fonts;
  hook_ = hook;
  published_ = Frame::languageOptions;
}

// The pointer returned stays valid as entries are added, but dies when the map is emptied, which a
// later find or add can do.
const ShapedText* ShapeCache::find(const Font& font, std::u16string_view text, unsigned from,
                                   unsigned to, bool rtl, const LanguageOptions* options,
                                   std::u16string_view bidi) {
  checkConditions();
  auto found = entries_.find(Probe{font.fontDescription(), text, from, to, rtl, options, bidi});
  return found == entries_.end() ? nullptr : &found->second;
}

void ShapeCache::add(const Font& font, std::u16string_view text, unsigned from, unsigned to,
                     bool rtl, const LanguageOptions* options, const ShapedText& shaped,
                     std::u16string_view bidi) {
  checkConditions();
  // The entry, its text and result, the family names, and an allocation's
  // overhead for each of its parts.
  const FontDescription& description = font.fontDescription();
  const size_t bytes = sizeof(Key) + sizeof(ShapedText) + 32 +
                       (text.size() + bidi.size()) * sizeof(char16_t) +
                       shaped.advances.size() * (sizeof(float) + sizeof(void*) + 2) +
                       description.families.size() * (sizeof(FontFamilyName) + 16) + 6 * 16;
  // Tested before the clear below, so one oversized result doesn't empty the cache for nothing.
  if (bytes > kMaxBytes) return;
  if (bytes_ + bytes > kMaxBytes) clear();
  Key key{description, std::u16string(text), from, to, rtl, options, std::u16string(bidi)};
  // If the key is already there, the first result stays and nothing is added to the count.
  if (entries_.emplace(std::move(key), shaped).second) bytes_ += bytes;
}

void ShapeCache::clear() {
  entries_.clear();
  bytes_ = 0;
}

}  // namespace WebCore
