// bookdump hdcontainer [-res LIST] [-limit BYTES] [-nodownscale] OUT IMAGE...
//
// Builds the resource-container work database of the images, as a book
// build does: IMAGE n goes to resource number n ("-" leaves a number
// free); LIST holds the resolutions "WxH" joined by ":" (600x800 by
// default); images whose file is at most BYTES (0 by default) stay out;
// -nodownscale keeps every image at its size. The container title is
// "Images", the container id "ABCD". On success the database is copied to
// OUT.
//
// Prints "info STRING" (the containers info string) and "result CODE" (0
// built, 1 a container failed, 2 no image). Exit code 0 when built, 1
// otherwise, 2 for bad usage.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TavoFormat/MediaTypes.h"
#include "Unicode/String.h"
#include "WriterSubcommands.h"
#include "converter/generator/ResourceContainerBuilder.h"

namespace {

int hdcontainer_usage(const char* why) {
  std::fprintf(stderr,
               "bookdump hdcontainer: %s\n"
               "usage: bookdump hdcontainer [-res LIST] [-limit BYTES] [-nodownscale] OUT "
               "IMAGE...\n",
               why);
  return 2;
}

int out_of_memory() {
  std::fprintf(stderr, "bookdump hdcontainer: out of memory\n");
  return 1;
}

// "WxH:WxH..." into pairs; false when a part is not two numbers.
bool parse_resolutions(const std::string& list, std::vector<std::pair<int, int>>& out) {
  size_t at = 0;
  while (at <= list.size()) {
    size_t end = list.find(':', at);
    if (end == std::string::npos) end = list.size();
    const std::string part = list.substr(at, end - at);
    const size_t x = part.find('x');
    if (x == std::string::npos) return false;
    char* stop = nullptr;
    const long w = std::strtol(part.c_str(), &stop, 10);
    if (stop != part.c_str() + x) return false;
    const long h = std::strtol(part.c_str() + x + 1, &stop, 10);
    if (*stop || stop == part.c_str() + x + 1 || w < 0 || h < 0 || w > 65535 || h > 65535)
      return false;
    out.emplace_back(static_cast<int>(w), static_cast<int>(h));
    at = end + 1;
  }
  return !out.empty();
}

// The MIME type the extension of path names, or empty.
String mime_of(const char* path) {
  const char* dot = std::strrchr(path, '.');
  if (!dot) return String();
  const String extension(dot + 1, String::ENC_UTF8);
  const EEmbeddedObjectType type = MediaFileUtils::get_enum_in_all_types(extension, false);
  return MediaFileUtils::get_property_in_all_types(type, true);
}

bool copy_file(const std::string& from, const char* to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  if (!in || !out) return false;
  out << in.rdbuf();
  return static_cast<bool>(out);
}

}  // namespace

int writer_hdcontainer(int argc, char** argv) {
  std::string resolutions = "600x800";
  long long limit = 0;
  bool no_downscaling = false;
  int i = 0;
  for (; i < argc && argv[i][0] == '-' && argv[i][1] != 0; ++i) {
    if (std::strcmp(argv[i], "-res") == 0 && i + 1 < argc) {
      resolutions = argv[++i];
    } else if (std::strcmp(argv[i], "-limit") == 0 && i + 1 < argc) {
      char* end = nullptr;
      errno = 0;
      limit = std::strtoll(argv[++i], &end, 10);
      if (errno || *end || limit < 0 || limit > 0xFFFFFFFFll)
        return hdcontainer_usage("-limit takes bytes");
    } else if (std::strcmp(argv[i], "-nodownscale") == 0) {
      no_downscaling = true;
    } else {
      return hdcontainer_usage("unknown option");
    }
  }
  if (argc - i < 2) return hdcontainer_usage("OUT and an IMAGE are needed");
  std::vector<std::pair<int, int>> sizes;
  if (!parse_resolutions(resolutions, sizes)) return hdcontainer_usage("-res takes WxH[:WxH]...");
  const char* out = argv[i];
  ResourceContainerBuilder builder;
  for (const auto& size : sizes) {
    if (!builder.add_resolution(size.first, size.second)) return out_of_memory();
  }
  for (int k = i + 1; k < argc; ++k) {
    if (std::strcmp(argv[k], "-") == 0) continue;
    if (!builder.add_resource(k - i - 1, String(argv[k], String::ENC_UTF8), mime_of(argv[k])))
      return out_of_memory();
  }
  builder.set_title(String("Images", String::ENC_UTF8));
  builder.set_parameters(nullptr, String("ABCD", String::ENC_UTF8), 9, 0, 0, -1, no_downscaling,
                         static_cast<uint32_t>(limit));
  const uint32_t code = builder.build();
  String path;
  String info;
  builder.get_output(path, info);
  bool copied = false;
  if (code == 0) {
    path.select_all();
    copied = path.to_char() && copy_file(path.to_char(), out);
    if (!copied) std::fprintf(stderr, "bookdump hdcontainer: %s: cannot write\n", out);
  }
  std::printf("info %.*s\nresult %u\n", static_cast<int>(info.nb_bytes()),
              reinterpret_cast<const char*>(
                  info.to_bytes() ? info.to_bytes() : reinterpret_cast<const unsigned char*>("")),
              code);
  return copied ? 0 : 1;
}
