#include "platform/webengine/FontCache.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/fonts/WebFont.h"
#include "platform/webengine/FontsetHolds.h"
#include "platform/webengine/Settings.h"

namespace WebCore {

namespace {

// A family name as the cache keeps it: CSS family names match in any case.
std::string familyKey(std::u16string_view family) {
  return toUTF8(asciiLower(family));
}

// The temporary font files, removed when the process ends normally even if
// the cache lives on.
void removeAtExit(const std::string& path) {
  static std::vector<std::string>* files = nullptr;
  if (!files) {
    files = new std::vector<std::string>;
    std::atexit([] {
      for (const std::string& file : *files) unlink(file.c_str());
    });
  }
  files->push_back(path);
}

// The font map of every cache of the process, made with the first and never
// released: Pango runs fontconfig work for a map on threads of its own, and
// a map released while that work was under way had it read freed memory.
PangoFontMap* processFontMap() {
  static PangoFontMap* const map = createFontMapHoldingFontsets();
  return map;
}

// Families made to the same metrics, which stand in for each other: a page
// that names one that is not installed is drawn in another of its group
// that the font configuration gives for the name, as in browsers; text set
// for one keeps its lines in the other.
constexpr const char* kMetricCompatibleFamilies[][3] = {
    {"arial", "liberation sans", "arimo"},
    {"times new roman", "liberation serif", "tinos"},
    {"courier new", "liberation mono", "cousine"},
    {"calibri", "carlito", nullptr},
    {"cambria", "caladea", nullptr},
    {"ms mincho", "ＭＳ 明朝", "ipamincho"},
    {"ms pmincho", "ＭＳ Ｐ明朝", "ipapmincho"},
    {"ms gothic", "ＭＳ ゴシック", "ipagothic"},
    {"ms pgothic", "ＭＳ Ｐゴシック", "ipapgothic"},
};

// The group of a family name (lower case), -1 for none.
int metricGroup(const std::string& lowered) {
  for (size_t g = 0; g < std::size(kMetricCompatibleFamilies); ++g)
    for (const char* name : kMetricCompatibleFamilies[g])
      if (name && lowered == name) return static_cast<int>(g);
  return -1;
}

std::vector<std::string> familiesOf(FcPattern* pattern) {
  std::vector<std::string> families;
  FcChar8* value = nullptr;
  for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &value) == FcResultMatch; ++i)
    families.push_back(familyKey(fromUTF8(reinterpret_cast<const char*>(value))));
  return families;
}

// A family name in a weight and style as the font configuration asks for
// it (with its substitutions) and the face it matches best (null for none).
struct FamilyMatch {
  FcPattern* asked = nullptr;
  FcPattern* match = nullptr;
  FamilyMatch(const std::string& family, int weight, bool italic) : asked(FcPatternCreate()) {
    if (!asked) return;
    FcPatternAddString(asked, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(asked, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(asked, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, asked, FcMatchPattern);
    FcDefaultSubstitute(asked);
    FcResult result = FcResultNoMatch;
    match = FcFontMatch(nullptr, asked, &result);
  }
  ~FamilyMatch() {
    if (match) FcPatternDestroy(match);
    if (asked) FcPatternDestroy(asked);
  }
  FamilyMatch(const FamilyMatch&) = delete;
  FamilyMatch& operator=(const FamilyMatch&) = delete;
  // The matched face's family, or otherwise.
  std::string matchedFamily(const std::string& otherwise) const {
    FcChar8* first = nullptr;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &first) == FcResultMatch)
      return reinterpret_cast<const char*>(first);
    return otherwise;
  }
};

// The family that draws a family name in a weight and style: the name
// itself when the font configuration knows it (installed, or another family
// it puts first for it), else the face it falls back to when that face is of
// the name's metric group (group), else the name (which then draws nothing).
std::string resolveFamilyName(const std::string& family, int group, int weight, bool italic) {
  const FamilyMatch found(family, weight, italic);
  if (!found.match) return family;
  const std::vector<std::string> asked = familiesOf(found.asked), got = familiesOf(found.match);
  const bool known = std::any_of(got.begin(), got.end(), [&](const std::string& name) {
    return std::find(asked.begin(), asked.end(), name) != asked.end();
  });
  if (known || got.empty() || metricGroup(got.front()) != group) return family;
  return found.matchedFamily(family);
}

}  // namespace

FontCache*& FontCache::instance() {
  static FontCache* cache = nullptr;  // lives as long as the process
  return cache;
}

FontCache& FontCache::singleton() {
  FontCache*& cache = instance();
  if (!cache) cache = new FontCache;
  return *cache;
}

void FontCache::release() {
  FontCache*& cache = instance();
  delete cache;
  cache = nullptr;
}

FontCache::FontCache() {
  changed();
  fontMap_ = processFontMap();
  context_ = pango_font_map_create_context(fontMap_);
  pango_cairo_context_set_resolution(context_, 96);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(context_, options);
  cairo_font_options_destroy(options);
  pango_context_set_round_glyph_positions(context_, FALSE);
}

namespace {

// Clears the map's caches (the fontsets it handed out are held until the
// work Pango's threads do for them is done: FontsetHolds.h).
void clearFontMapCaches(PangoFontMap* map, bool configChanged) {
  if (!PANGO_IS_FC_FONT_MAP(map)) return;
  if (configChanged)
    pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(map));
  else
    pango_fc_font_map_cache_clear(PANGO_FC_FONT_MAP(map));
}

}  // namespace

FontCache::~FontCache() {
  data_.clear();
  // The next cache starts afresh on the same map.
  clearFontMapCaches(fontMap_, false);
  g_object_unref(context_);
  for (const std::string& file : faceFiles_) unlink(file.c_str());
}

SimpleFontData* FontCache::fontData(PangoFont* font, float size, bool vertical, bool custom) {
  const auto key = std::make_tuple(font, static_cast<int>(std::lround(size * 64)), vertical);
  auto it = data_.find(key);
  if (it != data_.end()) return it->second.get();
  auto data = std::make_unique<SimpleFontData>(FontPlatformData(font, size, vertical, custom));
  SimpleFontData* result = data.get();
  data_.emplace(key, std::move(data));
  return result;
}

void FontCache::changed() {
  static unsigned last = 0;  // the engine's thread only
  state_ = ++last;
}

void FontCache::setSettings(const Settings& settings) {
  if (standard_ == settings.standardFontFamily() && sansSerif_ == settings.sansSerifFontFamily() &&
      fixed_ == settings.fixedFontFamily())
    return;
  standard_ = settings.standardFontFamily();
  sansSerif_ = settings.sansSerifFontFamily();
  fixed_ = settings.fixedFontFamily();
  changed();
}

void FontCache::setDefaultFallbackFontFace(const std::string& family) {
  if (fallback_ == family) return;
  fallback_ = family;
  changed();
}

std::string FontCache::familyFor(std::u16string_view family, bool generic, int weight,
                                 bool italic) const {
  if (generic) {
    if (family == u"serif" && !standard_.empty()) return standard_;
    if (family == u"sans-serif" && !sansSerif_.empty()) return sansSerif_;
    if (family == u"monospace" && !fixed_.empty()) return fixed_;
    // Without a setting, the face the font configuration gives first for
    // the generic name: the faces it ranks after that one stand behind the
    // system's fallback, as in browsers (a symbol the serif face lacks came
    // from the Japanese face the serif alias lists second, not from the
    // sans-serif face).
    const std::string name =
        family == u"cursive" || family == u"fantasy" ? "serif" : toUTF8(family);
    auto key = std::tuple(name, -1, false);
    auto known = resolved_.find(key);
    if (known == resolved_.end())
      known = resolved_.emplace(key, FamilyMatch(name, 400, false).matchedFamily(name)).first;
    return known->second;
  }
  std::string name = toUTF8(family);
  // Only names of the metric groups may resolve to another family (and are
  // kept, a bounded number of them).
  const int group = metricGroup(familyKey(family));
  if (group < 0) return name;
  auto key = std::tuple(name, weight, italic);
  auto known = resolved_.find(key);
  if (known == resolved_.end())
    known = resolved_.emplace(key, resolveFamilyName(name, group, weight, italic)).first;
  return known->second;
}

bool FontCache::registerFontFile(const std::string& path) {
  const bool added =
      FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path.c_str())) == FcTrue;
  if (added) invalidate();
  return added;
}

void FontCache::addCustomFamily(const String& family) {
  if (custom_.insert(familyKey(family)).second) changed();
}

bool FontCache::isCustomFamily(const std::string& family) const {
  return custom_.count(familyKey(fromUTF8(family))) != 0;
}

void FontCache::declareFace(const std::string& key, const String& family,
                            const FontFaceTraits& traits, const std::string& fcFamily) {
  auto [at, added] = declaredByKey_.emplace(key, declared_.size());
  if (added) {
    declared_.push_back({familyKey(family), traits, fcFamily});
  } else {
    DeclaredFace& face = declared_[at->second];
    if (face.traits == traits && face.fcFamily == fcFamily) return;
    face.traits = traits;
    face.fcFamily = fcFamily;
  }
  // A family's faces changed: fonts resolve again.
  invalidate();
}

void FontCache::declareFailedFace(const std::string& key, const String& family,
                                  const FontFaceTraits& traits) {
  auto known = declaredByKey_.find(key);
  // A face that loaded once keeps drawing.
  if (known != declaredByKey_.end() && !declared_[known->second].fcFamily.empty()) return;
  declareFace(key, family, traits, "");
}

std::optional<std::vector<FontCache::FaceChoice>> FontCache::customFaces(std::u16string_view family,
                                                                         int weight, bool italic,
                                                                         float stretch) const {
  if (declared_.empty()) return std::nullopt;
  const std::string name = familyKey(family);
  std::vector<const DeclaredFace*> faces;
  std::vector<const FontFaceTraits*> traits;
  for (const DeclaredFace& face : declared_)
    if (face.family == name) faces.push_back(&face), traits.push_back(&face.traits);
  if (faces.empty()) return std::nullopt;
  std::vector<FaceChoice> chosen;
  for (size_t i : matchFontFaces(traits, weight, italic, stretch))
    if (!faces[i]->fcFamily.empty())
      chosen.push_back({faces[i]->fcFamily, faces[i]->traits.covers(' ')});
  return chosen;
}

bool FontCache::addCustomFace(const std::string& key, const String& family,
                              const std::string& bytes, const FontFaceTraits& traits) {
  if (faceKeys_.count(key)) return !badFaceKeys_.count(key);
  faceKeys_.insert(key);
  // Every way out below but the last is a failure.
  badFaceKeys_.insert(key);
  if (bytes.empty() || bytes.size() > (64u << 20)) return false;
  // HarfBuzz shapes only plain OpenType: a WOFF or WOFF2 face goes to the
  // font configuration unpacked, or not at all.
  std::string unpacked;
  if (platform::is_web_font(bytes) && !platform::unpack_web_font(bytes, unpacked)) return false;
  const std::string& font = unpacked.empty() ? bytes : unpacked;
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir && *dir ? dir : "/tmp") + "/engine-font-XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd < 0) return false;
  bool written = true;
  for (size_t at = 0; at < font.size() && written;) {
    const ssize_t n = write(fd, font.data() + at, font.size() - at);
    written = n > 0;
    if (written) at += static_cast<size_t>(n);
  }
  close(fd);
  int count = 0;
  FcPattern* pattern =
      written ? FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.c_str()), 0, nullptr, &count)
              : nullptr;
  if (!pattern) {
    unlink(path.c_str());
    return false;
  }
  faceFiles_.push_back(path);
  removeAtExit(path);
  // The face answers to a family of its own (unique in the process, whose
  // font configuration outlives a cache), which the rule's family resolves
  // to where CSS font matching chooses the face, then to the rule's family
  // for other readers of the font configuration (SVG text); it covers only
  // the characters of the rule's unicode ranges. It keeps the rule's weight
  // and slant, or its file's where that is bolder or slanted, so that it is
  // not emboldened or slanted for a style that it draws itself (a bold file
  // under a rule of normal weight, for bold text), as browsers draw it.
  static unsigned faces = 0;  // the engine's thread only
  const std::string name = "webengine face " + std::to_string(++faces);
  const std::string ruleFamily = toUTF8(family);
  FcPatternDel(pattern, FC_FAMILY);
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(ruleFamily.c_str()));
  int fileWeight = FC_WEIGHT_REGULAR, fileSlant = FC_SLANT_ROMAN;
  FcPatternGetInteger(pattern, FC_WEIGHT, 0, &fileWeight);
  FcPatternGetInteger(pattern, FC_SLANT, 0, &fileSlant);
  FcPatternDel(pattern, FC_WEIGHT);
  FcPatternAddInteger(pattern, FC_WEIGHT,
                      std::max(FcWeightFromOpenType(traits.weightMax), fileWeight));
  FcPatternDel(pattern, FC_SLANT);
  FcPatternAddInteger(pattern, FC_SLANT, traits.italic ? FC_SLANT_ITALIC : fileSlant);
  FcCharSet* own = nullptr;
  if (!traits.ranges.empty() &&
      FcPatternGetCharSet(pattern, FC_CHARSET, 0, &own) == FcResultMatch) {
    if (FcCharSet* limited = FcCharSetCreate()) {
      FcChar32 map[FC_CHARSET_MAP_SIZE], next = 0;
      for (FcChar32 base = FcCharSetFirstPage(own, map, &next); base != FC_CHARSET_DONE;
           base = FcCharSetNextPage(own, map, &next))
        for (unsigned word = 0; word < FC_CHARSET_MAP_SIZE; ++word)
          for (unsigned bit = 0; bit < 32; ++bit)
            if (map[word] & (1u << bit) && traits.covers(base + word * 32 + bit))
              FcCharSetAddChar(limited, base + word * 32 + bit);
      FcPatternDel(pattern, FC_CHARSET);
      FcPatternAddCharSet(pattern, FC_CHARSET, limited);
      FcCharSetDestroy(limited);
    }
  }
  FcFontSet* set = FcConfigGetFonts(nullptr, FcSetApplication);
  if (!set) {
    // The application set exists once a first file was added to it.
    FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path.c_str()));
    set = FcConfigGetFonts(nullptr, FcSetApplication);
  }
  if (!set || !FcFontSetAdd(set, pattern)) {
    FcPatternDestroy(pattern);
    return false;
  }
  addCustomFamily(family);
  badFaceKeys_.erase(key);
  declareFace(key, family, traits, name);
  return true;
}

void FontCache::invalidate() {
  data_.clear();
  resolved_.clear();
  clearFontMapCaches(fontMap_, true);
  ++generation_;
  changed();
}

}  // namespace WebCore
