// Fonts that the application supplies, made usable by the layout engines
// of this process, and the test of font face names.
//
// Fonts are added to fontconfig's application fonts of the current
// configuration: a font file by its path, font bytes from memory through a
// private copy (a file in a folder made with mkdtemp, readable by the
// owner only), kept under the name they were registered with. Taking a
// font away rebuilds the application fonts without it; a private copy is
// removed when its name is unregistered (or when the process ends).
//
// Failure shows only in the boolean results; nothing is logged.
//
// Not thread-safe: used from the one thread that calls into the library.
#pragma once

namespace VLX {
namespace Graphics {

class FontRegistry {
 public:
  // Adds the font file at `path`; whether fontconfig took it.
  static bool loadCustomFont(const char* path);
  // Takes away a file added by loadCustomFont; false when it was not.
  static bool unloadCustomFont(const char* path);
  // Adds the font bytes under `name`; false when the name is already
  // registered (the first registration stays), or when the bytes are no
  // font fontconfig can use.
  static bool registerCustomFontFromMemory(void* data, unsigned long length, const char* name);
  // Takes away the font registered under `name`; false when there is none.
  static bool unregisterCustomFontForName(const char* name);
  // True for an empty or null name, for a family installed or added here,
  // and for a name registered from memory.
  static bool isValidFontFace(const char* name);
};

}  // namespace Graphics

namespace GraphicsInternal {

// The font-face tests of the version-8 and version-7 settings
// limitations; both are FontRegistry::isValidFontFace.
class FontRegistryInternal {
 public:
  static bool isValidFontFaceTavo8(const char* name);
  static bool isValidFontFaceTavo7(const char* name);
};

}  // namespace GraphicsInternal
}  // namespace VLX
