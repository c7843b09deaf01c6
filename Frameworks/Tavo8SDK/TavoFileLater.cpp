// TavoFile: the operations that come with navigation and word iteration. Until they are built each
// one answers 18, "not supported by this storage", and touches nothing.
#include "tavo8sdk/ErrorCodes.h"
#include "tavo8sdk/TavoFile.h"

namespace Tavo8SDK {

// Supplies fixed answers for the guide, contents and tagged-metadata queries of TavoFile, so that
// callers can link against them and get a defined result. None of the methods depends on the state
// of the book or on another method here.
int TavoFile::getGuideItemMetaData(GuideItemMetaData&, const UTF8EncodedString&) {
  return SDK_NOT_SUPPORTED;
}
int TavoFile::getAllGuideItemMetaData(CombStorage<GuideItemMetaData>&) {
  return SDK_NOT_SUPPORTED;
}
// This one returns a bool and has no room for an error code, so false stands for absence and
// steers callers away from the secondary contents queries below.
bool TavoFile::isSecondaryTableOfContentsPresent() {
  return false;
}
// The entry is left as the caller passed it, so it holds no data to read after this code.
int TavoFile::getTableOfContentsEntryData(TableOfContentsEntryData&, uint32_t) {
  return SDK_NOT_SUPPORTED;
}
int TavoFile::getTableOfContentsEntryData(TableOfContentsEntryData&, IndexState&) {
  return SDK_NOT_SUPPORTED;
}
int TavoFile::getImageResourcesByTagName(CombStorage<UTF8EncodedString>&, UTF8EncodedString&,
                                         IndexState) {
  return SDK_NOT_SUPPORTED;
}
int TavoFile::getStringsByTagName(CombStorage<UTF8EncodedString>&, UTF8EncodedString&, IndexState) {
  return SDK_NOT_SUPPORTED;
}
int TavoFile::getStringMetadataList(CombStorage<UTF8EncodedString>&,
                                    CombStorage<UTF8EncodedString>&, IndexState) {
  return SDK_NOT_SUPPORTED;
}
int TavoFile::getImageMetadataList(CombStorage<UTF8EncodedString>&, CombStorage<UTF8EncodedString>&,
                                   IndexState) {
  return SDK_NOT_SUPPORTED;
}
int TavoFile::getTableOfContentsEntryDataByIndex(TableOfContentsEntryData&, uint32_t) {
  return SDK_NOT_SUPPORTED;
}
int TavoFile::getSecondaryTOCStartIndex(uint32_t&) {
  return SDK_NOT_SUPPORTED;
}
// The count is not set to zero; test the result before using it.
int TavoFile::getSecondaryTableOfContentsCount(uint32_t&) {
  return SDK_NOT_SUPPORTED;
}
int TavoFile::getFirstChildNodeIndex(uint32_t&, uint32_t) {
  return SDK_NOT_SUPPORTED;
}
int TavoFile::getSecondaryTOCLabel(UTF8EncodedString&, uint32_t) {
  return SDK_NOT_SUPPORTED;
}
int TavoFile::getSecondaryTOCClass(UTF8EncodedString&, uint32_t) {
  return SDK_NOT_SUPPORTED;
}
}  // namespace Tavo8SDK
