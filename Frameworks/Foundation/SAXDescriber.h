// A content handler that maps parts of an XML document onto the caller's
// variables while the document is parsed.
//
// The caller builds a tree of ISAXDescriberNode descriptions below the
// handler's root: each names an element and may carry mappings that receive
// the element's text (content), its inner markup, or its attribute values,
// and callbacks for the moments its tag starts and ends. Parsing walks the
// tree; an element no description names gets a new, empty description.
//
// Ownership: a description owns its children, its mappings and its
// callbacks; the handler owns the root. Descriptions, mappings and
// callbacks allocate through f_alloc (FAllocated), whether made with new or
// f_make, so the ones a caller hands over are freed the same way. StrDescriptorMapping refers to a
// caller's variable that must outlive the parse.
// Failure: operations that allocate return false or null when memory runs
// out and keep what they had.
// Thread safety: none; one thread at a time.
#pragma once

#include <cstdint>
#include <memory>

#include "Foundation/CombStorage.h"
#include "Foundation/Memory.h"
#include "Foundation/SAXParser.h"
#include "Foundation/Storage.h"
#include "Foundation/StrDescriptor.h"

class QLVColor;

// A callback without arguments.
class ICallback : public FAllocated {
 public:
  virtual ~ICallback() = default;
  virtual void execute() = 0;
};

// Receives a text value.
class IStringValueMapping : public FAllocated {
 public:
  virtual ~IStringValueMapping() = default;
  virtual void set_value(const StrDescriptor& text) = 0;
};

// Assigns the value to a StrDescriptor of the caller (not owned).
class StrDescriptorMapping : public IStringValueMapping {
 public:
  explicit StrDescriptorMapping(StrDescriptor& target) : target_(target) {}
  void set_value(const StrDescriptor& text) override { target_ = text; }

 private:
  StrDescriptor& target_;
};

// Conversions of a text value. Numbers: the text read as a decimal number
// (0 when it is not one). QLVColor: "#RRGGBB", exactly seven characters,
// stored through set_rgb; any other text gives the colour value 0.
void f_map_value(const StrDescriptor& text, int& out);
void f_map_value(const StrDescriptor& text, unsigned& out);
void f_map_value(const StrDescriptor& text, long& out);
void f_map_value(const StrDescriptor& text, unsigned long& out);
void f_map_value(const StrDescriptor& text, QLVColor& out);

// Converts the value with f_map_value into a variable of the caller (not
// owned).
template <typename T>
class ValueMapping : public IStringValueMapping {
 public:
  explicit ValueMapping(T& target) : target_(target) {}
  void set_value(const StrDescriptor& text) override { f_map_value(text, target_); }

 private:
  T& target_;
};

class ISAXDescriberNode : public FAllocated {
 public:
  // Moments of the tag callbacks.
  enum ETagNodeCallback : int32_t {
    kTagStart = 0,       // the start tag is met
    kTagAttributes = 1,  // its attributes were handed out
    kTagEnd = 2,         // after the end tag
  };

  ISAXDescriberNode() = default;
  explicit ISAXDescriberNode(ISAXDescriberNode* parent) : parent_(parent) {}
  // name: copied (shares the bytes).
  ISAXDescriberNode(const StrDescriptor& name, ISAXDescriberNode* parent)
      : name_(name), parent_(parent) {}
  // Destroys the children, the mappings and the callbacks.
  ~ISAXDescriberNode();
  ISAXDescriberNode(const ISAXDescriberNode&) = delete;
  ISAXDescriberNode& operator=(const ISAXDescriberNode&) = delete;

  void set_name(const StrDescriptor& name) { name_ = name; }
  const StrDescriptor& get_name() const { return name_; }
  ISAXDescriberNode* get_parent() const { return parent_; }
  void set_parent(ISAXDescriberNode* parent) { parent_ = parent; }

  // Appends a new empty child and returns it (owned by this node); null when
  // memory runs out.
  ISAXDescriberNode* get_new_child();
  // Takes ownership of node, becomes its parent and appends it. False for
  // null or when memory runs out (the node is then destroyed).
  [[nodiscard]] bool add_child(ISAXDescriberNode* node);
  // The first child whose name equals name exactly, or null.
  ISAXDescriberNode* get_child(const StrDescriptor& name) const;
  uint32_t get_child_count() const { return children_.nb_elem(); }

  // The content goes into the caller's variable at the end tag (replacing
  // and destroying an earlier content mapping). False when memory runs out.
  [[nodiscard]] bool set_content_mapping(StrDescriptor& target);
  // The same with a mapping of the caller's choice (taken over; null
  // removes the mapping).
  void set_content_mapping(IStringValueMapping* mapping);
  // The markup of the element, its own start and end tags included, goes
  // to the mapping at the end tag (taken over).
  void set_markup_mapping(IStringValueMapping* mapping);
  bool is_mapping_xml_content() const { return markup_mapping_ != nullptr; }
  // The value of the attribute name goes to the mapping (taken over; on
  // failure destroyed). False for a null mapping or when memory runs out.
  [[nodiscard]] bool add_attribute_mapping(const StrDescriptor& name, IStringValueMapping* mapping);
  // Hands the value to the mapping of the first attribute entry with that
  // exact name; nothing when there is none.
  void set_attribute_value(const StrDescriptor& name, const StrDescriptor& value);

  // Append to the collected content and inner markup; false when memory
  // runs out.
  bool add_content_value(const StrDescriptor& text) { return content_.concat(text); }
  bool add_xml_content_value(const StrDescriptor& text) { return markup_.concat(text); }
  const StrDescriptor& get_content_value() const { return content_; }
  const StrDescriptor& get_xml_content_value() const { return markup_; }
  // Hand the collected text to its mapping (when there is one) and empty it.
  void release_content_value();
  void release_xml_content_value();

  // Stores the callback for moment 0, 1 or 2 (taken over), destroying the
  // one it replaces; another moment changes nothing (the callback is then
  // destroyed).
  void set_tag_callback(int32_t moment, ICallback* callback);
  // Runs the callback of the moment when one is set.
  void call_tag_callback(int32_t moment);

 private:
  StrDescriptor name_;
  StrDescriptor content_;
  StrDescriptor markup_;
  ISAXDescriberNode* parent_ = nullptr;
  CombStorage<StrDescriptor> attribute_names_;
  // Parallel to attribute_names_.
  OwnedList<IStringValueMapping> attribute_mappings_;
  std::unique_ptr<IStringValueMapping> content_mapping_;
  std::unique_ptr<IStringValueMapping> markup_mapping_;
  OwnedList<ISAXDescriberNode> children_;
  std::unique_ptr<ICallback> callbacks_[3];
};

class ISAXDescriberContentHandler : public ISAXContentHandler {
 public:
  ISAXDescriberContentHandler() = default;

  // The nameless root; the caller hangs its descriptions below it.
  ISAXDescriberNode& get_root() { return root_; }

  bool start_document() override;
  // True when the document closed every element it opened and no error was
  // reported.
  bool end_document(bool error) override;
  bool start_element(const StrDescriptor& name, const SAXAttributes& attributes) override;
  bool end_element(const StrDescriptor& name) override;
  bool characters(const StrDescriptor& text) override;

 private:
  // Appends the text to the markup of every description on the stack.
  bool add_markup(const StrDescriptor& text);
  bool add_start_markup(const StrDescriptor& name, const SAXAttributes& attributes);
  void pop_markup(ISAXDescriberNode* node);

  ISAXDescriberNode root_;
  ISAXDescriberNode* current_ = nullptr;
  // Descriptions whose inner markup is being collected (not owned).
  CombStorage<ISAXDescriberNode*> markup_stack_;
  uint32_t stack_count_ = 0;
};
