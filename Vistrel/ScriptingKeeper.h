// The document hook runs its scripts with scripting switched on for the
// call only and leaves it off; the reader view's frame keeps scripting on.
// This guard puts the frame's setting back as it was when it went out of
// scope, around every hook call that may paginate.
#pragma once

#include "platform/webengine/Frame.h"
#include "platform/webengine/Settings.h"

class ScriptingKeeper {
 public:
  explicit ScriptingKeeper(WebCore::Frame* frame)
      : settings_(frame ? frame->settings() : nullptr),
        enabled_(settings_ && settings_->isJavaScriptEnabled()) {}
  ~ScriptingKeeper() {
    if (settings_) settings_->setJavaScriptEnabled(enabled_);
  }
  ScriptingKeeper(const ScriptingKeeper&) = delete;
  ScriptingKeeper& operator=(const ScriptingKeeper&) = delete;

 private:
  WebCore::Settings* settings_;
  bool enabled_;
};
