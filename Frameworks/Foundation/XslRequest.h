// The XSL request engine: a rendering template (an XmlParser in template
// mode) whose "select", "select-log" and "link" attributes hold requests, a
// small path language that selects nodes of another parsed document.
//
// Requests are compiled once, after parsing, into XslReqNode records kept in
// one store shared by every request of the template; a request is known by
// the index of its root node in that store. The end-seen field of a request
// attribute holds that index (-1: none, -2: failed to compile); the DTD
// element index field of an element that declares a loop index ("index"
// attribute) holds the loop slot.
//
// Request language:
//   step       ".." | "." | "/" (root) | "//" | "*" | name | "@*" | "@"name
//              | "(" request ")"
//   name       letters, digits, "_", ":", "-", "." and non-ASCII bytes; in
//              the converter's build a name without ":" is a local name
//              (XmlParser::name_answers)
//   predicate  "[" N "]" | "[" N ".." "]" | "[" N ".." M "]" | "[#last]"
//              | "[#any]" | "[#random]" | "[#" loop "]" | "[" request "]",
//              each also "[{" ... "}]" (positions wrap around); 0-based
//   path       steps joined by "/" (children) or "//" (descendants)
//   compare    step "=" 'text' | step "!=" 'text'
//   operators  "|" (union), "and", "or": one precedence, right-associative
//
// Failure: compilation and running report through an Error state (codes
// below) and never throw; a request that failed runs as an empty selection.
// Nesting of requests is limited (kMaxNesting) so that a hostile text cannot
// exhaust the call stack; going over it is a syntax error.
//
// Ownership: the parser owns its request nodes, loop table and counters.
// Thread safety: none. Several runs may share a template from several
// threads only while nobody changes the loop table, the counters or the
// request store.
#pragma once

#include <cstdint>

#include "Foundation/Storage.h"
#include "Foundation/XmlParser.h"
#include "Unicode/String.h"

class ParsedString;

// One compiled node of a request.
class XslReqNode {
 public:
  // How the following step finds its candidates from this step's nodes.
  enum ESubnodeSelect : int32_t {
    SELECT_DESCENDANTS = 0,  // "//"
    SELECT_CHILDREN = 1,     // "/"
    SELECT_NONE = 2,         // no following step
  };
  // What a node selects.
  enum ETest : int32_t {
    TEST_PARENT = 1,          // ".."
    TEST_SELF = 2,            // "."
    TEST_ROOT = 3,            // "/" at the start
    TEST_ANY_ELEMENT = 4,     // "*"
    TEST_UNION = 5,           // "|"
    TEST_NAME = 6,            // elements of that name
    TEST_GROUP = 7,           // "( )" or a second predicate
    TEST_AND = 8,             // "and"
    TEST_OR = 9,              // "or"
    TEST_EQUAL = 10,          // "=" 'text'
    TEST_NOT_EQUAL = 11,      // "!=" 'text'
    TEST_ANY_ATTRIBUTE = 12,  // "@*"
    TEST_ATTRIBUTE = 13,      // "@" name
  };
  // Which candidates are kept.
  enum EPredicate : int32_t {
    PRED_POSITION = 0,  // [N]
    PRED_RANDOM = 1,    // [#random]
    PRED_LOOP = 2,      // [#name]
    PRED_RANGE = 3,     // [N..M]
    PRED_FROM = 4,      // [N..]
    PRED_LAST = 6,      // [#last]
    PRED_ANY = 7,       // [#any]
    PRED_REQUEST = 8,   // [request]
    PRED_NONE = 9,      // no predicate
  };
  static constexpr int32_t kNone = -1;    // no link
  static constexpr int32_t kFailed = -2;  // a nested request that failed

  XslReqNode() = default;

  // Defaults: select 2, test 6, predicate 9, the five links -1, no braces,
  // name emptied. The positions are kept.
  void reset();
  // Forgets the name's buffer without freeing it.
  void nullify() { name.nullify(); }

  // Fields in the framework's order.
  ESubnodeSelect subnode_select = SELECT_NONE;
  ETest test = TEST_NAME;
  EPredicate predicate = PRED_NONE;
  String name;  // name of tests 6 and 13, literal of tests 10 and 11
  int32_t left = kNone;
  int32_t right = kNone;
  int32_t next = kNone;
  uint32_t first = 0;  // N of predicates 0, 3, 4
  uint32_t last = 0;   // M of predicate 3
  int32_t predicate_request = kNone;
  int32_t loop_slot = kNone;
  bool braces = false;
};

class XslParser : public XmlParser {
 public:
  // Codes of the engine, numbered in the converter's own space there.
  static constexpr Error::Code kErrXslSyntax{40, 6001};
  static constexpr Error::Code kErrXslBrackets{41, 6002};
  static constexpr Error::Code kErrXslHashName{42, 6003};
  static constexpr Error::Code kErrXslEnd{43, 6004};
  static constexpr Error::Code kErrXslLoopIndex{44, 6005};
  static constexpr Error::Code kErrXslSelfCheck{45, 6006};
  static constexpr Error::Code kErrXslIndexParent{48, 7001};
  static constexpr Error::Code kErrXslRun{52, 8002};
  // A request text that was already in error (28; 3010 in the converter).
  static constexpr Error::Code kErrXslBadText = XmlParser::kErrBadText;

  // Deepest nesting of brackets, parentheses and operators in a request.
  static constexpr uint32_t kMaxNesting = 64;
  // Boolean results ("and", "or") hold this single value for true.
  static constexpr uint32_t kTrue = 0xFFFFFFFFu;

  // Empty stores (30 request nodes, 31 loop slots and counters) and parse
  // mode 1 (template).
  XslParser();
  ~XslParser() override = default;

  // Empties the requests, the loop table and the counters, resets the tree
  // (XmlParser::reset) and sets the template mode again.
  void reset();
  // Counters as many as request nodes, all 0.
  void reset_requests();

  // After the template was parsed: declares the loop indexes (error 48 for
  // an "index" attribute without parent), compiles every "select" and
  // "select-log" attribute into its end-seen field, resets the counters.
  void post_parse_xsl_requests();
  // Compiles every "link" attribute the same way, then resets the counters.
  void post_parse_xml_links();

  // Compiles the selected text into nodes appended to the store; the root
  // index, or -2 on failure (the store cut back, the code recorded here with
  // the line and the text's name id). Loop names are looked up from
  // context (kNoNode: none can be used).
  int32_t parse_xsl_request(uint32_t line, ParsedString& text, uint32_t context);
  // Loop slot of the "index" attribute whose value is name, on node or an
  // ancestor below the root; -1 when none.
  int32_t find_index(const String& name, uint32_t node) const;

  // Checks the request store (error 45 per violation), then the tree.
  void self_check();

  // Runs the request whose root is request from context over data; results
  // get the matching node indexes, ascending, without repeats. counter
  // names the counter read by [#any]; kNoNode means the request's own and
  // marks the outermost run (which never returns the document root).
  // Run errors are reported through err as kErrXslRun with values c and b.
  void run_xsl_request(Error& err, uint32_t b, uint32_t c, const XmlParser& data, uint32_t request,
                       uint32_t context, Storage_s<unsigned int>& results, uint32_t counter,
                       XslReqNode::ESubnodeSelect select) const;
  // One shot: compiles text in a temporary parser, runs it from context with
  // select 1 and returns that parser's error code (0 when all went well).
  // A text that fails to compile leaves results empty.
  static int32_t run_xsl_request(const XmlParser& data, const String& text, uint32_t context,
                                 Storage_s<unsigned int>& results);

  // ---- Access for template users and inspection ----
  uint32_t nb_requests() const { return requests_.nb_elem(); }
  // Node i; a spare default node when i is not a node.
  const XslReqNode& get_request(uint32_t i) const { return requests_[i]; }
  uint32_t nb_loops() const { return loops_.nb_elem(); }
  uint32_t get_loop_value(uint32_t slot) const { return loops_[slot]; }
  // Nothing for a slot that was not declared.
  void set_loop_value(uint32_t slot, uint32_t value) {
    if (slot < loops_.nb_elem()) loops_[slot] = value;
  }
  uint32_t get_counter(uint32_t request) const { return counters_[request]; }
  // Makes a node list empty (count 1, cursor 1; the array is kept).
  static void clear_list(Storage_s<unsigned int>& list);
  // Raises the run counter of a request (after each run); nothing for an
  // index past the table.
  void raise_counter(uint32_t request) {
    if (request < counters_.nb_elem()) ++counters_[request];
  }
  // By default a data tree that holds an error code selects nothing. A
  // parser whose data trees loaded well and may later record errors that
  // do not concern their nodes (a package document queried long after it
  // was read) sets this to have its runs read such trees as well; reset
  // keeps the choice.
  void set_read_data_in_error(bool on) { read_data_in_error_ = on; }
  bool reads_data_in_error() const { return read_data_in_error_; }

 private:
  friend class XslCompiler;
  friend class XslRunner;

  // Compiles the value of every attribute named name into its end-seen
  // field.
  void compile_attributes(const char* name, const char* other);
  // Self-check helpers; each records error 45 per violation.
  void check_node_shape(const XslReqNode& node);
  void check_references();

  Storage_d<XslReqNode> requests_;    // all request nodes of the template
  Storage_s<unsigned int> loops_;     // current position of each loop index
  Storage_s<unsigned int> counters_;  // run count of each request node
  bool read_data_in_error_ = false;   // see set_read_data_in_error
};
