// Image files: extensions, MIME types and sizes, reading image files, and
// the cache of converted images (see ImageUtils.h).
//
// Cache files live in a private folder (mode 0700) made for the run, so
// that no other user can place or replace one. A file is written under a
// unique temporary name in that folder and then linked to its final name,
// which fails when the name exists: a reader sees a whole file or none.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "Foundation/Memory.h"
#include "SystemUnix/RawFile.h"
#include "converter/pipeline/ImageConvertMemo.h"
#include "converter/pipeline/ImageDecodeMemo.h"
#include "converter/pipeline/ImageUtils.h"
#include "converter/startup/Platform.h"
#include "converter/startup/SystemPath.h"
#include "platform/imagekit/Image.h"

namespace {

std::mutex g_cache_mutex;
String g_cache_prefix;  // guarded by g_cache_mutex
String g_cache_folder;  // guarded by g_cache_mutex; made by f_make_image_temp_dir

constexpr const char* kImageExtensions[] = {"jpeg", "jpg", "gif", "png", "bmp"};
constexpr const char* kCacheFileName = "img";

bool write_all(int fd, const uint8_t* bytes, size_t n) {
  while (n > 0) {
    const ssize_t wrote = write(fd, bytes, n);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    bytes += wrote;
    n -= static_cast<size_t>(wrote);
  }
  return true;
}

}  // namespace

void f_set_image_temp_dir(const String& prefix) {
  std::lock_guard<std::mutex> lock(g_cache_mutex);
  g_cache_prefix = prefix;
}

String f_get_image_temp_dir() {
  std::lock_guard<std::mutex> lock(g_cache_mutex);
  return g_cache_prefix;
}

bool f_make_image_temp_dir() {
  std::lock_guard<std::mutex> lock(g_cache_mutex);
  if (!g_cache_prefix.is_empty()) return true;
  String folder;
  if (!f_make_temporary_tavo_name(folder, true)) return false;
  String prefix(folder);
  prefix.concats(String("/", String::ENC_UTF8));
  prefix.concats(String(kCacheFileName, String::ENC_UTF8));
  if (prefix.get_error() != 0) {
    f_discard_directory(folder);
    return false;
  }
  g_cache_folder = folder;
  g_cache_prefix = prefix;
  return true;
}

void f_remove_image_temp_dir() {
  std::lock_guard<std::mutex> lock(g_cache_mutex);
  if (g_cache_folder.is_empty()) return;
  f_discard_directory(g_cache_folder);
  g_cache_folder = String();
  g_cache_prefix = String();
}

String f_get_image_cache_path(int32_t item) {
  String path = f_get_image_temp_dir();
  if (item == -1 || path.is_empty()) return String();
  path.concats(String("_Img", String::ENC_UTF8));
  path.cat_signed_num(static_cast<int32_t>(int64_t{item} + 1), 10);
  path.concats(String(".tmp", String::ENC_UTF8));
  return path;
}

bool f_store_image_cached(int32_t item, const std::vector<uint8_t>& bytes, int32_t type) {
  const String path = f_get_image_cache_path(item);
  if (path.is_empty()) return false;
  const SystemPath target(path);
  if (!target.ok()) return false;
  std::string scratch = std::string(target.c_str()) + ".XXXXXX";
  const int fd = mkstemp(scratch.data());
  if (fd < 0) return false;
  const uint8_t type_byte = static_cast<uint8_t>(type);
  bool ok = write_all(fd, bytes.data(), bytes.size()) && write_all(fd, &type_byte, 1);
  ok = close(fd) == 0 && ok;
  // link() never replaces an existing name.
  ok = ok && link(scratch.c_str(), target.c_str()) == 0;
  unlink(scratch.c_str());
  return ok;
}

bool f_read_image_file(const String& path, std::vector<uint8_t>& bytes) {
  bytes.clear();
  const SystemPath system_path(path);
  if (!system_path.ok()) return false;
  // Only a regular file, opened without waiting on a FIFO or a device.
  const int fd = f_open_regular_file(system_path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
            static_cast<uint64_t>(info.st_size) <= kMaxImageFileBytes;
  if (ok) {
    try {
      bytes.resize(static_cast<size_t>(info.st_size));
    } catch (...) {
      ok = false;
    }
  }
  size_t done = 0;
  while (ok && done < bytes.size()) {
    const ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0)
      ok = false;
    else
      done += static_cast<size_t>(got);
  }
  close(fd);
  if (!ok) bytes.clear();
  return ok;
}

void f_prefetch_image_files(const std::vector<String>& paths, const ImageConvertSettings& settings,
                            const ImagePrefetchAlso* also) {
  // The largest images (by pixels, then by bytes) are queued first: they
  // take longest, and the build waits for the last to finish.
  struct Read {
    uint64_t pixels = 0;
    bool also = false;
    std::vector<uint8_t> bytes;
  };
  std::vector<Read> read;
  for (const String& path : paths) {
    Read r;
    if (!f_read_image_file(path, r.bytes) || r.bytes.size() > kImagePrefetchMaxFileBytes) continue;
    uint32_t width = 0;
    uint32_t height = 0;
    if (platform::f_read_image_size(r.bytes.data(), r.bytes.size(), width, height))
      r.pixels = uint64_t{width} * height;
    else
      width = height = 0;
    r.also = also != nullptr && r.bytes.size() > also->larger_than &&
             (!also->takes || also->takes(width, height));
    read.push_back(std::move(r));
  }
  std::stable_sort(read.begin(), read.end(), [](const Read& a, const Read& b) {
    return a.pixels != b.pixels ? a.pixels > b.pixels : a.bytes.size() > b.bytes.size();
  });
  for (Read& r : read) f_queue_image_conversion(r.also ? r.bytes : std::move(r.bytes), settings);
  for (Read& r : read)
    if (r.also) f_queue_image_conversion(std::move(r.bytes), also->settings);
}

namespace {

std::mutex g_ahead_mutex;
std::thread g_ahead;  // guarded by g_ahead_mutex

}  // namespace

void f_decode_image_files_ahead(std::vector<String> paths) {
  std::lock_guard<std::mutex> guard(g_ahead_mutex);
  if (g_ahead.joinable()) g_ahead.join();
  if (paths.empty()) return;
  try {
    g_ahead = std::thread([files = std::move(paths)] {
      f_advise_thread_heap();
      struct Read {
        std::vector<uint8_t> bytes;
      };
      // Memory that runs out ends the decoding ahead: the conversions then
      // decode what is missing as they go.
      try {
        std::vector<Read> read;
        for (const String& path : files) {
          Read r;
          if (f_read_image_file(path, r.bytes) && !r.bytes.empty() &&
              r.bytes.size() <= kImagePrefetchMaxFileBytes)
            read.push_back(std::move(r));
        }
        std::stable_sort(read.begin(), read.end(), [](const Read& a, const Read& b) {
          return a.bytes.size() > b.bytes.size();
        });
        for (Read& r : read) {
          std::shared_ptr<const platform::Image> image;
          (void)f_decoded_image(r.bytes.data(), r.bytes.size(), image);  // failures are kept too
          r.bytes = std::vector<uint8_t>();
        }
      } catch (const std::exception&) {
      }
    });
  } catch (const std::system_error&) {
    // No thread to spare: the conversions decode as they go.
  }
}

void f_finish_decodes_ahead() {
  std::lock_guard<std::mutex> guard(g_ahead_mutex);
  if (g_ahead.joinable()) g_ahead.join();
}

bool f_is_image_extension(FilenameString& path) {
  const StringSelector kept = path.get_selector();
  path.select_suffix(false);
  bool found = false;
  for (const char* extension : kImageExtensions) {
    if (path.c_compare(extension, -1, String::ENC_UTF8, false, false) == 0) {
      found = true;
      break;
    }
  }
  path.set_selector(kept);
  return found;
}

bool f_get_image_mime(const uint8_t* bytes, uint32_t length, String& mime, int32_t& type) {
  std::shared_ptr<const platform::Image> image;
  (void)f_decoded_image(bytes, length, image);  // an image that does not decode has no type
  type = image->GetType();
  const char* text = nullptr;
  switch (type) {
    case platform::kImageBmp:
      text = "image/bmp";
      break;
    case platform::kImageGif:
      text = "image/gif";
      break;
    case platform::kImageJpeg:
      text = "image/jpg";
      break;
    case platform::kImagePng:
      text = "image/png";
      break;
    default:
      return false;
  }
  mime = String(text, String::ENC_UTF8);
  return true;
}

bool f_get_image_size(const String& path, uint32_t& width, uint32_t& height) {
  std::vector<uint8_t> bytes;
  if (!f_read_image_file(path, bytes)) return false;
  std::shared_ptr<const platform::Image> image;
  if (!f_decoded_image(bytes.data(), bytes.size(), image)) return false;
  width = image->GetWidth();
  height = image->GetHeight();
  return true;
}

bool f_load_image_cached(const String& path, std::vector<uint8_t>& bytes, int32_t& type,
                         uint32_t limit, bool jpeg, bool scale, int32_t item,
                         bool keep_transparent_gif, bool keep_small_png, bool keep_fitting_jpeg) {
  bytes.clear();
  const String cache = f_get_image_cache_path(item);
  // A cache file holds the image and its type byte (1 to 4); anything else
  // is not used.
  if (!cache.is_empty() && f_read_image_file(cache, bytes) && bytes.size() >= 2 &&
      bytes.back() >= platform::kImageBmp && bytes.back() <= platform::kImagePng) {
    type = bytes.back();
    bytes.pop_back();
    return true;
  }
  if (!f_read_image_file(path, bytes)) return false;
  return f_convert_image_data(bytes, type, limit, jpeg, scale, nullptr, nullptr,
                              keep_transparent_gif, keep_small_png, keep_fitting_jpeg);
}
