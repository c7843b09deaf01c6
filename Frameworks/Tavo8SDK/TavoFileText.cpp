// The text-file book: an in-memory book loaded from key=value lines.
#include <new>

#include "tavo8sdk/ErrorCodes.h"
#include "tavo8sdk/TavoFileInMemory.h"

namespace Tavo8SDK {

namespace {

constexpr int kEndOfLines = 1;

}  // namespace

int TavoFileText::InputStream::getInstance(ManagedPtr<InputStream>& out,
                                           const FilenameString& path) {
  InputStream* made = new (std::nothrow) InputStream();
  if (!made) return SDK_NO_MEMORY;
  out = made;
  String text;
  RefusedAllocationWatch watch;
  if (!text.load(path) || !text.convert(String::ENC_UTF8))
    return watch.any_refused() ? SDK_NO_MEMORY : SDK_CANNOT_OPEN_BOOK;
  text.select_all();
  if (text.nb_bytes() == 0) return SDK_CANNOT_OPEN_BOOK;
  Storage_d<String> lines;
  text.split(String("\n"), lines, false);
  if (!text.is_ok()) return SDK_NO_MEMORY;
  for (uint32_t i = 0; i < lines.nb_elem(); ++i) {
    made->lines_[i] = lines[i];
    if (!made->lines_[i].is_ok() || made->lines_.nb_elem() != i + 1) return SDK_NO_MEMORY;
  }
  return made->lines_.nb_elem() == 0 ? SDK_CANNOT_OPEN_BOOK : SDK_OK;
}

bool TavoFileText::InputStream::isEndOfFile() const {
  return next_ >= lines_.nb_elem();
}

int TavoFileText::InputStream::getNextLine(UTF8EncodedString& value) {
  if (isEndOfFile()) return kEndOfLines;
  const UTF8EncodedString& line = lines_[next_++];
  const char* bytes = reinterpret_cast<const char*>(line.to_bytes());
  const uint32_t n = line.nb_bytes();
  uint32_t equals = 0;
  while (equals < n && bytes[equals] != '=') ++equals;
  if (equals >= n) {
    value.empty();
    return SDK_OK;
  }
  if (!value.copy(bytes + equals + 1, n - equals - 1, String::ENC_UTF8)) return SDK_NO_MEMORY;
  value.select_trim_blank();
  value.crop();
  return SDK_OK;
}

int TavoFileText::InputStream::getNextUINT32(uint32_t& value) {
  UTF8EncodedString text;
  const int result = getNextLine(text);
  if (result != SDK_OK) return result;
  value = static_cast<uint32_t>(text.to_signed_integer(10));
  return SDK_OK;
}

int TavoFileText::getInstance(ManagedPtr<TavoFileText>& out, const FilenameString& path) {
  TavoFileText* made = new (std::nothrow) TavoFileText();
  if (!made) return SDK_NO_MEMORY;
  out = made;
  return made->loadTestFile(path);
}

int TavoFileText::loadTestFile(const FilenameString& path) {
  ManagedPtr<InputStream> in;
  int result = InputStream::getInstance(in, path);
  if (result != SDK_OK) return result;
  uint32_t count = 0;
  if ((result = in->getNextUINT32(count)) != SDK_OK) return result;
  if (count == 0) return SDK_CANNOT_OPEN_BOOK;
  for (uint32_t i = 0; i < count; ++i) {
    FragmentMetaData fragment;
    UTF8EncodedString text;
    if ((result = in->getNextUINT32(fragment.id)) != SDK_OK ||
        (result = in->getNextUINT32(fragment.position)) != SDK_OK ||
        (result = in->getNextUINT32(fragment.skeletonId)) != SDK_OK ||
        (result = in->getNextLine(text)) != SDK_OK ||
        (result = in->getNextLine(fragment.linkType)) != SDK_OK ||
        (result = in->getNextLine(fragment.selector)) != SDK_OK ||
        (result = addFragment(fragment, text)) != SDK_OK)
      return result;
  }
  if ((result = in->getNextUINT32(count)) != SDK_OK) return result;
  if (count == 0) return SDK_CANNOT_OPEN_BOOK;
  for (uint32_t i = 0; i < count; ++i) {
    SkeletonMetaData skeleton;
    UTF8EncodedString text;
    if ((result = in->getNextUINT32(skeleton.id)) != SDK_OK ||
        (result = in->getNextUINT32(skeleton.parentId)) != SDK_OK ||
        (result = in->getNextUINT32(skeleton.fragmentCount)) != SDK_OK ||
        (result = in->getNextUINT32(skeleton.subSkeletonCount)) != SDK_OK ||
        (result = in->getNextLine(text)) != SDK_OK ||
        (result = in->getNextLine(skeleton.linkType)) != SDK_OK ||
        (result = in->getNextLine(skeleton.xpath)) != SDK_OK ||
        (result = addSkeleton(skeleton, text)) != SDK_OK)
      return result;
  }
  return SDK_OK;
}

int TavoFileText::getWordIterator(ManagedPtr<IWordIterator>&, uint32_t, bool) {
  return SDK_NOT_SUPPORTED;
}
int TavoFileText::getMetadataValueAsString(UTF8EncodedString&, UTF8EncodedString&) {
  return SDK_NOT_SUPPORTED;
}
bool TavoFileText::isResourceContainersPresent() {
  return false;
}
int TavoFileText::fetchResourceContainersInfo(std::vector<ManagedPtr<IResourceContainer>>&) {
  return SDK_NOT_SUPPORTED;
}
int TavoFileText::fetchResourceContainersInfo(std::vector<ManagedPtr<IResourceContainer>>&,
                                              const std::vector<uint32_t>&) {
  return SDK_NOT_SUPPORTED;
}

}  // namespace Tavo8SDK
