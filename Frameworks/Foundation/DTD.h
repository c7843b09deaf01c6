// A document type model that repairs a markup tree while it is parsed.
//
// A DTD says which elements may contain which (a nesting table of
// cardinalities), which elements may be opened without a start tag (the
// implied parent of their content), which may be closed without an end tag,
// and which have no content. An XmlParser with a DTD attached (set_dtd)
// hands it every start tag, every end tag and the end of the input; the DTD
// opens implied parents, closes elements whose end tag may be left out,
// drops a few tags, and reports each repair as a warning or error in the
// parser's Error state.
//
// Life: construct (a DTD or a built-in subclass), call build() once, attach
// it to parsers, delete it after them. After build the model is read-only:
// the repair state lives in the parser (open stack and node flags), so one
// DTD may serve several parsers one after the other.
//
// Ownership: the DTD owns every element and entity; an element owns its
// content entries; entities point to their members without owning them.
//
// Failure: memory exhaustion while the model is made (an element, entity or
// content entry that cannot be allocated, a list or the name tree that
// cannot grow) is recorded in the DTD's Error state (code 14) by build,
// which then leaves the model empty: every tag is unknown, never a partial
// model. Repair never fails: unknown tags become nodes without DTD element
// and accept any content.
//
// Thread safety: none while building. A built DTD may be read by one parser
// per thread only if no handler registers names at the same time (elements
// cache their message name id on first use).
#pragma once

#include <cstdint>

#include "Foundation/Error.h"
#include "Foundation/Memory.h"
#include "Foundation/Storage.h"
#include "Foundation/StrBinTree.h"
#include "Unicode/String.h"

class DTD;
class DTDElement;
class DTDEntity;
class ParsedString;
class XmlParser;
class XmlNode;

// How a child element may occur in a parent element. The model only tells
// 0, 1, 6 and the allowed values 2 to 5 apart; the counts are kept as data.
using DTDCardinality = int32_t;
inline constexpr DTDCardinality kDtdNotAllowed = 0;
inline constexpr DTDCardinality kDtdExcluded = 1;  // nowhere inside, at any depth; final
inline constexpr DTDCardinality kDtdOne = 2;
inline constexpr DTDCardinality kDtdOptional = 3;
inline constexpr DTDCardinality kDtdAny = 4;
inline constexpr DTDCardinality kDtdOneOrMore = 5;
inline constexpr DTDCardinality kDtdIgnored = 6;  // start tag directly inside is dropped

// One content entry: exactly one of element and entity is set. The
// constructor lets f_make build one with any compiler (parenthesised
// aggregate initialisation is not in every compiler the tree builds with).
struct DTDSubElement {
  DTDSubElement() = default;
  DTDSubElement(DTDElement* e, DTDEntity* n, DTDCardinality c)
      : element(e), entity(n), cardinality(c) {}

  DTDElement* element = nullptr;
  DTDEntity* entity = nullptr;
  DTDCardinality cardinality = kDtdNotAllowed;
};

// A named group of elements (a parameter entity such as "%inline").
class DTDEntity : public FAllocated {
 public:
  // Appends itself to the DTD's entity list, which owns it; when the list
  // cannot grow the DTD records the failure and is_owned() is false (the
  // maker then destroys the entity).
  DTDEntity(DTD& dtd, const char* name);
  DTDEntity(const DTDEntity&) = delete;
  DTDEntity& operator=(const DTDEntity&) = delete;
  bool is_owned() const { return owned_; }

  void add(DTDElement* element);
  void add(DTDEntity* entity);
  // Sets the implicit parent of every element reachable from the entity.
  void set_implicit_parent(DTDElement* parent);
  // Clears topmost on every element reachable from the entity.
  void set_not_topmost();
  // True when the element is reachable from the entity.
  bool has_sub_element(const DTDElement* element) const;
  // Sets the cell of every reachable element in row to cardinality, except
  // cells that hold kDtdExcluded.
  void populate_nesting_table(DTDCardinality* row, DTDCardinality cardinality) const;
  const String& get_name() const { return name_; }

  // Sub-entities deeper than this are not followed (a cycle of entities
  // ends there instead of recursing for ever).
  static constexpr uint32_t kMaxNesting = 32;

 private:
  template <typename F>
  void for_each_element(F&& f, uint32_t nesting) const;

  friend class DTD;

  String name_;  // code page 20105
  Storage_s<DTDEntity*> sub_entities_;
  Storage_s<DTDElement*> elements_;
  bool owned_ = false;
  bool complete_ = true;  // every member kept
};

// One element type.
class DTDElement : public FAllocated {
 public:
  // Registers the name in the DTD (its index is its position in creation
  // order) and appends itself to the DTD's construction list; the DTD owns
  // it. The stored name is lower-cased. When the list cannot grow the DTD
  // records the failure and the index is -1 (the maker then destroys the
  // element).
  DTDElement(DTD& dtd, const char* name, bool implicit, bool end_optional, bool empty);
  DTDElement(const DTDElement&) = delete;
  DTDElement& operator=(const DTDElement&) = delete;

  // Append a content entry; when this element is implicit, it becomes the
  // implicit parent of the child (of every element of an entity).
  void add(DTDElement* child, DTDCardinality cardinality);
  void add(DTDEntity* child, DTDCardinality cardinality);
  void set_implicit_parent(DTDElement* parent) { implicit_parent_ = parent; }
  // Fills this element's row of the nesting table from its content.
  void populate_nesting_table(DTDCardinality* row) const;

  const String& get_name() const { return name_; }
  int32_t get_index() const { return index_; }
  bool is_implicit() const { return implicit_; }
  bool is_end_optional() const { return end_optional_; }
  bool is_empty() const { return empty_; }
  bool is_topmost() const { return topmost_; }
  DTDElement* get_implicit_parent() const { return implicit_parent_; }
  uint8_t get_level() const { return level_; }
  void set_level(uint8_t level) { level_ = level; }
  const Storage_s<DTDSubElement*>& get_content() const { return content_; }
  // The name's id in the error handler's name table, registered long-lived
  // on first use; -1 while no handler takes it.
  int32_t get_name_id() const;

 private:
  friend class DTD;
  friend class DTDEntity;

  String name_;  // code page 20105, lower case
  mutable int32_t name_id_ = -1;
  int32_t index_ = -1;
  bool implicit_ = false;
  bool end_optional_ = false;
  bool empty_ = false;
  bool topmost_ = true;
  OwnedList<DTDSubElement> content_;
  bool complete_ = true;  // every entry made and kept
  DTDElement* implicit_parent_ = nullptr;
  uint8_t level_ = 0;
  // Some cell excludes this element: placing it must look at every open
  // element, not only the innermost one.
  bool excludable_ = false;
};

class DTD {
 public:
  // Codes of the repair events (the converter numbers them in its spaces).
  static constexpr Error::Code kWarnImplicitParent{18, 4001};
  static constexpr Error::Code kWarnClosingOptional{19, 4002};
  static constexpr Error::Code kErrClosingUnmatched{33, 5001};
  static constexpr Error::Code kErrUndefinedElement{34, 5002};
  static constexpr Error::Code kErrInvalidParent{35, 5003};
  static constexpr Error::Code kErrNotOpened{36, 5004};
  static constexpr Error::Code kErrOutOfOrder{37, 5005};
  // find_valid_parent's answers besides a cost.
  static constexpr int32_t kImpossible = -1;
  static constexpr int32_t kDropTag = 0x7FFFFFFF;
  // Implied parents followed from one element at most; a longer chain is
  // cut there (as if the last one had no implicit parent).
  static constexpr uint32_t kMaxImpliedChain = 64;

  // An empty model holding the #cdata (index 0) and #pcdata (index 1)
  // elements. With implied_parents false no implied parent is ever opened.
  explicit DTD(bool implied_parents);
  DTD(const DTD&) = delete;
  DTD& operator=(const DTD&) = delete;
  virtual ~DTD();

  // Completes the model (element array, topmost flags, top element, nesting
  // table). Subclasses add their elements first, then call this. A second
  // call does nothing.
  virtual void build();
  // Whether an open element may be closed implicitly because incoming comes
  // (strict: at a start tag) or because the end tag of incoming comes (not
  // strict). Base: open is null or end optional.
  virtual bool can_close(const DTDElement* open, const DTDElement* incoming, bool strict) const;

  // ---- Called by the parser ----
  // At a start tag whose name is selected in tag: repairs the open stack,
  // pushes the new element node (start offset: start, or the selection
  // start when start is 0xFFFFFFFF; end: the selection end). True when the
  // element holds raw character data (its content is only #cdata). A tag
  // that is dropped makes no node.
  bool open_node(XmlParser& parser, const ParsedString& tag, uint32_t start) const;
  // At an end tag whose name is selected in tag: closes nodes.
  void close_node(XmlParser& parser, const String& tag, uint32_t end) const;
  // At the end of the input: closes every open node.
  void close_remaining_nodes(XmlParser& parser, const String& text, uint32_t end) const;

  // ---- Queries and steps (also for subclasses) ----
  // The element named name (ASCII case ignored); null when absent.
  const DTDElement* get_element(const String& name) const;
  // The cost of placing element under the open stack cut at depth (the
  // node at depth being the innermost): 0 now, n > 0 implied opens or
  // implicit closes, kImpossible, or kDropTag. Linear in depth times the
  // implied chain; a cycle of implied parents ends the chain.
  int32_t find_valid_parent(const XmlParser& parser, int32_t depth,
                            const DTDElement* element) const;
  // Closes and opens elements on the open stack so that element fits.
  void alter_stack_for_valid_parent(XmlParser& parser, const String& text,
                                    const DTDElement* element, uint32_t offset) const;
  // Makes an element node under the top of the open stack and pushes it;
  // its index, or kNoNode (nothing pushed) when the store cannot grow.
  uint32_t push_new_node(XmlParser& parser, const String& name, const DTDElement* element,
                         uint32_t start, uint32_t end) const;
  void set_warning(XmlParser& parser, Error::EWarningCode code, const DTDElement* element,
                   const String& text) const;
  void set_error(XmlParser& parser, Error::EErrorCode code, const DTDElement* element,
                 const String& text) const;

  // Code 14 when making the model ran out of memory (the model is then
  // empty after build).
  const Error& get_error() const { return error_; }
  // For makers of elements and entities: records that one could not be
  // made (or kept).
  void record_no_memory() {
    incomplete_ = true;
    error_.set_error(Error::kErrContainerMemory);
  }
  // Whether build left the model empty because something could not be made.
  bool is_incomplete() const { return incomplete_; }

  const DTDElement* get_cdata_element() const { return cdata_; }
  const DTDElement* get_pcdata_element() const { return pcdata_; }
  const DTDElement* get_top_element() const { return top_; }
  bool get_implied_parents() const { return implied_parents_; }
  // After build: the number of elements, the element of an index (null out
  // of range) and a cell of the nesting table (kDtdNotAllowed out of range).
  uint32_t get_element_count() const { return element_count_; }
  const DTDElement* get_element_at(uint32_t index) const;
  DTDCardinality get_cell(uint32_t parent, uint32_t child) const;

 protected:
  DTDElement* element_at(uint32_t index);
  DTDElement* cdata_element() { return cdata_; }
  DTDElement* pcdata_element() { return pcdata_; }
  void set_cell(uint32_t parent, uint32_t child, DTDCardinality value);

 private:
  friend class DTDElement;
  friend class DTDEntity;

  struct Chain;
  struct CostRows;
  int32_t register_element(DTDElement* element);
  [[nodiscard]] bool register_entity(DTDEntity* entity);
  // Whether every element, entity and entry of the model was made and kept.
  bool construction_complete() const;
  const DTDElement* element_of(const XmlNode& node) const;
  // Whether a start tag of incoming may close open (can_close strict, or an
  // element that may not nest in itself).
  bool may_close(const DTDElement* open, const DTDElement* incoming) const;
  // The scan value of find_valid_parent's step 5 over positions 0..depth.
  DTDCardinality scan_stack(const XmlParser& parser, int32_t depth,
                            const DTDElement* element) const;
  // The costs of the chain's elements under the stack cut at depth (the
  // first element's is returned); with rows, every depth's costs are kept.
  int32_t run_costs(const XmlParser& parser, int32_t depth, const Chain& chain,
                    CostRows* rows) const;
  void alter_stack(XmlParser& parser, const String& text, const DTDElement* element,
                   uint32_t offset, uint32_t nesting, const CostRows* rows, uint32_t k) const;
  void open_implied_parent(XmlParser& parser, const String& text, const DTDElement* element,
                           uint32_t offset, uint32_t nesting, const CostRows* rows,
                           uint32_t k) const;
  void pop_top(XmlParser& parser, uint32_t end, bool set_end) const;

  DTDElement* cdata_ = nullptr;
  DTDElement* pcdata_ = nullptr;
  DTDElement* top_ = nullptr;
  Error error_;
  OwnedList<DTDEntity> entities_;
  OwnedList<DTDElement> construction_;  // every element, in index order
  StrBinTree names_;                    // node index = element index
  uint32_t element_count_ = 0;
  DTDElement** by_index_ = nullptr;  // f_alloc'd array of construction_'s elements
  DTDCardinality* table_ = nullptr;  // owned (f_alloc), count * count cells
  bool implied_parents_ = true;
  bool built_ = false;
  bool incomplete_ = false;
};
