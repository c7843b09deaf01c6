// Fakes of the parse phase's seams, a package writer and a capturing message
// handler, shared by the phase tests and the phase benchmark.
//
// Items are known by their record index (their place among the queued
// items, NCX items not counted); style parsers are numbered in the order the
// pre-processor makes them, which is the record order, so a parser's number
// is its record's index. The fakes check the protocol as it runs and note
// every breach in World::violations.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Foundation/Error.h"
#include "Unicode/String.h"
#include "converter/css/CSSParser.h"
#include "converter/driver/ParseSeams.h"
#include "converter/startup/ErrorHandler.h"
#include "converter/startup/MessagePipes.h"

namespace phasetest {

inline std::string utf8(const String& text) {
  String copy(text);
  copy.disable_errors();
  copy.select_all();
  if (copy.get_encoding() != String::ENC_UTF8) copy.convert(String::ENC_UTF8);
  return std::string(reinterpret_cast<const char*>(copy.get_buffer()), copy.nb_bytes());
}

// A message naming text: warning 14001, piped like every warning.
inline void note(const std::string& text) {
  const int id = Error::register_name(String(text.c_str(), String::ENC_UTF8), Error::PERSIST_SHORT);
  Error().set_warning(14001, static_cast<uint32_t>(id));
}

// The stages of one item, in the order their messages must come out.
enum Stage { kLoad = 0, kParse7 = 1, kParse8 = 2 };

// What the fakes do: which records fail where, and how long each step takes.
struct Script {
  std::set<uint32_t> load_fail;
  std::set<uint32_t> fail7;
  std::set<uint32_t> fail8;
  // Records whose load or parse runs out of memory (throws std::bad_alloc).
  std::set<uint32_t> throw_load;
  std::set<uint32_t> throw7;
  std::set<uint32_t> throw8;
  // A version-8 failure raises warning 26001 on the generator first.
  bool fail8_with_index_warning = false;
  // Microseconds a step takes (none when empty).
  std::function<int(Stage, uint32_t)> delay;
  // Busy-wait the delays instead of sleeping (sleeps overshoot by tens of
  // microseconds, which the benchmark would count).
  bool spin = false;
  // Called at the start of a step, outside every lock of the fakes.
  std::function<void(Stage, uint32_t)> on_start;
};

class World {
 public:
  explicit World(const Script& script) : script(script) {}

  void add_path(const std::string& path, uint32_t record) { records_[path] = record; }
  uint32_t record_of(const String& path) {
    const auto it = records_.find(utf8(path));
    if (it == records_.end()) {
      violation("unknown path " + utf8(path));
      return 0xFFFFFFFFu;
    }
    return it->second;
  }

  void violation(const std::string& what) {
    std::lock_guard<std::mutex> hold(mutex);
    violations.push_back(what);
  }
  void wait_step(Stage stage, uint32_t record) {
    if (script.on_start) script.on_start(stage, record);
    if (script.delay) {
      const int micros = script.delay(stage, record);
      if (micros <= 0) return;
      if (!script.spin) {
        std::this_thread::sleep_for(std::chrono::microseconds(micros));
        return;
      }
      const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(micros);
      while (std::chrono::steady_clock::now() < end) {
      }
    }
  }

  const Script script;
  bool paired = false;
  std::mutex mutex;
  std::condition_variable changed;
  // Guarded by mutex.
  std::vector<std::string> violations;
  std::map<int, int> parser_deletes;  // parser number -> deletions
  int parsers_made = 0;
  std::set<uint32_t> done7;
  uint32_t finished7 = 0;
  uint32_t started8 = 0;
  bool version8_failed = false;
  std::vector<std::string> calls;   // "v7 parse 3", "v8 image 2", ...
  std::map<uint32_t, int> started;  // record -> stages started, bits 1 << stage

 private:
  std::map<std::string, uint32_t> records_;  // written before the run
};

// A real style parser that counts its destruction.
class CountingStyleParser : public CSSParser {
 public:
  CountingStyleParser(World& world, int number, BinTree<CssNode>* cache)
      : CSSParser(0, nullptr, cache), world_(world), number_(number) {}
  ~CountingStyleParser() override {
    std::lock_guard<std::mutex> hold(world_.mutex);
    ++world_.parser_deletes[number_];
  }
  int number() const { return number_; }

 private:
  World& world_;
  int number_;
};

class FakeGenerator : public ParseGenerator {
 public:
  FakeGenerator(World& world, int version) : world_(world), version_(version) {}

  Error& state() override { return state_; }
  void keep_error(int32_t code) override {
    std::lock_guard<std::mutex> hold(world_.mutex);
    kept_errors.push_back(code);
  }
  CSSParser* make_style_parser(BinTree<CssNode>* cache) override {
    int number = 0;
    {
      std::lock_guard<std::mutex> hold(world_.mutex);
      number = world_.parsers_made++;
      if (cache != nullptr) ++parsers_with_cache;
    }
    return new CountingStyleParser(world_, number, cache);
  }
  void get_loader_settings(uint16_t& language, uint8_t& hyphenate) override {
    language = 0x0409;
    hyphenate = 1;
  }
  void add_database_item(const String& path) override {
    std::lock_guard<std::mutex> hold(world_.mutex);
    databases.push_back(utf8(path));
  }

  Error state_;
  // Guarded by the world's mutex.
  std::vector<int32_t> kept_errors;
  std::vector<std::string> databases;
  int parsers_with_cache = 0;

 private:
  World& world_;
  [[maybe_unused]] int version_;
};

class FakeAssembler : public ParseAssembler {
 public:
  FakeAssembler(World& world, int version, FakeGenerator& generator)
      : world_(world), version_(version), generator_(generator) {}

  void set_file_info(const PreProcessContent& content) override { content_ = content.text; }
  void use_style_parser(CSSParser* parser) override { current_ = parser; }
  void prepare_style_parser(CSSParser* parser) override { prepared_ = parser; }
  void restore_style_parser() override {
    current_ = nullptr;
    prepared_ = nullptr;
  }
  int32_t file_index() override { return files_; }
  bool parse_file(const String& path, int32_t, bool flag1, bool flag2, bool flag3, bool page_break,
                  int32_t) override {
    flags = {flag1, flag2, flag3, page_break};
    return step(path, "parse");
  }
  bool add_image_page(const String& path, int32_t, bool) override { return step(path, "image"); }

  std::vector<bool> flags;  // the last parse's four flags
  std::vector<std::string> contents;

 private:
  bool step(const String& path, const char* what) {
    const uint32_t record = world_.record_of(path);
    const std::string name = "v" + std::to_string(version_);
    const Stage stage = version_ == 7 ? kParse7 : kParse8;
    check_style_parser(record);
    {
      std::lock_guard<std::mutex> hold(world_.mutex);
      world_.started[record] |= 1 << stage;
      if (version_ == 8) {
        if (world_.paired && world_.done7.count(record) == 0)
          world_.violations.push_back("v8 before v7 on " + std::to_string(record));
        ++world_.started8;
      } else if (world_.paired && !world_.version8_failed &&
                 world_.finished7 > world_.started8 + 2) {
        world_.violations.push_back("v7 ran ahead at " + std::to_string(record));
      }
      world_.calls.push_back(name + " " + what + " " + std::to_string(record));
    }
    contents.push_back(utf8(content_));
    note("@" + std::to_string(record) + ":" + std::to_string(stage) + "@");
    world_.wait_step(stage, record);
    if ((version_ == 7 ? world_.script.throw7 : world_.script.throw8).count(record) != 0)
      throw std::bad_alloc();
    const bool fail =
        (version_ == 7 ? world_.script.fail7 : world_.script.fail8).count(record) != 0;
    if (fail && version_ == 8 && world_.script.fail8_with_index_warning)
      generator_.state_.set_warning(26001);
    {
      std::lock_guard<std::mutex> hold(world_.mutex);
      if (version_ == 7) {
        world_.done7.insert(record);
        ++world_.finished7;
      } else if (fail) {
        world_.version8_failed = true;
      }
    }
    world_.changed.notify_all();
    ++files_;
    return !fail;
  }

  // The item's own style parser, alive, in the slot the version uses.
  void check_style_parser(uint32_t record) {
    CSSParser* lent = version_ == 7 ? current_ : prepared_;
    CSSParser* other = version_ == 7 ? prepared_ : current_;
    auto* counted = dynamic_cast<CountingStyleParser*>(lent);
    std::lock_guard<std::mutex> hold(world_.mutex);
    if (counted == nullptr || other != nullptr ||
        static_cast<uint32_t>(counted->number()) != record ||
        world_.parser_deletes.count(counted->number()) != 0)
      world_.violations.push_back("v" + std::to_string(version_) + " style parser of " +
                                  std::to_string(record));
  }

  World& world_;
  int version_;
  FakeGenerator& generator_;
  String content_;
  CSSParser* current_ = nullptr;
  CSSParser* prepared_ = nullptr;
  int32_t files_ = 0;
};

class FakeMedia : public ParseMedia {
 public:
  bool add_audio_video(const String& path, const String&, bool) override {
    std::lock_guard<std::mutex> hold(mutex_);
    registered.push_back(utf8(path));
    return true;
  }
  std::vector<std::string> registered;  // guarded by mutex_ while running

 private:
  std::mutex mutex_;
};

class FakeSpine : public ParseSpineResource {
 public:
  void add_itemref(const String& idref, int32_t index) override {
    itemrefs.push_back(utf8(idref) + "=" + std::to_string(index));
  }
  std::vector<std::string> itemrefs;  // the version-8 thread's only
};

class FakeLoader : public ParseLoader {
 public:
  explicit FakeLoader(World& world) : world_(world) {}
  int32_t load(const String& path, PreProcessContent& content, int32_t, FileResolver*, bool,
               uint16_t language, uint8_t hyphenate) override {
    const uint32_t record = world_.record_of(path);
    {
      std::lock_guard<std::mutex> hold(world_.mutex);
      world_.started[record] |= 1 << kLoad;
      world_.calls.push_back("load " + std::to_string(record));
      if (language != 0x0409 || hyphenate != 1) world_.violations.push_back("loader settings");
    }
    note("@" + std::to_string(record) + ":0@");
    world_.wait_step(kLoad, record);
    if (world_.script.throw_load.count(record) != 0) throw std::bad_alloc();
    if (world_.script.load_fail.count(record) != 0) return kLoadError;
    const std::string text = "text " + std::to_string(record);
    content.text = String(text.c_str(), String::ENC_UTF8);
    return 0;
  }
  static constexpr int32_t kLoadError = 3011;

 private:
  World& world_;
};

// Keeps every message the handler writes, and nothing reaches the console.
class CapturingHandler : public ErrorHandler {
 public:
  CapturingHandler() : ErrorHandler(false, 0xFFFFFFFFu) {}
  ~CapturingHandler() override { flush_all_pipes(); }
  void write_stuff(const char* const* fragments, uint32_t count) override {
    std::string text;
    for (uint32_t i = 0; i < count; ++i)
      if (fragments[i] != nullptr) text += fragments[i];
    std::lock_guard<std::recursive_mutex> lock(f_message_lock());
    written.push_back(text);
  }
  std::vector<std::string> texts() const {
    std::lock_guard<std::recursive_mutex> lock(f_message_lock());
    return written;
  }

 private:
  std::vector<std::string> written;  // guarded by f_message_lock()
};

// A scratch folder removed with its files at the end.
class ScratchFolder {
 public:
  ScratchFolder() {
    char name[] = "/tmp/phase-test-XXXXXX";
    if (mkdtemp(name) != nullptr) path_ = name;
  }
  ~ScratchFolder() {
    if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
  }
  const std::string& path() const { return path_; }
  std::string write(const std::string& name, const std::string& text) const {
    const std::string file = path_ + "/" + name;
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }

 private:
  std::string path_;
};

// One spine item of a written package.
struct SpineItem {
  std::string href;
  std::string media_type;
};

// A package document listing the items in its manifest and spine (ids
// "i0", "i1", ...).
inline std::string package_text(const std::vector<SpineItem>& items) {
  std::string manifest;
  std::string spine;
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string id = "i" + std::to_string(i);
    manifest += "<item id=\"" + id + "\" href=\"" + items[i].href + "\" media-type=\"" +
                items[i].media_type + "\"/>\n";
    spine += "<itemref idref=\"" + id + "\"/>\n";
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<package xmlns=\"http://www.idpf.org/2007/opf\" "
         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" version=\"2.0\">\n"
         "<metadata><dc:title>T</dc:title><dc:language>en</dc:language></metadata>\n"
         "<manifest>\n" +
         manifest + "</manifest>\n<spine>\n" + spine + "</spine>\n</package>\n";
}

}  // namespace phasetest
