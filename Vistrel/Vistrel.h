// The viewer class the library exports: one paginating, off-screen view of
// version-8 content per object, fed by a fragment loader and asked for
// pages, positions and bitmaps. Every call forwards to the view.
//
// Ownership: a Vistrel owns its view and, through it, the fragment loader
// installed last; the listener is borrowed. Results documented as new are
// the caller's. Failure is a false or null result, never a message.
// Threads: every call comes from the one thread that drives the engine.
#pragma once

#include <vector>

#include "VLX/Graphics/EColorByteOrder.h"
#include "Vistrel/NativeContext.h"
#include "Vistrel/TableInfo.h"
#include "Vistrel/WebCorePageElement.h"
#include "Vistrel/WebCoreRenderingSettings.h"

class IVistrelListener;
class ReaderView;

namespace VLX {
namespace ReaderInternal {
class IDOMUpdater;
class IFragmentLoader;
}  // namespace ReaderInternal
}  // namespace VLX

class Vistrel {
 public:
  // Points the Unicode data directory at the folder of the file that holds
  // this library's code, then makes and initialises a view. Null when the
  // dynamic loader names no file for that code or the view cannot start.
  static Vistrel* create(const WebCoreRenderingSettings& settings, bool isFixedLayout,
                         const char* language);
  ~Vistrel();
  Vistrel(const Vistrel&) = delete;
  Vistrel& operator=(const Vistrel&) = delete;

  // The settings in force, owned by the view.
  const WebCoreRenderingSettings* getSettings() const;
  bool applySettings(const WebCoreRenderingSettings& settings, bool force);
  void updateSettingsForFixedLayout(int width, int height, double scale);

  bool paginateSkeleton(long long start, std::vector<long long>& pageStarts, long long& end);
  bool paginateAll(std::vector<long long>& pageStarts, long long& end);
  // False for a null other viewer.
  bool synchronizeViewer(const Vistrel* other);
  bool gotoPosition(unsigned int position, const std::vector<TableInfo>* tables);
  bool gotoPosition(unsigned int position);
  bool gotoFirstPage();
  bool nextPage(bool& notFirstPage);
  bool previousPage(bool& notFirstPage);
  bool hasNextPage() const;
  bool hasPreviousPage() const;
  bool isHorizontal() const;
  int getPageTopByteLocation() const;
  int getPageBottomByteLocation() const;
  int getNextPageTopByteLocation();
  int getLogicalPageTop() const;
  int getLogicalPageBottom() const;
  int getPageNumber() const;
  bool checkContentClipped() const;

  // Swaps a togglable region and its target; on is the state last seen.
  void toggleActiveRegion(const char* sourceId, const char* targetId, bool on);
  // Slides the table at that byte location by shift columns.
  void shiftTable(int tablePosition, int shift);
  // The page's element (speech breaker) at index, owned by the view until
  // the page changes (getSpeechBreakers runs again); null past the end.
  const WebCorePageElement* getElement(int index) const;
  const WebCorePageElement* getSpeechBreaker(int index) const;
  // Collects the page's speech breakers for getSpeechBreaker.
  void getSpeechBreakers();

  bool render(VLX::Graphics::NativeGraphicsContext context, int left, int top, int x, int y,
              int width, int height, bool drawMargins);
  bool render(unsigned char* buffer, int marginH, int marginV, int bufferWidth, int bufferHeight,
              bool drawMargins, VLX::Graphics::EColorByteOrder& order);

  void forceResourceReload();
  // A new updater over the view's document, owned by the caller.
  VLX::ReaderInternal::IDOMUpdater* createDOMUpdater();
  VLX::ReaderInternal::IFragmentLoader* getFragmentLoader() const;
  // The view takes ownership of loader.
  void setFragmentLoader(VLX::ReaderInternal::IFragmentLoader* loader);
  void setListener(IVistrelListener& listener);
  void removeListener();

  // Runs the NUL-terminated UTF-16 script; its value as a new NUL-terminated
  // UTF-16 array (release with delete[]), or null when the script gave no
  // value (or script is null).
  unsigned short* evaluate(const unsigned short* script);
  bool executeScript(const unsigned short* script);

 private:
  Vistrel();
  ReaderView* view;  // owned
};

// Takes nothing, does nothing: a symbol by which the library can be found.
void vistrelFindMe();
