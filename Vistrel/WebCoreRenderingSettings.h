// Every setting of one viewer, as the rendering library fills it in and
// hands it to the viewer by reference.
//
// Ownership: the seven strings are NUL-terminated UTF-8 buffers owned by
// the record (array new / array delete); null means "not set". Assignment
// and copying give the target its own copies, so a caller's record and the
// viewer's never share a buffer.
#pragma once

#include "Vistrel/WebCoreColor.h"

class WebCoreRenderingSettings {
 public:
  WebCoreRenderingSettings();
  WebCoreRenderingSettings(const WebCoreRenderingSettings& other);
  // Copies every number, replaces the target's strings by copies of the
  // source's, and assigns the colours (regenerating their texts); nothing
  // happens on self-assignment.
  WebCoreRenderingSettings& operator=(const WebCoreRenderingSettings& other);
  ~WebCoreRenderingSettings();

  int width;                  // text area, px (page less both margins)
  int height;                 // text area, px
  int originalWidth;          // fixed-layout page as authored, px
  int originalHeight;         // fixed-layout page as authored, px
  int textAlignment;          // 0 right, 1 centre, 2 left, 3 justify, 4 the publisher's
  int additionalLineSpacing;  // px added to the computed line height
  WebCoreColor textColor;
  WebCoreColor backgroundColor;
  char* linkColor;  // "#rrggbb"
  int fontSize;     // px; text is zoomed by fontSize / 16
  char* defaultFontFace;
  char* defaultSansSerifFontFace;
  char* defaultMonospaceFontFace;
  char* defaultFallbackFontFace;
  float scale;            // fixed-layout scale from authored page to screen
  int subpixelRendering;  // carried and copied only
  int columnCount;
  int spaceBetweenColumns;  // px
  char* fontConfigurationFile;
  char* fallbackFontConfigurationFile;  // carried and copied only
  // 0 the book's colours stay; 1 the body gets the text and background
  // colours and every text and background paints in them; otherwise the
  // body gets them only.
  int colorMode;
  bool pageAlignmentEnforced;

 private:
  void releaseStrings();
};
