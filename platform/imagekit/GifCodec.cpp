// GIF over giflib: the first frame is decoded onto the logical screen, the
// other frames are counted (their data is skipped undecoded); one frame is
// written, with the transparent index in a graphic control extension.
// Decodes what encode_gif writes.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "platform/imagekit/ImageCodecs.h"
#include "platform/imagekit/ImageLimits.h"

namespace platform::kit {

namespace {

// The codec's read position. pos starts at 0 and grows only by what was copied, so it stays at or
// below size and the subtraction in read_memory cannot wrap.
struct MemoryInput {
  const uint8_t* bytes;
  size_t size;
  size_t pos;
};

// giflib's read callback. Near the end it hands over what is left, then 0; giflib takes a count
// below the one it asked for as a failed read, which is how truncated input shows up in
// decode_gif.
int read_memory(GifFileType* gif, GifByteType* buffer, int n) {
  auto* in = static_cast<MemoryInput*>(gif->UserData);
  if (n <= 0) return 0;
  const size_t take = std::min(static_cast<size_t>(n), in->size - in->pos);
  std::memcpy(buffer, in->bytes + in->pos, take);
  in->pos += take;
  return static_cast<int>(take);
}

// giflib's write callback, appending to the vector that encode_gif passes as user data.
int write_memory(GifFileType* gif, const GifByteType* bytes, int n) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  if (n <= 0) return 0;
  try {
    out->insert(out->end(), bytes, bytes + n);
  } catch (...) {
    // An exception must not unwind through giflib's C code, so running out of memory is reported
    // as nothing written.
    return 0;
  }
  return n;
}

// Closes the decoder or encoder however the function is left.
struct GifDecoder {
  GifFileType* gif = nullptr;
  ~GifDecoder() {
    int error = 0;
    if (gif) DGifCloseFile(gif, &error);
  }
};

struct GifEncoder {
  GifFileType* gif = nullptr;
  // Closing also writes the GIF trailer, so its result counts as part of the encoding. gif is
  // cleared on failure too, which keeps the destructor from closing it a second time.
  bool close() {
    int error = 0;
    const bool ok = EGifCloseFile(gif, &error) == GIF_OK;
    gif = nullptr;
    return ok;
  }
  ~GifEncoder() {
    if (gif) close();
  }
};

// Frees the colour map made in encode_gif. giflib copies the map it is given for the screen, so
// this one stays ours to free.
struct MapOwner {
  ColorMapObject* map = nullptr;
  ~MapOwner() {
    if (map) GifFreeMapObject(map);
  }
};

// Skips the rest of an extension or the image data of a frame that is not
// decoded.
bool skip_extension(GifFileType* gif, GifByteType* block) {
  // giflib sets block to null at the terminating empty block. Stopping earlier would leave the
  // stream inside the extension, and the next record type would be read from its data.
  while (block) {
    if (DGifGetExtensionNext(gif, &block) != GIF_OK) return false;
  }
  return true;
}

bool skip_image_data(GifFileType* gif) {
  int code_size = 0;
  GifByteType* block = nullptr;
  // Takes the compressed blocks as they are, without LZW decoding, so counting a further frame
  // needs no pixel buffer.
  if (DGifGetCode(gif, &code_size, &block) != GIF_OK) return false;
  while (block) {
    if (DGifGetCodeNext(gif, &block) != GIF_OK) return false;
  }
  return true;
}

// Reads the first frame's pixels onto the canvas (already filled).
bool read_first_frame(GifFileType* gif, ImagePixels& image, std::vector<uint8_t>& line) {
  const GifImageDesc& d = gif->Image;
  const uint32_t width = static_cast<uint32_t>(d.Width);
  const uint32_t height = static_cast<uint32_t>(d.Height);
  line.resize(width);
  // Interlaced rows arrive in four passes. For a height of 10: rows 0 and 8, then 4, then 2 and 6,
  // then 1, 3, 5, 7 and 9. A plain frame is one pass with step 1.
  static constexpr uint32_t kStart[] = {0, 4, 2, 1};
  static constexpr uint32_t kStep[] = {8, 8, 4, 2};
  const uint32_t passes = d.Interlace ? 4 : 1;
  for (uint32_t pass = 0; pass < passes; ++pass) {
    const uint32_t start = d.Interlace ? kStart[pass] : 0;
    const uint32_t step = d.Interlace ? kStep[pass] : 1;
    for (uint32_t y = start; y < height; y += step) {
      if (DGifGetLine(gif, line.data(), static_cast<int>(width)) != GIF_OK) return false;
      const uint64_t row = uint64_t{static_cast<uint32_t>(d.Top)} + y;
      // There is no bounds check here: decode_gif has made the canvas at least Left + Width wide
      // and Top + Height high.
      std::memcpy(&image.pixels[row * image.width + static_cast<uint32_t>(d.Left)], line.data(),
                  width);
    }
  }
  return true;
}

// Fits the palette to the colour map and the indices in use: 1, 4 or 8
// bits, 1 << bpp entries, entries past the map black.
void set_palette(const ColorMapObject* map, ImagePixels& image) {
  // Needs at least one pixel. Pixels may hold indices past the map, so the palette is sized by
  // whichever is larger: a map of 4 colours with a highest index of 20 needs 21 entries, which
  // gives 8 bits and 256 entries, the last 252 black.
  const uint8_t highest = *std::max_element(image.pixels.begin(), image.pixels.end());
  const uint32_t needed = std::max<uint32_t>(static_cast<uint32_t>(map->ColorCount), highest + 1u);
  image.bpp = needed <= 2 ? 1 : needed <= 16 ? 4 : 8;
  image.palette.assign(size_t{1} << image.bpp, ImageColor{0, 0, 0, 255});
  const uint32_t count = std::min<uint32_t>(static_cast<uint32_t>(map->ColorCount), 256);
  for (uint32_t i = 0; i < count; ++i) {
    const GifColorType& c = map->Colors[i];
    image.palette[i] = ImageColor{c.Red, c.Green, c.Blue, 255};
  }
}

}  // namespace

bool decode_gif(const uint8_t* bytes, size_t size, ImagePixels& out) {
  out.clear();
  MemoryInput input{bytes, size, 0};
  int error = 0;
  GifDecoder decoder;
  decoder.gif = DGifOpen(&input, read_memory, &error);
  GifFileType* gif = decoder.gif;
  if (!gif) return false;

  ImagePixels image;
  std::vector<uint8_t> line;
  int trans_index = NO_TRANSPARENT_COLOR;
  uint32_t frames = 0;
  for (;;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &record) != GIF_OK) break;
    if (record == TERMINATE_RECORD_TYPE) break;
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) != GIF_OK) break;
      // Only a control block ahead of the first frame matters, and the last such block wins.
      // block[0] is the length of the data that follows it, 4 for this extension.
      if (frames == 0 && code == GRAPHICS_EXT_FUNC_CODE && block && block[0] == 4) {
        GraphicsControlBlock gcb;
        if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK)
          trans_index = gcb.TransparentColor;
      }
      if (!skip_extension(gif, block)) break;
      continue;
    }
    if (record != IMAGE_DESC_RECORD_TYPE) break;
    // Exceeding the frame limit refuses the whole file, even though the first frame is already
    // decoded; damage at the same place would only end the count.
    if (frames == ImageLimits::kMaxFrames) return false;
    if (DGifGetImageDesc(gif) != GIF_OK) break;
    ++frames;
    if (frames > 1) {
      if (!skip_image_data(gif)) break;
      continue;
    }
    const GifImageDesc& d = gif->Image;
    if (d.Left < 0 || d.Top < 0 || d.Width <= 0 || d.Height <= 0) return false;
    const uint64_t right = uint64_t{static_cast<uint32_t>(d.Left)} + static_cast<uint32_t>(d.Width);
    const uint64_t bottom =
        uint64_t{static_cast<uint32_t>(d.Top)} + static_cast<uint32_t>(d.Height);
    // The canvas is the logical screen, widened when the frame reaches past it: a screen 100 wide
    // with a frame 50 wide at Left 80 gives 130. The sums are 64-bit and are checked against the
    // limits before they are narrowed and memory is taken.
    const uint64_t width = std::max<uint64_t>(right, gif->SWidth > 0 ? gif->SWidth : 0);
    const uint64_t height = std::max<uint64_t>(bottom, gif->SHeight > 0 ? gif->SHeight : 0);
    if (!ImageLimits::fits(width, height)) return false;
    // A frame's own colour map takes precedence over the global one.
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    if (!map || map->ColorCount <= 0) return false;
    image.width = static_cast<uint32_t>(width);
    image.height = static_cast<uint32_t>(height);
    // Canvas outside the frame shows the transparent index when there is one, else the background
    // index. This must be filled before the frame is read, and set_palette counts these pixels as
    // well.
    const int fill = trans_index != NO_TRANSPARENT_COLOR ? trans_index : gif->SBackGroundColor;
    image.pixels.assign(image.pixel_count(), static_cast<uint8_t>(fill & 0xFF));
    if (!read_first_frame(gif, image, line)) return false;
    set_palette(map, image);
    // Checked after set_palette because the palette size is only known then. An index outside the
    // palette is dropped, and the image has no transparent index.
    if (trans_index >= 0 && static_cast<size_t>(trans_index) < image.palette.size())
      image.trans_index = trans_index;
  }
  // Damage after the first frame ends the count; the frame stands.
  if (frames == 0) return false;
  image.frames = frames;
  out = std::move(image);
  return true;
}

bool encode_gif(const ImagePixels& image, std::vector<uint8_t>& out) {
  out.clear();
  if (!image.valid() || !image.paletted()) return false;
  uint32_t highest = *std::max_element(image.pixels.begin(), image.pixels.end());
  // A transparent index that no pixel uses still needs a map entry. The comparison is signed so
  // that -1, meaning none, never wins.
  if (image.trans_index > static_cast<int32_t>(highest))
    highest = static_cast<uint32_t>(image.trans_index);
  // giflib accepts only colour maps whose size is a power of two. A highest index of 5 goes 2, 4,
  // 8 and gives 8 entries.
  int colors = 2;
  while (static_cast<uint32_t>(colors) <= highest) colors *= 2;
  std::vector<GifColorType> entries(static_cast<size_t>(colors));
  for (int i = 0; i < colors; ++i) {
    const ImageColor& c = image.palette[static_cast<size_t>(i)];
    entries[static_cast<size_t>(i)] = GifColorType{c.r, c.g, c.b};
  }
  MapOwner map;
  map.map = GifMakeMapObject(colors, entries.data());
  if (!map.map) return false;

  int error = 0;
  GifEncoder encoder;
  encoder.gif = EGifOpen(&out, write_memory, &error);
  if (!encoder.gif) return false;
  GifFileType* gif = encoder.gif;
  const bool transparent = image.trans_index >= 0;
  // The graphic control extension belongs to GIF89a, so that version is asked for only when it is
  // written.
  EGifSetGifVersion(gif, transparent);
  if (EGifPutScreenDesc(gif, static_cast<int>(image.width), static_cast<int>(image.height), 8, 0,
                        map.map) != GIF_OK)
    return false;
  if (transparent) {
    // A control extension applies to the image that follows it, so it has to go out before the
    // image descriptor.
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, image.trans_index};
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&gcb, extension);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) !=
        GIF_OK)
      return false;
  }
  if (EGifPutImageDesc(gif, 0, 0, static_cast<int>(image.width), static_cast<int>(image.height),
                       false, nullptr) != GIF_OK)
    return false;
  // EGifPutLine takes a writable line and masks the pixels in place, so each row goes through a
  // copy and the const image stays untouched.
  std::vector<GifPixelType> row(image.width);
  for (uint32_t y = 0; y < image.height; ++y) {
    std::memcpy(row.data(), &image.pixels[uint64_t{y} * image.width], image.width);
    if (EGifPutLine(gif, row.data(), static_cast<int>(image.width)) != GIF_OK) return false;
  }
  // Closed here rather than by the destructor, so that a failure to write the end of the file is
  // seen and the incomplete bytes are dropped.
  if (!encoder.close()) {
    out.clear();
    return false;
  }
  return true;
}

}  // namespace platform::kit
