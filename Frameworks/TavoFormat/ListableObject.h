// ListableObject: the face of data that the reader's list controls show
// (declared here with the operations the query engine's requests answer;
// the list controls themselves belong to the reader).
//
// A list element id (leid) holds an element number and two flags, at end
// and at beginning. Objects are reference counted: one reference at
// creation, release() deletes at zero.
#pragma once

#include <cstdint>

#include "Foundation/StrDescriptor.h"

class QLVInterpretHeap;
class QLVInterpretRef;

struct leid {
  uint32_t number = 0;
  bool at_end = false;
  bool at_beginning = false;
};

struct ListElementStyle {
  uint32_t fields[4] = {};
};

class ListableObject {
 public:
  ListableObject() = default;
  ListableObject(const ListableObject&) = delete;
  ListableObject& operator=(const ListableObject&) = delete;

  void add_ref() { ++references_; }
  void release() {
    if (--references_ == 0) delete this;
  }
  int32_t get_reference_count() const { return references_; }

  virtual leid prev(leid id) = 0;
  virtual leid next(leid id) = 0;
  virtual void get_text(leid id, StrDescriptor& out) = 0;
  virtual void get_formatted(leid id, StrDescriptor& out) = 0;
  virtual void get_style(leid, ListElementStyle& out) { out = ListElementStyle{}; }
  virtual int32_t get_icon(leid) { return -1; }
  virtual void get_vignette(leid, StrDescriptor& out) { out.empty(); }
  virtual bool get_dataset_name(StrDescriptor&, bool) { return false; }
  virtual void set_dataset_display_title(const StrDescriptor&) {}
  virtual uint32_t serialize_id(leid id) = 0;
  virtual leid unserialize_id(uint32_t number) = 0;
  virtual int32_t nb_elem() { return -1; }
  virtual int32_t order(leid) { return -1; }
  // A script record set over the element (run-time error code; 15 when not
  // implemented).
  virtual int32_t get_recordset(leid, QLVInterpretHeap&, QLVInterpretRef&) { return 15; }
  virtual void sort() {}
  virtual void unsort() {}

 protected:
  virtual ~ListableObject() = default;

 private:
  int32_t references_ = 1;
};
