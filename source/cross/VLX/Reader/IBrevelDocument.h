// A book opened by the rendering framework: its metadata, and everything
// else created on request. Results are new and owned by the caller unless
// said otherwise; they must be deleted before the document.
#pragma once

#include "VLX/Graphics/IImageBuffer.h"
#include "VLX/Reader/IDocumentInfo.h"
#include "VLX/Reader/IDocumentViewer.h"
#include "VLX/Reader/IRenderingSettings.h"
#include "VLX/Reader/IResourceProvider.h"
#include "VLX/Reader/IWordIterator.h"

namespace VLX {
namespace Reader {

class IJavascriptCallbacks;
class IDocumentIndexer;
class INavigationControl;
class IDictionaryLookup;
class IRandomAccessInputStream;

// The outcome a builder reports through its error out-parameter.
enum EDocumentErrorType : int {
  kDocumentErrorNone = 0,
  // No path, an unreadable file, a book of another kind or unreadable
  // metadata.
  kDocumentErrorCannotOpen = 2,
  // The book was recognised but its document could not be created.
  kDocumentErrorCannotCreate = 4,
};

class IBrevelDocument : public virtual IResourceProvider {
 public:
  ZTM::Foundation::IBuffer* createResource(const char* name) const override = 0;
  // Owned by the document.
  virtual const IDocumentInfo& getDocumentInfo() const = 0;
  virtual IDocumentViewer* createViewer(const IRenderingSettings& settings,
                                        IJavascriptCallbacks* callbacks,
                                        bool openAtFirstPage) const = 0;
  virtual IDocumentViewer* createChapter(const IRenderingSettings& settings, unsigned int chapter,
                                         bool flag) const = 0;
  // The new viewer takes the index over.
  virtual IDocumentViewer* createViewer(IDocumentIndex* index, IJavascriptCallbacks* callbacks,
                                        bool openAtFirstPage) const = 0;
  virtual IDocumentIndexer* createIndexer() const = 0;
  virtual IWordIterator* createWordIterator(const Position& start) const = 0;
  virtual INavigationControl* createNavigationControl() const = 0;
  virtual ZTM::Foundation::IArray<IDictionaryLookup>* createDictionaryLookups() const = 0;
  virtual IRandomAccessInputStream* createAudioStream(const char* name) const = 0;
  virtual IRandomAccessInputStream* createVideoStream(const char* name) const = 0;
  virtual Graphics::IImageBuffer* createImage(const char* name) const = 0;
  virtual Position getStartReadingPositionId() const = 0;
  virtual Position addSpanToPositionId(const Position& position, float span) const = 0;
  virtual bool attachResourceContainer(const char* path) = 0;
};

}  // namespace Reader
}  // namespace VLX
