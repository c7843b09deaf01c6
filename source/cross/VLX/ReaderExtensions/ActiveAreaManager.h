// Builds the active areas of the current page from its links and elements,
// keeps them until the page changes, answers which lie near a point, and
// routes every action to the callback the host installed for its kind.
// Five kinds have built-in actions (go to a position or a footnote, run a
// script, shift a table, toggle a panel) that the host may replace.
//
// States: the area list is valid for the current page, or stale. Stale at
// construction, after every callback setter, after a change of the strip
// size and after onPageChanged (page changes and toggles); valid after a
// rebuild that found a page. Queries rebuild a stale list first, which
// invalidates areas and arrays handed out before.
//
// Callbacks are borrowed (the manager deletes none but its own); the
// manager owns its areas. The viewer or page is borrowed: the owner
// destroys the viewer first, or keeps the manager alive while the viewer
// can still notify it. One thread: the host's, on which the viewer
// notifies.
#pragma once

#include "VLX/Reader/IDocumentViewer.h"
#include "VLX/Reader/ITablePageElement.h"
#include "VLX/Reader/ITogglablePageElement.h"
#include "VLX/ReaderExtensions/ActiveAreaTable.h"
#include "ZTM/Foundation/ArrayAdaptor.h"

namespace VLX {
namespace ReaderExtensions {

struct ActiveAreaPointerConverter {
  static const IActiveArea& convert(IActiveArea* const& item) { return *item; }
  static IActiveArea& convert(IActiveArea*& item) { return *item; }
};

class ActiveAreaManager : public virtual Reader::IDocumentPageChangedListener {
 public:
  using Direction = Reader::ITablePageElement::EShiftDirection;
  using AreaList =
      ZTM::Foundation::ArrayWithAdaptor<IActiveArea, IActiveArea*, ActiveAreaPointerConverter>;
  template <typename A>
  using ArgCallback = ZTM::Foundation::IArgCallback<A>;

  static constexpr int kDefaultTableShiftSize = 10;
  static constexpr int kDefaultTableShiftActiveAreaSize = 10;

  // Registers itself as the viewer's page-changed listener; no areas yet.
  explicit ActiveAreaManager(Reader::IDocumentViewer& viewer);
  // Over one page for the manager's whole life; the areas are built at once.
  explicit ActiveAreaManager(Reader::IDocumentPage& page);
  ActiveAreaManager(const ActiveAreaManager&) = delete;
  ActiveAreaManager& operator=(const ActiveAreaManager&) = delete;
  // Deletes the areas; does not unregister from the viewer.
  ~ActiveAreaManager() override;

  void onPageChanged() override { valid_ = false; }

  // New areas owned by the caller; null when no area is made.
  virtual IActiveArea* createActiveArea(const Reader::ILink& link) const;
  // `type` is one of the four table shift types.
  virtual IActiveArea* createActiveArea(const Reader::ITablePageElement& table,
                                        IActiveArea::EActiveAreaType type) const;
  virtual IActiveArea* createActiveArea(const Reader::ITogglablePageElement& element) const;

  // The viewer's current page, or the fixed page; may be null.
  Reader::IDocumentPage* getCurrentPage() const;
  void setViewer(Reader::IDocumentViewer& viewer);
  bool hasViewer() const { return viewer_ != nullptr; }

  void setInternalLinkCallback(ArgCallback<Reader::Position>* callback);
  void setExternalLinkCallback(ArgCallback<const char*>* callback);
  void setJavascriptLinkCallback(ArgCallback<const char*>* callback);
  // Each of a buy or show-detail pair empties the other slot of its pair.
  void setBuyLinkCallback(ZTM::Foundation::ICallback* callback);
  void setShowBookDetailLinkCallback(ZTM::Foundation::ICallback* callback);
  void setBuyLinkArgCallback(ArgCallback<const char*>* callback);
  void setShowBookDetailLinkArgCallback(ArgCallback<const char*>* callback);
  void setTooltipCallback(ArgCallback<const char*>* callback);
  void setFootnoteCallback(ArgCallback<long long>* callback);
  void setZoomableCallback(ArgCallback<long long>* callback);
  void setTableShiftCallback(ActiveAreaTable::ShiftCallback* callback);
  void setVideoCallback(ArgCallback<const char*>* callback);
  void setAudioCallback(ArgCallback<const char*>* callback);
  void setTogglableCallback(ArgCallback<Reader::Position>* callback);

  // The built-in callbacks, owned by the manager.
  ArgCallback<Reader::Position>* getInternalLinkDefaultCallback() { return &internalDefault_; }
  ArgCallback<const char*>* getJavascriptLinkDefaultCallback() { return &javascriptDefault_; }
  ArgCallback<long long>* getFootnoteDefaultCallBack() { return &footnoteDefault_; }
  ActiveAreaTable::ShiftCallback* getTableShiftDefaultCallback() { return &tableShiftDefault_; }
  ArgCallback<Reader::Position>* getTogglableDefaultCallback() { return &togglableDefault_; }

  // Pixels per shift; sizes below 1 are refused (false, unchanged).
  bool setTableShiftSize(int size);
  int getTableShiftSize() const { return tableShiftSize_; }
  // Thickness of a table's edge strips; a new value marks the list stale.
  bool setTableShiftActiveAreaSize(int size);
  int getTableShiftActiveAreaSize() const { return tableShiftAreaSize_; }

  // The manager's own list (rebuilt first when stale).
  const ZTM::Foundation::IArray<IActiveArea>* getActiveAreas();
  // A new array, owned by the caller, of the areas (still the manager's)
  // within `radius` pixels of the point, in list order; null when none.
  ZTM::Foundation::IArray<IActiveArea>* createActiveAreasAt(int x, int y, unsigned long radius);
  // Deletes the areas; the valid flag stays.
  void clearActiveAreas();
  void refreshActiveAreasFromCurrentPage();
  bool areActiveAreasValid() const { return valid_; }

  void executeInternalLink(Reader::Position target);
  void executeFootnote(long long id);
  void executeJavascriptLink(const char* script);
  void executeTableShift(Reader::Position table, Direction direction);
  void executeTogglable(Reader::Position element);

 private:
  void setDefaults();
  // The current page's element whose id is `id`, seen as kind `type`.
  const void* findElement(const Reader::Position& id, Reader::IPageElement::EElementType type);
  void addElementAreas(Reader::IDocumentPage& page, AreaList& out) const;

  ZTM::Foundation::ArgCallback<ActiveAreaManager, Reader::Position> internalDefault_;
  ZTM::Foundation::ArgCallback<ActiveAreaManager, const char*> javascriptDefault_;
  ZTM::Foundation::ArgCallback<ActiveAreaManager, long long> footnoteDefault_;
  ZTM::Foundation::ArgsCallback<ActiveAreaManager, Reader::Position, Direction> tableShiftDefault_;
  ZTM::Foundation::ArgCallback<ActiveAreaManager, Reader::Position> togglableDefault_;

  ArgCallback<Reader::Position>* internalLink_ = nullptr;
  ArgCallback<const char*>* externalLink_ = nullptr;
  ArgCallback<const char*>* javascriptLink_ = nullptr;
  ZTM::Foundation::ICallback* buyLink_ = nullptr;
  ZTM::Foundation::ICallback* showBookDetailLink_ = nullptr;
  ArgCallback<const char*>* buyLinkArg_ = nullptr;
  ArgCallback<const char*>* showBookDetailLinkArg_ = nullptr;
  ArgCallback<const char*>* tooltip_ = nullptr;
  ArgCallback<long long>* footnote_ = nullptr;
  ArgCallback<long long>* zoomable_ = nullptr;
  ActiveAreaTable::ShiftCallback* tableShift_ = nullptr;
  ArgCallback<const char*>* video_ = nullptr;
  ArgCallback<const char*>* audio_ = nullptr;
  ArgCallback<Reader::Position>* togglable_ = nullptr;

  Reader::IDocumentViewer* viewer_ = nullptr;
  Reader::IDocumentPage* page_ = nullptr;
  AreaList areas_;  // owns the areas it points at
  bool valid_ = false;
  int tableShiftSize_ = kDefaultTableShiftSize;
  int tableShiftAreaSize_ = kDefaultTableShiftActiveAreaSize;
};

}  // namespace ReaderExtensions
}  // namespace VLX
