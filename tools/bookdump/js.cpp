// bookdump js [-pause] [-asp] FILE
//
// Runs a book script (FILE, UTF-8), or with -asp a server-page template,
// in a global object holding Math, eval, String, Date, Object, parseInt,
// parseFloat, isNaN and isFinite (and for templates a Response object whose
// Write prints its argument). Prints "value TEXT", the completion value as
// a string, or "error CODE FUNCTION LINE MEMBER" (FUNCTION "global text" at
// the top level; a script that does not compile gives error 11 with the
// parse error's line and token). With -pause the run pauses after every
// instruction and resumes. Exit code 0, 1 after an error.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Subcommands.h"
#include "TavoFormat/EBookInMemory.h"
#include "TavoFormat/QLVAspParser.h"
#include "TavoFormat/QLVInterpretHeap.h"
#include "TavoFormat/QLVInterpretObject.h"
#include "TavoFormat/QLVInterpretScopeChain.h"
#include "TavoFormat/QLVInterpretText.h"
#include "TavoFormat/QLVJavaScript.h"

namespace {

// The page's Response: Write prints its argument.
class Response : public ScriptableObject {
 public:
  int32_t find_member(const SUnifiedIdentifier& name, QLVIObject& member, bool) const override {
    if (member.is_member() || name.code != JSW_WRITE) return 4;
    member = QLVIObject(const_cast<Response*>(this), QLVIObject::kSelf, JSW_WRITE, 0);
    return 0;
  }
  int32_t execute_method(const QLVIObject& member, uint32_t count, QLVInterpretStack& stack,
                         QLVInterpretRef&) override {
    if (member.member_code != JSW_WRITE) return 9;
    if (count != 1) return 13;
    StrDescriptor text;
    const int32_t r = stack.get_heap()->string_from(stack.from_top(0), text, false);
    if (r == 0 && !text.is_empty()) std::fwrite(text.get_data(), 1, text.get_length(), stdout);
    return r;
  }
};

bool always(void*) {
  return true;
}

void print_error(int32_t code, const StrDescriptor& function, uint32_t line,
                 const StrDescriptor& member) {
  std::printf("error %d %s %u %s\n", static_cast<int>(code),
              function.is_empty() ? kGlobalText : function.cpp_str().c_str(), line,
              member.cpp_str().c_str());
}

}  // namespace

int bookdump_js(int argc, char** argv) {
  bool pause = false;
  bool asp = false;
  int i = 0;
  for (; i < argc && argv[i][0] == '-'; ++i) {
    if (std::strcmp(argv[i], "-pause") == 0)
      pause = true;
    else if (std::strcmp(argv[i], "-asp") == 0)
      asp = true;
    else
      break;
  }
  if (i + 1 != argc) {
    std::fprintf(stderr, "usage: bookdump js [-pause] [-asp] FILE\n");
    return 2;
  }
  std::ifstream in(argv[i], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "bookdump js: %s: cannot read\n", argv[i]);
    return 1;
  }
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const StrDescriptor source(bytes.data(), static_cast<uint32_t>(bytes.size()));

  QLVInterpretText text;
  ParseError error;
  QLVJavaScript engine;
  int32_t compiled = 0;
  if (asp) {
    EBookInMemory book;
    SEmbeddedObjectDesc page{SEmbeddedObjectDesc::KIND_TEMPLATE, 0, 0,
                             static_cast<uint32_t>(bytes.size())};
    if (!source.is_empty() && !book.open(source)) compiled = 1;
    if (compiled == 0) compiled = QLVAspInterpretParser::parse_asp(&book, page, text, error);
  } else if (!engine.parse_text(source, text, error, nullptr)) {
    compiled = 11;
  }
  if (compiled != 0) {
    print_error(compiled, StrDescriptor(), error.line, error.token);
    return 1;
  }

  Response response;
  int exit_code = 0;
  {
    QLVInterpretHeap heap;
    QLVInterpretRef global;
    if (engine.prepare_global_scope(heap, global, nullptr) != 0) return 1;
    ScriptableObject* object = heap.get_object(global)->object;
    for (uint32_t word = JSW_EVAL + 1; word <= JSW_EVAL + 4; ++word) {
      QLVInterpretRef handle;
      void* slot = nullptr;
      if (heap.create_value(REF_OBJECT, handle, slot) != 0) return 1;
      *static_cast<QLVIObject*>(slot) = engine.get_math().handle(word);
      StrDescriptor name;
      const bool put = f_js_word_descriptor(word, name) &&
                       QLVJavaScript::put_value(heap, object, name, handle) == 0;
      heap.remove_reference(handle);
      if (!put) return 1;
    }
    QLVInterpretRef page;
    if (asp && heap.create_object_value(&response, page) == 0) {
      StrDescriptor name;
      const bool put = f_js_word_descriptor(JSW_RESPONSE, name) &&
                       QLVJavaScript::put_value(heap, object, name, page) == 0;
      heap.remove_reference(page);
      if (!put) return 1;
    }
    QLVInterpretScopeChain chain;
    chain.set_heap(&heap);
    if (chain.push_object(global, true) != 0) return 1;

    QLVInterpretRef result;
    SInterpretationContext* context = nullptr;
    int32_t r = engine.execution_prologue(context, text, chain, heap, QLVInterpretRef(), nullptr);
    RuntimeErrorMsg message;
    message.code = r;
    if (r == 0) {
      bool finished = false;
      while (!finished)
        engine.execution_loop(*context, finished, pause ? always : nullptr, nullptr);
      message = engine.execution_epilogue(context, false, &result);
    }
    if (message.code != 0) {
      print_error(message.code, message.function_name, message.line, message.member_name);
      exit_code = 1;
    } else {
      StrDescriptor value;
      if (heap.string_from(result, value, false) != 0) value = StrDescriptor("?", 1);
      std::printf("value %s\n", value.cpp_str().c_str());
    }
    heap.remove_reference(result);
    chain.empty();
    // The global object and what it holds may refer to each other; the heap
    // releases them when it goes.
    QLVInterpretObject* plain = static_cast<QLVInterpretObject*>(object);
    plain->empty();
    heap.remove_reference(global);
  }
  return exit_code;
}
