// The identity and state of a togglable region of a page. The ids are
// owned (array new); a copy duplicates them. There is no assignment.
#pragma once

class ActiveRegionInfo {
 public:
  ActiveRegionInfo();
  ActiveRegionInfo(const ActiveRegionInfo& other);
  ActiveRegionInfo& operator=(const ActiveRegionInfo&) = delete;
  virtual ~ActiveRegionInfo();

  char* sourceId;  // id of the region's source element, or null
  char* targetId;  // id of the element shown while the region is on, or null
  int ordinal;     // the region's ordinal from its markup
  bool isOn;       // the region's box was taken from the target element
};
