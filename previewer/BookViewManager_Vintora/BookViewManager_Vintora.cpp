// The previewer's native methods: each forwards to the one process-wide
// reader window, converting Java arguments and results on the way. Before
// the first nativeVLXInit every method does nothing and gives its default
// (-1, 0, false or null).
#include <memory>
#include <vector>

#include "VLX/ReaderInternal/BrevelDocumentBuilderWebCore.h"
#include "VLX/ReaderInternal/PageViewerVistrel.h"
#include "com_norvan_brevelpreview_common_reader_BookViewManager_VLX.h"
#include "previewer/BookViewManager_Vintora/JniValues.h"
#include "previewer/ReaderWindow2/ReaderWindow.h"

using previewer::JniBytes;
using previewer::JniUtfChars;
using previewer::ReaderWindow;

namespace {

// The process-wide reader window; replaced (the old one closed and
// deleted) by each initialisation. Calls come from one Java thread.
//
// The window lives until the process ends and is never destroyed at exit:
// its viewers hold resources of the web engine's caches, which are function
// statics made after this one and so destroyed before it.
std::unique_ptr<ReaderWindow>& reader() {
  // The static holds a plain pointer, so nothing is destroyed at exit. Returning the unique_ptr by
  // reference lets nativeVLXInit replace the window in place.
  static auto* window = new std::unique_ptr<ReaderWindow>();
  return *window;
}

}  // namespace

// By default the virtual machine finds native methods by symbol name, so method must match the
// Java declaration exactly. The 1 after BookViewManager_ is JNI's escape for the underscore in the
// class name BookViewManager_VLX.
#define BPR_NAME(method) Java_com_norvan_brevelpreview_common_reader_BookViewManager_1VLX_##method
#define BPR_R reader()
// One exported method with its result type; the class argument is unused.
#define BPR_FN(type, method, ...)                                                   \
  extern "C" JNIEXPORT type JNICALL BPR_NAME(method)([[maybe_unused]] JNIEnv * env, \
                                                     jclass __VA_OPT__(, ) __VA_ARGS__)
// __VA_OPT__ drops the comma when a method has no further arguments, so nativeAndroidGotoTOC and
// nativeAndroidSetSize can share one macro.
#define BPR_VOID(method, ...) BPR_FN(void, method __VA_OPT__(, ) __VA_ARGS__)

BPR_VOID(nativeAndroidSetHDContentPreferred, jboolean on) {
  if (BPR_R) BPR_R->setHDContentPreferred(on != 0);
}
BPR_FN(jint, nativeVLXGetReaderFormat) {
  return BPR_R ? BPR_R->getReaderFormat() : -1;
}
BPR_FN(jint, nativeVLXGetCurrentPageType) {
  return BPR_R ? BPR_R->getCurrentPageType() : 0;
}
BPR_VOID(nativeAndroidSetComicBook, jboolean on) {
  if (BPR_R) BPR_R->setComicBook(on != 0);
}
BPR_FN(jstring, nativeAndroidGetBaseLanguage) {
  return BPR_R ? previewer::newJavaString(env, BPR_R->getBaseLanguage()) : nullptr;
}
BPR_VOID(nativeAndroidSetLineSpacing, jint spacing) {
  if (BPR_R) BPR_R->setLineSpacing(spacing);
}
BPR_VOID(nativeAndroidSetMargins, jint horizontal, jint vertical) {
  if (BPR_R) BPR_R->setMargin(horizontal, vertical);
}
BPR_VOID(nativeAndroidSetLinkColor, jint r, jint g, jint b) {
  if (BPR_R) BPR_R->setLinkColor(r, g, b);
}
BPR_VOID(nativeAndroidSetTextColor, jint r, jint g, jint b) {
  if (BPR_R) BPR_R->setTextColor(r, g, b);
}
BPR_VOID(nativeAndroidSetBgColor, jint r, jint g, jint b) {
  if (BPR_R) BPR_R->setBgColor(r, g, b);
}
// With no window the count is 0, so a caller looping up to it asks for no rectangle.
BPR_FN(jint, nativeAndroidGetHighLightRectanglesCount, jint start, jint end) {
  return BPR_R ? BPR_R->getHighLightRectanglesCount(start, end) : 0;
}
// No iterator handle passes to Java. Moving it and reading it are separate calls on the current
// window, so a nativeVLXInit between the two makes the read go to a different window.
BPR_VOID(nativeAndroidWordIteratorGotoPosition, jint position) {
  if (BPR_R) BPR_R->wordIteratorGotoPosition(position);
}
BPR_VOID(nativeAndroidWordIteratorFirst) {
  if (BPR_R) BPR_R->wordIteratorFirst();
}
BPR_VOID(nativeAndroidWordIteratorPrevious) {
  if (BPR_R) BPR_R->wordIteratorPrevious();
}
BPR_VOID(nativeAndroidWordIteratorNext) {
  if (BPR_R) BPR_R->wordIteratorNext();
}
BPR_FN(jboolean, nativeAndroidWordIteratorIsNull) {
  // No reader window means no iterator.
  return !BPR_R || BPR_R->isWordIteratorNull();
}
// Without a window this gives -1; nativeAndroidWordIteratorIsNull gives true in that case and can
// be asked first.
BPR_FN(jint, nativeAndroidWordIteratorGetItemPosition) {
  return BPR_R ? BPR_R->getWordIteratorItemPosition() : -1;
}
BPR_FN(jint, nativeAndroidGetPreviousImagePosition, jint position) {
  return BPR_R ? BPR_R->getPreviousImagePosition(position) : -1;
}
BPR_FN(jint, nativeAndroidGetNextImagePosition, jint position) {
  return BPR_R ? BPR_R->getNextImagePosition(position) : -1;
}
BPR_FN(jobject, nativeAndroidGetTableMoveRect, jint index) {
  // The four values start at 0 and are filled through references, so a rectangle that
  // getTableMoveRect leaves untouched reaches Java as 0, 0, 0, 0. A missing window gives null
  // instead.
  int x = 0, y = 0, width = 0, height = 0;
  if (!BPR_R) return nullptr;
  BPR_R->getTableMoveRect(index, x, y, width, height);
  return previewer::newJavaRectangle(env, x, y, width, height);
}
// The && stops at an empty window pointer, so the method behind it runs with a window or not at
// all.
BPR_FN(jboolean, nativeAndroidHasBigCover) {
  return BPR_R && BPR_R->hasBigCover();
}
BPR_FN(jboolean, nativeAndroidHasTocPage) {
  return BPR_R && BPR_R->hasTOCPage();
}
// Turns a position into a location. The two are not interchangeable: a position goes to
// nativeAndroidGotoPosition and a location to nativeAndroidGotoLocation.
BPR_FN(jint, nativeAndroidGetUserLocationForPosition, jint position) {
  return BPR_R ? BPR_R->getLocationFromPosition(position) : -1;
}
BPR_FN(jint, nativeAndroidGetMaxLocation) {
  return BPR_R ? BPR_R->getMaxLocation() : -1;
}
BPR_FN(jboolean, nativeAndroidIsFixedLayout) {
  return BPR_R && BPR_R->isFixedLayout();
}
BPR_FN(jbyteArray, nativeAndroidGetImageData) {
  if (!BPR_R) return nullptr;
  // Data and length come from two calls whose order C++ leaves open, so neither may depend on the
  // other having run first.
  return previewer::newJavaBytes(env, BPR_R->getImageData(), BPR_R->getImageDataLength());
}
BPR_FN(jint, nativeAndroidMouseUp, jint x, jint y, jboolean toggleFlag) {
  return BPR_R ? BPR_R->mouseUp(x, y, toggleFlag != 0) : -1;
}
BPR_FN(jboolean, nativeAndroidIsTogglableOnPageTurn) {
  return BPR_R && BPR_R->isTogglableOnPageTurn();
}
BPR_FN(jboolean, nativeAndroidIsNextTogglablePossible) {
  return BPR_R && BPR_R->isNextTogglablePossible();
}
BPR_FN(jboolean, nativeAndroidIsPreviousTogglablePossible) {
  return BPR_R && BPR_R->isPreviousTogglablePossible();
}
BPR_FN(jboolean, nativeAndroidIsPreviousPagePossible) {
  return BPR_R && BPR_R->isPreviousPagePossible();
}
BPR_FN(jboolean, nativeAndroidIsNextPagePossible) {
  return BPR_R && BPR_R->isNextPagePossible();
}
BPR_FN(jint, nativeAndroidGetCurStartPosition) {
  return BPR_R ? BPR_R->getCurStartPosition() : -1;
}
BPR_FN(jint, nativeAndroidGetCurEndPosition) {
  return BPR_R ? BPR_R->getCurEndPosition() : -1;
}
BPR_FN(jint, nativeAndroidGetTableMoveRectCount) {
  return BPR_R ? BPR_R->getTableMoveRectCount() : 0;
}
BPR_VOID(nativeAndroidGotoLocation, jint location) {
  if (BPR_R) BPR_R->gotoLocation(location);
}
BPR_VOID(nativeAndroidGotoCover) {
  if (BPR_R) BPR_R->gotoCover();
}
BPR_VOID(nativeAndroidGotoTOC) {
  if (BPR_R) BPR_R->gotoTOC();
}
BPR_VOID(nativeAndroidGotoStartReading) {
  if (BPR_R) BPR_R->gotoStartReadingLocation();
}
BPR_VOID(nativeAndroidGotoFirstPage) {
  if (BPR_R) BPR_R->gotoFirstPage();
}
BPR_VOID(nativeAndroidGotoPosition, jint position) {
  if (BPR_R) BPR_R->gotoPosition(position);
}
BPR_VOID(nativeAndroidPreviousPage) {
  if (BPR_R) BPR_R->previousPage();
}
BPR_VOID(nativeAndroidNextPage) {
  if (BPR_R) BPR_R->nextPage();
}
BPR_VOID(nativeAndroidSetFontSize, jint size) {
  if (BPR_R) BPR_R->setFontSize(size);
}
BPR_VOID(nativeAndroidSetSize, jint width, jint height) {
  if (BPR_R) BPR_R->setSize(width, height);
}
// The window object stays after cleanup, so later calls still reach it instead of giving their
// defaults; nativeVLXInit is what replaces the window.
BPR_VOID(nativeAndroidCloseBook) {
  if (BPR_R) BPR_R->cleanup();
}
BPR_VOID(nativeVLXSetColumnSpacing, jint space) {
  if (BPR_R) BPR_R->setColumnSpacing(space);
}
BPR_VOID(nativeVLXSetColumnCount, jint count) {
  if (BPR_R) BPR_R->setColumnCount(count);
}
BPR_FN(jint, nativeDrawPageInAndroid, jstring path) {
  // Without a window the result is 1, while the other integer methods give -1 or 0.
  if (!BPR_R) return 1;
  JniUtfChars file(env, path);
  return BPR_R->drawPage(file.get());
}
BPR_FN(jboolean, nativeVLXIsValidFont, jstring face) {
  // The window is tested before the string is converted, so without one the argument is not
  // touched.
  if (!BPR_R) return false;
  JniUtfChars name(env, face);
  return BPR_R->isValidFont(name.get());
}
BPR_FN(jboolean, nativeAndroidOpenBook, jstring path) {
  if (!BPR_R) return false;
  JniUtfChars file(env, path);
  return BPR_R->openBook(file.get());
}
BPR_FN(jboolean, nativeVLXSetDefaultSansSerifFont, jstring face) {
  if (!BPR_R) return false;
  JniUtfChars name(env, face);
  return BPR_R->setDefaultSansSerifFont(name.get());
}
BPR_FN(jboolean, nativeVLXSetDefaultFont, jstring face) {
  if (!BPR_R) return false;
  JniUtfChars name(env, face);
  return BPR_R->setDefaultFont(name.get());
}
BPR_FN(jboolean, nativeVLXLoadCustomFontFromByteArray, jbyteArray data, jint length, jstring face) {
  if (!BPR_R) return false;
  // Both converters are locals that live to the end of the method, covering the load call that
  // reads from them.
  JniBytes bytes(env, data);
  JniUtfChars name(env, face);
  // Never past the array; the registry keeps copies of bytes and name.
  const jint usable = length < bytes.length() ? length : bytes.length();
  // An array of 300 bytes with length 500 passes 300; with length 200 it passes 200, so a partly
  // filled buffer can be loaded.
  return BPR_R->loadCustomFontFromByteArray(bytes.get(), usable, name.get());
}
BPR_FN(jboolean, nativeVLXLoadCustomFont, jstring path, jstring face) {
  if (!BPR_R) return false;
  JniUtfChars file(env, path);
  JniUtfChars name(env, face);
  return BPR_R->loadCustomFont(file.get(), name.get());
}
// Both installs run on each initialisation and come before the window is made, so the builder and
// the page viewer factory are in place before a book can be opened through it.
BPR_VOID(nativeVLXInit, jstring fallbackPath, jstring fallbackFace) {
  // Version-8 books open through the factory's first builder, and their
  // viewers lay pages out with the viewer library.
  VLX::ReaderInternal::BrevelDocumentBuilderWebCore::install();
  VLX::ReaderInternal::PageViewerFactoryVistrel::install();
  JniUtfChars path(env, fallbackPath);
  JniUtfChars face(env, fallbackFace);
  // The previous window closes its book as it goes.
  BPR_R.reset();
  // The pointer is already empty here, so the old window is gone before the new one is built.
  // Assigning without the reset would construct the new window first and have both alive at once.
  BPR_R = std::make_unique<ReaderWindow>(path.get(), face.get());
}
BPR_FN(jobject, nativeAndroidGetHighLightRectangle, jint index) {
  int x = 0, y = 0, width = 0, height = 0;
  if (!BPR_R) return nullptr;
  BPR_R->getHighLightRectangle(index, x, y, width, height);
  return previewer::newJavaRectangle(env, x, y, width, height);
}
BPR_FN(jstring, nativeAndroidWordIteratorGetItem) {
  return BPR_R ? previewer::newJavaString(env, BPR_R->getWordIteratorItem()) : nullptr;
}
BPR_FN(jstring, nativeAndroidGetPrimaryWritingMode) {
  return BPR_R ? previewer::newJavaString(env, BPR_R->getPrimaryWritingMode()) : nullptr;
}
BPR_FN(jstring, nativeAndroidGetXHMetadataAsString, jint type) {
  // type goes through as a bare number; the window decides which metadata it selects.
  return BPR_R ? previewer::newJavaString(env, BPR_R->getXHMetadataAsString(type)) : nullptr;
}
BPR_FN(jstring, nativeAndroidGetBookTitle) {
  return BPR_R ? previewer::newJavaString(env, BPR_R->getBookTitle()) : nullptr;
}
BPR_FN(jobject, nativeAndroidGetActiveAreas) {
  if (!BPR_R) return nullptr;
  // The window fills a native list first and the Java objects are made from it afterwards. With a
  // window but no areas the conversion still runs on an empty vector, while a missing window gives
  // null at once.
  std::vector<previewer::PreviewActiveArea> records;
  BPR_R->getActiveAreas(records);
  return previewer::newJavaActiveAreaList(env, records);
}
