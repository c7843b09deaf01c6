// The media listener of the version-8 chain: references to images, audio
// and video in the markup become the container's internal embed
// references. While the nodes pass it records img elements (not SVG
// images), audio and video elements and links to local image files; its
// flush registers each referenced file with the media collection and
// writes the embed reference of the item with its MIME type into the
// attribute. Data URIs are saved once each as temporary files; missing
// audio and video get placeholder references and a placeholder poster.
//
// Without a media collection (tools that cut markup alone) nothing is
// recorded and the markup stays as written.
// Messages: warning 14012 for a missing source child of audio or video,
// on this listener's Error; the collection's own go to its target.
// Thread safety: one parse thread; the media collection and its data-URI
// tree are used under the collection's lock.
#pragma once

#include <cstdint>

#include "Unicode/String.h"
#include "converter/pipeline/Listener.h"

class MediaCollection;
class TavoGen;

class MediaTransformer : public Listener {
 public:
  // Poster values of missing media; they never name a file.
  static constexpr const char* kMissingAudio = "qlv:missing-audio";
  static constexpr const char* kMissingVideo = "qlv:missing-video";

  MediaTransformer(MediaCollection* media, TavoGen* generator)
      : media_(media), generator_(generator) {}
  ~MediaTransformer() override = default;

  // The base path of relative references.
  void begin_file(const String& path) { path_ = path; }
  bool is_pending() const override { return pending_; }
  // Records the nodes to rewrite; always true.
  bool on_node(XmlParser& parser, XmlNode& node, uint32_t index, bool* node_removed) override;
  // Rewrites the recorded nodes in recording order, then resets.
  void flush(XmlParser& parser) override;

  MediaCollection* media() const { return media_; }
  TavoGen* generator() const { return generator_; }
  const String& path() const { return path_; }

  // The steps of flush, named for the tests.
  // The attribute's value becomes the embed reference of the file (or of a
  // placeholder of placeholder_kind) with its MIME type.
  void rewrite_reference(XmlParser& parser, uint32_t attribute, int32_t placeholder_kind);
  void rewrite_audio_video(XmlParser& parser, uint32_t element, bool audio);
  // A new "src" attribute of the element copied from its first source child
  // that names an existing file of the element's kind; its index, or -1.
  int32_t pick_source(XmlParser& parser, uint32_t element, bool audio);
  String rewrite_av_source(XmlParser& parser, uint32_t src, bool audio);
  void set_poster(XmlParser& parser, uint32_t element, bool audio, bool missing);

 private:
  // The value decoded (character references, then %XX) and made absolute
  // against the current file.
  String resolve_value(const String& value) const;

  MediaCollection* media_;
  TavoGen* generator_;
  String path_;
};
