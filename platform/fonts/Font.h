// Installed font faces by name and point size, their bold and italic
// variants, their names and the widths of texts set in them.
//
// A face is found only under its real names: its PostScript name (e.g.
// "DejaVuSans-Bold") or one of its family names (e.g. "DejaVu Sans", which
// gives the family's most regular face). Names compare without regard to
// ASCII case. No substitute face is ever given for a name that no installed
// face carries.
//
// Ownership: a Font owns its open face; the functions that make fonts hand
// them to the caller in a unique_ptr.
//
// Failure: a name that no installed scalable face carries, an empty name or
// a size that is not a positive finite number gives a null font; a variant
// that the family lacks gives a null font. Nothing throws.
//
// Thread safety: each Font is used by one thread at a time; different Fonts
// may be made and used on different threads at once.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace platform {

class Font {
 public:
  // The installed face named name at size points; null when there is none.
  static std::unique_ptr<Font> with_name(std::string_view name, double size);

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // The face of this font's family with exactly the asked weight class
  // (bold or not) and slant (italic or oblique, or upright), at this font's
  // size; null when the family has no such face.
  std::unique_ptr<Font> with_traits(bool bold, bool italic) const;

  // The face's PostScript name ("DejaVuSans-Bold").
  const std::string& name() const;
  // The face's first family name ("DejaVu Sans").
  const std::string& family() const;
  double size() const;
  bool is_bold() const;
  bool is_italic() const;

  // Width in points of the UTF-8 text set in this font: the sum of the
  // glyphs' advances, without kerning. Bytes that are not valid UTF-8 count
  // as U+FFFD; characters the face lacks count as its missing-glyph box.
  double text_width(std::string_view utf8) const;

 private:
  struct Impl;
  explicit Font(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Frees the font service's process-wide state (the font configuration and
// its caches), which otherwise lives until the process ends. Fonts already
// made stay usable; the next lookup loads the configuration again. Call it
// only while no other thread looks up fonts (e.g. when a test program
// ends, so that leak checkers see a clean exit).
void release_font_service();

}  // namespace platform
