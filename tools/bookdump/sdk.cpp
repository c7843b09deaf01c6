// bookdump sdkopen | sdkexth | sdkmeta: what the content SDK reads of a
// version-8 book (a plain container or a combined one), through TavoFile.
//
//   sdkopen FILE            part plain|combined BASE
//                           header SIZE ENCODING VERSION FIRSTRES WORDMAP HDSTART
//                           index TOC FRAG SKEL LOCMAP GUIDE NAMING
//                           detail NAME VALUE   per BookDetails field, in order
//                                               (one line per author)
//                           cover INFO INDEX THUMB
//                           result CODE
//   sdkexth FILE TYPE...    string CODE TEXT, uint CODE N, strings CODE TEXT...,
//                           uints CODE N..., bytes CODE LENGTH MD5: the five EXTH
//                           readers of the storage for each item TYPE in turn
//   sdkmeta FILE ARG...     meta ARG CODE VALUE per ARG: a name of the metadata
//                           document, or ID:ATTR for the attribute ATTR of the
//                           spine entry of skeleton ID
//
// Fields are tab-separated; tab, line feed and backslash in texts are
// written \t, \n and \\. Numbers are decimal (an absent one 4294967295). A
// reader that fails prints its code and no value. A book that does not open
// prints only "result CODE". -log LEVEL before FILE writes the SDK's
// messages of that level and above to standard error ("LEVEL TEXT").
// Exit code 0 once the result is printed, 2 on bad usage.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "SdkSupport.h"
#include "Subcommands.h"
#include "tavo8sdk/BookMetadata.h"
#include "tavo8sdk/TavoBookMetaDataUtils.h"
#include "tavo8sdk/TavoFile.h"

using namespace Tavo8SDK;
using namespace sdktool;

namespace {

void print_details(const BookDetails& d) {
  for (uint32_t i = 0; i < d.authors.nb_elem(); ++i)
    put_line("detail\tauthors\t" + field(d.authors[i]));
  const struct {
    const char* name;
    const UTF8EncodedString& value;
  } texts[] = {{"guid", d.guid},
               {"databaseName", d.databaseName},
               {"title", d.title},
               {"publicationDate", d.publicationDate},
               {"rights", d.rights},
               {"ctid", d.ctid},
               {"cdeKey", d.cdeKey},
               {"cdeType", d.cdeType},
               {"publisher", d.publisher},
               {"watermark", d.watermark},
               {"description", d.description}};
  for (const auto& t : texts) put_line(std::string("detail\t") + t.name + "\t" + field(t.value));
  const struct {
    const char* name;
    uint32_t value;
  } numbers[] = {{"uniqueId", d.uniqueId},
                 {"clippingLimit", d.clippingLimit},
                 {"contentLanguage", d.contentLanguage},
                 {"sampleStartLocation", d.sampleStartLocation},
                 {"sampleEndLocation", d.sampleEndLocation},
                 {"version", d.version},
                 {"startReadingLocation", d.startReadingLocation},
                 {"contentType", d.contentType},
                 {"ttsFlag", d.ttsFlag},
                 {"sampleFlag", d.sampleFlag},
                 {"publisherLimitFlag", d.publisherLimitFlag},
                 {"tscFlag", d.tscFlag},
                 {"locationsMatchFlag", d.locationsMatchFlag},
                 {"bookSize", d.bookSize},
                 {"specialFeatures", d.specialFeatures},
                 {"creatorSoftware", d.creatorSoftware},
                 {"creatorMajorVersion", d.creatorMajorVersion},
                 {"creatorMinorVersion", d.creatorMinorVersion},
                 {"creatorBuildNumber", d.creatorBuildNumber}};
  for (const auto& n : numbers) std::printf("detail\t%s\t%u\n", n.name, n.value);
}

}  // namespace

int bookdump_sdkopen(int argc, char** argv) {
  if (!take_log_option(argc, argv) || argc != 1) return usage("sdkopen [-log LEVEL] FILE");
  ManagedPtr<TavoFile> book;
  if (!open_book(argv[0], book)) return 0;
  std::printf("part\t%s\t%u\n", book->isCombined() ? "combined" : "plain", book->getRecordBase());
  std::printf("header\t%u\t%u\t%u\t%u\t%u\t%u\n", book->getBookSize(),
              static_cast<uint32_t>(book->getTextEncoding()), book->getFormatVersion(),
              book->getFirstResourceRecord(), book->getWordMapRecord(),
              book->getHDContainerStartRecord());
  std::printf("index\t%u\t%u\t%u\t%u\t%u\t%u\n", book->getHeaderRecordNumber(TavoFile::kTocIndex),
              book->getHeaderRecordNumber(TavoFile::kFragmentIndex),
              book->getHeaderRecordNumber(TavoFile::kSkeletonIndex),
              book->getHeaderRecordNumber(TavoFile::kLocationMap),
              book->getHeaderRecordNumber(TavoFile::kGuideIndex),
              book->getHeaderRecordNumber(TavoFile::kNamingIndex));
  ManagedPtr<BookMetadata> metadata;
  int result = BookMetadata::getInstance(metadata, ManagedPtr<IBookStorage>(book));
  if (result == 0) print_details(metadata->getDetails());
  CoverImageMetaData cover;
  const int cover_result = book->getCoverImageMetaData(cover);
  if (cover_result == 0)
    std::printf("cover\t%u\t%u\t%u\n", cover.coverInfo, cover.coverIndex, cover.thumbnailIndex);
  if (result == 0) result = cover_result;
  std::printf("result\t%d\n", result);
  return 0;
}

namespace {

// The five EXTH readers of the storage for one item type.
void print_exth(TavoFile& book, uint32_t t) {
  UTF8EncodedString text;
  int result = book.getExtraHeaderValueAsString(text, t);
  put_line("string\t" + std::to_string(result) + (result == 0 ? "\t" + field(text) : ""));

  uint32_t number = 0;
  result = book.getExtraHeaderValueAsUINT32(number, t);
  put_line("uint\t" + std::to_string(result) + (result == 0 ? "\t" + std::to_string(number) : ""));

  CombStorage<UTF8EncodedString> texts;
  result = book.getExtraHeaderStringValueAsList(texts, t);
  std::string line = "strings\t" + std::to_string(result);
  for (uint32_t i = 0; result == 0 && i < texts.get_count(); ++i) line += "\t" + field(texts[i]);
  put_line(line);

  std::vector<uint32_t> numbers;
  result = book.getExtraHeaderUINT32ValueAsList(numbers, t);
  line = "uints\t" + std::to_string(result);
  for (size_t i = 0; result == 0 && i < numbers.size(); ++i)
    line += "\t" + std::to_string(numbers[i]);
  put_line(line);

  unsigned char* bytes = nullptr;
  uint32_t length = 0;
  result = book.getExtraHeaderValueAsResource(bytes, length, t);
  line = "bytes\t" + std::to_string(result);
  if (result == 0) {
    line += "\t" + std::to_string(length) + "\t" + md5_hex(bytes, length);
    f_free(bytes);
  }
  put_line(line);
}

}  // namespace

int bookdump_sdkexth(int argc, char** argv) {
  if (!take_log_option(argc, argv) || argc < 2) return usage("sdkexth [-log LEVEL] FILE TYPE...");
  std::vector<uint32_t> types;
  for (int i = 1; i < argc; ++i) {
    char* end = nullptr;
    const unsigned long type = std::strtoul(argv[i], &end, 10);
    if (*argv[i] == '\0' || *end != '\0' || type > 0xFFFFFFFFul)
      return usage("sdkexth [-log LEVEL] FILE TYPE...");
    types.push_back(static_cast<uint32_t>(type));
  }
  ManagedPtr<TavoFile> book;
  if (!open_book(argv[0], book)) return 0;
  for (const uint32_t t : types) print_exth(*book, t);
  return 0;
}

int bookdump_sdkmeta(int argc, char** argv) {
  if (!take_log_option(argc, argv) || argc < 2) return usage("sdkmeta [-log LEVEL] FILE ARG...");
  ManagedPtr<TavoFile> book;
  if (!open_book(argv[0], book)) return 0;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    const size_t digits = std::strspn(arg, "0123456789");
    UTF8EncodedString value;
    int result = 0;
    if (digits > 0 && digits < 10 && arg[digits] == ':') {
      UTF8EncodedString attribute(arg + digits + 1, String::ENC_UTF8);
      result = book->getSpineMetadataValue(static_cast<uint32_t>(std::strtoul(arg, nullptr, 10)),
                                           attribute, value);
    } else {
      UTF8EncodedString name(arg, String::ENC_UTF8);
      result = book->getMetadataValueAsString(value, name);
    }
    put_line("meta\t" + field(arg, std::strlen(arg)) + "\t" + std::to_string(result) +
             (result == 0 ? "\t" + field(value) : ""));
  }
  return 0;
}
