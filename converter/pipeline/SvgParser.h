// Conversion of SVG files (and of inline svg elements) into flows of the
// version-8 container.
//
// A converted SVG file is stored once as a stream of the build (through the
// generation context), its own references rewritten; the caller gets the
// reference (a flow URI with its "mime" attribute, in the parser's code
// page) that replaces the reference to the file. CSS url() values naming an
// SVG file come here too.
//
// Thread safety: a parser is used by one thread; each thread that converts
// SVG keeps its own stack of files in progress, so conversions on two
// threads do not meet.
#pragma once

#include <cstdint>

#include "Foundation/CombStorage.h"
#include "Foundation/XmlParser.h"
#include "Unicode/String.h"

class TavoGenProvider;

class SvgParser : public XmlParser {
 public:
  // provider: the build's generation context (a TavoGenInfoProvider, or
  // any other implementation of the interface).
  SvgParser(int32_t code_page, TavoGenProvider* provider);
  ~SvgParser() override;

  // Converts the SVG or SVGZ file once and returns the reference that
  // replaces a reference to it; stream receives the stream number, -1 when
  // none was registered (the reference is then the flow URI template).
  // Warning 25001 when the file is missing. (Some callers only want the
  // stream number; the reference comes with it.)
  String convert_file(const String& path, int32_t* stream);
  // The work behind convert_file and the rewriting of references inside
  // SVG.
  String convert_svg(const String& path, int32_t* stream);
  // Turns the nodes of an inline svg element of a document into a resource
  // and replaces them.
  void convert_inline(CombStorage<XmlNode>& nodes, const String& document_path);
};
