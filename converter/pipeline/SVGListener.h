// The SVG listener of the version-8 chain: SVG never stays inside the text.
//
// on_node records inline svg elements, img elements whose src names an SVG
// file, and embed and object elements; flush, in recording order, converts
// each: a referenced SVG file becomes a flow of the build and the reference
// its flow URI (an embed or object becomes an img), an inline svg is cut
// out into a self-contained SVG flow and replaced by an img.
//
// Messages (warning 25001 for a missing file, 14211 for a reference that
// leaves the book) go to the generator's Error state, or to the listener's
// own without a generator.
// Ownership: the generation context, the generator and the style source
// are not owned.
// Thread safety: one parse thread.
#pragma once

#include <cstdint>

#include "Unicode/String.h"
#include "converter/pipeline/Listener.h"

class CSSTransformer;
class TavoGen;
class TavoGenProvider;

class SVGListener : public Listener {
 public:
  SVGListener(TavoGenProvider* info, TavoGen* generator) : info_(info), generator_(generator) {}
  ~SVGListener() override = default;

  // The content file being read; relative references resolve against it.
  void set_document_path(const String& path);
  // The pipeline's CSS listener, whose collected style-sheet references an
  // inline svg receives (null: none).
  void set_style_source(CSSTransformer* css) { style_source_ = css; }
  // The folder every reference must stay inside; empty (the default): the
  // media collection's book folder, else the content file's folder.
  void set_book_folder(const String& folder);

  bool on_node(XmlParser& parser, XmlNode& node, uint32_t index, bool* node_removed) override;
  void flush(XmlParser& parser) override;

  // Converts the SVG file the value node names and sets the node's text to
  // its flow URI (with the anchor kept). Returns that reference; the flow
  // URI template when the file is missing or outside the book (node
  // unchanged); empty when the file is not SVG (node unchanged).
  String convert_reference(XmlNode& value);
  void convert_inline(XmlParser& parser);
  // True when the parse step was replaced.
  bool convert_object(XmlParser& parser, uint32_t node);
  bool convert_embed(XmlParser& parser, uint32_t node);
  // Replaces the whole parse step by one img element with src = source.
  void replace_by_image(XmlParser& parser, const String& source);

  const String& document_path() const { return document_path_; }

 private:
  bool convert_referring(XmlParser& parser, uint32_t node, const char* attribute);
  Error& messages();

  TavoGenProvider* info_;
  TavoGen* generator_;
  String document_path_;
  String book_folder_;
  int32_t code_page_ = String::ENC_UTF8;
  CSSTransformer* style_source_ = nullptr;
  // The element names every node is checked against, made once.
  const String img_{"img", String::ENC_UTF8};
  const String svg_{"svg", String::ENC_UTF8};
  const String embed_{"embed", String::ENC_UTF8};
  const String object_{"object", String::ENC_UTF8};
};
