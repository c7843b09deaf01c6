// The markup parser's tree: XmlNode records in an index-linked node store
// owned by an XmlParser, with navigation, parsing, loading, editing,
// attribute and content access, and writing back.
//
// Node store. Every node is an XmlNode record in one comb (LazyComb<XmlNode>,
// teeth of 256 records that never move, each record constructed when its
// slot is first used), and every link (parent, children) is a 32-bit index
// into that comb. Node 0 is always the document root. kNoNode (0xFFFFFFFF)
// means "no node". Indexes are assigned in creation order (the store only
// appends) and stay valid until the store is emptied: deleting a node marks
// its slot NODE_DELETED and unlinks it; no other node moves. nb_nodes()
// counts deleted slots too.
// Node references from get_node stay valid while nodes are appended, until
// the store is emptied, reset or destroyed.
//
// Names (tags, attributes) are compared with String equality, which ignores
// ASCII case; they are stored as written. Texts and attribute values are
// kept in markup form (entity references as written): getters decode and
// setters encode on request (f_xml_string_code).
//
// Ownership: the parser owns its nodes, its open stack and its structured
// tag names. The DTD and the progress task are the caller's (not freed).
//
// Failure: operations return bool, kNoNode (-1), 0 or nothing as each says,
// and record codes in the parser's Error state (codes below). Memory
// exhaustion keeps the previous state and is recorded (kErrMemory): a node,
// name, value or text that an edit or a parse could not make whole is never
// left out in silence. Nothing throws. Bounded work: no operation recurses
// over the depth of the tree, so a hostile document nested arbitrarily deep
// is walked, copied, deleted and written without exhausting the call stack.
//
// Thread safety: none. A parser and its iterators are used by one thread at
// a time; const getters may run in any thread while nobody edits the tree.
#pragma once

#include <cassert>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "Foundation/CombStorage.h"
#include "Foundation/Error.h"
#include "Foundation/LazyComb.h"
#include "Foundation/Storage.h"
#include "Unicode/String.h"

class DTD;
class ParsedString;
class ProgressTask;
class QLVDate;
class RawFile;
class RefusedAllocationWatch;
class Writable;
class XmlNamespaceStack;

// Child list of a node: the indexes of its children in document order,
// attributes and content in one list, with a cursor slot kept for the
// callers. Numbered as a Storage_s: element i is in slot i + 1, and the
// cursor of an empty list is 1. A list is one pointer, so that the many
// nodes that never have a child (texts, attributes, comments) carry 8 bytes
// for it: its array holds the number of elements, the cursor and the
// elements. The first child brings room for 4 elements; a full list
// doubles (capacity: the next power of two of the element count, 4 at
// least).
//
// Failure: memory exhaustion is the only failure; the operation that cannot
// grow the list returns false and changes nothing.
class XmlChildList {
 public:
  XmlChildList() = default;
  XmlChildList(const XmlChildList&) = delete;
  XmlChildList& operator=(const XmlChildList&) = delete;
  ~XmlChildList() { f_free(data_); }

  // Replaces this list by a new array of other's capacity holding other's
  // cursor and indexes. Out of memory: false, and this list is left empty
  // without an array. Copying a list onto itself does nothing.
  [[nodiscard]] bool copy_from(const XmlChildList& other);
  // Frees this list's array and takes over other's array (indexes and
  // cursor); other is left without an array (empty, cursor 1).
  void take_over(XmlChildList& other);
  // Forgets the array without freeing it (empty, cursor 1, no array).
  void forget() { data_ = nullptr; }

  // Removes element i (later entries move down; the cursor moves down by
  // one when it was above slot i + 1). Nothing when i is not an element.
  void remove_at(uint32_t i);
  // Inserts value at position i (later entries move up, the cursor
  // follows); appends when i is at or past the end. False (nothing
  // changed) when the list cannot grow.
  [[nodiscard]] bool insert_at(uint32_t i, uint32_t value);
  // Appends value; false (nothing changed) when the list cannot grow.
  [[nodiscard]] bool append(uint32_t value) {
    if (!data_ || is_full(data_[kCount])) return append_growing(value);
    data_[kHeader + data_[kCount]++] = value;
    return true;
  }
  // Gives the list its first array when it has none; false when that fails.
  [[nodiscard]] bool ensure_array();
  // Position of the first entry equal to value; kNoPosition when absent.
  uint32_t find(uint32_t value) const;
  // Empty with cursor 1: a first-size array is kept, any other is freed
  // (the next child brings a fresh one).
  void clear_fresh();
  // Empty with cursor 1; the array is kept.
  void clear() {
    if (!data_) return;
    data_[kCount] = 0;
    data_[kCursor] = 1;
  }

  // Number of elements.
  uint32_t nb_elem() const { return data_ ? data_[kCount] : 0; }
  // Slots the elements have room in, counted as a Storage_s counts them
  // (slot 0 included); 0 without an array.
  uint32_t get_capacity() const { return data_ ? capacity_for(data_[kCount]) + 1 : 0; }
  uint32_t get_cursor() const { return data_ ? data_[kCursor] : 1; }
  // Sets the cursor; a list without an array gets one first (a cursor
  // other than 1 is dropped when that fails).
  void set_cursor(uint32_t slot);
  // Element i; kNoPosition when i is not an element.
  uint32_t operator[](uint32_t i) const { return i < nb_elem() ? data_[kHeader + i] : kNoPosition; }
  // Stores value as element i, which must exist (else nothing is stored).
  void set(uint32_t i, uint32_t value) {
    assert(i < nb_elem());
    if (i < nb_elem()) data_[kHeader + i] = value;
  }
  // Indexes of the elements, contiguous (nb_elem() of them); null without
  // an array.
  const unsigned int* elements() const { return data_ ? data_ + kHeader : nullptr; }

  static constexpr uint32_t kNoPosition = 0xFFFFFFFFu;
  // Room of a first array, in elements.
  static constexpr uint32_t kFirstRoom = 4;

 private:
  static constexpr uint32_t kCount = 0;   // array word: number of elements
  static constexpr uint32_t kCursor = 1;  // array word: the cursor
  static constexpr uint32_t kHeader = 2;  // words before the elements

  // Room for n elements: the next power of two, kFirstRoom at least.
  static uint32_t capacity_for(uint32_t n) {
    uint32_t room = kFirstRoom;
    while (room < n) room *= 2;
    return room;
  }
  // An array holding n elements has no room for one more.
  static bool is_full(uint32_t n) { return n >= kFirstRoom && (n & (n - 1)) == 0; }
  // Appends value after making room: the first array, or a doubled one.
  [[nodiscard]] bool append_growing(uint32_t value);
  // Replaces the array by one with room for room elements (at least the
  // count), keeping elements and cursor; false when out of memory.
  [[nodiscard]] bool reallocate(uint64_t room);

  unsigned int* data_ = nullptr;  // f_alloc'd: count, cursor, elements
};

// A typed comb whose count can also be lowered (teeth kept), as the node
// store, the open stack and the walks' stacks need.
template <typename T>
class XmlComb : public CombStorage<T> {
 public:
  using CombStorage<T>::CombStorage;
  // Count n (not above the capacity); elements past it keep their values.
  void set_count(uint32_t n) {
    assert(n <= this->capacity_);
    this->count_ = n <= this->capacity_ ? n : this->capacity_;
  }
  // The last element, removed; kNoIndex when empty.
  T pop_value() requires std::is_trivially_copyable_v<T> {
    if (this->count_ == 0) return T(CombTable::kNoIndex);
    --this->count_;
    // The const access: the other one would raise the count again.
    return static_cast<const CombStorage<T>&>(*this)[this->count_];
  }
  // The last element (the comb must not be empty).
  T& top() { return (*this)[this->count_ - 1]; }
  // Count 0, the first tooth kept and the teeth behind it freed.
  void truncate_to_first_tooth() {
    this->count_ = this->capacity_ ? 1 : 0;
    this->minimize();
    this->count_ = 0;
  }
};

// Name of an attribute node. The String is made when a name is first
// stored, so that the nodes of every other type (nearly all) carry one
// pointer for it. It reads as a const String: an empty, unlabelled one
// while nothing was stored.
//
// Failure: when the String cannot be allocated, an assignment keeps the
// previous name.
class XmlAttrName {
 public:
  XmlAttrName() = default;
  XmlAttrName(const XmlAttrName&) = delete;
  XmlAttrName& operator=(const XmlAttrName&) = delete;
  ~XmlAttrName() { clear(); }

  // Stores a copy of name (its selected bytes, as String assignment does).
  XmlAttrName& operator=(const String& name);
  // Takes name's buffer over (String move assignment).
  XmlAttrName& operator=(String&& name);
  // The same name as other (nothing for itself).
  void copy_from(const XmlAttrName& other);
  // Takes over other's name; other is left without one.
  void move_from(XmlAttrName& other);
  // Forgets the name without freeing it.
  void nullify() { name_ = nullptr; }
  // Frees the name: back to a new record's empty one.
  void clear();

  const String& get() const { return name_ ? *name_ : empty_name(); }
  operator const String&() const { return get(); }  // NOLINT: reads as the String it is
  bool is_empty() const { return get().is_empty(); }
  String::EEncoding get_encoding() const { return get().get_encoding(); }
  bool operator==(const String& other) const { return get() == other; }
  bool operator==(const char* text) const { return get() == text; }
  // Lower-cases the stored name (String::to_lower_char); nothing without one.
  void to_lower_char() {
    if (name_) name_->to_lower_char();
  }

 private:
  static const String& empty_name();
  // The stored String, made empty when there is none; null when it cannot
  // be allocated.
  [[nodiscard]] String* make();

  String* name_ = nullptr;  // f_alloc'd, constructed in place
};

class XmlNode {
 public:
  enum ENodeType : int32_t {
    NODE_TEXT = 0,       // character data in markup form; a CDATA section whole
    NODE_ATTRIBUTE = 1,  // one attribute of its parent element
    NODE_COMMENT = 2,    // comment, declaration or processing instruction, raw
    NODE_ELEMENT = 3,    // an element, named by its start tag
    NODE_END_TAG = 4,    // an end tag kept as a node (single-tag, incremental)
    NODE_DOCUMENT = 5,   // the root (node 0); type of a fresh record
    NODE_DELETED = 6,    // a deleted slot, unlinked, never reused
    NODE_ANY = 7,        // never stored: the iterator's filter for every type
  };

  // Both texts empty, no children (the child list gets its array with the
  // first child), no parent, NODE_DOCUMENT, flags and mark 0, end_seen and
  // dtd_index -1, offsets 0, line 0xFFFFFFFF. Allocates nothing.
  XmlNode();
  // Default construction followed by operator=.
  XmlNode(const XmlNode& other);
  ~XmlNode() = default;

  // Copies both texts (their selected bytes), every scalar field and the
  // child list (a new array of the source's capacity). Self-assignment
  // copies nothing.
  XmlNode& operator=(const XmlNode& other);
  // Takes over the other's texts and child array and copies every scalar
  // field; the other is left without buffers. Nothing for the same node.
  void move_from(XmlNode& other);
  // Copies every field but the text, attribute name and child list.
  void copy_plain_fields(const XmlNode& other);
  // Forgets the buffers of both texts and the child array without freeing
  // them.
  void nullify();
  // Back to the state of a new record (a reused slot of the store): texts
  // emptied and unlabelled, a fresh child list, scalars as in a new node.
  void renew();

  bool is_element() const { return type == NODE_ELEMENT; }
  bool is_text() const { return type == NODE_TEXT; }
  bool is_attribute() const { return type == NODE_ATTRIBUTE; }
  bool is_comment() const { return type == NODE_COMMENT; }
  bool is_deleted() const { return type == NODE_DELETED; }
  // Element or document: the two types that hold attributes and content.
  bool is_container() const { return type == NODE_ELEMENT || type == NODE_DOCUMENT; }
  uint32_t nb_children() const { return children.nb_elem(); }
  // Index of child i; 0xFFFFFFFF when i is not below nb_children().
  uint32_t child(uint32_t i) const { return i < children.nb_elem() ? children[i] : 0xFFFFFFFFu; }

  // Fields in the framework's order.
  String text;            // element / end tag: name; text, comment: content; attribute: value
  XmlAttrName attr_name;  // attribute: its name; empty for every other type
  XmlChildList children;
  uint32_t parent = 0xFFFFFFFFu;  // 0xFFFFFFFF: none
  ENodeType type = NODE_DOCUMENT;
  bool closed = false;          // end tag met, written self-closing, or closed by the DTD
  bool self_closed = false;     // start tag ended with "/>", or declared empty by the DTD
  uint8_t write_mark = 0;       // 0 none, 1 write content without own tags, 2 erased
  int32_t end_seen = -1;        // the DTD's word (see DTD); XSL: compiled request index
  int32_t dtd_index = -1;       // the element's DTD index; XSL: loop slot
  uint32_t start = 0;           // byte offset where the node begins in the parsed text
  uint32_t end = 0;             // byte offset one past the node
  uint32_t line = 0xFFFFFFFFu;  // the parser's line count when the node was made
  // The converter's namespace bookkeeping: the node's namespace index and
  // a second word of that bookkeeping; both -1 in a new node. The reader's
  // build carries them unused.
  int32_t ns_index = -1;
  int32_t ns_aux = -1;
};

class XmlParser : public Error {
 public:
  static constexpr uint32_t kNoNode = 0xFFFFFFFFu;

  // Parse modes (stored in the mode field).
  enum EParserMode : int32_t {
    PARSE_XML = 0,
    PARSE_TEMPLATE = 1,
    PARSE_BLOCKS = 2,
    PARSE_HTML_HEAD_ENCODING = 3,
    PARSE_XML_PROLOG_ENCODING = 4,
    PARSE_TEMPLATE_ENCODING = 5,
    PARSE_HTML_HEAD = 6,
    PARSE_XML_PROLOG = 7,
    PARSE_SINGLE_TAG = 8,
    PARSE_INCREMENTAL = 9,
  };

  // Bit flags of the writers (combined with |; passed as uint32_t).
  enum EWriteFlags : uint32_t {
    WRITE_SLASH_UNCLOSED = 1,         // unclosed element: "/>" instead of ">"
    WRITE_SKIP_ERASED = 2,            // leave out nodes with write mark 2
    WRITE_UNWRAP_MARKED = 4,          // elements with write mark 1: content only
    WRITE_LOWER_CASE = 8,             // lower-case names (in the tree too)
    WRITE_COLLAPSE_SPACE = 16,        // runs of blanks written as one space
    WRITE_NO_SELF_CLOSING_SLASH = 32  // self-closed elements without "/"
  };

  // Kind of text given to find_encoding; any other value is markup.
  enum EMediaType : int32_t {
    MEDIA_MARKUP = 0,
    MEDIA_PLAIN_TEXT = 1,
    MEDIA_SERVER_PAGE = 2,
  };

  // Codes recorded by the parser. The converter variant numbers them in its
  // own spaces.
  static constexpr Error::Code kErrUserCancel{1, 100};
  static constexpr Error::Code kErrBadTagName{20, 3002};
  static constexpr Error::Code kErrSelfCheck{22, 3004};
  static constexpr Error::Code kErrFileAccess{23, 3005};
  static constexpr Error::Code kErrUnknown{24, 3006};
  static constexpr Error::Code kErrClosingUnknown{25, 3007};
  static constexpr Error::Code kErrCommentEnd{26, 3008};
  static constexpr Error::Code kErrCDataEnd{27, 3009};
  static constexpr Error::Code kErrBadText{28, 3010};
  static constexpr Error::Code kErrLoad{29, 3011};
  static constexpr Error::Code kErrNewNode{30, 3012};
  static constexpr Error::Code kWarnNoAttrValue{8, 3001};
  static constexpr Error::Code kWarnUnclosedAbove{9, 3002};
  static constexpr Error::Code kWarnClosingUnknown{10, 3003};
  static constexpr Error::Code kWarnNoEncoding{11, 3004};
  static constexpr Error::Code kWarnBadEncoding{12, 3005};
  static constexpr Error::Code kWarnSingleTagPanic{13, 3006};
  static constexpr Error::Code kWarnExpectedGt{14, 3007};
  static constexpr Error::Code kWarnBadAttrName{15, 3008};
  // A node index outside the store (19; 3001 in the converter).
  static constexpr Error::Code kErrNoNode = Error::kErrNoXmlNode;
  // A scratch list or child list that cannot grow (14; 2001 in the converter).
  static constexpr Error::Code kErrMemory = Error::kErrContainerMemory;

  // Pre-order walk below one node (first_subnode starts it).
  //
  // Invariants: level node kNoNode once the walk has ended; position =
  // how many children of the level node were taken; the stack holds the
  // outer levels as (level node, position) pairs, innermost last, so that
  // the way back up never depends on parent fields. Only elements are
  // entered; a walk deeper than the store has nodes (child lists that form
  // a cycle) ends. An iterator is valid while the nodes it walks are
  // neither deleted nor relinked.
  class Iterator {
   public:
    Iterator() : stack_(4) {}
    // Copies parser, current node, level node, position and stack; when
    // the stack cannot be copied the copy is an ended walk.
    Iterator(const Iterator& other);
    Iterator& operator=(const Iterator& other);
    ~Iterator() = default;

    // The next node of the type (any for NODE_ANY) in the walk; deep walks
    // enter element children. kNoNode at the end (and for ever after).
    uint32_t get_next_node(bool deep, XmlNode::ENodeType type);
    // The node last returned; kNoNode when the walk has ended.
    uint32_t get_current_node() const { return current_; }

   private:
    friend class XmlParser;

    const XmlParser* parser_ = nullptr;
    uint32_t current_ = kNoNode;
    uint32_t level_ = kNoNode;
    uint32_t position_ = 0;
    XmlComb<unsigned int> stack_;  // teeth of 16: level node, position pairs
  };

  // ==== Construction and life (node store) =====================================

  // Mode 0, empty stores, target encoding -1, no progress task, no DTD, and
  // a default root at index 0; current node 0 (kNoNode when the store could
  // not grow).
  XmlParser();
  XmlParser(const XmlParser&) = delete;
  XmlParser& operator=(const XmlParser&) = delete;
  // Destroys every node and the structured tag names; the DTD and the
  // progress task are the caller's.
  ~XmlParser() override;

  // ==== Write hooks (virtual; derived writers inject or suppress output) ======
  // file is the sink's file, null for String and counting sinks.

  // Asked before a text, an attribute, a comment or an element's start tag
  // is written; false leaves that item out (an element: both its tags, not
  // its content). The base returns true.
  virtual bool on_write_tag(RawFile* file, uint32_t node);
  // After an element's start tag was dealt with (written or not).
  virtual bool on_after_write_tag(Writable& sink, uint32_t node);
  // Before the end tag of a closed, not self-closed element, and before an
  // end-tag node.
  virtual bool on_write_tag_close(RawFile* file, uint32_t node);
  // After any closed element (self-closed ones too) and after an end-tag node.
  virtual bool on_after_write_tag_close(Writable& sink, uint32_t node);
  // The base hooks return true. Their results, and what the writer does
  // around them, differ between the two builds: the reader's writer uses
  // only on_write_tag's result and writes every end-tag node; the
  // converter's writes an end-tag node only when on_write_tag_close says
  // true, writes an attribute's leading blank before asking on_write_tag,
  // and does not collapse blanks in texts below a "pre" element.

  // ==== Set-up and reset ==========================================================

  // Attaches a DTD that repairs the tree while it is parsed (null detaches);
  // not owned.
  void set_dtd(DTD* dtd) { dtd_ = dtd; }
  DTD* get_dtd() const { return dtd_; }
  // Line 1; current node, state and the two flags 0; open stack emptied.
  void parse_init();
  // Stores the mode, does what parse_init does, and destroys every declared
  // structured tag name.
  void set_mode(EParserMode mode);
  EParserMode get_mode() const { return mode_; }
  // Open stack and node store emptied (teeth kept), a new root appended;
  // current node 0 (kNoNode when the store could not grow).
  void delete_all_nodes();
  // Open stack emptied (first tooth kept), node teeth past the one holding
  // node 50 freed, node count 0, state, mode and raw text flag 0, a new
  // root, current node 0, error and warning codes cleared. The line
  // counter, the in structured flag and the structured tag names stay.
  void reset();

  // The parser's line counter (1 for the first line of the parse under way).
  uint32_t get_line() const { return line_; }
  // Puts the line counter back (a streaming caller that rereads a text).
  void set_line(uint32_t line) { line_ = line; }
  // Loaded texts are converted to this encoding before parsing (-1: none).
  String::EEncoding get_target_encoding() const { return target_encoding_; }
  void set_target_encoding(String::EEncoding encoding) { target_encoding_ = encoding; }
  // Receives parse progress and may cancel a parse; not owned; null: none.
  ProgressTask* get_progress_task() const { return progress_task_; }
  void set_progress_task(ProgressTask* task) { progress_task_ = task; }

  // ==== Queries ====================================================================

  uint32_t nb_nodes() const { return nodes_.get_count(); }
  // Fewer than 2 nodes.
  bool is_empty() const { return nodes_.get_count() < 2; }
  // The node, or the root when the index is not below the count (silently).
  const XmlNode& get_node(uint32_t index) const;
  // The node; an index not below the count records kErrNoNode and gives the
  // root (the count becomes 1 when it was 0).
  XmlNode& get_node(uint32_t index);
  // The lowest index of type NODE_ELEMENT; kNoNode when there is none.
  uint32_t get_xml_base_node() const;
  // True when b is a proper ancestor of a (see the algorithm); false for
  // a = kNoNode or 0, b = kNoNode, or an index not below the count.
  bool child_of(uint32_t a, uint32_t b) const;
  // Index of the n-th (from 0) element child named name; kNoNode when none
  // or when the node is neither an element nor the document.
  uint32_t find_node(const XmlNode& node, const String& name, uint32_t n) const;
  uint32_t find_node(uint32_t node, const String& name, uint32_t n) const;
  // Sets it up to walk below node and returns its first get_next_node.
  uint32_t first_subnode(Iterator& it, bool deep, uint32_t node, XmlNode::ENodeType type) const;

  // ==== Maintenance =================================================================

  // Checks the store's invariants; records kErrSelfCheck once per
  // violation; repairs nothing.
  void self_check();
  // Moves the record of node from into slot to (the old content of to is
  // destroyed, from is left empty and not marked deleted); children and
  // the parent's list follow. kErrUnknown for 0, kNoNode or out-of-range
  // indexes, and after the move when from was missing from its parent.
  void move_physical_node(uint32_t from, uint32_t to);

  // ==== Parsing (XmlParserParse.cpp) =================================================

  // Parses the text from its cursor in the current mode; true when the
  // cursor ends where it began (nothing consumed, a cancel or a refused
  // text). A parse during which an allocation was refused (a node, name,
  // value or text that may be missing or cut) ends with kErrMemory in the
  // error state, in every mode.
  bool parse(ParsedString& text);
  void declare_structured_tag(const String& name);
  // Declares prefix, ":" and name (name alone when prefix is empty).
  void declare_structured_tag(const String& name, const String& prefix);
  bool is_structured_tag_name(const String& name) const;
  // Node hooks of the parser: each appends the new node to its parent's
  // child list and returns its index, or kNoNode (nothing appended, and
  // kErrMemory recorded) when the store or the list could not grow or the
  // name or text is missing (a String that could not be made, or a copy
  // that could not be made whole).
  uint32_t hook_new_node(uint32_t parent, const String& name, uint32_t start = kNoNode,
                         uint32_t end = kNoNode, bool end_tag = false);
  uint32_t hook_new_attr(uint32_t parent, const String& name);
  uint32_t hook_new_text(uint32_t parent, const String& text, bool encode);
  uint32_t hook_new_comment(uint32_t parent, const String& text);
  // Fills the value of the attribute just added to node (kErrMemory when
  // it cannot be stored whole); true when the element is to hold raw text.
  bool fill_attr_val(uint32_t node, ParsedString& value, bool check_raw);
  // Closes the open element named name (no DTD); false when something was
  // closed, true when no open element has that name.
  bool close_node(const String& name, bool& watched, uint32_t& closed, uint32_t end_offset,
                  uint32_t watched_node);

  // ==== Loading and encoding detection (XmlParserLoad.cpp) =========================

  // Loads and parses each file into this tree; the encoding of the first
  // file loaded, -1 when none could be loaded (kErrLoad per failed file).
  // kErrMemory when an allocation was refused on the way.
  String::EEncoding load(const Storage_d<String>& file_names, EParserMode mode,
                         String::EEncoding encoding);
  String::EEncoding load(const String& file_name, EParserMode mode, String::EEncoding encoding);
  // Labels the text with its detected encoding.
  static void find_encoding(ParsedString& text, EMediaType media_type);
  // Read the tree and relabel the text: 0, kWarnNoEncoding or
  // kWarnBadEncoding.
  int32_t xml_get_encoding(String& text) const;
  int32_t html_get_encoding(String& text) const;
  int32_t xsl_get_encoding(String& text) const;
  // 0 (target relabelled), kWarnNoEncoding (empty name) or kWarnBadEncoding.
  static int32_t decode_encoding(String& target, const String& name);
  // 0 (target relabelled) when some row of the name table has the code
  // page, else kWarnBadEncoding.
  static int32_t check_numeric_encoding(String& target, String::EEncoding code_page);
  bool html_get_refresh(uint32_t& seconds, String& address) const;
  bool html_get_baseurl(String& address) const;

  // ==== Tree editing (XmlEdit.cpp) ===================================================

  // Appends a copy of the record (its child list as given) linked under
  // parent, last or first; the new index. kNoNode, nothing appended, with
  // kErrMemory when the store or the parent's list cannot grow or the copy
  // cannot be made whole, or with kErrNoNode when parent is not a node.
  uint32_t add_child(uint32_t parent, const XmlNode& node, bool at_end);
  // Wraps a text or element node in a new closed element named name, which
  // takes its place; the new index, 0 when the node cannot be wrapped
  // (kErrNoNode for a bad index), kNoNode with kErrMemory (nothing changed)
  // when the store cannot grow or the name cannot be made whole.
  uint32_t insert_node_before(uint32_t node, const String& name);
  // Copies node and its subtree from source (may be this parser) to the end
  // of this store; the top copy is not linked (its parent field keeps the
  // source's parent index). kNoNode for a bad node.
  uint32_t copy_node(const XmlParser& source, uint32_t node);
  // The same with a text budget of limit characters (kNoNode: none),
  // counted in count (in and out).
  uint32_t copy_node(const XmlParser& source, uint32_t node, uint32_t limit, uint32_t& count);
  // Copies a subtree of source under parent at position (kNoNode: the end);
  // with children_only, or for the source root, only the children. The
  // new top node, or kNoNode when only children were inserted or on
  // failure (kErrNoNode for bad indexes or position).
  uint32_t insert_external_nodes(uint32_t parent, uint32_t source_node, const XmlParser& source,
                                 bool children_only, uint32_t position);
  // Replaces node (or its content) by a copy of a source subtree; result as
  // insert_external_nodes (kErrNoNode / kErrUnknown on failure). With this
  // parser as source, the source subtree is copied aside first, so that it
  // may lie inside what is replaced.
  uint32_t replace_node(uint32_t node, uint32_t source_node, const XmlParser& source,
                        bool children_only);
  // Moves node under new_parent at position (kNoNode: the end). kErrNoNode
  // for bad indexes and for a new parent inside the moved subtree (which
  // would make a cycle); kErrUnknown when node is missing from its parent;
  // kErrMemory, nothing moved, when the new parent's list cannot grow.
  void relink_node(uint32_t node, uint32_t new_parent, uint32_t position);
  // Removes the first occurrence of child from parent's list; false when
  // removed, true when not (bad parent or child absent).
  bool unlink(uint32_t parent, uint32_t child);
  // Deletes node with its subtree, or with keep_node only its subtree; node
  // 0 deletes the whole tree. kErrMemory (nothing deleted) when the scratch
  // list cannot grow.
  void delete_node(uint32_t node, bool keep_node);
  // Deletes every child that is not an attribute, last first.
  void delete_node_content(uint32_t node);
  // Gives back the slot of the last node when it has no children and is in
  // its parent's list; else kErrUnknown.
  void delete_last_node();
  // Deletes the first comment child of the root when it begins with "?xml".
  void remove_xml_declaration();
  // Marks empty subtrees erased (write mark 2); true when node is empty.
  bool erase_empty_nodes(uint32_t node);
  // name_HEX_ancestor_HEX_... for an element (see the algorithm).
  void unique_nodname(String& out, uint32_t node) const;
  // Appends the indexes of the text nodes of a subtree (the node itself
  // when a text or attribute; below it, descending only through elements).
  void harvest_text_nodes(Storage_s<unsigned int>& list, uint32_t node) const;

  // ==== Attribute and content access (XmlAccess.cpp) ==================================
  // Getters decode from markup form when asked (f_xml_string_code: the four
  // references &quot; &amp; &lt; &gt;, CDATA unwrapped); setters encode.
  // Getters report nothing: a miss is false or kNoNode with out unchanged
  // (cleared where said); an index out of range reads the root.

  // First attribute child named name; kNoNode when none or when the node
  // is neither an element nor the document.
  uint32_t find_attribute_node(const XmlNode& node, const String& name) const;
  uint32_t find_attribute_node(uint32_t node, const String& name) const;
  // out = the first such attribute's value.
  bool find_attribute(const XmlNode& node, const String& name, String& out, bool decode) const;
  bool find_attribute(uint32_t node, const String& name, String& out, bool decode) const;
  // Replaces the value of an existing attribute (same node) or appends a
  // new attribute as the last child; false with kErrNoNode for a bad index,
  // or with kErrMemory when the name or value is missing (a String that
  // could not be made) or cannot be stored whole, or the new node cannot be
  // made (nothing appended).
  bool set_attribute(uint32_t node, const String& name, const String& value, bool encode);
  // Deletes the first attribute named name; false when there is none.
  bool remove_attribute(uint32_t node, const String& name);
  // out = the text of the first text child of an element or the document.
  bool get_content(const XmlNode& node, String& out, bool decode) const;
  // That text, decoded, read as base-10 digits (no sign, no blanks skipped).
  bool get_integer_content(const XmlNode& node, int32_t& out) const;
  // That text, decoded, read as a date; true once a text child was found.
  bool get_date_content(const XmlNode& node, QLVDate& out) const;
  // All the text of a subtree (harvest_text_nodes) in encoding (-1: the
  // first text's); false, out empty, when there is none.
  bool get_text_content(uint32_t node, String& out, String::EEncoding encoding, bool decode) const;
  // The markup of a node, outer (with_tags) or inner, texts and values as
  // stored; unclosed elements get an end tag here. Wholly selected.
  void get_full_content(uint32_t node, String& out, bool with_tags,
                        String::EEncoding encoding) const;
  // The first text child gets the text, or a text child is appended; a bad
  // index records kErrNoNode and works on the root. False, with kErrMemory,
  // when the text is missing or cannot be stored whole or the append fails.
  bool set_text_content(uint32_t node, const String& text, bool encode);
  // The element's own text when it is named name, else the text of its
  // first child element named name (empty unless that child holds exactly
  // one text node).
  bool find_node_text(uint32_t node, const String& name, String& out, bool decode) const;

  // ==== Writing back (XmlWriter.cpp) =================================================

  // Prepares the sink (encoding, file, byte-order mark) and writes the
  // header; true when that failed.
  bool init_write(Writable& sink, const String& header);
  // Writes node and its subtree.
  void write_node(Writable& sink, uint32_t node);
  void stream_write(Writable& sink) { write_node(sink, 0); }
  void write_file(const String& file_name, uint32_t flags, String::EEncoding encoding,
                  const String& header);
  // Appends the markup behind what out holds, then selects all of out.
  void write_string(String& out, uint32_t flags, String::EEncoding encoding, const String& header);
  // Bytes that write_file would write (mark, header and markup).
  uint32_t get_write_size(uint32_t flags, String::EEncoding encoding, const String& header);

  // ==== Namespaces (XmlNamespaces.cpp) ==============================================
  // The converter's build keeps XML namespaces while it parses: every
  // element and attribute node made by a hook gets the index of its
  // prefix's binding (ns_index) in the parser's XmlNamespaceStack, namespace
  // attributes declare bindings, and start and end tags open and close
  // their scopes. A node's local name is the part of its written name after
  // the first ":"; its prefix and URI come from its binding.
  //
  // Names stay stored as written, prefix included ("dc:title"): the
  // converter's DTD tables, tag codes and templates know elements by their
  // written names ("idx:entry", "qlv:pagebreak", "xsl:template"), the
  // writer writes them back unchanged, and nodes copied into another parser
  // keep their names whatever that parser's bindings. What the namespace
  // model needs of local names is had in the lookups instead: in the
  // converter's build every lookup by name (find_attribute, find_node,
  // find_node_text, set_attribute and remove_attribute without a prefix,
  // the path requests' element and attribute steps) takes a name without
  // ":" as a local name (name_answers), so "title" finds "dc:title" and
  // "role" finds "opf:role". In the reader's build the parser keeps no
  // bindings: ns_index stays -1, every node reads as having the empty
  // prefix and no URI, and names match as written.

  // The parser's bindings, made on first use; null when memory runs out.
  // A parser that takes nodes over from another copies that parser's stack
  // into its own first (XmlNamespaceStack assignment).
  XmlNamespaceStack* get_namespace_stack();
  // The bindings when they exist; null before any.
  const XmlNamespaceStack* find_namespace_stack() const { return namespaces_.get(); }
  // Prefix and URI of the node's binding; empty for a node without one.
  String get_node_prefix(uint32_t node) const;
  String get_node_namespace(uint32_t node) const;
  // The part of a written name after its first ":" (the whole name without
  // one), and the part before it (empty without one).
  static String local_name(const String& name);
  static String name_prefix(const String& name);
  // True when a node written `written` answers to the name `asked` (ASCII
  // case ignored). Converter's build: a name without ":" is a local name
  // and is compared with the written name's local part; a name with ":"
  // is compared with the whole written name. Reader's build: whole names.
  static bool name_answers(const String& written, const String& asked);
  // True when the node's local name (an attribute's name, another node's
  // text) equals name, ASCII case ignored.
  bool has_local_name(uint32_t node, const String& name) const;
  // True when the node's local name equals name and, when uri is given, its
  // namespace URI is empty or equals *uri (ASCII case ignored).
  bool has_name_in_namespace(uint32_t node, const String& name, const String* uri) const;
  // True when the node's local name and the prefix of its binding equal
  // name and prefix (ASCII case ignored); the URI is not looked at.
  bool is_node_named(uint32_t node, const String& name, const String& prefix) const;
  // The first attribute of node whose local name is name and whose binding's
  // prefix is prefix (empty: unprefixed attributes); kNoNode when none.
  uint32_t find_attribute_node(uint32_t node, const String& name, const String& prefix) const;
  // Its value (decoded on request); false, out untouched, when absent.
  bool find_attribute(uint32_t node, const String& name, String& out, bool decode,
                      const String& prefix) const;
  // Sets the value of that attribute, or appends a new attribute written
  // prefix:name (name alone for an empty prefix) whose prefix is resolved
  // through the bindings; false as the plain set_attribute.
  bool set_attribute(uint32_t node, const String& name, const String& value, const String& prefix,
                     bool encode);
  // Deletes that attribute; false when there is none.
  bool remove_attribute(uint32_t node, const String& name, const String& prefix);

 protected:
  // Appends a default node; its index, kNoNode when the store cannot grow.
  uint32_t append_node();
  // Node at a valid index (the caller checked it).
  XmlNode& node_at(uint32_t index) { return nodes_[index]; }
  const XmlNode& node_at(uint32_t index) const { return nodes_[index]; }
  bool valid(uint32_t index) const { return index < nodes_.get_count(); }

 private:
  // The DTD repairs the tree while it is parsed: it reads and changes the
  // open stack and the node store directly.
  friend class DTD;

  // Fields in the framework's order.
  EParserMode mode_ = PARSE_XML;
  LazyComb<XmlNode> nodes_;  // teeth of 256, records constructed on first use
  uint32_t line_ = 1;
  DTD* dtd_ = nullptr;                   // not owned
  CombStorage<String> structured_tags_;  // teeth of 16
  XmlComb<unsigned int> open_stack_;     // teeth of 32, bottom first
  uint32_t current_node_ = 0;
  int32_t state_ = 0;
  int32_t raw_text_ = 0;
  int32_t in_structured_ = 0;
  String::EEncoding target_encoding_ = String::ENC_NONE;
  ProgressTask* progress_task_ = nullptr;  // not owned

  // Frees the bindings (XmlNamespaces.cpp).
  struct NamespaceStackDeleter {
    void operator()(XmlNamespaceStack* stack) const;
  };
  std::unique_ptr<XmlNamespaceStack, NamespaceStackDeleter> namespaces_;  // made on first use

  // Namespace events of the parse and the node hooks; nothing in the
  // reader's build (XmlNamespaces.cpp).
  // A new element or attribute node: its prefix resolved.
  void ns_name_node(uint32_t index);
  // An attribute just filled: when it declares a namespace, the binding is
  // made and given to its element and to the element's attributes of that
  // prefix.
  void ns_declare_attribute(uint32_t attribute);
  // The ">" of element's start tag (and its "/>").
  void ns_open_tag(uint32_t element);
  // An end tag of that written name.
  void ns_close_tag(const String& name);

  // Appends the root after the store was emptied.
  void add_root();
  // True when a String given to an edit could not be made (it holds its
  // own memory error): it stands for a name or text that is missing.
  static bool is_lost(const String& text) { return text.get_error() == String::kErrMemory; }
  // Links the record just appended at index as the last child of parent
  // when no allocation was refused since watch was made; otherwise, or when
  // the list cannot grow, gives the slot back, records kErrMemory and
  // answers false.
  bool link_new_node(uint32_t parent, uint32_t index, const RefusedAllocationWatch& watch);
  // Collects node's subtree in pre-order (node first unless skip_top) into
  // out; false when out cannot grow.
  bool collect_subtree(uint32_t node, bool skip_top, XmlComb<unsigned int>& out) const;
  // Copies source's subtree (pre-order list) into this store; the index of
  // the top copy or kNoNode. See copy_node.
  uint32_t copy_subtree(const XmlParser& source, uint32_t node, uint32_t limit, uint32_t* count);
  // Steps of write_node's walk (XmlWriter.cpp).
  bool write_enter(Writable& sink, uint32_t n, XmlComb<unsigned int>& stack);
  bool has_pre_ancestor(uint32_t n) const;
  uint32_t write_start_tag(Writable& sink, uint32_t n, String::EEncoding e);
  void write_end_tag(Writable& sink, uint32_t n, uint32_t flags);

  // ---- Parse machine (XmlParserParse.cpp, XmlParserHooks.cpp) ----
  // One call of parse: the per-call values and the state actions. Nested so
  // that it works on the parser's fields directly.
  struct ParseRun;

  // Counts the elements of the open stack by a hash of their name (ASCII
  // case folded, as names compare), so that an end tag that matches no open
  // element is refused without walking the whole stack: a hostile text of
  // many open elements and many stray end tags stays linear. A count that
  // disagrees with the stack (the stack was emptied elsewhere) makes the
  // index rebuild itself; when memory runs out it answers "maybe" and the
  // stack is searched as before.
  class OpenNames {
   public:
    OpenNames() = default;
    OpenNames(const OpenNames&) = delete;
    OpenNames& operator=(const OpenNames&) = delete;
    ~OpenNames();
    // Rebuilds the index when it does not count the stack's elements.
    void sync(const XmlParser& parser);
    void add(const String& name);
    void remove(const String& name);
    // False only when no open element can have the name.
    bool may_hold(const String& name) const;
    void clear();

   private:
    struct Slot {
      uint64_t hash;
      uint32_t count;
    };
    Slot* find(uint64_t hash) const;
    [[nodiscard]] bool rehash(uint32_t capacity);

    Slot* slots_ = nullptr;  // owned (f_alloc); capacity_ slots, hash 0 = free
    uint32_t capacity_ = 0;  // a power of two, or 0
    uint32_t occupied_ = 0;  // slots with a hash, counts of 0 included
    uint32_t total_ = 0;     // sum of the counts
    bool failed_ = false;    // out of memory: every answer is "maybe"
  };
  OpenNames open_names_;
};
