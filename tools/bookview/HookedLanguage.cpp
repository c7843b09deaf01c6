/*
 * Publishes one owned options object, as a raw pointer, to the frames' shared slot and the
 * document; the destructor clears the slot only while it still holds that pointer.
 */
#include "HookedLanguage.h"

#include "hooks/LayoutHookRegistration.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Frame.h"

HookedLanguage::~HookedLanguage() {
  if (WebCore::Frame::languageOptions == options_.get()) WebCore::Frame::languageOptions = nullptr;
}

void HookedLanguage::install(WebCore::Document& document, const char* lang) {
  (void)WebCore::registerLayoutHooks();
  options_.reset(LanguageOptions::getOptionsFor(lang));
  WebCore::Frame::languageOptions = options_.get();
  document.setLanguageOptions(options_.get());
}
