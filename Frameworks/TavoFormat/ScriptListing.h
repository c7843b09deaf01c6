// A readable listing of a compiled script text, for bookdump and the tests
// (tests/oracles/jsimage.py prints the same listing from an image).
//
// One line per instruction, "POS MNEMONIC OPERANDS" (decimal; doubles as
// %.17g; a string operand followed by its text), then "decl I OWNER KIND
// NAME FUNC" (-1 for none), "func I START END" and "str I \"TEXT\"" lines.
// Texts are quoted with \\, \", \n, \r, \t and \xHH (other bytes below 0x20
// and 0x7F) escaped; bytes from 0x80 are written as they are.
#pragma once

#include <string>

class QLVInterpretText;

// Appends the listing of text to out.
void f_list_interpret_text(const QLVInterpretText& text, std::string& out);
