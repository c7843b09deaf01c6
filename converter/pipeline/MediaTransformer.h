// The media listener of the version-8 chain: media references of the content
// (images, audio, video) are rewritten to the container's own. Until the media
// rewriting is built it passes every node on unchanged.
//
// Thread safety: one parse thread.
#pragma once

#include "Unicode/String.h"
#include "converter/pipeline/Listener.h"

class MediaCollection;
class TavoGen;

class MediaTransformer : public Listener {
 public:
  explicit MediaTransformer(MediaCollection* media, TavoGen* generator)
      : media_(media), generator_(generator) {}
  ~MediaTransformer() override = default;

  // The base path of relative references.
  void begin_file(const String& path) { path_ = path; }
  bool is_pending() const override { return pending_; }
  bool on_node(XmlParser&, XmlNode&, uint32_t, bool*) override { return true; }
  void flush(XmlParser&) override { reset(); }
  MediaCollection* media() const { return media_; }
  TavoGen* generator() const { return generator_; }
  const String& path() const { return path_; }

 private:
  MediaCollection* media_;
  TavoGen* generator_;
  String path_;
};
