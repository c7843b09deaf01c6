// The script compiler: golden listings of what it emits, the parse-error
// table (code, line, column, token), named-function compiles, the string
// table's reuse window, compiling a range of a book, and the report of a
// parse error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/Error.h"
#include "Foundation/ErrorSink.h"
#include "TavoFormat/EBookInMemory.h"
#include "TavoFormat/QLVInterpretText.h"
#include "TavoFormat/QLVJavaScript.h"
#include "TavoFormat/ScriptListing.h"
#include "Unicode/String.h"

namespace {

StrDescriptor d(const std::string& s) {
  return StrDescriptor(s.data(), static_cast<uint32_t>(s.size()));
}

// Turns a compiled program into text, so that a test can compare all of it with one string.
std::string listing(const QLVInterpretText& text) {
  std::string out;
  f_list_interpret_text(text, out);
  return out;
}

// One source and the exact listing it must compile to; the name only labels a failure.
struct Golden {
  const char* name;
  const char* source;
  // Each instruction line starts with its position, and jumps name such positions. IDENT and INT
  // take two places, RESOLVE one, DOUBLE and a call with its argument count three. A decl line
  // gives its index, its owner or -1 at the top level, 0 for a parameter, 1 for a variable or 2
  // for a function, the index of the name in the string table, and the function's index or -1. A
  // func line gives the index, the start and the end of the body.
  const char* listing;
};

// Listings checked by hand against the statement and expression code: the
// operators of a + b * c - d come out as a, b, c, *, +, d, -; a = b = c
// groups as (a = b) = c; a do loop jumps back while true; new a.b(1)
// constructs a.b with one argument, new F with none; a statement needs no
// separator; var x then y = 2 on the next line are two statements.
const Golden kGoldens[] = {
    {"precedence", "a + b * c - d",
     R"(0 IDENT 0 "a"
2 RESOLVE
3 IDENT 1 "b"
5 RESOLVE
6 IDENT 2 "c"
8 RESOLVE
9 OPERATOR 43
11 OPERATOR 48
13 IDENT 3 "d"
15 RESOLVE
16 OPERATOR 45
18 POP 1
str 0 "a"
str 1 "b"
str 2 "c"
str 3 "d"
)"},
    {"chained_assignment", "a = b = c",
     R"(0 IDENT 0 "a"
2 RESOLVE
3 IDENT 1 "b"
5 RESOLVE
6 OPERATOR 30
8 IDENT 2 "c"
10 RESOLVE
11 OPERATOR 30
13 POP 1
str 0 "a"
str 1 "b"
str 2 "c"
)"},
    {"do_loop", "x = 0; do x++; while (x < 3)",
     R"(0 IDENT 0 "x"
2 RESOLVE
3 INT 0
5 OPERATOR 30
7 POP 1
9 IDENT 0 "x"
11 RESOLVE
12 OPERATOR 68
14 POP 1
16 IDENT 0 "x"
18 RESOLVE
19 INT 3
21 OPERATOR 61
23 JUMPT 9
str 0 "x"
)"},
    {"new_and_calls", "new a.b(1); new F; f()",
     R"(0 IDENT 0 "a"
2 RESOLVE
3 IDENT 1 "b"
5 OPERATOR 24
7 INT 1
9 OPERATOR 71 1
12 POP 1
14 IDENT 2 "F"
16 RESOLVE
17 OPERATOR 71 0
20 POP 1
22 IDENT 3 "f"
24 RESOLVE
25 OPERATOR 28 0
28 POP 1
str 0 "a"
str 1 "b"
str 2 "F"
str 3 "f"
)"},
    {"two_statements_one_line", "a = 1 b = 2",
     R"(0 IDENT 0 "a"
2 RESOLVE
3 INT 1
5 OPERATOR 30
7 POP 1
9 IDENT 1 "b"
11 RESOLVE
12 INT 2
14 OPERATOR 30
16 POP 1
str 0 "a"
str 1 "b"
)"},
    {"var_then_statement", "var x\ny = 2",
     R"(0 LINE 2
2 IDENT 1 "y"
4 RESOLVE
5 INT 2
7 OPERATOR 30
9 POP 1
decl 0 -1 1 0 -1
str 0 "x"
str 1 "y"
)"},
    {"if_else", "if (a) b = 1; else b = 2",
     R"(0 IDENT 0 "a"
2 RESOLVE
3 JUMPF 16
5 IDENT 1 "b"
7 RESOLVE
8 INT 1
10 OPERATOR 30
12 POP 1
14 JUMP 25
16 IDENT 1 "b"
18 RESOLVE
19 INT 2
21 OPERATOR 30
23 POP 1
str 0 "a"
str 1 "b"
)"},
    {"while_loop", "while (i < 3) i++",
     R"(0 IDENT 0 "i"
2 RESOLVE
3 INT 3
5 OPERATOR 61
7 JUMPF 18
9 IDENT 0 "i"
11 RESOLVE
12 OPERATOR 68
14 POP 1
16 JUMP 0
str 0 "i"
)"},
    {"for_loop", "for (var i = 0; i < 3; i++) { if (i == 1) continue; }",
     R"(0 IDENT 0 "i"
2 RESOLVE
3 INT 0
5 OPERATOR 30
7 POP 1
9 IDENT 0 "i"
11 RESOLVE
12 INT 3
14 OPERATOR 61
16 JUMPF 42
18 JUMP 29
20 IDENT 0 "i"
22 RESOLVE
23 OPERATOR 68
25 POP 1
27 JUMP 9
29 IDENT 0 "i"
31 RESOLVE
32 INT 1
34 OPERATOR 54
36 JUMPF 40
38 JUMP 20
40 JUMP 20
decl 0 -1 1 0 -1
str 0 "i"
)"},
    {"for_without_parts", "for (;;) break",
     R"(0 JUMP 4
2 JUMP 0
)"},
    {"function_declaration", "function f(a, b) { return a + b; } f(1, 2)",
     R"(0 JUMP 12
2 IDENT 1 "a"
4 RESOLVE
5 IDENT 2 "b"
7 RESOLVE
8 OPERATOR 48
10 RETURN 1
12 IDENT 0 "f"
14 RESOLVE
15 INT 1
17 INT 2
19 OPERATOR 28 2
22 POP 1
decl 0 -1 2 0 0
decl 1 0 0 1 -1
decl 2 0 0 2 -1
func 0 2 12
str 0 "f"
str 1 "a"
str 2 "b"
)"},
    {"function_locals", "function f() { var v = 1, w; return; }",
     R"(0 JUMP 13
2 IDENT 1 "v"
4 RESOLVE
5 INT 1
7 OPERATOR 30
9 POP 1
11 RETURN 0
decl 0 -1 2 0 0
decl 1 0 1 1 -1
decl 2 0 1 2 -1
func 0 2 13
str 0 "f"
str 1 "v"
str 2 "w"
)"},
    {"suffixes", "x = a.b[c](d, e)",
     R"(0 IDENT 0 "x"
2 RESOLVE
3 IDENT 1 "a"
5 RESOLVE
6 IDENT 2 "b"
8 OPERATOR 24
10 IDENT 3 "c"
12 RESOLVE
13 OPERATOR 26
15 IDENT 4 "d"
17 RESOLVE
18 IDENT 5 "e"
20 RESOLVE
21 OPERATOR 28 2
24 OPERATOR 30
26 POP 1
str 0 "x"
str 1 "a"
str 2 "b"
str 3 "c"
str 4 "d"
str 5 "e"
)"},
    {"new_then_member", "new F(1).g",
     R"(0 IDENT 0 "F"
2 RESOLVE
3 INT 1
5 OPERATOR 71 1
8 IDENT 1 "g"
10 OPERATOR 24
12 POP 1
str 0 "F"
str 1 "g"
)"},
    {"parenthesised_member", "x = (a).b",
     R"(0 IDENT 0 "x"
2 RESOLVE
3 IDENT 1 "a"
5 RESOLVE
6 IDENT 2 "b"
8 RESOLVE
9 OPERATOR 24
11 OPERATOR 30
13 POP 1
str 0 "x"
str 1 "a"
str 2 "b"
)"},
    {"prefix_and_postfix", "x = -y++ + !z",
     R"(0 IDENT 0 "x"
2 RESOLVE
3 IDENT 1 "y"
5 RESOLVE
6 OPERATOR 68
8 OPERATOR 73
10 IDENT 2 "z"
12 RESOLVE
13 OPERATOR 52
15 OPERATOR 48
17 OPERATOR 30
19 POP 1
str 0 "x"
str 1 "y"
str 2 "z"
)"},
    {"literals", "x = \"a\\tb\" + 1.5 + 0x10 + 010 + 123456789 + 1234567890 + true",
     R"(0 IDENT 0 "x"
2 RESOLVE
3 STRING 1 "atb"
5 DOUBLE 1.5
8 OPERATOR 48
10 INT 16
12 OPERATOR 48
14 INT 8
16 OPERATOR 48
18 INT 123456789
20 OPERATOR 48
22 DOUBLE 1234567890
25 OPERATOR 48
27 BOOL 1
29 OPERATOR 48
31 OPERATOR 30
33 POP 1
str 0 "x"
str 1 "atb"
)"},
    {"this_typeof_litteralstr", "this.x = typeof y; s = __litteralstr 2",
     R"(0 WORD 13
2 RESOLVE
3 IDENT 0 "x"
5 OPERATOR 24
7 IDENT 1 "y"
9 RESOLVE
10 OPERATOR 69
12 OPERATOR 30
14 POP 1
16 IDENT 2 "s"
18 RESOLVE
19 INT 2
21 OPERATOR 72
23 OPERATOR 30
25 POP 1
str 0 "x"
str 1 "y"
str 2 "s"
)"},
    {"unary_plus_skipped", "x = +y",
     R"(0 IDENT 0 "x"
2 RESOLVE
3 IDENT 1 "y"
5 RESOLVE
6 OPERATOR 30
8 POP 1
str 0 "x"
str 1 "y"
)"},
    {"line_ends", "a = 1\r\nb = 2\n\rc\n\nd",
     R"(0 IDENT 0 "a"
2 RESOLVE
3 INT 1
5 LINE 2
7 OPERATOR 30
9 POP 1
11 IDENT 1 "b"
13 RESOLVE
14 INT 2
16 LINE 3
18 OPERATOR 30
20 POP 1
22 IDENT 2 "c"
24 RESOLVE
25 LINE 4
27 LINE 5
29 POP 1
31 IDENT 3 "d"
33 RESOLVE
34 POP 1
str 0 "a"
str 1 "b"
str 2 "c"
str 3 "d"
)"},
    {"repeated_names_share", "a = a + a; b = a",
     R"(0 IDENT 0 "a"
2 RESOLVE
3 IDENT 0 "a"
5 RESOLVE
6 IDENT 0 "a"
8 RESOLVE
9 OPERATOR 48
11 OPERATOR 30
13 POP 1
15 IDENT 1 "b"
17 RESOLVE
18 IDENT 0 "a"
20 RESOLVE
21 OPERATOR 30
23 POP 1
str 0 "a"
str 1 "b"
)"},
};

// Code comes out in source order, so the step of a for loop stands before its body. In for_loop
// the test at 9 leaves through JUMPF 42 or goes to the body at 29; the body and continue both jump
// to the step at 20, which returns to 9. A declared function is jumped over in the same way: JUMP
// 12 skips the body of f, which runs from 2 to 12.
TEST(ScriptCompiler, GoldenListings) {
  for (const Golden& g : kGoldens) {
    QLVInterpretText text;
    ParseError error;
    QLVJavaScript engine;
    // A source that does not compile ends the test, since there is nothing to list; a listing that
    // differs is reported and the remaining sources still run.
    ASSERT_TRUE(engine.parse_text(d(g.source), text, error, nullptr))
        << g.name << ": error " << error.code << " " << error.token.cpp_str();
    // The whole listing is compared. An instruction that grows or is added shifts the later
    // positions and the jump targets with them, so a change in the emitted code usually touches
    // several goldens.
    EXPECT_EQ(listing(text), g.listing) << g.name;
  }
}

// Each row is a source that must be refused, with all four parts of the report. A function body
// begins outside any loop, so a break in a function inside a while is still an error. An escaped
// quote does not close a string, and a string may not run past the end of its line.
TEST(ScriptCompiler, ParseErrors) {
  struct Row {
    const char* source;
    // The codes seen here: 2 unexpected token, 3 something else was expected, 4 string not closed,
    // 5 break or continue outside a loop, 6 return outside a function, 8 source ended too early, 9
    // malformed token, 10 number out of range, 13 construct not supported.
    int32_t code;
    uint32_t line;
    // Columns count from 1, and for a keyword the column is that of its last letter: break at the
    // start of a line gives 5, and continue after two blanks gives 10.
    int32_t column;
    // With code 3 this is what the compiler wanted, not what it found: "while x" reports "(". With
    // code 2 it is the token found, and with code 8 it is empty.
    const char* token;
  } rows[] = {
      {"break", 5, 1, 5, "break"},
      {"x = 1\n  continue;", 5, 2, 10, "continue"},
      {"return 1", 6, 1, 6, "return"},
      {"a ? b : c", 13, 1, 3, "?"},
      {"switch (a) {}", 13, 1, 6, "switch"},
      {"x = 'abc\ny = 1", 4, 1, 8, "string"},
      {"x = \"abc\\\"\n", 4, 1, 10, "string"},
      {"09", 9, 1, 2, "09"},
      {"0x", 9, 1, 2, "0x"},
      {"x = 1e;", 9, 1, 6, "1e"},
      {"a // b", 2, 1, 4, "/"},
      {"x = 1 //", 2, 1, 8, "/"},
      {"x = 1 /", 8, 1, 7, ""},
      {"a ~b", 2, 1, 3, "~"},
      {"a !b", 2, 1, 3, "!"},
      {"while (x) { function f() { break; } }", 5, 1, 32, "break"},
      {"while x", 3, 1, 7, "("},
      {"if (x y", 3, 1, 7, ")"},
      {"do x++ until", 3, 1, 12, "while"},
      {"function (a) {}", 3, 1, 10, "identifier"},
      {"function f a", 3, 1, 12, "("},
      {"function f(a b) {}", 3, 1, 14, ")"},
      {"function f(a,) {}", 3, 1, 14, "identifier"},
      {"function f() x", 3, 1, 14, "{"},
      {"var 1", 3, 1, 5, "identifier"},
      {"var x = 1 y", 3, 1, 11, ";"},
      {"for (i = 0, i < 3)", 3, 1, 11, ";"},
      {"{ a = 1", 3, 1, 7, "}"},
      {"x = (a)[1]", 2, 1, 10, "]"},
      {"x = f(a b)", 3, 1, 9, ")"},
      {"}", 2, 1, 1, "}"},
      {"a.new", 2, 1, 5, "new"},
      {"x = ", 8, 1, 4, ""},
      {"f(a,", 8, 1, 4, ""},
      {"x = 12345678901234567890123456789e9999999999", 10, 1, 44, "real number"},
      {"\n\nx = $", 9, 3, 4, "$"},
  };
  for (const Row& row : rows) {
    QLVInterpretText text;
    ParseError error;
    QLVJavaScript engine;
    EXPECT_FALSE(engine.parse_text(d(row.source), text, error, nullptr)) << row.source;
    EXPECT_EQ(error.code, row.code) << row.source;
    EXPECT_EQ(error.line, row.line) << row.source;
    EXPECT_EQ(error.column, row.column) << row.source;
    EXPECT_EQ(error.token.cpp_str(), row.token) << row.source;
  }
}

// With a name given, the source is taken as the body of that function, so a return at the
// outermost level is allowed here. The body fills the whole program, from 0 to 5, and no jump
// around it is needed. The function's name and then its parameters take the first places in the
// string table.
TEST(ScriptCompiler, NamedFunctionWithParameters) {
  QLVInterpretText text;
  ParseError error;
  QLVJavaScript engine;
  const StrDescriptor name = d("onclick");
  const StrDescriptor parameters[] = {d("event")};
  ASSERT_TRUE(engine.parse_text(d("return event"), text, error, &name, parameters, 1));
  EXPECT_EQ(listing(text),
            "0 IDENT 1 \"event\"\n"
            "2 RESOLVE\n"
            "3 RETURN 1\n"
            "decl 0 -1 2 0 0\n"
            "decl 1 0 0 1 -1\n"
            "func 0 0 5\n"
            "str 0 \"onclick\"\n"
            "str 1 \"event\"\n");
}

// A string is looked for only among the last three entries. The first three uses of a share entry
// 0; after b, c and d the window holds entries 1 to 3, so the last a is stored again as entry 4.
// Two different indexes can therefore stand for the same text, and code must not compare names by
// index.
TEST(ScriptCompiler, StringTableReuseWindow) {
  QLVInterpretText text;
  ParseError error;
  QLVJavaScript engine;
  // "a" is among the last three strings until b, c and d push it out.
  ASSERT_TRUE(engine.parse_text(d("a; a; a; b; c; d; a"), text, error, nullptr));
  ASSERT_EQ(text.string_count(), 5u);
  EXPECT_EQ(text.string_at(0).cpp_str(), "a");
  EXPECT_EQ(text.string_at(4).cpp_str(), "a");
}

TEST(ScriptCompiler, CompilesARangeOfABook) {
  EBookInMemory book;
  ASSERT_TRUE(book.open(d("<p>x = 1; y = 2</p>")));
  QLVInterpretText text;
  ParseError error;
  QLVJavaScript engine;
  // The range is given by its start and its end, with the end left out: offsets 3 to 7 hold "x =
  // 1", and the semicolon at 8 is not read. Had the 8 been a length, the y of the second statement
  // would have been compiled too.
  ASSERT_TRUE(engine.parse_text(&book, 0, 3, 8, text, error, nullptr));
  EXPECT_EQ(listing(text),
            "0 IDENT 0 \"x\"\n2 RESOLVE\n3 INT 1\n5 OPERATOR 30\n7 POP 1\nstr 0 \"x\"\n");
}

// A source without any statement is a valid program, not a premature end.
TEST(ScriptCompiler, EmptyAndBlankSources) {
  for (const char* source : {"", "   ", ";;", "{}", "\n"}) {
    QLVInterpretText text;
    ParseError error;
    QLVJavaScript engine;
    EXPECT_TRUE(engine.parse_text(d(source), text, error, nullptr)) << source;
  }
}

TEST(ScriptCompiler, DeepNestingNeedsNoMachineStack) {
  std::string source;
  // With 20000 loops inside each other, a parser that called itself for each level could run out
  // of machine stack. This one has to keep its open statements in storage of its own.
  for (int i = 0; i < 20000; ++i) source += "while (x) ";
  source += "{ x = ((((((((((y)))))))))) }";
  QLVInterpretText text;
  ParseError error;
  QLVJavaScript engine;
  EXPECT_TRUE(engine.parse_text(d(source), text, error, nullptr));
  // Expressions are held to the same rule: 30000 open parentheses must end in an ordinary parse
  // error. A second text is used because the first already holds a program.
  std::string parens(30000, '(');
  QLVInterpretText text2;
  EXPECT_FALSE(engine.parse_text(d(parens), text2, error, nullptr));
  EXPECT_EQ(error.code, ParseError::PE_PREMATURE_END);
}

// A sink that keeps the last warning and the texts registered.
class RecordingSink : public ErrorSink {
 public:
  void report_error(int32_t, uint32_t, uint32_t, uint32_t) override {}
  // Keeps the code and the first three values; the fourth is dropped. A later warning overwrites
  // an earlier one.
  void report_warning(int32_t code, uint32_t p1, uint32_t p2, uint32_t p3, uint32_t) override {
    warning = code;
    values[0] = p1;
    values[1] = p2;
    values[2] = p3;
  }
  void report_info(int32_t, uint32_t, uint32_t, uint32_t) override {}
  // Returns the position in names, so the first text registered gets 0. That number is what a
  // warning then carries in place of the text.
  int register_name(const String& text, EIdPersistance) override {
    String copy(text);
    // A null pointer is stored as an empty string, because a std::string cannot be built from
    // null.
    names.push_back(copy.to_char() ? copy.to_char() : "");
    return static_cast<int>(names.size()) - 1;
  }
  void flush() override {}

  int32_t warning = 0;
  uint32_t values[3] = {};
  std::vector<std::string> names;
};

TEST(ScriptCompiler, ReportParseError) {
  QLVInterpretText text;
  ParseError error;
  QLVJavaScript engine;
  ASSERT_FALSE(engine.parse_text(d("a = 1\nb = )"), text, error, nullptr));
  StrDescriptor message;
  ASSERT_TRUE(QLVJavaScript::parse_error_message(error, message));
  // The position in the message is the column alone: the ")" is the fifth character of its line.
  // The line number is not part of the text and travels separately in the warning.
  EXPECT_EQ(message.cpp_str(), "Error: Unexpected token found: )\r\nat position: 5\r\n");

  RecordingSink sink;
  // The error handler is global and the sink is local, so the previous handler is put back right
  // after the report, before any check can leave the test early.
  ErrorSink* previous = f_get_error_handler();
  f_set_error_handler(&sink);
  Error target;
  QLVJavaScript::report_parse_error(error, 77, target);
  f_set_error_handler(previous);
  EXPECT_EQ(target.get_warning(), 102);
  EXPECT_EQ(sink.warning, 102);
  // The three values are the line of the error, the number 77 passed in by the caller, and the
  // index under which the message was registered.
  EXPECT_EQ(sink.values[0], 2u);
  EXPECT_EQ(sink.values[1], 77u);
  ASSERT_EQ(sink.names.size(), 1u);
  EXPECT_EQ(sink.values[2], 0u);
  EXPECT_EQ(sink.names[0], message.cpp_str());
}

}  // namespace
