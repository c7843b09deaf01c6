#include "converter/css/DebugDump.h"

#include <atomic>
#include <string>

#include "Foundation/OpenFlags.h"
#include "converter/css/CssStrings.h"

namespace {

std::atomic<DebugDump*> g_debug_dump{nullptr};
std::mutex g_debug_dump_mutex;  // guards making the object

// Create (or empty) for writing.
constexpr uint32_t kCreateForWriting = OPEN_WRITE_NEW_FILE;

const std::string kRule(66, '_');

std::string file_name(const String& path) {
  const std::string p = css_internal::utf8(path);
  const size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

}  // namespace

DebugDump::~DebugDump() {
  for (RawFile& file : files_) file.Close();
}

bool DebugDump::open(const String& base_path, bool enabled, bool html_cleaner) {
  std::lock_guard<std::mutex> lock(mutex_);
  enabled_ = enabled;
  html_cleaner_ = html_cleaner;
  if (!enabled) return true;
  base_path_ = base_path;
  base_path_.select_all();
  index_ = 1;
  const std::string base = css_internal::utf8(base_path_);
  const char* suffixes[3] = {"_style_t7.css", "_style_zq8.css",
                             html_cleaner ? "_Html_Cleaner_dump" : "_Tidy_Cleaner_dump"};
  for (int i = 0; i < 3; ++i) {
    const std::string path = base + suffixes[i];
    paths_[i] = css_internal::from_utf8(path);
    files_[i].Close();
    (void)files_[i].Open(path.c_str(), kCreateForWriting,
                         0);  // a dump that does not open is skipped
  }
  return files_[2].Valid();
}

int32_t DebugDump::write(const String& text, const String& source_path, int32_t kind) {
  if (kind < 0 || kind > 2) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!enabled_ || !files_[kind].Valid()) return 0;
  String whole(text);
  whole.select_all();
  std::string section = "\n";
  const std::string name = kind == 2 ? std::string() : file_name(source_path);
  if (kind == 2)
    section += "Index : " + std::to_string(index_++);
  else
    section += name;
  section += " ___start" + kRule + "\n";
  section += css_internal::utf8(whole);
  section += name;
  section += "\n___end" + kRule + "\n";
  files_[kind].Write(section.data(), static_cast<uint32_t>(section.size()));
  files_[kind].Flush();
  return 1;
}

DebugDump* f_get_debug_dump() {
  return g_debug_dump.load(std::memory_order_acquire);
}

// Never freed: builders and importers may still use it while the process
// winds down.
DebugDump& f_ensure_debug_dump() {
  std::lock_guard<std::mutex> lock(g_debug_dump_mutex);
  DebugDump* dump = g_debug_dump.load(std::memory_order_acquire);
  if (dump == nullptr) {
    dump = new DebugDump();
    g_debug_dump.store(dump, std::memory_order_release);
  }
  return *dump;
}
