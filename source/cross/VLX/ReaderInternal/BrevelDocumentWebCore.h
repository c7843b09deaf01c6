// The document of a version-8 book. It holds its own content SDK book
// manager (separate from the information's), reads resources and images
// through its resource selector (attached containers first), hands out
// word iterators and the navigation control, computes the start-reading
// position and tells its registered listeners when a resource container
// is attached. Viewers (and the reflowable indexer) lay pages out with the
// viewer factory installed by the viewer library's binding; without one
// they are null.
//
// Ownership: owns the document information (through the base); holds
// listeners by pointer without owning them. Results of the create
// operations are new and the caller's. Failure: SDK failures give null or
// false; only the messages of create, createResource and createImage are
// logged (level 2). Thread safety: none.
#pragma once

#include <vector>

#include "VLX/ReaderInternal/BrevelDocument.h"
#include "VLX/ReaderInternal/DocumentInfoTavo8.h"
#include "VLX/ReaderInternal/IBrevelDocumentChangedListener.h"
#include "VLX/ReaderInternal/IPageViewerWebCore.h"
#include "VLX/ReaderInternal/TargetedResourceSelector.h"

namespace VLX {
namespace ReaderInternal {

class BrevelDocumentWebCore : public BrevelDocument, public FAllocated {
 public:
  // A new document over the information (taken over on success) for the
  // book at path, which it opens once more; null with error 4 (and the
  // information left to the caller) when it cannot.
  static BrevelDocumentWebCore* create(DocumentInfoTavo8* info, const char* path,
                                       Reader::EDocumentErrorType& error);
  ~BrevelDocumentWebCore() override;

  ZTM::Foundation::IBuffer* createResource(const char* name) const override;
  Reader::IDocumentViewer* createViewer(const Reader::IRenderingSettings& settings,
                                        Reader::IJavascriptCallbacks* callbacks,
                                        bool openAtFirstPage) const override;
  // The viewer takes the index over (deleted when no viewer is made).
  Reader::IDocumentViewer* createViewer(Reader::IDocumentIndex* index,
                                        Reader::IJavascriptCallbacks* callbacks,
                                        bool openAtFirstPage) const override;
  Reader::IDocumentIndexer* createIndexer() const override;
  Reader::IWordIterator* createWordIterator(const Reader::Position& start) const override;
  Reader::INavigationControl* createNavigationControl() const override;
  Graphics::IImageBuffer* createImage(const char* name) const override;
  // The stored start-reading position, else the "text" guide item's
  // target, else fragment 0; computed on first use and then kept.
  Reader::Position getStartReadingPositionId() const override;
  // Attaches the container file and tells every listener; false for null
  // or when the SDK refuses it.
  bool attachResourceContainer(const char* path) override;

  // The viewers every version-8 document lays its pages out with; not
  // owned, and it must outlive the documents' viewers.
  static void setViewerFactory(IPageViewerFactoryWebCore* factory);
  static IPageViewerFactoryWebCore* getViewerFactory();

  // Appends the listener (it may stand in the list more than once).
  void registerBrevelDocumentChangedListener(IBrevelDocumentChangedListener* listener) const;
  // Removes every entry of the listener.
  void deregisterBrevelDocumentChangedListener(IBrevelDocumentChangedListener* listener) const;
  void notifyBrevelDocumentChangedListeners();

  const Tavo8SDK::ManagedPtr<Tavo8SDK::IBookManager>& getBookManager() const { return bookManager; }
  TargetedResourceSelector& getResourceSelector() { return resourceSelector; }

 private:
  BrevelDocumentWebCore(DocumentInfoTavo8* info, const char* path,
                        Tavo8SDK::ManagedPtr<Tavo8SDK::IBookManager> manager);
  void computeStartReadingPosition() const;

  mutable Reader::Position startReadingPosition;
  Tavo8SDK::ManagedPtr<Tavo8SDK::IBookManager> bookManager;
  mutable std::vector<IBrevelDocumentChangedListener*> changeListeners;
  TargetedResourceSelector resourceSelector;
};

}  // namespace ReaderInternal
}  // namespace VLX
