// The writer of a page's element list, driven by the reader element by
// element: beginNewPage, addElement per element with addLineBreak between
// lines, addPageAvail, addTableAvail, endCurrentPage.
#pragma once

#include <string>

#include "server/elements/PageElement.h"

class IPageElementWriter {
 public:
  virtual void beginNewPage() = 0;
  virtual void addElement(const PageElement& element) = 0;
  virtual void addLineBreak() = 0;
  virtual void addPageAvail(bool previous, bool next) = 0;
  virtual void addTableAvail(const std::string& table) = 0;
  virtual void endCurrentPage() = 0;
  // True when the reader should take the text from the writer.
  virtual bool isForFramework() = 0;
  virtual ~IPageElementWriter() = default;
  virtual void addVersion(unsigned version) = 0;
};
