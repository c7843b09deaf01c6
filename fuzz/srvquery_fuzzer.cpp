// libFuzzer target for what the server reads from a request's text: the
// query decoded as libsoup decodes it, then the checked numbers of a
// command, and the SVG rewrite of a resource. A query that passes the check
// gives only numbers within their ranges; the rewrite keeps every byte of
// its input. Any crash or sanitizer report is a fault.
#include <libsoup/soup.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "server/httpd/FolioLensHttpd.h"
#include "server/httpd/FolioLensParams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  GHashTable* query = soup_form_decode(text.c_str());
  for (const bool srl : {false, true}) {
    if (folioLensParams_firstInvalid(query, srl)) continue;
    for (const char* side : {"width", "height"}) {
      const int value = folioLensParam_int(query, side, 0);
      if (value < 0 || value > kFolioLensMaxPageSide) std::abort();
    }
    for (const char* margin : {"left_margin", "right_margin"})
      if (folioLensParam_int(query, margin, 0) < 0) std::abort();
    float fontSize = 0;
    const char* size = folioLensParam_text(query, "font_size");
    if (size && (!folioLensParam_parseFontSize(size, fontSize) || fontSize <= 0 || fontSize > 200))
      std::abort();
  }
  g_hash_table_destroy(query);
  std::string svg;
  if (folioLensHttpd_rewriteSVG(text.data(), text.size(), svg) &&
      svg.size() != text.size() + std::string("\n<g id=\"folioLens_svgBox\"></g>\n").size())
    std::abort();
  return 0;
}
