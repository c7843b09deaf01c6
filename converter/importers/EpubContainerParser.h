// The reader of an EPUB's "META-INF/container.xml".
#pragma once

#include "Foundation/XmlParser.h"
#include "Unicode/String.h"

class EpubContainerParser : public XmlParser {
 public:
  // Loads the file (XML, encoding detected from the file); the parser's
  // Error state tells whether it loaded.
  explicit EpubContainerParser(const String& path);

  // The "full-path" of the first rootfile (container / rootfiles /
  // rootfile, names ignoring ASCII case) whose "media-type" is
  // "application/oebps-package+xml", entities decoded. The search ends at
  // that rootfile: false when it has no "full-path", or when there is none.
  bool find_root_file(String& out);
};
