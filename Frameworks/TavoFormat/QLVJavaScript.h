// QLVJavaScript: the book script engine's front: the compiler (parse_text,
// ScriptCompiler.cpp), the lexical helpers shared with the value
// conversions (escaping, number readers), and the interpreter.
//
// The compiler turns source text into a QLVInterpretText in one pass, with
// no syntax tree: a push-down automaton of numbered rules consumes the
// lexer's tokens and emits instructions as it goes; forward jumps name
// labels resolved at the end. It never recurses on the machine stack, so
// no nesting depth of the source can exhaust it.
//
// Failure: parse_text reports through a ParseError (code, line, column and
// token text; messages in kgParsingErrorMessages); a failed compile leaves
// the text partly filled, and the text must not be run. The helpers return
// false only when out of memory (or when a number does not read).
//
// Thread safety: none; one engine per script environment, one thread at a
// time. The static helpers may be called from any thread.
#pragma once

#include <cstdint>
#include <memory>

#include "Foundation/StrDescriptor.h"
#include "TavoFormat/QLVJavaScriptMath.h"

class EBookBase;
class Error;
class IMessageBox;
class IQLVReaderEnvironment;
class QLVInterpretObject;
class QLVInterpretScopeChain;
struct SInterpretationContext;
class QLVInterpretHeap;
class QLVInterpretText;
class ScriptableObject;
class QLVInterpretRef;
struct QLVIObject;

// Why a compile failed.
struct ParseError {
  // Codes of kgParsingErrorMessages.
  enum ECode : int32_t {
    PE_NONE = 0,
    PE_MEMORY = 1,
    PE_UNEXPECTED = 2,
    PE_EXPECTED = 3,
    PE_NEWLINE_IN_STRING = 4,
    PE_NO_LOOP = 5,
    PE_RETURN_OUTSIDE = 6,
    PE_DECLARATION = 7,
    PE_PREMATURE_END = 8,
    PE_BAD_TOKEN = 9,
    PE_NUMBER = 10,
    PE_BAD_RULE = 11,
    PE_BAD_STEP = 12,
    PE_NOT_IMPLEMENTED = 13,
  };
  int32_t code = PE_NONE;
  uint32_t line = 0;
  // Bytes from the start of the line to the end of the token at which the
  // error was raised; -1 when unknown.
  int32_t column = -1;
  // The unexpected token's text (error 2 and most others) or the expected
  // token's (error 3).
  StrDescriptor token;
};

// The message of a run-time error, for report_execution_error.
struct RuntimeErrorMsg {
  int32_t code = 0;
  uint32_t line = 0;
  StrDescriptor function_name;  // empty at the top level
  StrDescriptor member_name;    // the missing name, for errors 3 and 4
  // Fills the template: "%1" the message (for code 8 the text code8 when
  // given) and the member name, "%2" the function name or "global text",
  // "%3" the line. False when out of memory.
  [[nodiscard]] bool build_full_msg(const StrDescriptor& templ, const StrDescriptor* code8,
                                    StrDescriptor& out) const;
};

// Messages of the run-time error codes 0-28.
inline constexpr uint32_t kRuntimeErrorMessageCount = 29;
extern const char* const kgRuntimeErrorMessages[kRuntimeErrorMessageCount];
// The function name of messages about top-level code.
extern const char* const kGlobalText;

// Messages of the parse error codes; 14 and 15 are empty.
inline constexpr uint32_t kParsingErrorMessageCount = 16;
extern const char* const kgParsingErrorMessages[kParsingErrorMessageCount];

class QLVJavaScript {
 public:
  // The warning that report_parse_error raises.
  static constexpr int32_t kParseWarning = 102;
  // Instructions a run through execute (no pause function) may take before
  // it stops with error 14: a book must not hang its reader.
  static constexpr uint64_t kDefaultInstructionBudget = 200000000;
  // Nested script calls before a call fails with error 1.
  static constexpr uint32_t kDefaultMaxCallDepth = 10000;

  QLVJavaScript();
  ~QLVJavaScript();
  QLVJavaScript(const QLVJavaScript&) = delete;
  QLVJavaScript& operator=(const QLVJavaScript&) = delete;

  // ---- Interpreter (QLVJavaScriptExecute.cpp) ---------------------------------
  // The message sink and the reader environment (not owned; both optional).
  void set_message_box(IMessageBox* sink);
  void set_environment(IQLVReaderEnvironment* environment) { environment_ = environment; }
  void set_instruction_budget(uint64_t instructions) { budget_ = instructions; }
  void set_max_call_depth(uint32_t depth) { max_depth_ = depth; }
  QLVJavaScriptMath& get_math() { return math_; }

  // Runs the text with the chain (its innermost object takes the top-level
  // declarations) and this: prologue, loop to the end, epilogue. With a
  // function name the function of that name (hoisted from the text) is
  // called instead. result (may be null; released first) receives the
  // completion value or the function's return value. The run-time error
  // code; errors after the prologue are reported (report_execution_error).
  // A text run here, and every function object its run makes, hold counts
  // on it (see QLVInterpretText).
  [[nodiscard]] int32_t execute(const QLVInterpretText& text, QLVInterpretScopeChain& chain,
                                QLVInterpretHeap& heap, const QLVInterpretRef& this_ref,
                                const StrDescriptor* function_name, QLVInterpretRef* result);
  // The three stages, for runs in slices: the loop returns with finished
  // false when pause returned true after an instruction, and continues
  // when called again. Without a pause function the instruction budget
  // applies.
  [[nodiscard]] int32_t execution_prologue(SInterpretationContext*& context,
                                           const QLVInterpretText& text,
                                           QLVInterpretScopeChain& chain, QLVInterpretHeap& heap,
                                           const QLVInterpretRef& this_ref,
                                           const StrDescriptor* function_name);
  int32_t execution_loop(SInterpretationContext& context, bool& finished, bool (*pause)(void*),
                         void* pause_data);
  // Frees the context; report asks for report_execution_error.
  RuntimeErrorMsg execution_epilogue(SInterpretationContext* context, bool report,
                                     QLVInterpretRef* result);
  // The global object: object (wrapped in a new value) or a new heap object,
  // holding Math, eval, String, Date and Object. 1 when out of memory.
  [[nodiscard]] int32_t prepare_global_scope(QLVInterpretHeap& heap, QLVInterpretRef& global,
                                             QLVInterpretObject* object);
  // Looks name up on object with creation, then sets its value.
  [[nodiscard]] static int32_t put_value(QLVInterpretHeap& heap, ScriptableObject* object,
                                         const StrDescriptor& name, const QLVInterpretRef& value);
  // Shows the full message through the sink when both the sink and the
  // environment are set and the code is not 0.
  void report_execution_error(const RuntimeErrorMsg& message);

  // ---- Compiler ------------------------------------------------------------------
  // Compiles flow positions [start, end) of the book's flow (end 0xFFFFFFFF:
  // to the end of the flow) and appends the result to out. With a function
  // name the whole source becomes the body of one function of that name (a
  // top-level declaration of kind 2 whose body starts at code position 0),
  // with the given parameter names declared (kind 0, in order). True when
  // the source compiled, the text has not failed and no error is set.
  [[nodiscard]] bool parse_text(EBookBase* book, uint32_t flow, uint32_t start, uint32_t end,
                                QLVInterpretText& out, ParseError& error,
                                const StrDescriptor* function_name,
                                const StrDescriptor* parameters = nullptr,
                                uint32_t parameter_count = 0);
  // The same over a string, opened as a one-buffer in-memory book.
  [[nodiscard]] bool parse_text(const StrDescriptor& source, QLVInterpretText& out,
                                ParseError& error, const StrDescriptor* function_name,
                                const StrDescriptor* parameters = nullptr,
                                uint32_t parameter_count = 0);
  // Registers the message of the error (the table text, the token text, and
  // "\r\nat position: " COLUMN "\r\n" when the column is known) as a name in
  // the current error handler and raises warning 102 on target with the
  // error's line, where and the name id.
  static void report_parse_error(const ParseError& error, uint32_t where, Error& target);
  // The message report_parse_error registers. False when out of memory.
  [[nodiscard]] static bool parse_error_message(const ParseError& error, StrDescriptor& out);

  // ---- Lexical helpers ---------------------------------------------------------
  // For embedding text in script source: a backslash before every
  // apostrophe, double quote and backslash; carriage return and line feed
  // as backslash r and backslash n. Text needing none of this is shared.
  [[nodiscard]] static bool escape(const StrDescriptor& in, StrDescriptor& out);
  // The inverse, used on string literals: backslash n, r give line feed and
  // carriage return; a backslash before a backslash, double quote or
  // apostrophe gives that character; before anything else (or at the end)
  // the backslash is dropped and the character kept.
  [[nodiscard]] static bool unescape(const StrDescriptor& in, StrDescriptor& out);

  // Reads digits of base (2-36; 0: 16 after "0x"/"0X", 8 after a leading 0
  // followed by more, else 10; base 16 skips a "0x"/"0X" prefix when the
  // text is longer than 2). Leading zeros are skipped. When the remaining
  // digits fit the base's significant digits (31 in base 2, 10 in base 8,
  // 9 in base 10, 7 in base 16) value receives them and big is NaN; longer
  // texts are summed as a double in big (value then 0). False for an empty
  // text or a character that is not a digit of the base.
  [[nodiscard]] static bool parse_integer_number(const unsigned char* bytes, uint32_t length,
                                                 int32_t& value, double& big, uint32_t base);
  // Base 10; unless keep_nan, a NaN big takes the integer value, so big
  // always holds the number.
  [[nodiscard]] static bool parse_decimal_number(const unsigned char* bytes, uint32_t length,
                                                 int32_t& value, double& big, bool keep_nan);
  // Integer part, fraction after ".", exponent after "e"/"E" (optional sign,
  // at most 9 digits). False when a part does not read or when there is
  // neither an integer part nor a fraction.
  [[nodiscard]] static bool parse_real_number(const unsigned char* bytes, uint32_t length,
                                              double& value);
  // Skips leading blanks (moving bytes) and sets length to the number at
  // the start: an optional sign, then in real mode digits, a point, digits
  // and an exponent with at least one digit; in integer mode a base chosen
  // as parse_integer_number does from the prefix (base 0 or 16), then the
  // digits of the base. False only when out of memory.
  [[nodiscard]] static bool trim_to_number(const unsigned char*& bytes, uint32_t& length,
                                           uint32_t& base, bool real);
  // ---- Value helpers (QLVJavaScriptHelpers.cpp) -------------------------------
  // A string value becomes a new String instance object (ref replaced);
  // other values stay. 0, or 1 when out of memory.
  [[nodiscard]] static int32_t to_object(QLVInterpretHeap& heap, QLVInterpretRef& ref);
  // A member handle is replaced by the member's value; when the object
  // answers 7 the handle stays, any other failing read gives undefined.
  // 0, or 1 when out of memory.
  [[nodiscard]] static int32_t resolve_primitive(QLVInterpretHeap& heap, QLVInterpretRef& ref);
  // out (released first) receives ref's value, a member read through its
  // object; the object's code on failure.
  [[nodiscard]] static int32_t resolve_value(QLVInterpretHeap& heap, const QLVInterpretRef& ref,
                                             QLVInterpretRef& out);
  // The this of a call of callee: the plain script object holding it; none
  // for an activation object (a function called by plain name); the handle
  // itself for a native object. 9 when callee is no object reference.
  static int32_t get_base(QLVInterpretHeap& heap, const QLVInterpretRef& callee,
                          QLVInterpretRef& this_ref);
  // The handle's object is not a script function.
  static bool is_native_function(const QLVIObject& handle);
  static bool is_activation_object(const ScriptableObject* object);
  // No object and the code of eval.
  static bool is_eval_function(const QLVIObject& handle);

  // Significant digits that base^n keeps below 2^31, and base^that.
  static uint32_t max_significant_digits(uint32_t base);
  static double multiplier_for_base(uint32_t base);

 private:
  friend class ScriptInterpreter;

  QLVJavaScriptMath math_;
  IMessageBox* sink_ = nullptr;
  IQLVReaderEnvironment* environment_ = nullptr;
  uint64_t budget_ = kDefaultInstructionBudget;
  uint32_t max_depth_ = kDefaultMaxCallDepth;
};

// x to the power n by repeated multiplication (1 for n = 0).
double f_powint(double x, uint32_t n);
// 10 to the power n from the table of 10^(2^k) (their reciprocals for a
// negative n); beyond 511 in magnitude, 10^256 squared or its reciprocal.
double f_10powint(int32_t n);
