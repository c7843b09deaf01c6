#include "TavoFormat/ScriptListing.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "TavoFormat/QLVInterpretText.h"

namespace {

const char* const kMnemonics[INSTR_LAST + 1] = {"INVALID", "RETURN", "OPERATOR", "RESOLVE", "POP",
                                                "BOOL",    "DOUBLE", "INT",      "STRING",  "IDENT",
                                                "WORD",    "JUMP",   "JUMPF",    "JUMPT",   "LINE"};

void append_quoted(const StrDescriptor& text, std::string& out) {
  out += '"';
  const unsigned char* p = text.get_data();
  for (uint32_t i = 0; i < text.get_length(); ++i) {
    const unsigned char c = p[i];
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02x", c);
          out += hex;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

void append_number(int64_t value, std::string& out) {
  out += ' ';
  out += std::to_string(value);
}

int64_t signed_index(uint32_t value) {
  return value == QLVInterpretText::kNone ? -1 : static_cast<int64_t>(value);
}

}  // namespace

void f_list_interpret_text(const QLVInterpretText& text, std::string& out) {
  const uint32_t count = text.code_count();
  for (uint32_t at = 0; at < count;) {
    const uint32_t head = text.code_word(at);
    const uint32_t opcode = SQLVInstrOpCode::opcode_of(head);
    uint32_t operands = SQLVInstrOpCode::operands_of(head);
    if (operands > count - at - 1) operands = count - at - 1;
    out += std::to_string(at);
    out += ' ';
    out += opcode <= INSTR_LAST ? kMnemonics[opcode] : "INVALID";
    if (opcode == INSTR_PUSH_DOUBLE_LIT && operands == 2) {
      const double value = text.double_at(at + 1);
      char buffer[40];
      if (std::isnan(value))
        std::snprintf(buffer, sizeof buffer, " nan");
      else
        std::snprintf(buffer, sizeof buffer, " %.17g", value);
      out += buffer;
    } else if (opcode == INSTR_PUSH_INT_LIT && operands == 1) {
      append_number(static_cast<int32_t>(text.code_word(at + 1)), out);
    } else {
      for (uint32_t i = 1; i <= operands; ++i) append_number(text.code_word(at + i), out);
      if ((opcode == INSTR_PUSH_STRING_LIT || opcode == INSTR_PUSH_IDENT_LIT) && operands == 1 &&
          text.code_word(at + 1) < text.string_count()) {
        out += ' ';
        append_quoted(text.string_at(text.code_word(at + 1)), out);
      }
    }
    out += '\n';
    at += 1 + SQLVInstrOpCode::operands_of(head);
  }
  for (uint32_t i = 0; i < text.declaration_count(); ++i) {
    const SDeclaration d = text.declaration(i);
    out += "decl";
    append_number(i, out);
    append_number(signed_index(d.owner), out);
    append_number(d.kind, out);
    append_number(d.name, out);
    append_number(signed_index(d.function), out);
    out += '\n';
  }
  for (uint32_t i = 0; i < text.function_count(); ++i) {
    const SFunctionDesc f = text.function(i);
    out += "func";
    append_number(i, out);
    append_number(f.start, out);
    append_number(f.end, out);
    out += '\n';
  }
  for (uint32_t i = 0; i < text.string_count(); ++i) {
    out += "str";
    append_number(i, out);
    out += ' ';
    append_quoted(text.string_at(i), out);
    out += '\n';
  }
}
