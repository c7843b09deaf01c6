// The desktop font registry: for each face slot, the face name and the
// installed faces of its four variations (regular, bold, italic, bold
// italic), fonts handed out for a request of slot, style and size, and the
// means to put another installed family into a slot.
//
// The constructor sets up four slots: 0 and 1 a serif face ("Georgia"), 2
// the fixed-width face ("Courier"), 3 a sans-serif face ("Arial"). Names
// are kept as given; a name that no installed face carries gives no font.
//
// Ownership: the registry owns both tables and every name in them; fonts
// and names handed out belong to the caller.
//
// Failure: a slot that does not exist or holds no name falls back to
// "Georgia"; an unknown family makes setFont and isFontAvailable false
// and leaves the slot as it was; memory exhaustion makes add_font and
// setFont false (no slot added or changed).
//
// Thread safety: none; a registry is used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>

#include "Foundation/CombStorage.h"
#include "SystemLinux/FontRegistryBase.h"
#include "Unicode/String.h"
#include "platform/fonts/Font.h"

// A font request.
struct SFontContext {
  static constexpr uint8_t kBold = 1;
  static constexpr uint8_t kItalic = 2;

  int8_t size = 0;    // points
  uint8_t style = 0;  // kBold | kItalic
  uint8_t face = 0;   // face slot
};

class FontRegistry : public FontRegistryBase {
 public:
  // The names of the faces of a slot's variations, UTF-8, in the order
  // regular, bold, italic, bold italic.
  struct FontNames {
    String name[4];
  };

  // The fixed-width slot, whose sizes are adjusted (see get_font).
  static constexpr uint8_t kFixedWidthSlot = 2;

  FontRegistry();
  ~FontRegistry() override;

  // Appends a slot with this face name and these variation names (all
  // UTF-8, none null). False when memory runs out (nothing appended).
  [[nodiscard]] bool add_font(const char* face, const char* regular, const char* bold,
                              const char* italic, const char* bold_italic);
  // Appends the "Georgia" slot.
  [[nodiscard]] bool add_default_font();
  uint32_t get_font_count() const { return names_.get_count(); }

  // The variation name for the request: bold italic, italic, bold or
  // regular by its style; "Georgia" when the slot does not exist or holds
  // no name.
  String get_font_Name(const SFontContext& request) const;
  // The installed face of that name at the request's size; null when none
  // carries the name or the size is not positive. In the fixed-width slot
  // the size is adjusted so that a space is a whole number of points wide.
  std::unique_ptr<platform::Font> get_font(const SFontContext& request) const;

  // The names of the installed face called family (at 16 points) and of its
  // bold, italic and bold italic conversions; a conversion the family lacks
  // gives the face itself (bold italic: the bold conversion). False, out
  // untouched, when no installed face carries the name.
  static bool findVariations(const char* family, FontNames& out);
  static bool isFontAvailable(const char* family);
  // Puts the installed family into the slot (slots between the last one
  // and this are added empty). False when the family is unknown or memory
  // runs out; the slot is then unchanged.
  [[nodiscard]] bool setFont(uint8_t slot, const char* family);
  bool setFallbackFont(const char*) { return true; }
  static const char* getDefaultFontName() { return "Georgia"; }

 private:
  // The slot's face name and variation names were all stored whole.
  bool slot_is_ok(uint32_t slot) const;

  // Variation table, teeth of 16; same count as the description table.
  CombStorage<FontNames> names_;
};
