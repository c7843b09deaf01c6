// QLVInterpretText: the compiled form of a book script.
//
// One flat array of 32-bit code words holds the top-level code and the
// bodies of all functions (the enclosing code jumps over each body); beside
// it a string table (literals, identifier and declaration names, server-page
// text chunks; UTF-8), a declaration table and a table of function code
// ranges. The compiler (QLVJavaScript::parse_text) fills a text through the
// compile-side operations; the server-page loader fills one from a stored
// image (load_binary); the interpreter only reads it.
//
// Instruction: a head word (bits 0-23 the opcode, bits 24-31 the number of
// operand words that follow) and its operands; instructions follow each
// other without gaps, and an instruction's position is its head word's
// index. While compiling, the operand of a jump is a label number, replaced
// by the label's code position in finalize_labels.
//
// Failure: any allocation failure, an unset or out-of-range label or a
// corrupt image sets the failed flag; a failed text stays failed, is not
// dumped or loaded into, and must not be run. Compile-side operations do
// nothing once the text has failed.
//
// Ownership: a text is shared by executions and function objects through
// an intrusive count (add_ref / release). A text made by create() is
// deleted by the release that drops its count from 1 to 0, so whoever keeps
// it across runs holds a count of its own. A text constructed directly (on
// the stack, in a member) is never deleted by a release: its maker destroys
// it, after every execution and function object using it has gone.
//
// Thread safety: none; a text is built by one thread, then only read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Foundation/CombStorage.h"
#include "Foundation/CombStorageSV.h"
#include "Foundation/DescriptorBufferizer.h"
#include "Foundation/Memory.h"
#include "Foundation/StrDescriptor.h"

class QLVInterpretHeap;
class QLVInterpretScopeChain;
class QLVInterpretStack;
class ScriptableObject;
class QLVStream;
struct SQLVInterpretES;

enum EQLVInterpretInstr : uint32_t {
  INSTR_INVALID = 0,
  INSTR_RETURN = 1,            // 1 operand: 1 result on the stack, 0 none
  INSTR_OPERATOR = 2,          // 1 operand: operator; or 2: 28 / 71 and the argument count
  INSTR_RESOLVE = 3,           // no operand
  INSTR_POP = 4,               // 1 operand: the count, always 1
  INSTR_PUSH_BOOLEAN_LIT = 5,  // 1 operand: 0 or 1
  INSTR_PUSH_DOUBLE_LIT = 6,   // 2 operands: low 32 bits, then high 32 bits
  INSTR_PUSH_INT_LIT = 7,      // 1 operand: signed 32-bit value
  INSTR_PUSH_STRING_LIT = 8,   // 1 operand: string index
  INSTR_PUSH_IDENT_LIT = 9,    // 1 operand: string index
  INSTR_PUSH_JSRW_LIT = 10,    // 1 operand: word code
  INSTR_JUMP = 11,             // 1 operand: target
  INSTR_JUMP_IF_FALSE = 12,    // 1 operand: target
  INSTR_JUMP_IF_TRUE = 13,     // 1 operand: target
  INSTR_LINE = 14,             // 1 operand: the source line that begins here
  INSTR_LAST = 14,
};

// The head word of an instruction being emitted.
struct SQLVInstrOpCode {
  uint32_t word;

  SQLVInstrOpCode(EQLVInterpretInstr opcode, uint32_t operands)
      : word(static_cast<uint32_t>(opcode) | (operands << 24)) {}
  static uint32_t opcode_of(uint32_t head) { return head & 0x00FFFFFFu; }
  static uint32_t operands_of(uint32_t head) { return head >> 24; }
};

enum EDeclarationType : uint32_t {
  DECL_PARAMETER = 0,
  DECL_VARIABLE = 1,
  DECL_FUNCTION = 2,
};

// A parameter, variable or function declared in the source. Parameters of
// one function appear in source order, the order in which call arguments
// are bound.
struct SDeclaration {
  uint32_t owner;     // function-table index of the declaring body; kNone for the top level
  uint32_t kind;      // EDeclarationType
  uint32_t name;      // string-table index
  uint32_t function;  // kind 2: function-table index of the body; otherwise kNone
};

// Code range of a function body: [start, end).
struct SFunctionDesc {
  uint32_t start;
  uint32_t end;
};

// Everything a resumable load keeps between chunks (see load_binary).
struct SLoadState {
  static constexpr uint32_t kUnknownLength = 0xFFFFFFFFu;

  // Total length of the image when the caller knows it (the counts of the
  // header are then checked against it before anything is allocated);
  // kUnknownLength otherwise.
  uint32_t image_length = kUnknownLength;
  // Load state: 0 start ... 11 complete (see load_binary).
  uint32_t state = 0;

  // Working fields of the reader; callers leave them alone.
  uint32_t consumed = 0;       // image bytes consumed so far
  uint32_t accumulator = 0;    // stop-bit number or code word being assembled
  uint32_t acc_bytes = 0;      // bytes of it read so far
  uint32_t header[6] = {};     // D, F, C, S, code page, total string bytes
  uint32_t item = 0;           // index of the declaration, function, word or string
  uint32_t field = 0;          // field within a declaration or function
  uint32_t fields[4] = {};     // fields read so far
  uint32_t string_length = 0;  // byte length of the string being collected
  StrDescriptor text;          // its bytes so far

  bool is_complete() const { return state == 11; }
};

// Texts made by create() come from f_make (FAllocated).
class QLVInterpretText : public FAllocated {
 public:
  static constexpr uint32_t kNone = 0xFFFFFFFFu;
  // The only image version.
  static constexpr uint32_t kImageVersion = 1;
  // Short strings are packed into shared blocks of this size while
  // compiling.
  static constexpr uint32_t kPackLimit = 60;
  // Elements a load pre-sizes a table for when the image length is not
  // known; larger tables grow as their data arrives.
  static constexpr uint32_t kLoadPresizeCap = 1u << 16;

  QLVInterpretText();
  ~QLVInterpretText();
  // A new text (count 0) that its last release deletes; null when out of
  // memory.
  static QLVInterpretText* create();
  QLVInterpretText(const QLVInterpretText&) = delete;
  QLVInterpretText& operator=(const QLVInterpretText&) = delete;

  // ---- Reference count ------------------------------------------------------
  void add_ref() { ++references_; }
  // Drops one count; deletes the text when it reaches 0.
  void release();
  uint32_t get_reference_count() const { return references_; }

  // ---- State ------------------------------------------------------------------
  bool has_failed() const { return failed_ != 0; }
  void set_failed() { failed_ = 1; }
  // No declaration, function, code word or string.
  bool is_empty() const;

  // ---- Compile side -------------------------------------------------------------
  void start_instr(const SQLVInstrOpCode& instr);
  void append_coded_arg(uint32_t value);
  void append_boolean_arg(bool value) { append_coded_arg(value ? 1 : 0); }
  void append_numeric_arg(int32_t value) { append_coded_arg(static_cast<uint32_t>(value)); }
  // Two words: the low half of the IEEE 754 value first.
  void append_numeric_arg(double value);
  // store_string(text, false, true), then its index as an operand.
  void append_string_literal_arg(const StrDescriptor& text);
  void append_string_literal_arg(const unsigned char* bytes, uint32_t length);
  // Unless always_append, the index of an equal string among the last three
  // of the table; otherwise (or when none is equal) appends a copy (into the
  // string packer when pack is set) and gives its index. 0 with the failed
  // flag set when out of memory.
  uint32_t store_string(const StrDescriptor& text, bool always_append, bool pack);
  // Appends an unset label (0xFFFFFFFF) and gives its number.
  void reserve_label(uint32_t& number);
  // reserve_label, then set_label.
  void reserve_label_and_set(uint32_t& number);
  // The label's position becomes the current code count; the table grows to
  // cover the number.
  void set_label(uint32_t number);
  // Label to takes the position of label from (unset stays unset).
  void copy_label(uint32_t to, uint32_t from);
  // Appends a declaration; kind 2 also appends an empty function record
  // whose index goes into the declaration's function field and, when asked,
  // into function_index.
  void declare_object(const SDeclaration& declaration, uint32_t* function_index);
  // Writes the range of function index.
  void store_function_definition(uint32_t index, const SFunctionDesc& range);
  // Replaces every jump operand (a label number) by its label's position; a
  // number beyond the table or an unset label fails the text. Frees the
  // label table. Nothing happens for a failed text or one without labels.
  void finalize_labels();

  // ---- Reading ------------------------------------------------------------------
  uint32_t code_count() const { return code_.get_count(); }
  uint32_t code_word(uint32_t position) const { return code_[position]; }
  uint32_t string_count() const { return strings_.get_count(); }
  const StrDescriptor& string_at(uint32_t index) const { return strings_[index]; }
  uint32_t declaration_count() const { return declarations_.get_count(); }
  SDeclaration declaration(uint32_t index) const;
  uint32_t function_count() const { return functions_.get_count(); }
  SFunctionDesc function(uint32_t index) const;
  // The double operand at code position (two words, low half first).
  double double_at(uint32_t position) const;

  // ---- Run side (QLVInterpretTextRun.cpp) -----------------------------------------
  // Points state at this text (a count taken on it, the old text's
  // dropped) and at the range of function (kNone: the whole code).
  void get_instruction_list(uint32_t function, SQLVInterpretES& state);
  // Hoists the top-level declarations into object: variables become
  // members, each function a new QLVJavaScriptFunction (defined by this
  // text, its index, chain and its name) stored under its name. A run-time
  // error code.
  [[nodiscard]] int32_t fill_activation_object(ScriptableObject* object,
                                               const QLVInterpretScopeChain& chain,
                                               QLVInterpretHeap& heap);
  // The same for the variables and nested functions of function.
  [[nodiscard]] int32_t fill_activation_object_no_param(ScriptableObject* object,
                                                        const QLVInterpretScopeChain& chain,
                                                        QLVInterpretHeap& heap, uint32_t function);
  // A call's chain: a copy of the defining chain, then a new activation
  // object with the function's parameters bound in declaration order to the
  // top argument_count operands (each resolved to a primitive; missing ones
  // undefined, extra ones dropped) and its variables and functions hoisted.
  [[nodiscard]] int32_t prepare_scope_chain(QLVInterpretScopeChain& chain,
                                            const QLVInterpretScopeChain& defining,
                                            uint32_t function, uint32_t argument_count,
                                            QLVInterpretStack& stack);

  // ---- Stored form ------------------------------------------------------------
  // Writes the compiled text image (layout in QLVInterpretTextImage.cpp);
  // the strings' bytes are written unchanged, so code_page must be the one
  // they are in (65001). False (nothing written) for a failed text, or when
  // the stream fails.
  [[nodiscard]] bool dump(QLVStream& out, uint32_t code_page) const;
  // Consumes one chunk of an image into this text; resumable: an image cut
  // into chunks at any bytes loads the same. Strings are converted from the
  // image's code page to UTF-8. Returns a run-time error code: 0 chunk
  // consumed (the image is whole once state.is_complete()), 1 out of
  // memory, 17 version is not 1, 18 image corrupt (also: more bytes after
  // the image, counts that cannot fit the known image length, code that
  // fails the check below), 27 unknown load state, 28 the text has failed
  // or was not empty at the start. Every error also fails the text.
  //
  // A complete image is checked once before it can run: each instruction's
  // opcode is 1-14 with the operand count it allows, instructions tile the
  // code, jumps land on an instruction start or the end of the innermost
  // range holding them (a function body, else the whole code), string
  // operands are in the table, and function ranges start on an instruction.
  [[nodiscard]] int32_t load_binary(const unsigned char* bytes, uint32_t length,
                                    uint32_t wanted_code_page, SLoadState& state);

 private:
  friend class QLVInterpretTextLoader;

  bool grow_failed(bool ok) {
    if (!ok) failed_ = 1;
    return ok;
  }

  CombStorage<uint32_t> labels_;
  CombStorageSV functions_;     // of SFunctionDesc
  CombStorageSV declarations_;  // of SDeclaration
  CombStorage<uint32_t> code_;
  CombStorage<StrDescriptor> strings_;
  DescriptorBufferizer packer_;
  uint8_t failed_ = 0;
  uint32_t references_ = 0;
  bool counted_ = false;  // made by create(): deleted by its last release
};
