// Stand-in for the generator's build class and its generation context
// while the generator's own sources are not linked (see BuildStandIns.h for
// what it does). generate and add_anchor have stand-ins of their own.
#include <unistd.h>

#include <cstdlib>
#include <map>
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

TavoGen::~TavoGen() = default;

bool TavoGen::reset() {
  // The name has to be a writable array: mkstemp replaces the six X characters in place, and the
  // finished name is what Open gets below.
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

// The call is logged before the text is looked at, so a parse that fails is recorded too. Numbers
// come from one counter shared by all generators: the first success gives 1, the next 2, and reset
// does not set it back.
bool TavoGen::parse_asp_file(const String& path, const String& text, int32_t& stream) {
  static int32_t next_stream = 0;
  fakes::build_calls().add("parse_asp_file", {fakes::arg(path)});
  String copy(text);
  copy.select_all();
  const std::string bytes =
      copy.get_buffer() == nullptr
          ? std::string()
          : std::string(reinterpret_cast<const char*>(copy.get_buffer()), copy.nb_bytes());
  // A text holding this marker lets a test force a failure; the stream argument keeps its old
  // value and no number is used up.
  if (bytes.find("<!--fail-->") != std::string::npos) return false;
  stream = ++next_stream;
  return true;
}

namespace {

// What a generation context of the stand-in has handed out: media numbers
// in the order first asked, streams numbered from 1.
struct ContextState {
  // The position in the list is the media number, so entries must not be removed or reordered.
  std::vector<std::string> media;
  // A stream's number is its position plus one.
  std::vector<std::string> streams;
};

std::mutex& context_lock() {
  static std::mutex lock;
  return lock;
}

// guarded by context_lock()
std::map<const TavoGenInfoProvider*, ContextState>& context_states() {
  // Keyed by the address of the context, which stays in the map after the context is gone; the
  // TavoGen constructor clears a leftover entry.
  static std::map<const TavoGenInfoProvider*, ContextState> states;
  return states;
}

// Gives the bytes of a string as UTF-8, so that names can be compared whatever encoding they came
// in. The work is done on a copy because the selection and the conversion change the string.
std::string text_of(const String& text) {
  String copy(text);
  copy.select_all();
  if (copy.get_encoding() != String::ENC_UTF8 && copy.nb_bytes() != 0)
    copy.convert(String::ENC_UTF8);
  return copy.get_buffer() == nullptr
             ? std::string()
             : std::string(reinterpret_cast<const char*>(copy.get_buffer()), copy.nb_bytes());
}

// Finds the key or appends it, under the lock, so one key keeps one number within a context:
// asking for a, b, a gives 0, 1, 0.
uint16_t media_number(const TavoGenInfoProvider* context, const std::string& key) {
  std::lock_guard<std::mutex> hold(context_lock());
  std::vector<std::string>& media = context_states()[context].media;
  for (size_t i = 0; i < media.size(); ++i)
    if (media[i] == key) return static_cast<uint16_t>(i);
  media.push_back(key);
  return static_cast<uint16_t>(media.size() - 1);
}

}  // namespace

uint16_t TavoGenInfoProvider::get_media_index(const String& path) {
  const std::string key = text_of(path);
  // A file that cannot be read gets 0xFFFF and is not entered, so it uses up no number.
  if (::access(key.c_str(), R_OK) != 0) return 0xFFFF;
  return media_number(this, key);
}
uint16_t TavoGenInfoProvider::get_checked_media_index(const String& font_path, const String&,
                                                      int32_t, bool& rejected) {
  // No font is rejected and the file is not looked for, so a path that does not exist gets a
  // number as well. The numbers are shared with get_media_index.
  rejected = false;
  return media_number(this, text_of(font_path));
}
bool TavoGenInfoProvider::add_stream(const String& text, const String& name, int32_t code_page) {
  return add_stream_record(text, name, code_page) != -1;
}
// Only the name is kept, not the text. A name already present returns its first number even when
// the text differs; blank text returns -1 and stores nothing.
int32_t TavoGenInfoProvider::add_stream_record(const String& text, const String& name, int32_t) {
  String copy(text);
  copy.select_all();
  if (copy.is_all_blanks()) return -1;
  const std::string key = text_of(name);
  std::lock_guard<std::mutex> hold(context_lock());
  std::vector<std::string>& streams = context_states()[this].streams;
  if (!key.empty()) {
    for (size_t i = 0; i < streams.size(); ++i)
      if (streams[i] == key) return static_cast<int32_t>(i + 1);
  }
  // An unnamed stream gets a filler name to keep positions and numbers in step: with two streams
  // stored, it becomes "#3" and 3 is returned.
  streams.push_back(key.empty() ? "#" + std::to_string(streams.size() + 1) : key);
  return static_cast<int32_t>(streams.size());
}
int32_t TavoGenInfoProvider::find_stream(const String& name) {
  const std::string key = text_of(name);
  std::lock_guard<std::mutex> hold(context_lock());
  std::vector<std::string>& streams = context_states()[this].streams;
  // An empty name matches nothing, so unnamed streams are not found by it.
  for (size_t i = 0; i < streams.size(); ++i)
    if (!key.empty() && streams[i] == key) return static_cast<int32_t>(i + 1);
  return -1;
}

namespace {

// Temporary files registered with a context, removed as the program ends.
struct TempFiles {
  ~TempFiles() {
    // The result of unlink is ignored, so a file that is already gone does no harm.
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

TavoGen::TavoGen(int32_t version_index, LinkResolver* links, OPFParser*)
    : version_index_(version_index),
      link_resolver_(links),
      info_provider_(std::make_unique<TavoGenInfoProvider>(this)) {
  std::lock_guard<std::mutex> hold(context_lock());
  // The destructor leaves the state behind, and a new context can be given the address of a freed
  // one. Without this erase it would inherit the old media and stream numbers.
  context_states().erase(info_provider_.get());
}
