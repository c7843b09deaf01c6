// TIFF over libtiff, decoded only: the first directory through libtiff's
// RGBA interface (every photometric interpretation and compression it can
// read), the directories counted as frames. Grey images without alpha
// become 8-bit grey, the others 24-bit, with an alpha channel when the
// file has an alpha extra sample.
//
// TIFF pictures are rare in books, and libtiff brings six more libraries
// with it: it is loaded with the first TIFF decoded (by its SONAME, found
// when the build was configured), not when the program starts. Where it
// cannot be loaded, TIFF data does not decode.
#include <dlfcn.h>
#include <tiffio.h>

#include <cstring>
#include <mutex>

#include "platform/imagekit/ImageCodecs.h"
#include "platform/imagekit/ImageLimits.h"

#ifndef IMAGEKIT_TIFF_SONAME
#error "IMAGEKIT_TIFF_SONAME names the TIFF library to load"
#endif

namespace platform::kit {

namespace {

// The libtiff functions the decoder calls, from the library loaded once.
struct TiffLibrary {
  decltype(&TIFFOpenOptionsAlloc) open_options_alloc = nullptr;
  decltype(&TIFFOpenOptionsFree) open_options_free = nullptr;
  decltype(&TIFFOpenOptionsSetMaxSingleMemAlloc) set_max_single_mem_alloc = nullptr;
  decltype(&TIFFOpenOptionsSetErrorHandlerExtR) set_error_handler = nullptr;
  decltype(&TIFFOpenOptionsSetWarningHandlerExtR) set_warning_handler = nullptr;
  decltype(&TIFFClientOpenExt) client_open = nullptr;
  decltype(&TIFFClose) close = nullptr;
  decltype(&TIFFGetField) get_field = nullptr;
  decltype(&TIFFGetFieldDefaulted) get_field_defaulted = nullptr;
  decltype(&TIFFRGBAImageOK) rgba_image_ok = nullptr;
  decltype(&TIFFReadRGBAImageOriented) read_rgba_image = nullptr;
  decltype(&TIFFNumberOfDirectories) number_of_directories = nullptr;
};

template <typename Function>
bool bind(void* handle, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(handle, name));
  return function != nullptr;
}

// The library, loaded by the first call (from any thread); null when it
// or one of its functions cannot be found. It stays loaded.
const TiffLibrary* tiff_library() {
  static std::once_flag once;
  static TiffLibrary library;
  static bool loaded = false;
  std::call_once(once, [] {
    void* handle = dlopen(IMAGEKIT_TIFF_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return;
    TiffLibrary l;
    loaded = bind(handle, "TIFFOpenOptionsAlloc", l.open_options_alloc) &&
             bind(handle, "TIFFOpenOptionsFree", l.open_options_free) &&
             bind(handle, "TIFFOpenOptionsSetMaxSingleMemAlloc", l.set_max_single_mem_alloc) &&
             bind(handle, "TIFFOpenOptionsSetErrorHandlerExtR", l.set_error_handler) &&
             bind(handle, "TIFFOpenOptionsSetWarningHandlerExtR", l.set_warning_handler) &&
             bind(handle, "TIFFClientOpenExt", l.client_open) &&
             bind(handle, "TIFFClose", l.close) && bind(handle, "TIFFGetField", l.get_field) &&
             bind(handle, "TIFFGetFieldDefaulted", l.get_field_defaulted) &&
             bind(handle, "TIFFRGBAImageOK", l.rgba_image_ok) &&
             bind(handle, "TIFFReadRGBAImageOriented", l.read_rgba_image) &&
             bind(handle, "TIFFNumberOfDirectories", l.number_of_directories);
    if (loaded) library = l;
  });
  return loaded ? &library : nullptr;
}

struct MemoryInput {
  const uint8_t* bytes;
  size_t size;
  size_t pos;
};

tmsize_t read_memory(thandle_t handle, void* buffer, tmsize_t n) {
  auto* in = static_cast<MemoryInput*>(handle);
  if (n <= 0 || in->pos >= in->size) return 0;
  const size_t take = std::min(static_cast<size_t>(n), in->size - in->pos);
  std::memcpy(buffer, in->bytes + in->pos, take);
  in->pos += take;
  return static_cast<tmsize_t>(take);
}

tmsize_t write_nothing(thandle_t, void*, tmsize_t) {
  return 0;
}

toff_t seek_memory(thandle_t handle, toff_t offset, int whence) {
  auto* in = static_cast<MemoryInput*>(handle);
  uint64_t base = 0;
  if (whence == SEEK_CUR) base = in->pos;
  if (whence == SEEK_END) base = in->size;
  const uint64_t target = base + offset;
  // Positions past the end are allowed (reads there find nothing), as
  // long as they fit the size type.
  if (target < base || target > SIZE_MAX) return static_cast<toff_t>(-1);
  in->pos = static_cast<size_t>(target);
  return target;
}

int close_memory(thandle_t) {
  return 0;
}
toff_t size_memory(thandle_t handle) {
  return static_cast<MemoryInput*>(handle)->size;
}
int map_nothing(thandle_t, void**, toff_t*) {
  return 0;
}
void unmap_nothing(thandle_t, void*, toff_t) {}
int quiet(TIFF*, void*, const char*, const char*, va_list) {
  return 1;
}

struct TiffOwner {
  const TiffLibrary& lib;
  TIFF* tif = nullptr;
  ~TiffOwner() {
    if (tif) lib.close(tif);
  }
};

bool has_alpha_sample(const TiffLibrary& lib, TIFF* tif) {
  uint16_t count = 0;
  uint16_t* types = nullptr;
  if (!lib.get_field_defaulted(tif, TIFFTAG_EXTRASAMPLES, &count, &types) || !types) return false;
  for (uint16_t i = 0; i < count; ++i)
    if (types[i] == EXTRASAMPLE_ASSOCALPHA || types[i] == EXTRASAMPLE_UNASSALPHA) return true;
  return false;
}

}  // namespace

bool decode_tiff(const uint8_t* bytes, size_t size, ImagePixels& out) {
  out.clear();
  const TiffLibrary* library = tiff_library();
  if (library == nullptr) return false;
  const TiffLibrary& lib = *library;
  MemoryInput input{bytes, size, 0};
  TIFFOpenOptions* options = lib.open_options_alloc();
  if (!options) return false;
  lib.set_max_single_mem_alloc(options, static_cast<tmsize_t>(ImageLimits::kMaxCodecAllocation));
  lib.set_error_handler(options, quiet, nullptr);
  lib.set_warning_handler(options, quiet, nullptr);
  TiffOwner owner{lib};
  // "m": never map the file; the callbacks serve the bytes.
  owner.tif = lib.client_open("memory", "rm", &input, read_memory, write_nothing, seek_memory,
                              close_memory, size_memory, map_nothing, unmap_nothing, options);
  lib.open_options_free(options);
  TIFF* tif = owner.tif;
  if (!tif) return false;

  uint32_t width = 0, height = 0;
  uint16_t bits = 0, samples = 0, photometric = 0;
  if (!lib.get_field(tif, TIFFTAG_IMAGEWIDTH, &width) ||
      !lib.get_field(tif, TIFFTAG_IMAGELENGTH, &height) || !ImageLimits::fits(width, height))
    return false;
  lib.get_field_defaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  lib.get_field_defaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  if (bits == 0 || bits > ImageLimits::kMaxBitsPerSample || samples == 0 ||
      samples > ImageLimits::kMaxSamplesPerPixel)
    return false;
  if (!lib.get_field(tif, TIFFTAG_PHOTOMETRIC, &photometric)) photometric = PHOTOMETRIC_MINISWHITE;
  char reason[1024];
  if (!lib.rgba_image_ok(tif, reason)) return false;
  const bool alpha = has_alpha_sample(lib, tif);
  const bool grey =
      !alpha && samples == 1 &&
      (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE);

  const uint64_t n = uint64_t{width} * height;
  std::vector<uint32_t> raster(n);
  if (!lib.read_rgba_image(tif, width, height, raster.data(), ORIENTATION_TOPLEFT, 1)) return false;
  const tdir_t directories = lib.number_of_directories(tif);
  if (directories == 0 || directories > ImageLimits::kMaxFrames) return false;

  ImagePixels image;
  image.width = width;
  image.height = height;
  image.frames = directories;
  if (grey) {
    image.make_grey_palette();
    image.pixels.resize(n);
    for (uint64_t i = 0; i < n; ++i) image.pixels[i] = static_cast<uint8_t>(TIFFGetR(raster[i]));
  } else {
    image.bpp = 24;
    image.pixels.resize(n * 3);
    if (alpha) image.alpha.resize(n);
    for (uint64_t i = 0; i < n; ++i) {
      const uint32_t p = raster[i];
      uint32_t r = TIFFGetR(p), g = TIFFGetG(p), b = TIFFGetB(p);
      if (alpha) {
        // The RGBA interface gives premultiplied colour.
        const uint32_t a = TIFFGetA(p);
        image.alpha[i] = static_cast<uint8_t>(a);
        if (a > 0 && a < 255) {
          r = std::min<uint32_t>(255, (r * 255 + a / 2) / a);
          g = std::min<uint32_t>(255, (g * 255 + a / 2) / a);
          b = std::min<uint32_t>(255, (b * 255 + a / 2) / a);
        }
      }
      image.pixels[i * 3] = static_cast<uint8_t>(r);
      image.pixels[i * 3 + 1] = static_cast<uint8_t>(g);
      image.pixels[i * 3 + 2] = static_cast<uint8_t>(b);
    }
  }
  out = std::move(image);
  return true;
}

}  // namespace platform::kit
