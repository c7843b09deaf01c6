// libFuzzer target for server pages run into the text stream
// (f_run_server_scripts): the first byte chooses the page's code page (bits
// 0-1: UTF-8, 1252, UTF-16, Shift-JIS) and whether the compiled form is
// written (bit 2); the rest is the page. Each run starts from an empty
// stream. Checked afterwards:
//   - a page refused for its blocks or directive (22010, 22011) writes
//     nothing;
//   - a page kept as text loses none of its line feeds;
//   - a compiled form loads back whole.
// Any crash, leak, sanitizer report or failed check is a fault.
//
// Run with a memory cap, e.g.
//   v7asp_fuzzer -malloc_limit_mb=256 -rss_limit_mb=1024 -timeout=10 fuzz/corpus/v7asp
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Foundation/Error.h"
#include "Foundation/OpenFlags.h"
#include "SystemUnix/RawFile.h"
#include "TavoFormat/QLVInterpretText.h"
#include "Unicode/String.h"
#include "converter/v7builder/ServerScripts.h"
#include "fuzz/ScratchFile.h"

namespace {

// This process's stream file, removed when the process ends.
const std::string& stream_path() {
  static const fuzzing::ScratchFile stream("/tmp/v7asp-fuzz-XXXXXX");
  return stream.path();
}

std::string read_all(RawFile& file) {
  const int32_t length = file.Seek(0, RAWFILE_SEEK_END);
  std::string bytes(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  file.Seek(0, RAWFILE_SEEK_SET);
  if (!bytes.empty() &&
      file.Read(bytes.data(), static_cast<uint32_t>(bytes.size())) != bytes.size())
    std::abort();
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 1 << 20) return 0;
  static const String::EEncoding kCodePages[] = {String::ENC_UTF8, String::ENC_WESTERN,
                                                 String::ENC_UTF16, String::ENC_SHIFT_JIS};
  const String::EEncoding code_page = kCodePages[data[0] & 3];
  const bool write_compiled = (data[0] & 4) != 0;
  size_t length = size - 1;
  if (code_page == String::ENC_UTF16) length &= ~size_t{1};
  String page;
  if (!page.copy(data + 1, static_cast<uint32_t>(length), code_page)) return 0;
  page.select_all();

  RawFile stream;
  if (!stream.Open(stream_path().c_str(), OPEN_NEW_FILE, 0)) return 0;
  Error owner;
  f_run_server_scripts(page, stream, write_compiled, owner);
  const std::string written = read_all(stream);
  stream.Close();

  const int32_t error = owner.get_error();
  if ((error == 22010 || error == 22011) && !written.empty()) std::abort();
  if (!owner.is_ok()) return 0;
  // A page that does not compile (14210, the last warning) stays as text.
  if (write_compiled && owner.get_warning() != 14210) {
    QLVInterpretText text;
    SLoadState state;
    if (text.load_binary(reinterpret_cast<const unsigned char*>(written.data()),
                         static_cast<uint32_t>(written.size()), 65001, state) != 0 ||
        !state.is_complete())
      std::abort();
  } else if (code_page != String::ENC_UTF16) {
    const auto feeds = [](const char* begin, const char* end) {
      return std::count(begin, end, '\n');
    };
    const char* in = reinterpret_cast<const char*>(data + 1);
    if (feeds(written.data(), written.data() + written.size()) < feeds(in, in + length))
      std::abort();
  }
  return 0;
}
