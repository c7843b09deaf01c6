/*
 * Sets rendering settings from NAME=VALUE arguments and prints those that shape the layout. The
 * table kSettings drives the first part: applySetting finds the row by name, parses the value as
 * the row's kind asks, and calls the row's setter. printSettingNames walks the same table, so a
 * new row is at once accepted and listed. printLayoutRecord is separate and reads the settings
 * back through their getters.
 */
#include "SettingsArgs.h"

#include <strings.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace bookview {

namespace {

using VLX::Reader::IRenderingSettings;
using VLX::Reader::RenderingSettings;

// Selects the parser for a value in applySetting, and with it which argument of the setter carries
// the result.
enum class Kind { kInt, kFloat, kBool, kText, kColor };

// One row of the table. The setters share one signature so that they fit one function pointer
// type; each uses only the argument its kind fills (long for kInt and kBool, double for kFloat,
// text for kText, colour for kColor) and ignores the rest. A kind that does not match its setter
// would compile and pass on a zero or black.
struct SettingName {
  const char* name;
  Kind kind;
  void (*set)(RenderingSettings&, long, double, const char*, const VLX::Graphics::RGBColor&);
};

using R = RenderingSettings;
using C = const VLX::Graphics::RGBColor&;

// These macros build a row from a name and a setter. The lambdas must stay without captures, or
// they would not convert to the function pointer.
#define INT_SETTING(NAME, SETTER)                                                                 \
  {                                                                                               \
    NAME, Kind::kInt, [](R& s, long i, double, const char*, C) { s.SETTER(static_cast<int>(i)); } \
  }
#define FLOAT_SETTING(NAME, SETTER)                                                   \
  {                                                                                   \
    NAME, Kind::kFloat,                                                               \
        [](R& s, long, double f, const char*, C) { s.SETTER(static_cast<float>(f)); } \
  }
#define BOOL_SETTING(NAME, SETTER)                                                    \
  {                                                                                   \
    NAME, Kind::kBool, [](R& s, long i, double, const char*, C) { s.SETTER(i != 0); } \
  }
#define TEXT_SETTING(NAME, SETTER)                                               \
  {                                                                              \
    NAME, Kind::kText, [](R& s, long, double, const char* t, C) { s.SETTER(t); } \
  }
#define COLOR_SETTING(NAME, SETTER)                                               \
  {                                                                               \
    NAME, Kind::kColor, [](R& s, long, double, const char*, C c) { s.SETTER(c); } \
  }

// Names are compared without regard to case and the first match wins, so no two may differ in case
// alone. The order here is the order printSettingNames prints.
const SettingName kSettings[] = {
    {"textAlignment", Kind::kInt,
     [](R& s, long i, double, const char*, C) {
       // Enum settings are given by number and written out by hand, because INT_SETTING would pass
       // an int where the setter takes the enum.
       s.setTextAlignment(IRenderingSettings::ETextAlignment(static_cast<int>(i)));
     }},
    INT_SETTING("horizontalMargin", setHorizontalMargin),
    INT_SETTING("verticalMargin", setVerticalMargin),
    INT_SETTING("additionalLineSpacing", setAdditionalLineSpacing),
    FLOAT_SETTING("fontSize", setFontSize),
    FLOAT_SETTING("DPI", setDPI),
    TEXT_SETTING("defaultFontFace", setDefaultFontFace),
    TEXT_SETTING("defaultSansSerifFontFace", setDefaultSansSerifFontFace),
    TEXT_SETTING("defaultMonospaceFontFace", setDefaultMonospaceFontFace),
    TEXT_SETTING("defaultFallbackFontFace", setDefaultFallbackFontFace),
    COLOR_SETTING("textColor", setTextColor),
    COLOR_SETTING("backgroundColor", setBackgroundColor),
    COLOR_SETTING("linkColor", setLinkColor),
    INT_SETTING("width", setWidth),
    INT_SETTING("height", setHeight),
    INT_SETTING("columnCount", setColumnCount),
    INT_SETTING("spaceBetweenColumns", setSpaceBetweenColumns),
    INT_SETTING("audioControlMinHeight", setAudioControlMinHeight),
    INT_SETTING("audioControlMinWidth", setAudioControlMinWidth),
    INT_SETTING("videoControlMinHeight", setVideoControlMinHeight),
    INT_SETTING("videoControlMinWidth", setVideoControlMinWidth),
    BOOL_SETTING("audioCapability", setAudioCapability),
    BOOL_SETTING("videoCapability", setVideoCapability),
    {"subpixelRendering", Kind::kInt,
     [](R& s, long i, double, const char*, C) {
       s.setSubpixelRendering(IRenderingSettings::ESubpixelRendering(static_cast<int>(i)));
     }},
    FLOAT_SETTING("backingScaleFactor", setBackingScaleFactor),
    TEXT_SETTING("fontConfigurationFile", setFontConfigurationFile),
    TEXT_SETTING("fallbackFontConfigurationFile", setFallbackFontConfigurationFile),
    TEXT_SETTING("cachePath", setCachePath),
    INT_SETTING("maxNumCaches", setMaxNumCaches),
    {"colorMode", Kind::kInt,
     [](R& s, long i, double, const char*, C) {
       s.setColorMode(IRenderingSettings::EColorMode(static_cast<int>(i)));
     }},
    BOOL_SETTING("pageAlignmentEnforced", setPageAlignmentEnforced),
    BOOL_SETTING("HDContentPreferred", setHDContentPreferred),
};

// Accepts only a whole argument: "12px" stops at "p" and fails. The test of *text is needed for an
// empty value, where end already points at the terminator. The int range is checked because the
// setters cast down: 3000000000 fits a 64-bit long but is refused.
bool parseInt(const char* text, long& value) {
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an old value would look
  // like a failure.
  errno = 0;
  value = std::strtol(text, &end, 10);
  return *text && !*end && errno == 0 && value >= INT_MIN && value <= INT_MAX;
}

bool parseFloat(const char* text, double& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtod(text, &end);
  return *text && !*end && errno == 0;
}

// Takes exactly "#" and six digits, so the short form "#F80" is refused. "#FF8000" reads as
// 0xFF8000; the shifts and the casts, which keep the low eight bits, give 255, 128 and 0.
bool parseColor(const char* text, VLX::Graphics::RGBColor& color) {
  if (std::strlen(text) != 7 || text[0] != '#') return false;
  char* end = nullptr;
  const unsigned long rgb = std::strtoul(text + 1, &end, 16);
  if (*end) return false;
  color = VLX::Graphics::RGBColor(static_cast<unsigned char>(rgb >> 16),
                                  static_cast<unsigned char>(rgb >> 8),
                                  static_cast<unsigned char>(rgb));
  return true;
}

// Stands in for a null or empty text, so that the value column is never blank and "%s" never gets
// null.
const char* orNone(const char* text) {
  return text && *text ? text : "-";
}

}  // namespace

// On failure settings is left as it was and error says why; on success error is not touched.
bool applySetting(RenderingSettings& settings, const char* argument, std::string& error) {
  // Splits at the first "=", so a text value may contain more of them.
  const char* equals = std::strchr(argument, '=');
  if (!equals) {
    error = std::string("'") + argument + "' is not NAME=VALUE";
    return false;
  }
  const std::string name(argument, equals);
  const char* value = equals + 1;
  for (const SettingName& s : kSettings) {
    if (strcasecmp(name.c_str(), s.name) != 0) continue;
    long i = 0;
    double f = 0;
    VLX::Graphics::RGBColor color(0, 0, 0);
    bool ok = true;
    switch (s.kind) {
      case Kind::kInt:
        ok = parseInt(value, i);
        break;
      case Kind::kBool:
        // The comparison comes first because parseInt alone would also take "2" or "01".
        ok = (std::strcmp(value, "0") == 0 || std::strcmp(value, "1") == 0) && parseInt(value, i);
        break;
      case Kind::kFloat:
        ok = parseFloat(value, f);
        break;
      case Kind::kColor:
        ok = parseColor(value, color);
        break;
      // Any text is accepted, the empty one included.
      case Kind::kText:
        break;
    }
    if (!ok) {
      error = std::string("bad value for ") + s.name + ": '" + value + "'";
      return false;
    }
    // Passes all the arguments and lets the setter pick its own; the text is a pointer into
    // argument itself.
    s.set(settings, i, f, value, color);
    return true;
  }
  error = "unknown setting '" + name + "'";
  return false;
}

// Each name has a blank before it, so the list can follow a label on the same line.
void printSettingNames(FILE* out) {
  for (const SettingName& s : kSettings) std::fprintf(out, " %s", s.name);
  std::fprintf(out, "\n");
}

// Writes one "setting", name, value line each, separated by tabs, with the names spelled as in
// kSettings. Enums and the flag are printed as numbers, the form applySetting reads. Colours, DPI
// and the audio and video settings are not included, so settings that differ only there give the
// same record.
void printLayoutRecord(FILE* out, const IRenderingSettings& s) {
  std::fprintf(out, "setting\ttextAlignment\t%d\n", static_cast<int>(s.getTextAlignment()));
  std::fprintf(out, "setting\tpageAlignmentEnforced\t%d\n", s.isPageAlignmentEnforced() ? 1 : 0);
  std::fprintf(out, "setting\thorizontalMargin\t%d\n", s.getHorizontalMargin());
  std::fprintf(out, "setting\tverticalMargin\t%d\n", s.getVerticalMargin());
  std::fprintf(out, "setting\tadditionalLineSpacing\t%d\n", s.getAdditionalLineSpacing());
  // Nine significant digits are enough to get the same float back from the text.
  std::fprintf(out, "setting\tfontSize\t%.9g\n", static_cast<double>(s.getFontSize()));
  std::fprintf(out, "setting\tdefaultFontFace\t%s\n", orNone(s.getDefaultFontFace()));
  std::fprintf(out, "setting\tdefaultSansSerifFontFace\t%s\n",
               orNone(s.getDefaultSansSerifFontFace()));
  std::fprintf(out, "setting\tdefaultMonospaceFontFace\t%s\n",
               orNone(s.getDefaultMonospaceFontFace()));
  std::fprintf(out, "setting\tdefaultFallbackFontFace\t%s\n",
               orNone(s.getDefaultFallbackFontFace()));
  std::fprintf(out, "setting\twidth\t%d\n", s.getWidth());
  std::fprintf(out, "setting\theight\t%d\n", s.getHeight());
  std::fprintf(out, "setting\tcolumnCount\t%d\n", s.getColumnCount());
  std::fprintf(out, "setting\tspaceBetweenColumns\t%d\n", s.getSpaceBetweenColumns());
}

}  // namespace bookview
