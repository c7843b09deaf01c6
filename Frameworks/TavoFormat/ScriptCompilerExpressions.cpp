// The compiler's expression rules.
//
// An expression is [prefix] operand {binary-operator [prefix] operand}.
// Frames on the rule stack stand for what is pending: rule 18 starts an
// expression (value 0) or holds a prefix operator (value = the operator),
// rule 20 holds a binary operator. A frame expects an operand at step 0 and
// has a complete one at step 1. When a binary operator arrives after a
// complete operand, every pending frame whose priority is at least the new
// operator's is popped first (emitting it), so equal priorities group from
// the left, assignments included: a = b = c is (a = b) = c.
//
// Operands (rule 23) are a parenthesised expression (rule 24, no suffix),
// an identifier, a literal, this, or new (rule 25), the last four followed
// by suffixes (rule 22): ".name", "[expression]" and "(arguments)" (rule
// 26). Under new, suffixes stop at the first "(", which opens the
// constructor's arguments.
#include <cstring>

#include "TavoFormat/ScriptCompiler.h"

namespace {

constexpr int32_t kFirstOperator = 22;
constexpr int32_t kOperatorCount = 64;

// Operand counts and priorities of token codes 22-85.
// clang-format off
constexpr uint8_t kOperandCount[kOperatorCount] = {
    0, 0, 2, 0, 2, 0, 2, 3, 2, 2,   // 22-31
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2,   // 32-41
    2, 2, 2, 2, 1, 1, 2, 2, 2, 1,   // 42-51
    1, 2, 2, 2, 2, 2, 2, 2, 2, 2,   // 52-61
    2, 2, 2, 2, 2, 1, 1, 1, 1, 0,   // 62-71
    1, 1, 0, 0, 0, 0, 0, 0, 0, 0,   // 72-81
    0, 0, 0, 0};                    // 82-85
constexpr uint8_t kPriority[kOperatorCount] = {
    2, 0, 16, 0, 16, 0, 16, 2, 1, 1,      // 22-31
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1,         // 32-41
    14, 14, 14, 13, 15, 15, 13, 10, 6, 16,  // 42-51
    16, 10, 10, 11, 11, 12, 12, 11, 12, 11,  // 52-61
    4, 7, 3, 5, 10, 15, 15, 15, 15, 15,   // 62-71
    15, 16, 0, 0, 0, 0, 0, 0, 0, 0,       // 72-81
    0, 0, 0, 0};                          // 82-85
// clang-format on

}  // namespace

uint32_t ScriptCompiler::operand_count(int32_t op) {
  const int32_t i = op - kFirstOperator;
  return i >= 0 && i < kOperatorCount ? kOperandCount[i] : 0;
}

uint32_t ScriptCompiler::operator_priority(int32_t op) {
  const int32_t i = op - kFirstOperator;
  return i >= 0 && i < kOperatorCount ? kPriority[i] : 0;
}

int32_t ScriptCompiler::prefix_operator(int32_t token) {
  switch (token) {
    case JST_MINUS:
      return JST_NEGATE;
    case JST_DECREMENT:
    case JST_INCREMENT:
    case JST_TILDE:
    case JST_NOT:
      return token;
    case js_keyword(JSW_TYPEOF):
      return JST_TYPEOF;
    case js_keyword(JSW_LITTERALSTR):
      return JST_LITTERALSTR;
    default:
      return 0;
  }
}

bool ScriptCompiler::is_binary(int32_t token) {
  // A "(" after a complete operand that takes no suffix starts a new
  // statement instead of a call.
  return token >= JST_DOT && token <= JST_STRICT_NOT_EQUAL && token != JST_LPAREN &&
         operand_count(token) >= 2;
}

void ScriptCompiler::rule_operand_frame(SRule& r, bool& consumed) {
  if (r.step == 0) {
    const int32_t prefix = prefix_operator(token_.code);
    if (prefix != 0) {
      consumed = true;
      push(R_EXPRESSION, 0, prefix);
    } else if (token_.code == JST_PLUS) {
      consumed = true;  // a prefix "+" is skipped
    } else {
      push(R_PRIMARY, 0);
    }
    return;
  }
  switch (token_.code) {
    case JST_TILDE:
    case JST_NOT:
      return fail_unexpected();
    case JST_INCREMENT:
      consumed = true;
      emit_operator(JST_POST_INCREMENT);
      return;
    case JST_DECREMENT:
      consumed = true;
      emit_operator(JST_POST_DECREMENT);
      return;
    case JST_QUESTION:
      return fail(ParseError::PE_NOT_IMPLEMENTED);
    default:
      break;
  }
  if (!is_binary(token_.code)) {
    pop();
    return;
  }
  if (r.value != 0 && operator_priority(r.value) >= operator_priority(token_.code)) {
    pop();
    return;
  }
  consumed = true;
  const int32_t op = token_.code;
  r.step = 0;  // the right operand's frame steps it back to 1 when popped
  push(R_BINARY, 0, op);
}

bool ScriptCompiler::push_string_literal() {
  const StrDescriptor& quoted = token_.text;
  const uint32_t n = quoted.get_length();
  const unsigned char* p = quoted.get_data();
  // The lexer stops a string at a line end: it is whole only when it ends
  // with its own quote, and that quote is not escaped.
  bool closed = n >= 2 && p[n - 1] == p[0];
  if (closed) {
    uint32_t backslashes = 0;
    for (uint32_t i = n - 1; i > 1 && p[i - 1] == '\\'; --i) ++backslashes;
    closed = backslashes % 2 == 0;
  }
  if (!closed) {
    fail(ParseError::PE_NEWLINE_IN_STRING);
    return false;
  }
  StrDescriptor inner;
  inner.mid_of(quoted, 1, n - 2);
  StrDescriptor text;
  if (!QLVJavaScript::unescape(inner, text)) {
    fail(ParseError::PE_MEMORY);
    return false;
  }
  text_.start_instr(SQLVInstrOpCode(INSTR_PUSH_STRING_LIT, 1));
  text_.append_string_literal_arg(text);
  return true;
}

void ScriptCompiler::rule_primary(SRule& r, bool& consumed) {
  consumed = true;
  switch (token_.code) {
    case JST_LPAREN:
      r.step = 1;
      push(R_PARENTHESES, 0);
      return;
    case JST_IDENTIFIER:
      emit(INSTR_PUSH_IDENT_LIT, store_name(token_.text));
      emit(INSTR_RESOLVE);
      break;
    case JST_DECIMAL:
      emit(INSTR_PUSH_INT_LIT, static_cast<uint32_t>(token_.integer));
      break;
    case JST_REAL:
      text_.start_instr(SQLVInstrOpCode(INSTR_PUSH_DOUBLE_LIT, 2));
      text_.append_numeric_arg(token_.real);
      break;
    case JST_STRING:
      if (!push_string_literal()) return;
      break;
    case js_keyword(JSW_TRUE):
    case js_keyword(JSW_FALSE):
      emit(INSTR_PUSH_BOOLEAN_LIT, token_.code == js_keyword(JSW_TRUE) ? 1 : 0);
      break;
    case js_keyword(JSW_THIS):
      emit(INSTR_PUSH_JSRW_LIT, JSW_THIS);
      emit(INSTR_RESOLVE);
      break;
    case js_keyword(JSW_NEW):
      replace(R_NEW, 0, 0);
      return;
    default:
      consumed = false;
      return fail_unexpected();
  }
  replace(R_SUFFIXES, 0, r.value);
}

void ScriptCompiler::rule_parentheses(SRule& r, bool& consumed) {
  if (r.step == 0) {
    push(R_EXPRESSION, 0);
    return;
  }
  if (token_.code != JST_RPAREN) return fail_expected(JST_RPAREN);
  consumed = true;
  pop();
}

void ScriptCompiler::rule_suffixes(SRule& r, bool& consumed) {
  // value 1: the constructor of a new, whose "(" is not a call.
  switch (r.step) {
    case 0:
      if (token_.code == JST_DOT) {
        consumed = true;
        r.step = 1;
      } else if (token_.code == JST_LBRACKET) {
        consumed = true;
        r.step = 2;
        push(R_EXPRESSION, 0);
      } else if (token_.code == JST_LPAREN && r.value == 0) {
        consumed = true;
        r.step = 4;
        push(R_ARGUMENTS, 0, JST_LPAREN);
      } else {
        pop();
      }
      return;
    case 1:
      if (token_.code != JST_IDENTIFIER) return fail_unexpected();
      consumed = true;
      emit(INSTR_PUSH_IDENT_LIT, store_name(token_.text));
      emit_operator(JST_DOT);
      r.step = 0;
      return;
    case 3:
      if (token_.code != JST_RBRACKET) return fail_unexpected();
      consumed = true;
      emit_operator(JST_LBRACKET);
      r.step = 0;
      return;
    default:
      fail(ParseError::PE_BAD_STEP);
      return;
  }
}

void ScriptCompiler::rule_new(SRule& r, bool& consumed) {
  if (r.step == 0) {
    push(R_PRIMARY, 0, 1);
    return;
  }
  if (r.step != 1) return fail(ParseError::PE_BAD_STEP);
  if (token_.code == JST_LPAREN) {
    consumed = true;
    r.step = 2;
    push(R_ARGUMENTS, 0, JST_NEW);
    return;
  }
  emit_call(JST_NEW, 0);
  replace(R_SUFFIXES, 0, 0);
}

void ScriptCompiler::rule_arguments(SRule& r, bool& consumed) {
  // value: the call (28) or construct (71) operator; an odd step follows
  // argument (step + 1) / 2.
  if (r.step == 0) {
    if (token_.code == JST_RPAREN) {
      consumed = true;
      emit_call(r.value, 0);
      pop();
    } else {
      push(R_EXPRESSION, 0);
    }
    return;
  }
  if (token_.code == JST_COMMA) {
    consumed = true;
    ++r.step;
    push(R_EXPRESSION, 0);
  } else if (token_.code == JST_RPAREN) {
    consumed = true;
    emit_call(r.value, (r.step + 1) / 2);
    pop();
  } else {
    fail_expected(JST_RPAREN);
  }
}
