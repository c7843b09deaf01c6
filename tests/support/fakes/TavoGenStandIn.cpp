// Stand-in for the generator's build class and its generation context
// while the generator's own sources are not linked (see BuildStandIns.h for
// what it does). generate and add_anchor have stand-ins of their own.
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "converter/generator/IndexCollection.h"
#include "converter/generator/TavoGen.h"
#include "converter/generator/TavoGenInfoProvider.h"
#include "support/fakes/BuildStandIns.h"

namespace fakes {

CallLog& build_calls() {
  static CallLog log;
  return log;
}

}  // namespace fakes

TavoGen::TavoGen(int32_t version_index, LinkResolver* links, OPFParser*)
    : version_index_(version_index),
      link_resolver_(links),
      info_provider_(std::make_unique<TavoGenInfoProvider>(this)) {}

TavoGen::~TavoGen() = default;

bool TavoGen::reset() {
  char name[] = "/tmp/tavogen-standin-XXXXXX";
  const int fd = ::mkstemp(name);
  if (fd < 0) return false;
  ::close(fd);
  // Read and write, deleted when closed.
  return text_stream_.Open(name, 3 | 0x80, 0);
}

void TavoGen::begin_source_file(const String& path, bool no_anchor) {
  fakes::build_calls().add("begin_source_file", {fakes::arg(path), fakes::arg(no_anchor)});
}

bool TavoGen::parse_asp_file(const String& path, const String& text, int32_t& stream) {
  static int32_t next_stream = 0;
  fakes::build_calls().add("parse_asp_file", {fakes::arg(path)});
  String copy(text);
  copy.select_all();
  const std::string bytes =
      copy.get_buffer() == nullptr
          ? std::string()
          : std::string(reinterpret_cast<const char*>(copy.get_buffer()), copy.nb_bytes());
  if (bytes.find("<!--fail-->") != std::string::npos) return false;
  stream = ++next_stream;
  return true;
}

uint16_t TavoGenInfoProvider::get_media_index(const String&) {
  return 0xFFFF;
}
uint16_t TavoGenInfoProvider::get_checked_media_index(const String&, const String&, int32_t,
                                                      bool& rejected) {
  rejected = true;
  return 0xFFFF;
}
bool TavoGenInfoProvider::add_stream(const String&, const String&, int32_t) {
  return false;
}
int32_t TavoGenInfoProvider::add_stream_record(const String&, const String&, int32_t) {
  return -1;
}
int32_t TavoGenInfoProvider::find_stream(const String&) {
  return -1;
}
namespace {

// Temporary files registered with a context, removed as the program ends.
struct TempFiles {
  ~TempFiles() {
    for (const std::string& path : paths) ::unlink(path.c_str());
  }
  std::vector<std::string> paths;  // guarded by lock
  std::mutex lock;
};

TempFiles& temp_files() {
  static TempFiles files;
  return files;
}

}  // namespace

void TavoGenInfoProvider::add_temp_file(const String& path) {
  String copy(path);
  copy.select_all();
  if (copy.get_buffer() == nullptr) return;
  TempFiles& files = temp_files();
  std::lock_guard<std::mutex> hold(files.lock);
  files.paths.emplace_back(reinterpret_cast<const char*>(copy.get_buffer()), copy.nb_bytes());
}
bool TavoGenInfoProvider::is_version8() {
  return build_->get_version_index() == 1;
}
bool TavoGenInfoProvider::get_build_flag() {
  return false;
}
bool TavoGenInfoProvider::is_fixed_layout() {
  return false;
}
