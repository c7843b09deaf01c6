// The document hook runs its scripts with scripting switched on for the
// call only and leaves it off; the reader view's frame keeps scripting on.
// This guard puts the setting back as it was when it goes out of scope,
// around every hook call that may paginate. The page is looked up again
// then, since a load may have replaced it.
#pragma once

#include "Vistrel/ReaderFrame.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/Settings.h"

class ScriptingKeeper {
 public:
  explicit ScriptingKeeper(ReaderFrame* frame) : frame_(frame) {
    WebCore::Settings* settings = current();
    enabled_ = settings && settings->isJavaScriptEnabled();
  }
  ~ScriptingKeeper() {
    if (WebCore::Settings* settings = current()) settings->setJavaScriptEnabled(enabled_);
  }
  ScriptingKeeper(const ScriptingKeeper&) = delete;
  ScriptingKeeper& operator=(const ScriptingKeeper&) = delete;

 private:
  WebCore::Settings* current() const {
    WebCore::Frame* main = frame_ ? frame_->frame() : nullptr;
    return main ? main->settings() : nullptr;
  }
  ReaderFrame* frame_;
  bool enabled_ = false;
};
