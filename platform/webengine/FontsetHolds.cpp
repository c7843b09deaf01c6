#include "platform/webengine/FontsetHolds.h"

#include <pango/pangocairo.h>

#include <chrono>
#include <deque>
#include <mutex>
#include <unordered_set>

namespace WebCore {

namespace {

// A fontset is held at least this long after it was handed out, and
// until its fonts are sorted; at most this many are held at once (past it
// the oldest is let go once sorted, whatever its age).
constexpr std::chrono::seconds kFontsetHold{2};
constexpr size_t kMaxHeldFontsets = 4096;

using LoadFontset = PangoFontset* (*)(PangoFontMap*, PangoContext*, const PangoFontDescription*,
                                      PangoLanguage*);
LoadFontset parentLoadFontset = nullptr;

struct HeldFontset {
  PangoFontset* fontset;
  std::chrono::steady_clock::time_point since;
};

class FontsetHolds {
 public:
  void hold(PangoFontset* fontset) {
    std::lock_guard<std::mutex> guard(lock_);
    const auto now = std::chrono::steady_clock::now();
    if (held_.insert(fontset).second) {
      g_object_ref(fontset);
      order_.push_back({fontset, now});
    }
    while (!order_.empty() &&
           (now - order_.front().since > kFontsetHold || order_.size() > kMaxHeldFontsets)) {
      PangoFontset* old = order_.front().fontset;
      order_.pop_front();
      held_.erase(old);
      waitForSort(old);
      g_object_unref(old);
    }
  }

 private:
  // The first font waits for the match, the second for the sort.
  static void waitForSort(PangoFontset* fontset) {
    int fonts = 0;
    pango_fontset_foreach(
        fontset,
        [](PangoFontset*, PangoFont*, gpointer count) -> gboolean {
          return ++*static_cast<int*>(count) >= 2;
        },
        &fonts);
  }

  std::mutex lock_;
  std::deque<HeldFontset> order_;
  std::unordered_set<PangoFontset*> held_;
};

// Never destroyed: threads may still be at work when the process ends.
FontsetHolds& holds() {
  static FontsetHolds* const instance = new FontsetHolds;
  return *instance;
}

PangoFontset* loadHeldFontset(PangoFontMap* map, PangoContext* context,
                              const PangoFontDescription* description, PangoLanguage* language) {
  PangoFontset* fontset = parentLoadFontset(map, context, description, language);
  if (fontset) holds().hold(fontset);
  return fontset;
}

GType holdingFontMapType() {
  static const GType type = [] {
    const GType parent = g_type_from_name("PangoCairoFcFontMap");
    GTypeQuery query{};
    if (parent) g_type_query(parent, &query);
    if (!query.type || G_TYPE_IS_FINAL(parent)) return G_TYPE_INVALID;
    return g_type_register_static_simple(
        parent, "WebCoreFontsetHoldingFontMap", query.class_size,
        [](gpointer klass, gpointer) {
          auto* map = PANGO_FONT_MAP_CLASS(klass);
          parentLoadFontset = map->load_fontset;
          map->load_fontset = loadHeldFontset;
        },
        query.instance_size, nullptr, static_cast<GTypeFlags>(0));
  }();
  return type;
}

}  // namespace

PangoFontMap* createFontMapHoldingFontsets() {
  // The type is registered once the first plain map has made Pango
  // register its own.
  PangoFontMap* plain = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  if (!plain) return pango_cairo_font_map_new();
  const GType type = holdingFontMapType();
  if (type == G_TYPE_INVALID) return plain;
  // The class is made (and takes its parent's loading) on first use.
  gpointer klass = g_type_class_ref(type);
  if (!parentLoadFontset) {
    g_type_class_unref(klass);
    return plain;
  }
  g_object_unref(plain);
  PangoFontMap* map = PANGO_FONT_MAP(g_object_new(type, nullptr));
  g_type_class_unref(klass);
  return map;
}

}  // namespace WebCore
