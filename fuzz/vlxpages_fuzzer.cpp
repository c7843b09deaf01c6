// libFuzzer target for the page records and cache images of the rendering
// framework's pages: arbitrary bytes read as a page record (a refused one
// must not read past the bytes); a record that reads is written again,
// and that must read back to the same lists and write the same bytes; the
// page's cache image must then hold sections whose lengths and CRCs agree.
// The same bytes are checked as a settings record and run-length encoded.
// Any crash or sanitizer report is a fault.
//
// Run with a memory cap, e.g.
//   vlxpages_fuzzer -malloc_limit_mb=256 -rss_limit_mb=1024 fuzz/corpus/vlxpages
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "VLX/Reader/RenderingSettings.h"
#include "VLX/ReaderInternal/DocumentPage.h"
#include "VLX/ReaderInternal/PositionUtils.h"
#include "VLX/ReaderInternal/SettingsLimitations.h"

namespace {

using Bytes = std::vector<unsigned char>;

class Page : public VLX::ReaderInternal::DocumentPage {
 public:
  Page(const VLX::Reader::IRenderingSettings* s, const VLX::Reader::ISettingsLimitations* l)
      : DocumentPage(s, l) {}
  bool render(VLX::Graphics::IBitmap&, VLX::Graphics::EColorByteOrder, double, double,
              double) const override {
    return false;
  }
  bool render(VLX::Graphics::NativeGraphicsContext, int, int, int, int, double, double,
              double) const override {
    return false;
  }
  VLX::Reader::Position getFirstPositionId() const override {
    return VLX::ReaderInternal::PositionUtils::createPosition(0);
  }
  VLX::Reader::Position getLastPositionId() const override {
    return VLX::ReaderInternal::PositionUtils::createPosition(1000);
  }
  bool checkContentClipped() const override { return false; }
  VLX::Reader::IPageSnapshotInfo* createPageSnapshotInfo() const override { return nullptr; }
};

uint32_t u32(const Bytes& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

uint32_t crcOf(const Bytes& b, size_t from, size_t to) {
  return static_cast<uint32_t>(
      crc32(crc32(0, Z_NULL, 0), b.data() + from, static_cast<uInt>(to - from)));
}

// The image's three sections: each length inside the image, each CRC
// equal to the CRC of what it covers.
void checkImage(const Bytes& image) {
  if (image.size() < 16 || u32(image, 0) != 0x3F2F1F0F || u32(image, 4) != 3) std::abort();
  size_t at = 8;
  for (int section = 0; section < 3; ++section) {
    if (image.size() - at < 8) std::abort();
    const size_t length = u32(image, at);
    if (image.size() - at - 8 < length) std::abort();
    const size_t from = section == 0 ? 0 : at;
    if (crcOf(image, from, at + 4 + length) != u32(image, at + 4 + length)) std::abort();
    at += 8 + length;
  }
  if (at != image.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes bytes(data, data + size);
  const VLX::Reader::RenderingSettings settings;
  const VLX::ReaderInternal::SettingsLimitations limitations;

  unsigned int offset = 0;
  VLX::ReaderInternal::DocumentPage::checkSerializedSettings(settings, bytes, offset);
  if (offset > bytes.size()) std::abort();

  std::vector<unsigned int> words(size / 4);
  for (size_t i = 0; i < words.size(); ++i) words[i] = u32(bytes, i * 4);
  std::vector<unsigned int> encoded;
  unsigned long encodedLength = 0;
  if (!VLX::ReaderInternal::DocumentPage::runLengthEncoding(words.data(), words.size() * 4, encoded,
                                                            encodedLength) ||
      encodedLength != encoded.size() * 4 || encoded[0] != words.size() * 4)
    std::abort();

  Page page(&settings, &limitations);
  offset = 0;
  const bool read = page.serialize(bytes, offset, false);
  if (offset > bytes.size()) std::abort();
  if (!read) return 0;
  Bytes once;
  unsigned int at = 0;
  if (!page.serialize(once, at, true)) return 0;  // e.g. an element list it cannot write
  Page back(&settings, &limitations);
  at = 0;
  if (!back.serialize(once, at, false) || at != once.size()) std::abort();
  if (back.getElements().getCount() != page.getElements().getCount() ||
      back.getLinks().getCount() != page.getLinks().getCount())
    std::abort();
  Bytes twice;
  at = 0;
  if (!back.serialize(twice, at, true) || twice != once) std::abort();

  Bytes image;
  if (!page.assembleCacheImage(image)) std::abort();
  checkImage(image);
  return 0;
}
