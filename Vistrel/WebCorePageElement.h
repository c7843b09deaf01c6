// One laid-out element of a viewer's current page.
//
// Ownership: the three texts are malloc'd and owned (set* takes a malloc'd
// text and frees the old one; get* lends the stored pointer); the active
// region is owned; the table record is borrowed from the view. A copy
// duplicates the texts and the region and shares the table record; a move
// hands them over and leaves the source without texts or region.
#pragma once

#include "Vistrel/ActiveRegionInfo.h"
#include "Vistrel/TableInfo.h"

class WebCorePageElement {
 public:
  WebCorePageElement();
  WebCorePageElement(const WebCorePageElement& other);
  WebCorePageElement& operator=(const WebCorePageElement& other);
  WebCorePageElement(WebCorePageElement&& other) noexcept;
  WebCorePageElement& operator=(WebCorePageElement&& other) noexcept;
  ~WebCorePageElement();

  char* getUtf8Text() const { return utf8Text; }
  char* getHref() const { return href; }
  char* getSrcValue() const { return srcValue; }
  void setUtf8Text(char* text);
  void setHref(char* text);
  void setSrcValue(char* text);

  int x;
  int y;
  int width;
  int height;
  int visibleWidth;  // tables: width of the part shown on this page
  int visibleX;      // tables: left of the shown part
  int startPosition;
  int endPosition;
  TableInfo* tableInfo;            // tables: borrowed from the view
  ActiveRegionInfo* activeRegion;  // active regions: owned
  int type;                        // 4 table, 5 active region, 7 decorative rectangle; -1 unset
  char* utf8Text;
  char* href;
  char* srcValue;

 private:
  // Every field but the owned texts and region.
  void copyPlainFields(const WebCorePageElement& other);
  void copyFrom(const WebCorePageElement& other);
  void takeFrom(WebCorePageElement& other);
  void release();
};
