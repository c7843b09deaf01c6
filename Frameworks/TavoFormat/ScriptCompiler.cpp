// The compiler's token reading, rule loop and statements (expressions are
// in ScriptCompilerExpressions.cpp).
//
// Code of the statements (letters are labels; "set X" is set_label at the
// current code position):
//   var       each name declared (kind 1); an initializer: IDENT name,
//             RESOLVE, the expression, OPERATOR 30, POP 1
//   function  name declared (kind 2); JUMP L; body start; parameters
//             declared (kind 0); the block; body end; set L
//   while     set C; condition; JUMPF B; statement; JUMP C; set B
//   do        set T; statement; set C; condition; JUMPT T; set B
//   if        condition; JUMPF F; statement; [JUMP E; set F; statement;
//             set E] or set F
//   for       initializer [POP 1]; set T; [condition; JUMPF B]; [JUMP S;
//             set C; increment; POP 1; JUMP T; set S]; statement; JUMP C
//             (C is T without increment); set B
//   return    RETURN 0, or the expression and RETURN 1
//   break, continue  JUMP to the innermost loop's B or C
//   expression statement  the expression, POP 1
#include "TavoFormat/ScriptCompiler.h"

#include "TavoFormat/EBookBase.h"
#include "TavoFormat/JavaScriptWords.h"
#include "TavoFormat/ScriptLexerTables.h"

namespace {

constexpr uint32_t kNone = QLVInterpretText::kNone;
constexpr uint8_t kStackShift = 4;
// Rule offers without consuming a token are bounded by the stack they can
// unwind and build; a rule that loops on a token is a compiler fault.
constexpr uint32_t kOfferSlack = 64;

// Decides by the first byte of the lexeme's first part. A lexeme without parts, or with an empty
// first part, is no line end.
bool is_line_end(const EBookLexer& lexer) {
  if (lexer.lex_parts_count() == 0) return false;
  const StrDescriptor& first = lexer.lex_part(0);
  return !first.is_empty() && (first.get_data()[0] == '\n' || first.get_data()[0] == '\r');
}

}  // namespace

ScriptCompiler::ScriptCompiler(QLVInterpretText& out, ParseError& error)
    : text_(out), error_(error) {
  // Three stacks run side by side: the rules being parsed, the labels of the open loops and the
  // open functions. Keeping them apart lets a jump find its loop however many rules lie above it.
  rules_.setup(sizeof(SRule), kStackShift);
  loops_.setup(sizeof(SLoopLabels), kStackShift);
  containers_.setup(sizeof(SFunctionParsingContainer), kStackShift);
  lexer_.init_lexer(_CJavaScriptLLexerinit);
}

// ---- Tokens ---------------------------------------------------------------------

void ScriptCompiler::fail(int32_t code) {
  // The first error wins. Later calls made while the rules return leave its code and position
  // alone, so callers may fail again without checking. The column counts from the line's start to
  // the end of the current token.
  if (error_.code != ParseError::PE_NONE) return;
  error_.code = code;
  error_.line = line_;
  error_.column = token_end_ - line_start_;
  if (!f_js_token_message_text(token_.code, error_.token)) error_.token.empty();
}

// Reports the missing token instead of the one found. When the source has run out the error is a
// premature end, except for a missing "}", which is still named so that an unclosed block can be
// recognised.
void ScriptCompiler::fail_expected(int32_t expected) {
  if (token_.code == JST_END && expected != JST_RBRACE) {
    fail(ParseError::PE_PREMATURE_END);
    return;
  }
  fail(ParseError::PE_EXPECTED);
  if (error_.code == ParseError::PE_EXPECTED && !f_js_token_message_text(expected, error_.token))
    error_.token.empty();
}

void ScriptCompiler::fail_unexpected() {
  fail(token_.code == JST_END ? ParseError::PE_PREMATURE_END : ParseError::PE_UNEXPECTED);
}

// Turns the token's text into a value and reduces the four number lexemes to two token codes:
// octal and hexadecimal end up as JST_DECIMAL or JST_REAL like the rest, so later rules need not
// know the notation.
bool ScriptCompiler::convert_number(uint32_t lexeme_code) {
  const unsigned char* bytes = token_.text.get_data();
  const uint32_t length = token_.text.get_length();
  if (lexeme_code == JST_REAL) {
    token_.code = JST_REAL;
    return QLVJavaScript::parse_real_number(bytes, length, token_.real);
  }
  const uint32_t base = lexeme_code == JST_OCTAL ? 8 : lexeme_code == JST_HEXADECIMAL ? 16 : 10;
  double big = 0;
  if (!QLVJavaScript::parse_integer_number(bytes, length, token_.integer, big, base)) return false;
  // Only NaN differs from itself, so this asks whether big holds a number. If it does, the literal
  // is carried as a real; if it is NaN, the integer result stands.
  if (big == big) {
    token_.code = JST_REAL;
    token_.real = big;
  } else {
    token_.code = JST_DECIMAL;
  }
  return true;
}

// Reads lexemes until one is a token, the end is reached or an error is set. Skipped lexemes
// produce no token, but those that are line ends advance the line count and emit a LINE
// instruction. The end itself is delivered once, as JST_END with a true result; asking again after
// that is an error.
bool ScriptCompiler::next_token() {
  if (end_seen_) {
    fail(ParseError::PE_PREMATURE_END);
    return false;
  }
  // Tokens whose action has kind 0 return without storing any text, so the text of the previous
  // token has to go first.
  token_.text.empty();
  for (;;) {
    const int32_t at = lexer_.get_position();
    if (end_position_ >= 0 && at >= end_position_) break;
    uint32_t lexeme = 0;
    const int32_t result = lexer_.get_one_lex(lexeme, EBookLexer::kNoLimit);
    if (result == EBookLexer::LEX_END) break;
    token_end_ = lexer_.get_position();
    if (result == EBookLexer::LEX_MEMORY) {
      fail(ParseError::PE_MEMORY);
      return false;
    }
    if (result == EBookLexer::LEX_NONE) {
      token_.code = JST_END;
      fail(ParseError::PE_BAD_TOKEN);
      error_.token.empty();
      // Without memory for the parts the message names the current character.
      (void)lexer_.concat_lex_parts(error_.token, 0, 0, lexer_.lex_parts_count(), 0xFFFFFFFFu);
      if (error_.token.is_empty()) {
        const unsigned char c = lexer_.read_current_char();
        if (c) error_.token.concat(&c, 1);
      }
      return false;
    }
    const SLexerAction& action = lexer_.get_lexer().action(static_cast<int32_t>(lexeme));
    if (action.kind() == SLexerAction::kKindSkip) {
      if (is_line_end(lexer_)) {
        ++line_;
        line_start_ = token_end_;
        // The instruction goes out before the next token is offered, so it precedes the code that
        // token causes, even in the middle of an expression.
        emit(INSTR_LINE, line_);
        if (text_.has_failed()) {
          fail(ParseError::PE_MEMORY);
          return false;
        }
      }
      continue;
    }
    token_.code = action.code;
    if (action.kind() == 0) return true;
    if (!lexer_.concat_lex_parts(token_.text, 0, 0, lexer_.lex_parts_count(), 0xFFFFFFFFu)) {
      fail(ParseError::PE_MEMORY);
      return false;
    }
    switch (action.code) {
      case JST_IDENTIFIER: {
        uint32_t word = 0;
        // Reserved words arrive from the lexer as identifiers and are recoded here. Words found
        // beyond JSW_LAST_KEYWORD stay identifiers and can be used as names.
        if (f_find_javascript_word(token_.text.get_data(), token_.text.get_length(), word) &&
            word >= 1 && word <= JSW_LAST_KEYWORD)
          token_.code = JST_KEYWORD + static_cast<int32_t>(word);
        return true;
      }
      case JST_REAL:
      case JST_DECIMAL:
      case JST_OCTAL:
      case JST_HEXADECIMAL:
        if (!convert_number(action.code)) {
          fail(ParseError::PE_NUMBER);
          return false;
        }
        return true;
      default:
        return true;
    }
  }
  end_seen_ = true;
  token_.code = JST_END;
  token_end_ = lexer_.get_position();
  // The lexer also stops when the book cannot hand out the next buffer
  // (out of memory, unreadable text): a source that ends before its end is
  // not compiled as if it were whole.
  int32_t limit = end_position_;
  // A negative limit or size means unknown, and the smaller known one counts. With an end of 500,
  // a size of 300 and a lexer stopped at 120, the limit becomes 300 and the compile fails; stopped
  // at 300, it is a normal end.
  const int32_t size = book_ ? book_->size() : -1;
  if (size >= 0 && (limit < 0 || size < limit)) limit = size;
  if (limit >= 0 && token_end_ >= 0 && token_end_ < limit) {
    fail(ParseError::PE_MEMORY);
    return false;
  }
  return true;
}

// ---- Rule stack -----------------------------------------------------------------

bool ScriptCompiler::push(uint32_t rule, uint32_t step, int32_t value) {
  // Both labels start as kNone, so a caller that has a label for the new rule must store it after
  // the push.
  const SRule r{rule, value, kNone, kNone, step};
  if (rules_.push(&r) == CombTable::kNoIndex) {
    fail(ParseError::PE_MEMORY);
    return false;
  }
  return true;
}

// Swaps the top rule in place. Unlike a pop followed by a push, this does not advance the parent's
// step, so the parent sees both rules as one child.
void ScriptCompiler::replace(uint32_t rule, uint32_t step, int32_t value) {
  SRule& r = top();
  r = SRule{rule, value, kNone, kNone, step};
}

// Ends the top rule and reports this to its parent by advancing the parent's step; resume then
// says whether the parent is finished too. For the body of "while (a) b;" the expression statement
// ends, then the R_STATEMENT holding it, then the R_WHILE, all in one call. References to a rule
// taken before the call must not be used after it.
void ScriptCompiler::pop() {
  // Iterative: closing a deeply nested statement pops a long chain of
  // rules on one token without growing the machine stack.
  for (;;) {
    const SRule r = top();
    // A frame with a pending operator emits it only now, when the code of its right operand is
    // complete, which gives operand-first order. A plain expression has value 0 and emits nothing.
    if ((r.rule == R_EXPRESSION && r.value != 0) || r.rule == R_BINARY) emit_operator(r.value);
    rules_.remove(rules_.get_count() - 1, 1);
    if (rules_.get_count() == 0) return;
    ++top().step;
    if (!resume()) return;
  }
}

// Runs when a child of the top rule has ended and the step has already been advanced. It emits the
// code that must directly follow the child without waiting for a token. True means the rule is
// complete as well and pop removes it; false means it wants the next offer.
bool ScriptCompiler::resume() {
  SRule& r = top();
  switch (r.rule) {
    case R_STATEMENT:
      return true;
    case R_PROGRAM:
    case R_BLOCK:
      // These two repeat for any number of statements, so the step is reset instead of counting
      // them.
      r.step = 0;
      return false;
    case R_VAR:
      if (r.step == 3) {
        emit_operator(JST_ASSIGN);
        emit(INSTR_POP, 1);
        r.step = 4;
      }
      return false;
    case R_FUNCTION:
      if (r.step != 8) return false;
      leave_function();
      return true;
    case R_WHILE:
    case R_FOR: {
      if (r.step != (r.rule == R_WHILE ? 3u : 9u)) return false;
      // The jump back must come before the break label is set. Otherwise a break would land on
      // that jump and run the loop again. The labels are copied because the entry is removed here.
      const SLoopLabels loop = *innermost_loop();
      emit(INSTR_JUMP, loop.continue_label);
      text_.set_label(loop.break_label);
      pop_loop();
      return true;
    }
    case R_DO:
      // The continue label lies between the body and the condition, so continue in a do loop still
      // tests the condition.
      if (r.step == 2) text_.set_label(innermost_loop()->continue_label);
      return false;
    case R_IF:
      // Step 3 has to wait for a token, since only that shows whether an else follows. Step 4
      // means the else branch has ended and nothing more can come.
      if (r.step != 4) return false;
      text_.set_label(r.label_b);
      return true;
    case R_RETURN:
      if (r.step == 2) {
        emit(INSTR_RETURN, 1);
        r.step = 3;
      }
      return false;
    case R_EXPRESSION_STATEMENT:
      if (r.step == 1) {
        emit(INSTR_POP, 1);
        r.step = 2;
      }
      return false;
    case R_PRIMARY:
      // A parenthesised expression takes no suffix.
      return r.step == 2;
    case R_SUFFIXES:
      if (r.step == 5) r.step = 0;
      return false;
    case R_NEW:
      if (r.step == 3) replace(R_SUFFIXES, 0, 0);
      return false;
    default:
      return false;
  }
}

// Hands the current token to the top rule. A rule that leaves consumed false has changed the stack
// or its own step instead, and the same token is then offered to whatever rule is on top.
void ScriptCompiler::offer(bool& consumed) {
  SRule& r = top();
  switch (r.rule) {
    case R_PROGRAM:
      rule_program(consumed);
      break;
    case R_STATEMENT:
      rule_statement(consumed);
      break;
    case R_BLOCK:
      rule_block(consumed);
      break;
    case R_VAR:
      rule_var(r, consumed);
      break;
    case R_FUNCTION:
      rule_function(r, consumed);
      break;
    case R_WHILE:
      rule_while(r, consumed);
      break;
    case R_DO:
      rule_do(r, consumed);
      break;
    case R_IF:
      rule_if(r, consumed);
      break;
    case R_FOR:
      rule_for(r, consumed);
      break;
    case R_RETURN:
      rule_return(r, consumed);
      break;
    case R_CONTINUE:
    case R_BREAK:
      rule_jump(consumed);
      break;
    case R_EXPRESSION_STATEMENT:
      rule_expression_statement(r, consumed);
      break;
    case R_EXPRESSION:
    case R_BINARY:
      rule_operand_frame(r, consumed);
      break;
    case R_PRIMARY:
      rule_primary(r, consumed);
      break;
    case R_SUFFIXES:
      rule_suffixes(r, consumed);
      break;
    case R_PARENTHESES:
      rule_parentheses(r, consumed);
      break;
    case R_NEW:
      rule_new(r, consumed);
      break;
    case R_ARGUMENTS:
      rule_arguments(r, consumed);
      break;
    default:
      fail(ParseError::PE_BAD_RULE);
      break;
  }
}

// ---- Emission and scopes ----------------------------------------------------------

void ScriptCompiler::emit(EQLVInterpretInstr opcode) {
  text_.start_instr(SQLVInstrOpCode(opcode, 0));
}

void ScriptCompiler::emit(EQLVInterpretInstr opcode, uint32_t operand) {
  // The count given with the opcode must equal the number of arguments appended after it. None of
  // the emit methods returns a result; a failure stays in text_ until has_failed is asked.
  text_.start_instr(SQLVInstrOpCode(opcode, 1));
  text_.append_coded_arg(operand);
}

void ScriptCompiler::emit_operator(int32_t op) {
  emit(INSTR_OPERATOR, static_cast<uint32_t>(op));
}

void ScriptCompiler::emit_call(int32_t op, uint32_t arguments) {
  text_.start_instr(SQLVInstrOpCode(INSTR_OPERATOR, 2));
  text_.append_coded_arg(static_cast<uint32_t>(op));
  text_.append_coded_arg(arguments);
}

uint32_t ScriptCompiler::store_name(const StrDescriptor& name) {
  return text_.store_string(name, false, true);
}

ScriptCompiler::SFunctionParsingContainer* ScriptCompiler::container() {
  const uint32_t n = containers_.get_count();
  return n ? static_cast<SFunctionParsingContainer*>(containers_[n - 1]) : nullptr;
}

// Declarations outside a function get kNone as owner; inside one they belong to the innermost open
// function.
uint32_t ScriptCompiler::current_owner() const {
  const uint32_t n = containers_.get_count();
  if (n == 0) return kNone;
  return static_cast<const SFunctionParsingContainer*>(containers_[n - 1])->function;
}

// Must follow the emission of the jump over the body, because the current code count is taken as
// the body's start. The number of open loops is saved as the base below which the body cannot see.
bool ScriptCompiler::enter_function(uint32_t function, uint32_t jump_label) {
  const SFunctionParsingContainer c{loops_.get_count(), text_.code_count(), function, jump_label};
  if (containers_.push(&c) == CombTable::kNoIndex) {
    fail(ParseError::PE_MEMORY);
    return false;
  }
  return true;
}

// Records the code range from the saved start to the current end, then sets the skip label there,
// so that code running into the declaration continues behind the body. A function opened by
// compile has no such label.
void ScriptCompiler::leave_function() {
  const SFunctionParsingContainer c = *container();
  text_.store_function_definition(c.function, SFunctionDesc{c.body_start, text_.code_count()});
  containers_.remove(containers_.get_count() - 1, 1);
  if (c.jump_label != kNone) text_.set_label(c.jump_label);
}

// Looks no further down than the current function's loop base. For a function declared inside one
// while loop the base is 1, so a break in its body finds one entry, gets null and is refused
// instead of jumping out of the function.
ScriptCompiler::SLoopLabels* ScriptCompiler::innermost_loop() {
  const uint32_t n = loops_.get_count();
  const SFunctionParsingContainer* c = container();
  const uint32_t base = c ? c->loop_base : 0;
  return n > base ? static_cast<SLoopLabels*>(loops_[n - 1]) : nullptr;
}

// Called before the loop's rule is pushed. The loop rules use innermost_loop without a null test
// and rely on this entry staying until their own pop_loop.
bool ScriptCompiler::push_loop(bool reserve_continue) {
  SLoopLabels loop{kNone, kNone};
  if (reserve_continue) text_.reserve_label(loop.continue_label);
  text_.reserve_label(loop.break_label);
  if (loops_.push(&loop) == CombTable::kNoIndex) {
    fail(ParseError::PE_MEMORY);
    return false;
  }
  return true;
}

void ScriptCompiler::pop_loop() {
  loops_.remove(loops_.get_count() - 1, 1);
}

// ---- Statements -----------------------------------------------------------------

bool ScriptCompiler::is_terminator() const {
  return token_.code == JST_SEMICOLON || token_.code == JST_RBRACE || token_.code == JST_END;
}

// Starts the statement that the current token opens. The keyword cases push their rule at step 1,
// as the keyword is already used up. With single set, the caller is an R_STATEMENT that holds
// exactly one statement; without it, a block or the program that goes on taking more.
void ScriptCompiler::statement_start(bool& consumed, bool single) {
  consumed = true;
  switch (token_.code) {
    case JST_LBRACE:
      push(R_BLOCK, 0);
      return;
    case JST_SEMICOLON:
      // An empty statement pushes no child whose end would finish the R_STATEMENT, so it has to
      // end itself. A block or program just takes the next token.
      if (single) pop();
      return;
    case js_keyword(JSW_VAR):
      push(R_VAR, 1);
      return;
    case js_keyword(JSW_FUNCTION):
      push(R_FUNCTION, 1);
      return;
    case js_keyword(JSW_WHILE):
      if (push_loop(true)) push(R_WHILE, 1);
      return;
    case js_keyword(JSW_DO): {
      if (!push_loop(true)) return;
      uint32_t top_label = kNone;
      // The body starts right here, so its label is reserved and set in one go before any body
      // code is emitted.
      text_.reserve_label_and_set(top_label);
      if (!push(R_DO, 1)) return;
      top().label_a = top_label;
      push(R_STATEMENT, 0);
      return;
    }
    case js_keyword(JSW_IF):
      push(R_IF, 1);
      return;
    case js_keyword(JSW_FOR):
      if (push_loop(true)) push(R_FOR, 1);
      return;
    case js_keyword(JSW_RETURN):
      // Source compiled under a function name has a container from the start, so it may return at
      // its outermost level.
      if (!container()) {
        fail(ParseError::PE_RETURN_OUTSIDE);
        return;
      }
      push(R_RETURN, 1);
      return;
    case js_keyword(JSW_CONTINUE):
    case js_keyword(JSW_BREAK): {
      const SLoopLabels* loop = innermost_loop();
      if (!loop) {
        fail(ParseError::PE_NO_LOOP);
        return;
      }
      const bool is_break = token_.code == js_keyword(JSW_BREAK);
      // The jump may refer to a label that is not set yet; the loop's own rule sets it later. The
      // rule pushed below only handles the end of the statement.
      emit(INSTR_JUMP, is_break ? loop->break_label : loop->continue_label);
      push(is_break ? R_BREAK : R_CONTINUE, 1);
      return;
    }
    case js_keyword(JSW_SWITCH):
    case js_keyword(JSW_CASE):
    case js_keyword(JSW_DEFAULT):
      fail(ParseError::PE_NOT_IMPLEMENTED);
      return;
    default:
      // The token belongs to the expression, so it stays unconsumed and is offered again to the
      // R_EXPRESSION on top.
      consumed = false;
      if (push(R_EXPRESSION_STATEMENT, 0)) push(R_EXPRESSION, 0);
      return;
  }
}

void ScriptCompiler::rule_program(bool& consumed) {
  if (token_.code == JST_END) {
    consumed = true;
    done_ = true;
  } else if (token_.code == JST_RBRACE) {
    fail(ParseError::PE_UNEXPECTED);
  } else {
    statement_start(consumed, false);
  }
}

void ScriptCompiler::rule_statement(bool& consumed) {
  statement_start(consumed, true);
}

void ScriptCompiler::rule_block(bool& consumed) {
  if (token_.code == JST_RBRACE) {
    consumed = true;
    pop();
  } else if (token_.code == JST_END) {
    fail_expected(JST_RBRACE);
  } else {
    statement_start(consumed, false);
  }
}

// Step 1 wants a name and step 2 looks at what follows it. An initializer is parsed as a child,
// after which resume emits the assignment and moves to step 4. A comma leads back to step 1, so
// "var a = 1, b" declares a, assigns it, then declares b.
void ScriptCompiler::rule_var(SRule& r, bool& consumed) {
  // value 1: inside a for header, where ";" belongs to the header.
  switch (r.step) {
    case 1:
      if (token_.code != JST_IDENTIFIER) return fail_expected(JST_IDENTIFIER);
      r.label_a = store_name(token_.text);
      text_.declare_object(SDeclaration{current_owner(), DECL_VARIABLE, r.label_a, kNone}, nullptr);
      consumed = true;
      r.step = 2;
      return;
    case 2:
      if (token_.code == JST_ASSIGN) {
        consumed = true;
        // The target is pushed and resolved before the initializer's code, because the assignment
        // emitted afterwards takes both operands.
        emit(INSTR_PUSH_IDENT_LIT, r.label_a);
        emit(INSTR_RESOLVE);
        push(R_EXPRESSION, 0);
      } else if (token_.code == JST_COMMA) {
        consumed = true;
        r.step = 1;
      } else {
        // ";" ends the statement; "}", the end or any other token starts
        // what follows.
        consumed = token_.code == JST_SEMICOLON && r.value == 0;
        pop();
      }
      return;
    case 4:
      if (token_.code == JST_COMMA) {
        consumed = true;
        r.step = 1;
      } else if (is_terminator()) {
        consumed = token_.code == JST_SEMICOLON && r.value == 0;
        pop();
      } else {
        fail_expected(JST_SEMICOLON);
      }
      return;
    default:
      fail(ParseError::PE_BAD_STEP);
      return;
  }
}

// label_a holds the function's index here, not a label. For "f(a, b) {" the steps run 1, 2, 3 at
// "(", 4 after a, 6 after the comma, 4 after b, 5 after ")" and 7 while the block is open; resume
// finishes at step 8.
void ScriptCompiler::rule_function(SRule& r, bool& consumed) {
  switch (r.step) {
    case 1: {
      if (token_.code != JST_IDENTIFIER) return fail_expected(JST_IDENTIFIER);
      const uint32_t name = store_name(token_.text);
      uint32_t function = 0;
      text_.declare_object(SDeclaration{current_owner(), DECL_FUNCTION, name, kNone}, &function);
      r.label_a = function;
      consumed = true;
      r.step = 2;
      return;
    }
    case 2: {
      if (token_.code != JST_LPAREN) return fail_expected(JST_LPAREN);
      consumed = true;
      uint32_t after = kNone;
      text_.reserve_label(after);
      // The body's code is placed where the declaration stands, so running code needs this jump to
      // get past it.
      emit(INSTR_JUMP, after);
      if (enter_function(r.label_a, after)) r.step = 3;
      return;
    }
    case 3:
    case 6:
      // ")" is accepted only straight after "(". After a comma the step is 6 and a name must
      // follow, so "f(a,)" is refused.
      if (token_.code == JST_RPAREN && r.step == 3) {
        consumed = true;
        r.step = 5;
      } else if (token_.code == JST_IDENTIFIER) {
        consumed = true;
        text_.declare_object(
            SDeclaration{r.label_a, DECL_PARAMETER, store_name(token_.text), kNone}, nullptr);
        r.step = 4;
      } else {
        fail_expected(JST_IDENTIFIER);
      }
      return;
    case 4:
      if (token_.code == JST_COMMA) {
        consumed = true;
        r.step = 6;
      } else if (token_.code == JST_RPAREN) {
        consumed = true;
        r.step = 5;
      } else {
        fail_expected(JST_RPAREN);
      }
      return;
    case 5:
      if (token_.code != JST_LBRACE) return fail_expected(JST_LBRACE);
      consumed = true;
      r.step = 7;
      push(R_BLOCK, 0);
      return;
    default:
      fail(ParseError::PE_BAD_STEP);
      return;
  }
}

void ScriptCompiler::rule_while(SRule& r, bool& consumed) {
  switch (r.step) {
    case 1:
      if (token_.code != JST_LPAREN) return fail_expected(JST_LPAREN);
      consumed = true;
      // Set before any code of the condition is emitted, since both continue and the jump at the
      // end of the body must evaluate it again.
      text_.set_label(innermost_loop()->continue_label);
      push(R_EXPRESSION, 0);
      return;
    case 2:
      if (token_.code != JST_RPAREN) return fail_expected(JST_RPAREN);
      consumed = true;
      emit(INSTR_JUMP_IF_FALSE, innermost_loop()->break_label);
      push(R_STATEMENT, 0);
      return;
    default:
      fail(ParseError::PE_BAD_STEP);
      return;
  }
}

void ScriptCompiler::rule_do(SRule& r, bool& consumed) {
  switch (r.step) {
    case 2:
      if (token_.code != js_keyword(JSW_WHILE)) return fail_expected(js_keyword(JSW_WHILE));
      consumed = true;
      r.step = 3;
      return;
    case 3:
      if (token_.code != JST_LPAREN) return fail_expected(JST_LPAREN);
      consumed = true;
      push(R_EXPRESSION, 0);
      return;
    case 4: {
      if (token_.code != JST_RPAREN) return fail_expected(JST_RPAREN);
      consumed = true;
      // label_a is the start of the body. The break label follows this jump, so a false condition
      // and a break arrive at the same place.
      emit(INSTR_JUMP_IF_TRUE, r.label_a);
      text_.set_label(innermost_loop()->break_label);
      pop_loop();
      r.step = 5;
      return;
    }
    case 5:
      // The semicolon after the condition is optional. Any other token ends the statement too and
      // is offered to the rule below.
      consumed = token_.code == JST_SEMICOLON;
      pop();
      return;
    default:
      fail(ParseError::PE_BAD_STEP);
      return;
  }
}

void ScriptCompiler::rule_if(SRule& r, bool& consumed) {
  switch (r.step) {
    case 1:
      if (token_.code != JST_LPAREN) return fail_expected(JST_LPAREN);
      consumed = true;
      push(R_EXPRESSION, 0);
      return;
    case 2:
      if (token_.code != JST_RPAREN) return fail_expected(JST_RPAREN);
      consumed = true;
      text_.reserve_label(r.label_a);
      emit(INSTR_JUMP_IF_FALSE, r.label_a);
      push(R_STATEMENT, 0);
      return;
    case 3:
      // The innermost open if sees the token first, so in "if (a) if (b) x; else y;" the else
      // belongs to the second if.
      if (token_.code == js_keyword(JSW_ELSE)) {
        consumed = true;
        text_.reserve_label(r.label_b);
        emit(INSTR_JUMP, r.label_b);
        // The jump above ends the first branch, so the false label must come after it; set
        // earlier, a false condition would run into the jump and skip the else branch.
        text_.set_label(r.label_a);
        push(R_STATEMENT, 0);
      } else {
        // No else: the token is not consumed, and both outcomes of the condition continue here.
        text_.set_label(r.label_a);
        pop();
      }
      return;
    default:
      fail(ParseError::PE_BAD_STEP);
      return;
  }
}

void ScriptCompiler::rule_for(SRule& r, bool& consumed) {
  // label_a: T (the condition), label_b: S (the body after the increment);
  // value 1 while an expression initializer awaits its POP.
  switch (r.step) {
    case 1:
      if (token_.code != JST_LPAREN) return fail_expected(JST_LPAREN);
      consumed = true;
      r.step = 2;
      return;
    case 2:
      if (token_.code == js_keyword(JSW_VAR)) {
        consumed = true;
        push(R_VAR, 1, 1);
      } else if (token_.code == JST_SEMICOLON) {
        // The semicolon is left for step 3, which all three forms of initializer pass through.
        r.step = 3;
      } else {
        r.value = 1;
        push(R_EXPRESSION, 0);
      }
      return;
    case 3:
      if (r.value == 1) emit(INSTR_POP, 1);
      r.value = 0;
      if (token_.code != JST_SEMICOLON) return fail_expected(JST_SEMICOLON);
      consumed = true;
      // Placed behind the initializer and its POP, so that repeating the loop does not run them
      // again.
      text_.reserve_label_and_set(r.label_a);
      r.step = 4;
      return;
    case 4:
      // With an empty condition no conditional jump is emitted, so "for (;;)" ends only through a
      // statement in its body.
      if (token_.code == JST_SEMICOLON) {
        consumed = true;
        r.step = 6;
      } else {
        push(R_EXPRESSION, 0);
      }
      return;
    case 5:
      emit(INSTR_JUMP_IF_FALSE, innermost_loop()->break_label);
      if (token_.code != JST_SEMICOLON) return fail_expected(JST_SEMICOLON);
      consumed = true;
      r.step = 6;
      return;
    case 6:
      if (token_.code == JST_RPAREN) {
        consumed = true;
        // Without an increment there is nothing to run between body and condition, so continue
        // takes the position of the condition label.
        text_.copy_label(innermost_loop()->continue_label, r.label_a);
        r.step = 8;
        push(R_STATEMENT, 0);
      } else {
        // The increment is read before the body but must run after it, and code is emitted in
        // reading order. Each pass therefore goes from the condition over the increment to the
        // body, back to the increment and from there to the condition.
        text_.reserve_label(r.label_b);
        emit(INSTR_JUMP, r.label_b);
        text_.set_label(innermost_loop()->continue_label);
        push(R_EXPRESSION, 0);
      }
      return;
    case 7:
      emit(INSTR_POP, 1);
      emit(INSTR_JUMP, r.label_a);
      text_.set_label(r.label_b);
      if (token_.code != JST_RPAREN) return fail_expected(JST_RPAREN);
      consumed = true;
      // The step is written before the push, because r refers into the stack that push changes. It
      // is 8 here and in the form without increment, so the end of the body makes it 9 in both
      // cases.
      r.step = 8;
      push(R_STATEMENT, 0);
      return;
    default:
      fail(ParseError::PE_BAD_STEP);
      return;
  }
}

void ScriptCompiler::rule_return(SRule& r, bool& consumed) {
  switch (r.step) {
    case 1:
      // "return" directly before "}" or the end is complete without a semicolon; those tokens stay
      // for the enclosing rule.
      if (is_terminator()) {
        consumed = token_.code == JST_SEMICOLON;
        emit(INSTR_RETURN, 0);
        pop();
      } else {
        push(R_EXPRESSION, 0);
      }
      return;
    case 3:
      if (!is_terminator()) return fail_expected(JST_SEMICOLON);
      consumed = token_.code == JST_SEMICOLON;
      pop();
      return;
    default:
      fail(ParseError::PE_BAD_STEP);
      return;
  }
}

void ScriptCompiler::rule_jump(bool& consumed) {
  if (!is_terminator()) return fail_expected(JST_SEMICOLON);
  consumed = token_.code == JST_SEMICOLON;
  pop();
}

void ScriptCompiler::rule_expression_statement(SRule& r, bool& consumed) {
  if (r.step != 2) return fail(ParseError::PE_BAD_STEP);
  // Its POP was already emitted when the expression ended. Only a semicolon is used up here; other
  // tokens go on to the rule below.
  consumed = token_.code == JST_SEMICOLON;
  pop();
}

// ---- The compile ------------------------------------------------------------------

bool ScriptCompiler::compile(EBookBase* book, uint32_t flow, uint32_t start, uint32_t end,
                             const StrDescriptor* function_name, const StrDescriptor* parameters,
                             uint32_t parameter_count) {
  // Drives the parse one token at a time: each token is offered to the top rule until some rule
  // consumes it or an error is set. With a function name the whole source becomes the body of that
  // function, whose parameters are declared first.
  error_ = ParseError();
  book_ = book;
  lexer_.attach(book, flow);
  lexer_.set_position(static_cast<int32_t>(start));
  line_start_ = token_end_ = static_cast<int32_t>(start);
  // Lexer positions are signed 32-bit, so an end that does not fit is treated like no end, marked
  // by -1.
  end_position_ = end == kNoEnd || end > 0x7FFFFFFFu ? -1 : static_cast<int32_t>(end);
  bool named = false;
  if (function_name) {
    uint32_t function = 0;
    text_.declare_object(SDeclaration{kNone, DECL_FUNCTION, store_name(*function_name), kNone},
                         &function);
    for (uint32_t i = 0; i < parameter_count; ++i)
      text_.declare_object(SDeclaration{function, DECL_PARAMETER, store_name(parameters[i]), kNone},
                           nullptr);
    named = enter_function(function, kNone);
  }
  if (push(R_PROGRAM, 0)) {
    while (error_.code == ParseError::PE_NONE && !done_) {
      // The emitting methods report nothing, so a failure to store code is noticed here, before
      // the next token is read.
      if (text_.has_failed()) {
        fail(ParseError::PE_MEMORY);
        break;
      }
      if (!next_token()) break;
      bool consumed = false;
      uint32_t offers = 0;
      while (!consumed && error_.code == ParseError::PE_NONE) {
        // With 3 rules on the stack up to 70 offers are allowed for one token. The bound follows
        // the current stack size, so deep nesting that unwinds on a single token is not mistaken
        // for a rule that makes no progress.
        if (++offers > 2 * rules_.get_count() + kOfferSlack) {
          fail(ParseError::PE_BAD_STEP);
          break;
        }
        offer(consumed);
      }
    }
    if (text_.has_failed()) fail(ParseError::PE_MEMORY);
    if (error_.code == ParseError::PE_NONE && rules_.get_count() != 1)
      fail(ParseError::PE_PREMATURE_END);
  }
  const bool ok = error_.code == ParseError::PE_NONE;
  // Must run before the stacks are emptied, because it reads the function's entry to record where
  // the body ends.
  if (named && ok) leave_function();
  // Unwind what a failed compile left open.
  containers_.empty();
  loops_.empty();
  rules_.empty();
  lexer_.attach(nullptr, 0);
  // Done last, when every rule has set its labels. The failure flag is read once more afterwards,
  // so the result also covers this step.
  if (ok) text_.finalize_labels();
  return ok && !text_.has_failed();
}
