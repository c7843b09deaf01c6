/*
 * Checks and compresses fonts before their records need them and shares the results through one
 * process-wide memo. f_pack_font_ahead starts a thread per file and stores its future.
 * f_packed_font picks the candidates of a fitting size, compares their input bytes and copies out
 * the match, or compresses on the spot. Readers copy the futures out under the lock and wait for
 * them after releasing it, so a slow compression does not hold up other callers there.
 */
#include "converter/generator/FontPackMemo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "SystemUnix/RawFile.h"
#include "TavoFormat/MediaTypes.h"
#include "converter/startup/SystemPath.h"

namespace {

// The input is kept for the byte comparison in f_packed_font. A false ok records that
// zlibcompress2 itself failed; a file that could not be read gives a null pointer instead.
struct PackedFont {
  std::vector<unsigned char> input;
  bool ok = false;
  std::vector<unsigned char> packed;
};

struct FontMemo {
  std::mutex lock;
  std::vector<std::string> paths;  // guarded by lock: the files started
  std::vector<std::shared_future<std::shared_ptr<PackedFont>>> fonts;  // guarded by lock
  // guarded by lock: each file's size when it was started (-1: unknown),
  // so that a record waits only for compressions of its size.
  std::vector<int64_t> sizes;
  std::map<std::string, bool> checked;  // guarded by lock: the font checks made
};

// Never destroyed: a compression may still run while the process exits.
FontMemo& font_memo() {
  static FontMemo* m = new FontMemo;
  return *m;
}

// The whole regular file, or false.
bool read_font_file(const std::string& path, std::vector<unsigned char>& bytes) {
  const int fd = f_open_regular_file(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
            static_cast<uint64_t>(info.st_size) <= kMaxPackAheadFontBytes;
  if (ok) bytes.resize(static_cast<size_t>(info.st_size));
  size_t done = 0;
  while (ok && done < bytes.size()) {
    const ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    // A return of 0 means the file is now shorter than fstat reported; the font is given up rather
    // than compressed with a tail of zeros.
    if (got <= 0)
      ok = false;
    else
      done += static_cast<size_t>(got);
  }
  close(fd);
  return ok;
}

std::shared_ptr<PackedFont> pack_file(const std::string& path) {
  auto font = std::make_shared<PackedFont>();
  try {
    if (!read_font_file(path, font->input)) return nullptr;
    ZlibBuffer out;
    uint32_t size = 0;
    font->ok =
        zlibcompress2(out, size, font->input.data(), static_cast<uint32_t>(font->input.size()));
    if (font->ok) font->packed.assign(out.get(), out.get() + size);
  } catch (...) {
    return nullptr;  // the record compresses it itself
  }
  return font;
}

}  // namespace

bool f_checked_font_file(const String& path) {
  const SystemPath system_path(path);
  if (!system_path.ok()) return MediaFileUtils::is_valid_font_file(path);
  const std::string name(system_path.c_str());
  FontMemo& m = font_memo();
  {
    std::lock_guard<std::mutex> guard(m.lock);
    const auto found = m.checked.find(name);
    if (found != m.checked.end()) return found->second;
  }
  // The lock is not held during the check, so two threads may check the same path at once; emplace
  // keeps the first answer stored.
  const bool valid = MediaFileUtils::is_valid_font_file(path);
  std::lock_guard<std::mutex> guard(m.lock);
  m.checked.emplace(name, valid);
  return valid;
}

void f_pack_font_ahead(const String& path) {
  const SystemPath system_path(path);
  if (!system_path.ok()) return;
  const std::string name(system_path.c_str());
  FontMemo& m = font_memo();
  std::lock_guard<std::mutex> guard(m.lock);
  if (m.fonts.size() >= kMaxPackedFonts ||
      std::find(m.paths.begin(), m.paths.end(), name) != m.paths.end())
    return;
  struct stat info {};
  // With -1 the file counts as a candidate for a record of any size, and the byte comparison
  // decides.
  const int64_t size = stat(name.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
  try {
    // Reserving first means that storing the size cannot fail once the future is in, which keeps
    // sizes[i] in step with fonts[i].
    m.sizes.reserve(m.fonts.size() + 1);
    m.paths.reserve(m.fonts.size() + 1);
    m.fonts.push_back(std::async(std::launch::async, pack_file, name).share());
    m.sizes.push_back(size);
    m.paths.push_back(name);
  } catch (...) {
    // No thread: the record compresses the font itself.
  }
}

bool f_packed_font(ZlibBuffer& out, uint32_t& out_size, const unsigned char* bytes, uint32_t n) {
  std::vector<std::shared_future<std::shared_ptr<PackedFont>>> fonts;
  {
    FontMemo& m = font_memo();
    std::lock_guard<std::mutex> guard(m.lock);
    for (size_t i = 0; i < m.fonts.size(); ++i)
      if (m.sizes[i] < 0 || m.sizes[i] == int64_t{n}) fonts.push_back(m.fonts[i]);
  }
  for (const auto& future : fonts) {
    const std::shared_ptr<PackedFont> font = future.get();
    // Equal size is not enough: two different fonts of 5000 bytes are told apart here by their
    // content.
    if (!font || font->input.size() != n ||
        !std::equal(font->input.begin(), font->input.end(), bytes))
      continue;
    out.reset();
    out_size = 0;
    // The same bytes have already failed to compress, so the call fails without a second try.
    if (!font->ok) return false;
    // An empty result still asks for one byte, so that success comes with a buffer.
    out.reset(static_cast<unsigned char*>(f_alloc(std::max<size_t>(1, font->packed.size()))));
    if (!out) return false;
    if (!font->packed.empty()) std::memcpy(out.get(), font->packed.data(), font->packed.size());
    out_size = static_cast<uint32_t>(font->packed.size());
    return true;
  }
  return zlibcompress2(out, out_size, bytes, n);
}

void f_forget_packed_fonts() {
  FontMemo& m = font_memo();
  std::vector<std::shared_future<std::shared_ptr<PackedFont>>> fonts;
  {
    std::lock_guard<std::mutex> guard(m.lock);
    // Once swapped out, the old futures can be waited for without the lock, while other threads
    // start new ones.
    fonts.swap(m.fonts);
    m.sizes.clear();
    m.paths.clear();
    m.checked.clear();
  }
  for (const auto& future : fonts) future.wait();
}
