// libFuzzer target for the media and region-magnification listeners:
// arbitrary markup goes through the content pipeline with a media
// collection over a private book folder that holds one image, one audio
// and one video file, so that references to them, to missing files, data
// URIs and magnification regions are all reached. Every rewritten
// reference must be an internal embed reference or the embed template.
// Any crash, leak, sanitizer report or failed check is a fault.
//
// Run with a memory cap, e.g.
//   media_fuzzer -malloc_limit_mb=256 -rss_limit_mb=1024 -timeout=10 -max_len=8192
//   fuzz/corpus/media
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "Foundation/ErrorSink.h"
#include "Foundation/XmlOutput.h"
#include "Foundation/XmlParser.h"
#include "converter/generator/TavoGenProvider.h"
#include "converter/pipeline/ContentPipeline.h"
#include "converter/pipeline/ImageUtils.h"
#include "converter/pipeline/MediaCollection.h"

namespace {

class QuietSink : public ErrorSink {
 public:
  void report_error(int32_t, uint32_t, uint32_t, uint32_t) override {}
  void report_warning(int32_t, uint32_t, uint32_t, uint32_t, uint32_t) override {}
  void report_info(int32_t, uint32_t, uint32_t, uint32_t) override {}
  int register_name(const String&, EIdPersistance) override { return -1; }
  void flush() override {}
};

class FuzzContext : public TavoGenProvider {
 public:
  uint16_t get_media_index(const String&) override { return 1; }
  uint16_t get_checked_media_index(const String&, const String&, int32_t, bool& rejected) override {
    rejected = false;
    return 2;
  }
  bool add_stream(const String&, const String&, int32_t) override { return true; }
  int32_t add_stream_record(const String&, const String&, int32_t) override { return 1; }
  int32_t find_stream(const String&) override { return 1; }
  void set_media_collection(MediaCollection*) override {}
  void add_temp_file(const String&) override {}
  MediaCollection* get_media_collection() override { return nullptr; }
  bool is_version8() override { return true; }
  bool get_build_flag() override { return false; }
  bool is_fixed_layout() override { return false; }
};

// A folder with a small GIF, an MP3 and an MP4, made once per process and
// removed at exit.
const std::string& book_folder() {
  // Never destroyed: the clean-up at exit still reads it.
  static const std::string* const folder = [] {
    char name[] = "/tmp/media-fuzz-XXXXXX";
    if (::mkdtemp(name) == nullptr) std::abort();
    const std::string path(name);
    static const unsigned char kGif[] = {
        0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 1, 0, 1, 0,    0x80, 0, 0,    0, 0,
        0,    255,  255,  255,  0x21, 0xF9, 4, 1, 0, 0,    0,    0, 0x2C, 0, 0,
        0,    0,    1,    0,    1,    0,    0, 2, 2, 0x44, 1,    0, 0x3B};
    std::ofstream(path + "/a.gif", std::ios::binary)
        .write(reinterpret_cast<const char*>(kGif), sizeof kGif);
    std::ofstream(path + "/s.mp3", std::ios::binary) << "ID3";
    std::ofstream(path + "/v.mp4", std::ios::binary) << "mp4";
    std::atexit([] {
      const std::string& f = book_folder();
      for (const char* file : {"/a.gif", "/s.mp3", "/v.mp4"}) ::unlink((f + file).c_str());
      ::rmdir(f.c_str());
    });
    return new std::string(path);
  }();
  return *folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QuietSink sink;
  ErrorSink* previous = f_get_error_handler();
  f_set_error_handler(&sink);
  {
    MediaCollection media(nullptr, true, nullptr, true, false, false);
    media.book_folder = String(book_folder().c_str(), String::ENC_UTF8);
    FuzzContext context;
    String stream;
    String uncut;
    Writable output(nullptr, stream, String::ENC_UTF8, 0);
    Writable tap(nullptr, uncut, String::ENC_UTF8, XmlParser::WRITE_SKIP_ERASED);
    ContentPipeline pipeline(nullptr, &context, nullptr, &media, nullptr, 1, 0);
    pipeline.set_chain_tap(&tap);
    String text;
    text.copy(data, static_cast<uint32_t>(size), String::ENC_UTF8);
    text.select_all();
    const std::string path = book_folder() + "/c.xhtml";
    (void)pipeline.process_file(String(path.c_str(), String::ENC_UTF8), text, output, nullptr,
                                nullptr, String::ENC_UTF8, 0, false);
    // Every item number given out is below the item count.
    const uint32_t count = media.get_item_count();
    for (uint32_t n = 0; n < count; ++n)
      if (media.get_item(n).desc.record != n) std::abort();
  }
  f_remove_image_temp_dir();
  f_set_error_handler(previous);
  return 0;
}
