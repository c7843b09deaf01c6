// The language options a font or render hook works with, and the neutral
// options a hook publishes while the host has published none.
//
// Engine thread only, like the slot WebCore::Frame::languageOptions itself.
#pragma once

#include <memory>

#include "hooks/LanguageOptions.h"

// Publishes neutral options (language "") in WebCore::Frame::languageOptions
// when the slot is empty, and takes them back when destroyed. It deletes only
// the options it made itself (even when the host has since put its own in
// the slot), and empties the slot only while the slot still holds them: the
// host's options stay the host's to delete.
class PublishedNeutralOptions {
 public:
  PublishedNeutralOptions();
  ~PublishedNeutralOptions();
  PublishedNeutralOptions(const PublishedNeutralOptions&) = delete;
  PublishedNeutralOptions& operator=(const PublishedNeutralOptions&) = delete;

  // The options this object published, or null when the slot was taken.
  const LanguageOptions* published() const { return installed_.get(); }

 private:
  std::unique_ptr<LanguageOptions> installed_;
};

// The options a hook applies: those the engine passes, else those of the
// hook's document, else the ones published in WebCore::Frame::languageOptions,
// else process-wide neutral options. Never null.
const LanguageOptions& hookLanguageOptions(const LanguageOptions* passed = nullptr,
                                           const LanguageOptions* document = nullptr);
