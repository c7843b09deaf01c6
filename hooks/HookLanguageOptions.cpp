/*
 * Shares one set of options through the slot Frame::languageOptions: a publisher object fills and
 * empties it, and the lookup reads it after its two arguments.
 */
#include "hooks/HookLanguageOptions.h"

#include "platform/webengine/Frame.h"

PublishedNeutralOptions::PublishedNeutralOptions() {
  if (WebCore::Frame::languageOptions) return;
  installed_ = std::make_unique<LanguageOptions>("");
  WebCore::Frame::languageOptions = installed_.get();
}

// The body runs before installed_ is destroyed, so the slot is emptied while the options still
// exist.
PublishedNeutralOptions::~PublishedNeutralOptions() {
  if (installed_ && WebCore::Frame::languageOptions == installed_.get())
    WebCore::Frame::languageOptions = nullptr;
}

const LanguageOptions& hookLanguageOptions(const LanguageOptions* passed,
                                           const LanguageOptions* document) {
  if (passed) return *passed;
  if (document) return *document;
  if (WebCore::Frame::languageOptions) return *WebCore::Frame::languageOptions;
  static const LanguageOptions neutral("");
  return neutral;
}
