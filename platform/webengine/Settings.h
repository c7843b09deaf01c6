// What a page's documents may do and how they are shown.
#pragma once

#include <string>

namespace WebCore {

// A plain store of values: each setter only replaces its field, with no range check and no notice
// to anyone. A change is therefore seen only when a reader next asks for the value.
class Settings {
 public:
  void setReaderMode(bool on) { readerMode_ = on; }
  bool readerMode() const { return readerMode_; }
  void setFixedLayout(bool on) { fixedLayout_ = on; }
  bool isFixedLayoutMode() const { return fixedLayout_; }
  void setJavaScriptEnabled(bool on) { javaScript_ = on; }
  bool isJavaScriptEnabled() const { return javaScript_; }
  // Kept apart from the script switch: turning this on doesn't enable JavaScript, and turning
  // JavaScript off leaves this as it was.
  void setJavaScriptCanOpenWindowsAutomatically(bool on) { scriptWindows_ = on; }
  bool javaScriptCanOpenWindowsAutomatically() const { return scriptWindows_; }
  void setLoadsImagesAutomatically(bool on) { loadsImages_ = on; }
  bool loadsImagesAutomatically() const { return loadsImages_; }
  void setPluginsEnabled(bool on) { plugins_ = on; }
  bool arePluginsEnabled() const { return plugins_; }
  void setOfflineWebApplicationCacheEnabled(bool on) { offlineCache_ = on; }
  bool offlineWebApplicationCacheEnabled() const { return offlineCache_; }
  // The size is stored as given, zero and negative numbers included.
  void setDefaultFontSize(int size) { defaultFontSize_ = size; }
  int defaultFontSize() const { return defaultFontSize_; }
  void setDefaultFixedFontSize(int size) { defaultFixedFontSize_ = size; }
  int defaultFixedFontSize() const { return defaultFixedFontSize_; }
  // Taken by value and moved in, so passing a temporary string needs no copy of its text.
  void setStandardFontFamily(std::string family) { standardFamily_ = std::move(family); }
  // The reference is to the member itself: a later set changes what it reads, and it must not
  // outlive this object.
  const std::string& standardFontFamily() const { return standardFamily_; }
  void setSansSerifFontFamily(std::string family) { sansSerifFamily_ = std::move(family); }
  const std::string& sansSerifFontFamily() const { return sansSerifFamily_; }
  void setFixedFontFamily(std::string family) { fixedFamily_ = std::move(family); }
  const std::string& fixedFontFamily() const { return fixedFamily_; }

 private:
  // Image loading is the one switch that starts on.
  bool readerMode_ = false;
  bool fixedLayout_ = false;
  bool javaScript_ = false;
  bool scriptWindows_ = false;
  bool loadsImages_ = true;
  bool plugins_ = false;
  bool offlineCache_ = false;
  int defaultFontSize_ = 16;
  int defaultFixedFontSize_ = 13;
  // The family names stay empty until set.
  std::string standardFamily_;
  std::string sansSerifFamily_;
  std::string fixedFamily_;
};

}  // namespace WebCore
