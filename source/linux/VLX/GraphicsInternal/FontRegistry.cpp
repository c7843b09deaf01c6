/*
 * Keeps its own record of the application's fonts beside fontconfig's, because the fontconfig
 * calls used here can add one font or clear them all, but not take one away. Adding goes to
 * fontconfig first and is recorded only on success. Removing erases the record and then rebuilds
 * the whole set from what remains. Fonts from memory are written to private files, since they too
 * are added by path.
 */
#include "VLX/GraphicsInternal/FontRegistry.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "SystemLinux/FontRegistry.h"
#include "VLX/ReaderInternal/FrameworkStrings.h"

namespace VLX {
namespace Graphics {

namespace {

// A font registered from memory: its private copy and the folder holding it.
struct MemoryFont {
  std::string folder;
  std::string file;
};

// Invariant: fontconfig's application fonts are exactly `files` followed
// by the private copies of `memory` (rebuilt whenever one is taken away).
struct Registry {
  std::vector<std::string> files;
  std::map<std::string, MemoryFont> memory;  // m_loadedFonts, ordered byte-wise

  ~Registry() {
    for (const auto& entry : memory) removeCopy(entry.second);
  }

  static void removeCopy(const MemoryFont& font) {
    // The file has to go first, as rmdir removes only an empty folder.
    unlink(font.file.c_str());
    rmdir(font.folder.c_str());
  }

  void rebuild() const {
    // Null stands for the current configuration. The clear drops all application fonts, so both
    // lists are added again in full.
    FcConfigAppFontClear(nullptr);
    for (const std::string& file : files)
      FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(file.c_str()));
    for (const auto& entry : memory)
      FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(entry.second.file.c_str()));
  }
};

Registry& registry() {
  static Registry instance;
  return instance;
}

bool writeAll(int fd, const unsigned char* bytes, unsigned long length) {
  while (length > 0) {
    const ssize_t n = write(fd, bytes, length);
    // A signal can interrupt the call before anything is written, and it is then repeated. A short
    // write just moves the pointer on: after 4096 of 10000 bytes, 5904 remain.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    length -= static_cast<unsigned long>(n);
  }
  return true;
}

// Writes the bytes to a new private file; false (nothing left behind) on
// failure.
bool makePrivateCopy(const void* data, unsigned long length, MemoryFont& out) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/vlxfont.XXXXXX";
  // mkdtemp replaces the X's in place, so the pattern is the real folder name only after this
  // call.
  if (!mkdtemp(pattern.data())) return false;
  MemoryFont font{pattern, pattern + "/font"};
  const int fd = open(font.file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    rmdir(font.folder.c_str());
    return false;
  }
  const bool written = writeAll(fd, static_cast<const unsigned char*>(data), length);
  // close stands first in the condition so that it runs even after a failed write. It can also
  // report a write error of its own.
  if (close(fd) != 0 || !written) {
    Registry::removeCopy(font);
    return false;
  }
  out = font;
  return true;
}

bool isFontAvailableTavo(const String& name) {
  return ::FontRegistry::isFontAvailable(ReaderInternal::toUString(name).getData());
}

}  // namespace

bool FontRegistry::loadCustomFont(const char* path) {
  if (!path || !*path) return false;
  if (!FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path))) return false;
  registry().files.emplace_back(path);
  return true;
}

bool FontRegistry::unloadCustomFont(const char* path) {
  if (!path) return false;
  Registry& r = registry();
  for (auto it = r.files.begin(); it != r.files.end(); ++it) {
    // Paths match byte for byte. A path recorded twice loses one entry per call, and the rebuild
    // adds the other again.
    if (*it != path) continue;
    r.files.erase(it);
    r.rebuild();
    return true;
  }
  return false;
}

bool FontRegistry::registerCustomFontFromMemory(void* data, unsigned long length,
                                                const char* name) {
  if (!name || !data || length == 0) return false;
  Registry& r = registry();
  if (r.memory.count(name)) return false;
  MemoryFont font;
  if (!makePrivateCopy(data, length, font)) return false;
  if (!FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(font.file.c_str()))) {
    Registry::removeCopy(font);
    return false;
  }
  r.memory.emplace(name, font);
  return true;
}

bool FontRegistry::unregisterCustomFontForName(const char* name) {
  if (!name) return false;
  Registry& r = registry();
  auto it = r.memory.find(name);
  if (it == r.memory.end()) return false;
  // The entry is copied because erasing destroys it, and its paths are still needed. The file is
  // deleted only after the rebuild, when fontconfig's set no longer includes it.
  const MemoryFont font = it->second;
  r.memory.erase(it);
  r.rebuild();
  Registry::removeCopy(font);
  return true;
}

bool FontRegistry::isValidFontFace(const char* name) {
  if (!name || !*name) return true;
  if (isFontAvailableTavo(ReaderInternal::toString(name))) return true;
  // The registered name is the caller's choice and need not be the family name inside the font, so
  // it is looked up separately.
  return registry().memory.count(name) != 0;
}

}  // namespace Graphics

namespace GraphicsInternal {

bool FontRegistryInternal::isValidFontFaceTavo8(const char* name) {
  return Graphics::FontRegistry::isValidFontFace(name);
}

bool FontRegistryInternal::isValidFontFaceTavo7(const char* name) {
  return Graphics::FontRegistry::isValidFontFace(name);
}

}  // namespace GraphicsInternal
}  // namespace VLX
