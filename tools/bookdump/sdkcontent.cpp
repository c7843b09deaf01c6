// bookdump sdkskel | sdkfind | sdkloc | sdkres: the content SDK's skeletons,
// fragments, locations and resources of a version-8 book, through TavoFile
// and the SDK's content objects.
//
//   sdkskel FILE            skel ID START LENGTH FRAGMENTS PARENT MD5 per
//                           skeleton id from 0 to the first that is not in
//                           the skeleton index; then frag ID POSITION SKELETON
//                           SCOPESTART LENGTH TYPE MD5 XPATH per fragment,
//                           walked from position 0 with getNextFragment;
//                           result CODE (0 at the book's end, else the code
//                           that ended the walk)
//   sdkfind FILE ARG...     at ARG CODE ID OFFSET: the fragment of a position
//                           (decimal) or of a position URI, and the offset in it
//   sdkloc FILE p:N|l:N...  p N LOCATION (the location of position N),
//                           l N POSITION (the first position of location N)
//   sdkres [-link PATH]... FILE
//                           link CODE per -link (a container file linked to a
//                           plain book); res INDEX CODE LENGTH MD5 URI per
//                           resource from index 0 to the first that is not in
//                           the book; flow N CODE LENGTH MD5 per flow from 0 to
//                           the first that does not read; container ID FIDELITY
//                           per container; per container cres ID INDEX CODE
//                           LENGTH MIME MD5 URI from index 0 to the last its
//                           list names and on to the first that is not there,
//                           and list ID URI per URI of its list;
//                           result CODE (of the containers' description)
//
// A failing step prints its code and no values. Fields as in sdk.cpp;
// -log LEVEL before the options writes the SDK's messages to standard error.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "SdkSupport.h"
#include "Subcommands.h"
#include "TavoFormat/BrevelUri.h"
#include "tavo8sdk/ErrorCodes.h"
#include "tavo8sdk/Fragment.h"
#include "tavo8sdk/Resource.h"
#include "tavo8sdk/Skeleton.h"

using namespace Tavo8SDK;
using namespace sdktool;

namespace {

std::string md5_of(const char* text, uint32_t n) {
  return md5_hex(reinterpret_cast<const unsigned char*>(text), n);
}

std::string fragment_line(Fragment& f) {
  const FragmentMetaData& m = f.getMetaData();
  const char* content = f.getContent();
  const uint32_t n = f.getContentLength();
  return "frag\t" + std::to_string(m.id) + "\t" + std::to_string(m.position) + "\t" +
         std::to_string(m.skeletonId) + "\t" + std::to_string(m.scopeStart) + "\t" +
         std::to_string(m.scopeLength) + "\t" + field(m.linkType) + "\t" +
         md5_of(content ? content : "", content ? n : 0) + "\t" + field(m.selector);
}

// Skeleton ids from 0; the code that ended the run (11: past the last).
int print_skeletons(ManagedPtr<IBookStorage> storage) {
  for (uint32_t id = 0;; ++id) {
    ManagedPtr<Skeleton> made;
    const int result = Skeleton::getInstance(made, storage, id);
    if (result != SDK_OK) return result == SDK_NO_SUCH_SKELETON ? SDK_OK : result;
    const SkeletonMetaData& m = made->getMetaData();
    const char* content = made->getContent();
    std::printf("skel\t%u\t%u\t%u\t%u\t%u\t%s\n", m.id, m.start, m.length, m.fragmentCount,
                m.parentId,
                md5_of(content ? content : "", content ? made->getContentLength() : 0).c_str());
  }
}

int print_fragments(ManagedPtr<IBookStorage> storage) {
  ManagedPtr<Fragment> current;
  int result = Fragment::getInstance(current, storage, 0u);
  if (result != SDK_OK) return result;
  for (;;) {
    put_line(fragment_line(*current));
    ManagedPtr<IFragment> next;
    if (current->getNextFragment(next) == SDK_OK) {
      current = static_cast<Fragment*>(next.get());
      continue;
    }
    // The chain answers 4 whatever ended it: the lookup says why.
    ManagedPtr<Fragment> probe;
    result = Fragment::getInstance(probe, storage, current, true);
    return result == SDK_NO_SUCH_FRAGMENT ? SDK_OK : result;
  }
}

bool parse_number(const char* text, uint32_t& value) {
  char* end = nullptr;
  const unsigned long n = std::strtoul(text, &end, 10);
  if (*text < '0' || *text > '9' || *end != '\0' || n > 0xFFFFFFFFul) return false;
  value = static_cast<uint32_t>(n);
  return true;
}

}  // namespace

int bookdump_sdkskel(int argc, char** argv) {
  if (!take_log_option(argc, argv) || argc != 1) return usage("sdkskel [-log LEVEL] FILE");
  ManagedPtr<TavoFile> book;
  if (!open_book(argv[0], book)) return 0;
  int result = book->initializeContentLookup();
  if (result == SDK_OK) result = print_skeletons(ManagedPtr<IBookStorage>(book));
  if (result == SDK_OK) result = print_fragments(ManagedPtr<IBookStorage>(book));
  std::printf("result\t%d\n", result);
  return 0;
}

int bookdump_sdkfind(int argc, char** argv) {
  if (!take_log_option(argc, argv) || argc < 2) return usage("sdkfind [-log LEVEL] FILE ARG...");
  ManagedPtr<TavoFile> book;
  if (!open_book(argv[0], book)) return 0;
  const int lookup = book->initializeContentLookup();
  for (int i = 1; i < argc; ++i) {
    ManagedPtr<Fragment> found;
    uint32_t position = 0;
    int result = lookup;
    if (result == SDK_OK) {
      result = parse_number(argv[i], position)
                   ? Fragment::getInstance(found, ManagedPtr<IBookStorage>(book), position)
                   : Fragment::getInstance(found, ManagedPtr<IBookStorage>(book), argv[i]);
    }
    std::string line =
        "at\t" + field(argv[i], std::strlen(argv[i])) + "\t" + std::to_string(result);
    if (result == SDK_OK)
      line += "\t" + std::to_string(found->id()) + "\t" + std::to_string(found->getOffset());
    put_line(line);
  }
  return 0;
}

int bookdump_sdkloc(int argc, char** argv) {
  if (!take_log_option(argc, argv) || argc < 2) return usage("sdkloc [-log LEVEL] FILE p:N|l:N...");
  for (int i = 1; i < argc; ++i) {
    uint32_t n = 0;
    if ((argv[i][0] != 'p' && argv[i][0] != 'l') || argv[i][1] != ':' ||
        !parse_number(argv[i] + 2, n))
      return usage("sdkloc [-log LEVEL] FILE p:N|l:N...");
  }
  ManagedPtr<TavoFile> book;
  if (!open_book(argv[0], book)) return 0;
  for (int i = 1; i < argc; ++i) {
    uint32_t n = 0;
    (void)parse_number(argv[i] + 2, n);
    uint32_t value = 0;
    const int result = argv[i][0] == 'p' ? book->getUserLocationForPosition(value, n)
                                         : book->getPositionForUserLocation(value, n);
    if (result == SDK_OK)
      std::printf("%c\t%u\t%u\n", argv[i][0], n, value);
    else
      std::printf("%c\t%u\tcode %d\n", argv[i][0], n, result);
  }
  return 0;
}

namespace {

void print_resources(ManagedPtr<IBookStorage> storage) {
  for (uint32_t index = 0;; ++index) {
    ManagedPtr<Resource> made;
    const int result = Resource::getInstance(made, storage, index);
    if (result == SDK_RESOURCE_NOT_FOUND) return;
    std::string line = "res\t" + std::to_string(index) + "\t" + std::to_string(result);
    if (result == SDK_OK)
      line += "\t" + std::to_string(made->getContentLength()) + "\t" +
              md5_hex(made->getContent(), made->getContentLength()) + "\t" +
              field(made->getResourceId(), std::strlen(made->getResourceId()));
    put_line(line);
  }
}

void print_flows(ManagedPtr<IBookStorage> storage) {
  for (uint32_t flow = 0; flow < 0x400; ++flow) {
    String uri;
    if (URIGenerator::generateFlowURI(uri, flow) != 0) return;
    uri.select_all();
    const UTF8EncodedString text(uri);
    ManagedPtr<Resource> made;
    const int result = Resource::getInstance(made, storage, text.to_char());
    if (result != SDK_OK) return;
    std::printf("flow\t%u\t%d\t%u\t%s\n", flow, result, made->getContentLength(),
                md5_hex(made->getContent(), made->getContentLength()).c_str());
  }
}

void print_container(ManagedPtr<IBookStorage> storage, uint32_t id) {
  std::vector<std::string> uris;
  const int listed = storage->fetchContainerResourceList(id, uris);
  // Resources run to the last one listed, and on to the first missing one.
  uint32_t last_listed = 0;
  for (const std::string& uri : uris) {
    String text(uri.c_str(), String::ENC_UTF8);
    text.select_all();
    uint32_t number = 0;
    if (URIDataExtractor(text).getURIObjectIndex(number) == 0 && number > last_listed)
      last_listed = number;
  }
  for (uint32_t index = 0; index < 0x10000; ++index) {
    String uri;
    if (URIGenerator::generateEmbedURI(uri, index) != 0) return;
    uri.select_all();
    const UTF8EncodedString text(uri);
    ManagedPtr<Resource> made;
    const int result = Resource::getInstance(made, storage, text.to_char(), id);
    if (result == SDK_BAD_CONTAINER_ID) break;
    if (result == SDK_RESOURCE_NOT_FOUND && index >= last_listed) break;
    std::string line = "cres\t" + std::to_string(id) + "\t" + std::to_string(index) + "\t" +
                       std::to_string(result);
    if (result == SDK_OK) {
      const char* mime = made->getMimeType();
      line += "\t" + std::to_string(made->getContentLength()) + "\t" +
              field(mime ? mime : "", mime ? std::strlen(mime) : 0) + "\t" +
              md5_hex(made->getContent(), made->getContentLength()) + "\t" +
              field(made->getResourceId(), std::strlen(made->getResourceId()));
    }
    put_line(line);
  }
  if (listed != SDK_OK) std::printf("list\t%u\tcode %d\n", id, listed);
  for (const std::string& uri : uris)
    put_line("list\t" + std::to_string(id) + "\t" + field(uri.data(), uri.size()));
}

}  // namespace

int bookdump_sdkres(int argc, char** argv) {
  const char* kUsage = "sdkres [-log LEVEL] [-link PATH]... FILE";
  if (!take_log_option(argc, argv)) return usage(kUsage);
  std::vector<const char*> links;
  while (argc >= 2 && std::strcmp(argv[0], "-link") == 0) {
    links.push_back(argv[1]);
    argc -= 2;
    argv += 2;
  }
  if (argc != 1) return usage(kUsage);
  ManagedPtr<TavoFile> book;
  if (!open_book(argv[0], book)) return 0;
  for (const char* path : links) {
    ManagedPtr<IResourceContainer> linked;
    std::printf("link\t%d\n",
                book->linkResourceContainer(reinterpret_cast<const unsigned char*>(path), linked));
  }
  ManagedPtr<IBookStorage> storage(book);
  print_resources(storage);
  const int lookup = book->initializeContentLookup();
  if (lookup == SDK_OK) print_flows(storage);
  std::vector<ManagedPtr<IResourceContainer>> containers;
  const int result = book->fetchResourceContainersInfo(containers);
  for (ManagedPtr<IResourceContainer>& c : containers) {
    const char* fidelity = c->getResourceContainerFidelity();
    put_line("container\t" + std::to_string(c->getResourceContainerId()) + "\t" +
             field(fidelity ? fidelity : "", fidelity ? std::strlen(fidelity) : 0));
  }
  for (ManagedPtr<IResourceContainer>& c : containers)
    print_container(storage, c->getResourceContainerId());
  std::printf("result\t%d\n", result != SDK_OK ? result : lookup);
  return 0;
}
