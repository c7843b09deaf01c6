// bookdump srvcache FILE [-settings TEXT] [-element OUT] [-image OUT]: a
// render cache file of the server as the server reads it:
//   magic TEXT                       the first 4 bytes
//   settings DIGEST                  the stored settings digest
//   integrity DIGEST ok|bad|-        the stored integrity digest, checked
//                                    against the data (- when not read)
//   element RAW PACKED               the element list's sizes
//   image RAW PACKED                 the image's sizes
//   result hit | result miss REASON
// Lines of parts the reader did not reach are left out. -settings: the
// render setting string the header must match (without it any settings
// digest is taken); -element and -image write the decompressed parts of a
// hit.
#include <glib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "Subcommands.h"
#include "ToolSupport.h"
#include "server/cache/CacheFile.h"

namespace {

int srvcache_usage() {
  std::fprintf(stderr,
               "usage: bookdump srvcache FILE [-settings TEXT] [-element OUT] [-image OUT]\n");
  return 2;
}

bool writeFile(const char* path, const void* bytes, size_t length) {
  FILE* out = std::fopen(path, "wb");
  if (!out) return false;
  const bool wrote = std::fwrite(bytes, 1, length, out) == length;
  return std::fclose(out) == 0 && wrote;
}

}  // namespace

int bookdump_srvcache(int argc, char** argv) {
  const char* path = nullptr;
  const char* settings = nullptr;
  const char* elementOut = nullptr;
  const char* imageOut = nullptr;
  for (int i = 0; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(argv[i], "-settings") == 0 && hasValue)
      settings = argv[++i];
    else if (std::strcmp(argv[i], "-element") == 0 && hasValue)
      elementOut = argv[++i];
    else if (std::strcmp(argv[i], "-image") == 0 && hasValue)
      imageOut = argv[++i];
    else if (argv[i][0] != '-' && !path)
      path = argv[i];
    else
      return srvcache_usage();
  }
  if (!path) return srvcache_usage();
  FILE* file = std::fopen(path, "rb");
  if (!file) return f_tool_fail("srvcache", path, "cannot be opened (%s)", std::strerror(errno));
  char* digest = settings ? g_compute_checksum_for_string(G_CHECKSUM_MD5, settings, -1) : nullptr;
  CacheFileContents contents;
  const CacheReadStatus status = readCacheFile(file, digest, contents);
  std::fclose(file);
  g_free(digest);

  const CacheHead& head = contents.head;
  if (contents.hasHeader) {
    std::printf("magic %s\n", head.magic.c_str());
    std::printf("settings %s\n", head.settingsDigest.c_str());
    const char* check = contents.computedIntegrity.empty()                   ? "-"
                        : contents.computedIntegrity == head.integrityDigest ? "ok"
                                                                             : "bad";
    std::printf("integrity %s %s\n", head.integrityDigest.c_str(), check);
  }
  if (contents.hasSizes) {
    std::printf("element %u %u\n", head.elementRawLength, head.elementPackedLength);
    std::printf("image %u %u\n", head.imageRawLength, head.imagePackedLength);
  }
  if (status != CacheReadStatus::ok) {
    std::printf("result miss %s\n", cacheReadStatusText(status));
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  std::printf("result hit\n");
  if (elementOut && !writeFile(elementOut, contents.element, head.elementRawLength))
    return f_tool_fail("srvcache", elementOut, "cannot be written");
  if (imageOut && !writeFile(imageOut, contents.image, head.imageRawLength))
    return f_tool_fail("srvcache", imageOut, "cannot be written");
  return std::fflush(stdout) == 0 ? 0 : 1;
}
