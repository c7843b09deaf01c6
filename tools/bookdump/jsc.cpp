// bookdump jsc [-name F] [-image OUT] FILE
// bookdump jsc -load [-split N] IMAGE
//
// Compiles a book script (FILE, UTF-8) and prints the listing of the
// compiled text (TavoFormat/ScriptListing.h); with -name the whole source is
// the body of a function named F; with -image the compiled text image is
// also written to OUT. A parse error prints "error CODE LINE COLUMN TOKEN"
// and exits 1. With -load, IMAGE is a compiled text image, loaded in one
// chunk or, with -split, in two chunks cut at byte N; a load error prints
// "error CODE" and exits 1.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Foundation/QLVStream.h"
#include "Subcommands.h"
#include "TavoFormat/QLVInterpretText.h"
#include "TavoFormat/QLVJavaScript.h"
#include "TavoFormat/ScriptListing.h"

namespace {

int jsc_usage() {
  std::fprintf(stderr,
               "usage: bookdump jsc [-name F] [-image OUT] FILE\n"
               "       bookdump jsc -load [-split N] IMAGE\n");
  return 2;
}

bool read_file(const char* path, std::vector<unsigned char>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

int print_listing(const QLVInterpretText& text) {
  std::string listing;
  f_list_interpret_text(text, listing);
  std::fwrite(listing.data(), 1, listing.size(), stdout);
  return 0;
}

int load(const char* path, long split) {
  std::vector<unsigned char> bytes;
  if (!read_file(path, bytes)) {
    std::fprintf(stderr, "bookdump jsc: %s: cannot read\n", path);
    return 1;
  }
  const uint32_t size = static_cast<uint32_t>(bytes.size());
  const uint32_t cut =
      split < 0 || static_cast<unsigned long>(split) > size ? size : static_cast<uint32_t>(split);
  QLVInterpretText text;
  SLoadState state;
  int32_t result = text.load_binary(bytes.data(), cut, 65001, state);
  if (result == 0) result = text.load_binary(bytes.data() + cut, size - cut, 65001, state);
  if (result == 0 && !state.is_complete()) result = 18;
  if (result != 0) {
    std::printf("error %d\n", static_cast<int>(result));
    return 1;
  }
  return print_listing(text);
}

}  // namespace

int bookdump_jsc(int argc, char** argv) {
  const char* name = nullptr;
  const char* image = nullptr;
  bool loading = false;
  long split = -1;
  int i = 0;
  for (; i < argc && argv[i][0] == '-'; ++i) {
    if (std::strcmp(argv[i], "-name") == 0 && i + 1 < argc) {
      name = argv[++i];
    } else if (std::strcmp(argv[i], "-image") == 0 && i + 1 < argc) {
      image = argv[++i];
    } else if (std::strcmp(argv[i], "-load") == 0) {
      loading = true;
    } else if (std::strcmp(argv[i], "-split") == 0 && i + 1 < argc) {
      char* end = nullptr;
      split = std::strtol(argv[++i], &end, 10);
      if (*end || split < 0) return jsc_usage();
    } else {
      return jsc_usage();
    }
  }
  if (i + 1 != argc || (loading && (name || image)) || (!loading && split >= 0)) return jsc_usage();
  if (loading) return load(argv[i], split);

  std::vector<unsigned char> bytes;
  if (!read_file(argv[i], bytes)) {
    std::fprintf(stderr, "bookdump jsc: %s: cannot read\n", argv[i]);
    return 1;
  }
  const StrDescriptor source(bytes.data(), static_cast<uint32_t>(bytes.size()));
  StrDescriptor function_name;
  if (name) function_name = StrDescriptor(name, static_cast<uint32_t>(std::strlen(name)));
  QLVInterpretText text;
  ParseError error;
  QLVJavaScript engine;
  if (!engine.parse_text(source, text, error, name ? &function_name : nullptr)) {
    std::printf("error %d %u %d %s\n", static_cast<int>(error.code), error.line, error.column,
                error.token.cpp_str().c_str());
    return 1;
  }
  if (image) {
    QLVStream stream;
    std::vector<unsigned char> out;
    if (text.dump(stream, 65001)) {
      out.resize(stream.get_length());
      if (!out.empty()) stream.read(out.data(), static_cast<uint32_t>(out.size()));
    }
    std::ofstream file(image, std::ios::binary);
    if (!stream.is_ok() || !file.write(reinterpret_cast<const char*>(out.data()),
                                       static_cast<std::streamsize>(out.size()))) {
      std::fprintf(stderr, "bookdump jsc: %s: cannot write the image\n", image);
      return 1;
    }
  }
  return print_listing(text);
}
