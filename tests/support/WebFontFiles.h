// A pinned TrueType face and the WOFF and WOFF2 files that independent
// packers (sfnt2woff, woff2_compress) make of it, for the tests of faces
// that books embed in web font containers.
#pragma once

#include <string>

#include "support/RunCommand.h"
#include "support/ScratchFolder.h"

namespace testsupport {

struct WebFontFiles {
  std::string truetype;  // DejaVu Sans Mono as installed
  std::string woff;      // empty when a packer did not run
  std::string woff2;
};

// The three files of DejaVu Sans Mono, packed once per process.
inline const WebFontFiles& web_font_files() {
  static const WebFontFiles files = [] {
    WebFontFiles f;
    f.truetype = read_bytes("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    ScratchFolder folder("webfont");
    const std::string ttf = folder.file("face.ttf");
    write_bytes(ttf, f.truetype);
    if (run_command("sfnt2woff " + quoted(ttf) + " >/dev/null 2>&1").status == 0)
      f.woff = read_bytes(folder.file("face.woff"));
    if (run_command("woff2_compress " + quoted(ttf) + " >/dev/null 2>&1").status == 0)
      f.woff2 = read_bytes(folder.file("face.woff2"));
    return f;
  }();
  return files;
}

}  // namespace testsupport
