// Which font draws a space where the primary font has none: a face made of
// a few dashes (as books embed them for their rules) leaves the spaces of
// the text to the first font of the list that has one, as browsers choose a
// font for each character. Widths are Chromium's.
#include <gtest/gtest.h>
#include <hb-subset.h>
#include <hb.h>

#include <fstream>
#include <iterator>
#include <string>

#include "WebEngineTestSupport.h"
#include "platform/webengine/FontCache.h"

namespace {

using namespace WebCore;

// DejaVu Serif cut down to its em dash: no space, no letters.
std::string dashesOnlyFace() {
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  hb_blob_t* blob =
      hb_blob_create(bytes.data(), bytes.size(), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_subset_input_t* input = hb_subset_input_create_or_fail();
  hb_set_add(hb_subset_input_unicode_set(input), 0x2014);
  hb_face_t* subset = hb_subset_or_fail(face, input);
  std::string out;
  if (subset) {
    hb_blob_t* result = hb_face_reference_blob(subset);
    unsigned length = 0;
    const char* data = hb_blob_get_data(result, &length);
    out.assign(data, length);
    hb_blob_destroy(result);
    hb_face_destroy(subset);
  }
  hb_subset_input_destroy(input);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
  return out;
}

TEST(Fonts, ASpaceThePrimaryFontLacksIsTheFirstFontsThatHasOne) {
  const std::string face = dashesOnlyFace();
  ASSERT_GT(face.size(), 100u);
  ASSERT_TRUE(FontCache::singleton().addCustomFace("book.css#dashes", u"Dashes", face, {}));
  const auto laid = webengine_test::layOut(
      "<!DOCTYPE html><meta charset=utf-8><body style=\"margin:0;font:20px Dashes, serif\">"
      "<p><span id=a>\u3042 \u3042</span> <span id=b>\u2014</span> <span id=c>x</span></p>");
  // The space between Japanese letters is DejaVu Serif's 6.36 px (it was
  // the Japanese fallback's half em), the one between the elements too (it
  // was the missing glyph's 20 px).
  webengine_test::expectBoxesNear(
      laid, {{"a", 0, 20, 46.36f, 24}, {"b", 52.72f, 20, 20, 24}, {"c", 79.08f, 20, 11.28f, 24}});
}

}  // namespace
