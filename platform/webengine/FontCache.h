// Where fonts come from: one Pango font map over fontconfig for the
// process, the families the settings name for the generic families, the
// faces of the documents' @font-face rules (marked custom), the fonts the
// framework registers, and the SimpleFontData of every font used.
//
// Ownership: the cache owns every SimpleFontData it hands out; invalidate
// drops them all (and every Font made before must be made again). Threads:
// the engine's thread only.
#pragma once

#include <pango/pango.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/webengine/EngineString.h"
#include "platform/webengine/FontFaceMatching.h"
#include "platform/webengine/SimpleFontData.h"

namespace WebCore {

class Settings;

class FontCache {
 public:
  static FontCache& singleton();
  // Drops the cache and every font it holds (at the end of a process that
  // checks for leaks); the next singleton() starts afresh. Fontconfig keeps
  // its own process-wide state, and the Pango font map, whose caches are
  // cleared, lives as long as the process.
  static void release();
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  // The context every layout shapes in: 96 pixels per inch, greyscale
  // antialiasing, no hinting, fractional advances.
  PangoContext* context() const { return context_; }
  PangoFontMap* fontMap() const { return fontMap_; }

  // The font data of a platform font (made once per font and size).
  SimpleFontData* fontData(PangoFont* font, float size, bool vertical, bool custom);

  // The family names the settings give the generic families ("serif" is
  // the standard family); an empty setting keeps fontconfig's choice.
  void setSettings(const Settings& settings);
  // The fontconfig family for a CSS family name (generic or not); a family
  // that is not installed may stand, in that weight and style, for one of
  // the same metrics.
  std::string familyFor(std::u16string_view family, bool generic, int weight = 400,
                        bool italic = false) const;

  // Adds a font file the framework ships to the fonts fontconfig offers;
  // false when fontconfig refuses it.
  bool registerFontFile(const std::string& path);
  // A family an @font-face rule declared: its faces count as custom
  // (downloaded) fonts, which the hooks treat apart.
  void addCustomFamily(const String& family);
  bool isCustomFamily(const std::string& family) const;
  // Offers the face of an @font-face rule (the font file's bytes, as the
  // resource hook delivered them) under the rule's family and traits;
  // fontconfig reads it from a private temporary file that lives as long as
  // the cache, under a family of its own that customFaces gives where CSS
  // font matching chooses the face. The same source and rule (key) is
  // added once; false when the bytes are not a font.
  bool addCustomFace(const std::string& key, const String& family, const std::string& bytes,
                     const FontFaceTraits& traits);
  // Records a face that an @font-face rule declares and that failed (its
  // file missing, or no font): CSS font matching chooses among all the
  // faces declared for a family, the failed ones too.
  void declareFailedFace(const std::string& key, const String& family,
                         const FontFaceTraits& traits);
  // The faces that draw a family in a weight, slant and width (a
  // font-stretch percentage), as CSS font matching chooses them among those
  // its rules declared: their fontconfig families in the order tried, and
  // whether each may draw a space (a face whose unicode ranges leave it out
  // is never a style's primary font, the font whose metrics the boxes
  // take). Empty when the chosen faces failed: the family then draws
  // nothing in that style, and the next family of the list takes its
  // place, as in browsers; nullopt for a family no rule declares.
  struct FaceChoice {
    std::string fcFamily;
    bool drawsSpace = true;
  };
  std::optional<std::vector<FaceChoice>> customFaces(std::u16string_view family, int weight,
                                                     bool italic, float stretch) const;
  // The family tried after a style's own families.
  void setDefaultFallbackFontFace(const std::string& family);
  const std::string& defaultFallbackFontFace() const { return fallback_; }

  // Forgets every font data (fonts changed); generation() moves.
  void invalidate();
  unsigned generation() const { return generation_; }
  // Moves whenever anything that decides how a text is drawn changes (the
  // generic families, custom families and faces, the fallback, the fonts);
  // never the same for two caches of a process.
  unsigned state() const { return state_; }

 private:
  FontCache();
  ~FontCache();
  static FontCache*& instance();

  PangoFontMap* fontMap_ = nullptr;
  PangoContext* context_ = nullptr;
  std::map<std::tuple<PangoFont*, int, bool>, std::unique_ptr<SimpleFontData>> data_;
  std::string standard_, sansSerif_, fixed_, fallback_;
  // What familyFor gave the names of the metric groups, by weight and style.
  mutable std::map<std::tuple<std::string, int, bool>, std::string> resolved_;
  std::set<std::string> custom_;
  std::set<std::string> faceKeys_;
  std::set<std::string> badFaceKeys_;  // of faces whose bytes are no font
  struct DeclaredFace {
    std::string family;  // lower case
    FontFaceTraits traits;
    std::string fcFamily;  // empty for a face that failed
  };
  // In the order first declared.
  std::vector<DeclaredFace> declared_;
  std::map<std::string, size_t> declaredByKey_;
  std::vector<std::string> faceFiles_;  // removed with the cache
  unsigned generation_ = 1;
  unsigned state_;
  void changed();
  // Records the face of a rule under key (fcFamily empty: failed); fonts
  // resolve again when it changes what was recorded.
  void declareFace(const std::string& key, const String& family, const FontFaceTraits& traits,
                   const std::string& fcFamily);
};

}  // namespace WebCore
