// libFuzzer target for the content SDK's reading of a version-8 book: the
// input is written to a file and opened as a book container (TavoFile),
// then every EXTH reader runs for each item type the header record holds
// (and for 121, 129 and an absent type), the book and cover records are
// made, and the metadata document is looked up by a name and a spine
// entry. Any crash, leak, hang or sanitizer report is a fault.
//
// Run with a memory cap, e.g.
//   sdkbook_fuzzer -malloc_limit_mb=256 -rss_limit_mb=1024 -timeout=10 fuzz/corpus/sdkbook
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

#include "Foundation/Memory.h"
#include "TavoFormat/ExtraHeaderData.h"
#include "tavo8sdk/BookMetadata.h"
#include "tavo8sdk/TavoBookMetaDataUtils.h"
#include "tavo8sdk/TavoFile.h"

using namespace Tavo8SDK;

namespace {

void read_item(TavoFile& book, uint32_t type) {
  UTF8EncodedString text;
  (void)book.getExtraHeaderValueAsString(text, type);
  uint32_t number = 0;
  (void)book.getExtraHeaderValueAsUINT32(number, type);
  CombStorage<UTF8EncodedString> texts;
  (void)book.getExtraHeaderStringValueAsList(texts, type);
  std::vector<uint32_t> numbers;
  (void)book.getExtraHeaderUINT32ValueAsList(numbers, type);
  unsigned char* bytes = nullptr;
  uint32_t length = 0;
  if (book.getExtraHeaderValueAsResource(bytes, length, type) == 0) f_free(bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  char path[] = "/tmp/sdkbook_fuzzer_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return 0;
  const bool written = write(fd, data, size) == static_cast<ssize_t>(size);
  close(fd);
  if (written) {
    FilenameString name(path, String::ENC_UTF8);
    ManagedPtr<TavoFile> book;
    if (TavoFile::getInstance(book, name) == 0) {
      std::set<uint32_t> types{121, 129, 0xFFFFFFFFu};
      const uint8_t* block = nullptr;
      uint32_t length = 0;
      uint32_t count = 0;
      if (book->getExtraHeaderBlock(block, length, count) == 0) {
        const uint8_t* position = block;
        uint32_t remaining = length;
        uint32_t type = 0;
        uint32_t item_length = 0;
        for (uint32_t i = 0; i < count && types.size() < 64; ++i) {
          position = ExtraHeaderData::get_next_dataitem(position, remaining, type, item_length);
          if (!position) break;
          types.insert(type);
        }
      }
      for (const uint32_t type : types) read_item(*book, type);
      ManagedPtr<BookMetadata> metadata;
      if (BookMetadata::getInstance(metadata, ManagedPtr<IBookStorage>(book)) == 0) {
        std::vector<std::string> authors;
        metadata->getAuthors(authors);
        (void)metadata->getCdeKey();
      }
      CoverImageMetaData cover;
      (void)book->getCoverImageMetaData(cover);
      UTF8EncodedString value;
      UTF8EncodedString meta("meta", String::ENC_UTF8);
      (void)book->getMetadataValueAsString(value, meta);
      uint32_t number = 0;
      (void)book->getMetadataValueAsUINT32(number, meta);
      CombStorage<UTF8EncodedString> values;
      (void)book->getMetadataStringValueAsList(values, meta);
      std::vector<uint32_t> numbers;
      (void)book->getMetadataUINT32ValueAsList(numbers, meta);
      UTF8EncodedString properties("properties", String::ENC_UTF8);
      (void)book->getSpineMetadataValue(0, properties, value);
      (void)book->isLocationToPositionMapPresent();
    }
  }
  unlink(path);
  return 0;
}
