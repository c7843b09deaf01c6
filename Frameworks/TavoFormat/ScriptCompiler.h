// ScriptCompiler: the one-pass compiler behind QLVJavaScript::parse_text.
//
// A push-down automaton of numbered rules (EParsingRule) consumes the
// tokens of the script lexer and emits instructions into a QLVInterpretText
// as it goes. The rule on top of the stack is offered each token; it may
// emit code, change its step, push a rule, replace itself or pop itself,
// and either consumes the token or leaves it to the new top. Popping a rule
// increments the step of the rule below and lets it finish at once what
// needs no token (a loop's closing jump, a function's range); popping an
// operator rule (18 with a prefix, 19, 20) first emits its operator.
//
// Invariants: the rule stack is never empty while compiling (rule 0 at the
// bottom); each loop rule (4, 5, 7) owns one entry of the loop stack while
// it is on the rule stack; each function body being compiled owns one
// function container, whose loop base hides the enclosing loops from break
// and continue. The first error stops everything.
//
// Ownership: the compiler borrows the book and the output text for one
// compile. Thread safety: none.
#pragma once

#include <cstdint>

#include "Foundation/CombStorageSV.h"
#include "Foundation/StrDescriptor.h"
#include "TavoFormat/EBookLexer.h"
#include "TavoFormat/JavaScriptWords.h"
#include "TavoFormat/QLVInterpretText.h"
#include "TavoFormat/QLVJavaScript.h"

class EBookBase;

class ScriptCompiler {
 public:
  // Rule numbers.
  enum EParsingRule : uint32_t {
    R_PROGRAM = 0,
    R_STATEMENT = 1,
    R_VAR = 2,
    R_FUNCTION = 3,
    R_WHILE = 4,
    R_DO = 5,
    R_IF = 6,
    R_FOR = 7,
    R_RETURN = 8,
    R_CONTINUE = 9,
    R_BREAK = 10,
    R_EXPRESSION_STATEMENT = 14,
    R_BLOCK = 16,
    R_EXPRESSION = 18,
    R_BINARY = 20,
    R_SUFFIXES = 22,
    R_PRIMARY = 23,
    R_PARENTHESES = 24,
    R_NEW = 25,
    R_ARGUMENTS = 26,
  };

  ScriptCompiler(QLVInterpretText& out, ParseError& error);
  ScriptCompiler(const ScriptCompiler&) = delete;
  ScriptCompiler& operator=(const ScriptCompiler&) = delete;

  // Compiles flow positions [start, end) of the book's flow (end kNoEnd: to
  // the end of the flow); see QLVJavaScript::parse_text.
  [[nodiscard]] bool compile(EBookBase* book, uint32_t flow, uint32_t start, uint32_t end,
                             const StrDescriptor* function_name, const StrDescriptor* parameters,
                             uint32_t parameter_count);

  static constexpr uint32_t kNoEnd = 0xFFFFFFFFu;

 private:
  struct SRule {
    uint32_t rule;
    int32_t value;     // an operator token code, or a flag
    uint32_t label_a;  // labels or indexes the rule keeps
    uint32_t label_b;
    uint32_t step;
  };
  struct SLoopLabels {
    uint32_t continue_label;
    uint32_t break_label;
  };
  struct SFunctionParsingContainer {
    uint32_t loop_base;   // loops below this index belong to enclosing code
    uint32_t body_start;  // code position of the body's first word
    uint32_t function;    // function-table index
    uint32_t jump_label;  // the label after the body (kNone for a named run)
  };
  // The current token.
  struct SToken {
    int32_t code = JST_END;
    StrDescriptor text;  // identifiers, numbers and strings only
    int32_t integer = 0;
    double real = 0;
  };

  // ---- Tokens (ScriptCompiler.cpp) ----
  // Reads the next token into token_; false with the error set.
  [[nodiscard]] bool next_token();
  [[nodiscard]] bool convert_number(uint32_t lexeme_code);
  void fail(int32_t code);
  // Error 3 naming the expected token (error 8 at the end of the source).
  void fail_expected(int32_t expected);
  // Error 2 naming the current token (error 8 at the end of the source).
  void fail_unexpected();

  // ---- Rule stack ----
  SRule& top() { return *static_cast<SRule*>(rules_[rules_.get_count() - 1]); }
  // Out of memory is recorded as the compile error.
  bool push(uint32_t rule, uint32_t step, int32_t value = 0);
  // Pops the top rule (emitting its operator), then steps and resumes the
  // rule below.
  void pop();
  void replace(uint32_t rule, uint32_t step, int32_t value);
  // What the new top rule finishes without a token after a pop; true when
  // it is done and must be popped too.
  bool resume();
  void offer(bool& consumed);

  // ---- Emission ----
  void emit(EQLVInterpretInstr opcode);
  void emit(EQLVInterpretInstr opcode, uint32_t operand);
  void emit_operator(int32_t op);
  void emit_call(int32_t op, uint32_t arguments);
  uint32_t store_name(const StrDescriptor& name);
  uint32_t current_owner() const;
  SFunctionParsingContainer* container();
  [[nodiscard]] bool enter_function(uint32_t function, uint32_t jump_label);
  void leave_function();
  SLoopLabels* innermost_loop();
  [[nodiscard]] bool push_loop(bool reserve_continue);
  void pop_loop();

  // ---- Statements (ScriptCompiler.cpp) ----
  void statement_start(bool& consumed, bool single);
  void rule_program(bool& consumed);
  void rule_statement(bool& consumed);
  void rule_block(bool& consumed);
  void rule_var(SRule& r, bool& consumed);
  void rule_function(SRule& r, bool& consumed);
  void rule_while(SRule& r, bool& consumed);
  void rule_do(SRule& r, bool& consumed);
  void rule_if(SRule& r, bool& consumed);
  void rule_for(SRule& r, bool& consumed);
  void rule_return(SRule& r, bool& consumed);
  void rule_jump(bool& consumed);
  void rule_expression_statement(SRule& r, bool& consumed);
  bool is_terminator() const;

  // ---- Expressions (ScriptCompilerExpressions.cpp) ----
  void rule_operand_frame(SRule& r, bool& consumed);
  void rule_primary(SRule& r, bool& consumed);
  void rule_suffixes(SRule& r, bool& consumed);
  void rule_parentheses(SRule& r, bool& consumed);
  void rule_new(SRule& r, bool& consumed);
  void rule_arguments(SRule& r, bool& consumed);
  [[nodiscard]] bool push_string_literal();
  static int32_t prefix_operator(int32_t token);
  static bool is_binary(int32_t token);

 public:
  // Operand count and priority of operator token codes 22-85 (0 / 0 for
  // the others); a higher priority binds tighter.
  static uint32_t operand_count(int32_t op);
  static uint32_t operator_priority(int32_t op);

 private:
  QLVInterpretText& text_;
  ParseError& error_;
  EBookLexer lexer_;
  EBookBase* book_ = nullptr;
  int32_t end_position_ = -1;  // -1: to the end of the flow
  int32_t line_start_ = 0;
  int32_t token_end_ = 0;
  bool end_seen_ = false;
  bool done_ = false;
  uint32_t line_ = 1;
  CombStorageSV rules_;       // of SRule
  CombStorageSV loops_;       // of SLoopLabels
  CombStorageSV containers_;  // of SFunctionParsingContainer
  SToken token_;
};
