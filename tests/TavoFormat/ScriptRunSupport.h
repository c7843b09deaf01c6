// Runs book scripts for the interpreter tests: a fresh heap and global
// object per run (Math, eval, String, Date, Object, the global number
// functions, and a declared "undefined"), the result as the line
// `bookdump js` prints: "value TEXT" or "error CODE FUNCTION LINE MEMBER".
#pragma once

#include <functional>
#include <string>

#include "TavoFormat/QLVInterpretHeap.h"
#include "TavoFormat/QLVInterpretObject.h"
#include "TavoFormat/QLVInterpretScopeChain.h"
#include "TavoFormat/QLVInterpretText.h"
#include "TavoFormat/QLVJavaScript.h"
#include "TavoFormat/ScriptableObject.h"

namespace scripttest {

inline StrDescriptor d(const std::string& s) {
  return StrDescriptor(s.data(), static_cast<uint32_t>(s.size()));
}

// A page's Response object: Write appends its argument to out.
class FakeResponse : public ScriptableObject {
 public:
  int32_t find_member(const SUnifiedIdentifier& name, QLVIObject& member, bool) const override {
    if (member.is_member() || name.code != JSW_WRITE) return 4;
    member = QLVIObject(const_cast<FakeResponse*>(this), QLVIObject::kSelf, JSW_WRITE, 0);
    return 0;
  }
  int32_t execute_method(const QLVIObject&, uint32_t count, QLVInterpretStack& stack,
                         QLVInterpretRef&) override {
    if (count != 1) return 13;
    StrDescriptor text;
    const int32_t r = stack.get_heap()->string_from(stack.from_top(0), text, false);
    out += text.cpp_str();
    return r;
  }
  std::string out;
};

inline bool always_pause(void*) {
  return true;
}

struct ScriptRunner {
  QLVJavaScript engine;
  uint64_t budget = QLVJavaScript::kDefaultInstructionBudget;
  uint32_t depth = QLVJavaScript::kDefaultMaxCallDepth;
  // Runs of the last run (instructions executed when paused each time).
  uint64_t slices = 0;

  // Adds the names a reader's global object answers besides the built-ins.
  static void add_globals(QLVJavaScript& engine, QLVInterpretHeap& heap, ScriptableObject* global) {
    for (uint32_t word = JSW_EVAL + 1; word <= JSW_EVAL + 4; ++word) {
      QLVInterpretRef handle;
      void* slot = nullptr;
      if (heap.create_value(REF_OBJECT, handle, slot) != 0) return;
      *static_cast<QLVIObject*>(slot) = engine.get_math().handle(word);
      StrDescriptor name;
      EXPECT_TRUE(f_js_word_descriptor(word, name));
      EXPECT_EQ(QLVJavaScript::put_value(heap, global, name, handle), 0);
      heap.remove_reference(handle);
    }
    EXPECT_TRUE(static_cast<QLVInterpretObject*>(global)->add_variable(d("undefined"), false));
  }

  // Adds a host's names to a run's global object.
  using GlobalsHook = std::function<void(QLVInterpretHeap&, QLVInterpretObject*)>;

  std::string run(const std::string& source, bool pause = false) {
    QLVInterpretHeap heap;
    return run_in(heap, source, pause, nullptr);
  }

  // The same in a heap of the caller's, with the names of globals besides
  // the built-ins; everything the run made is released from the heap.
  std::string run_in(QLVInterpretHeap& heap, const std::string& source, bool pause,
                     const GlobalsHook& globals) {
    // A counted text: function objects left in the caller's heap keep it.
    struct Held {
      QLVInterpretText* text = QLVInterpretText::create();
      Held() {
        if (text) text->add_ref();
      }
      ~Held() {
        if (text) text->release();
      }
    } held;
    if (!held.text) return "no memory";
    QLVInterpretText& text = *held.text;
    ParseError error;
    if (!engine.parse_text(d(source), text, error, nullptr))
      return "parse error " + std::to_string(error.code);
    engine.set_instruction_budget(budget);
    engine.set_max_call_depth(depth);
    std::string out;
    {
      QLVInterpretRef global;
      if (engine.prepare_global_scope(heap, global, nullptr) != 0) return "no memory";
      auto* object = static_cast<QLVInterpretObject*>(heap.get_object(global)->object);
      add_globals(engine, heap, object);
      if (globals) globals(heap, object);
      QLVInterpretScopeChain chain;
      chain.set_heap(&heap);
      EXPECT_EQ(chain.push_object(global, true), 0);
      SInterpretationContext* context = nullptr;
      QLVInterpretRef result;
      RuntimeErrorMsg message;
      message.code =
          engine.execution_prologue(context, text, chain, heap, QLVInterpretRef(), nullptr);
      slices = 0;
      if (message.code == 0) {
        bool finished = false;
        while (!finished) {
          engine.execution_loop(*context, finished, pause ? always_pause : nullptr, nullptr);
          ++slices;
        }
        message = engine.execution_epilogue(context, false, &result);
      }
      if (message.code != 0) {
        out = "error " + std::to_string(message.code) + " " +
              (message.function_name.is_empty() ? std::string(kGlobalText)
                                                : message.function_name.cpp_str()) +
              " " + std::to_string(message.line) + " " + message.member_name.cpp_str();
      } else {
        StrDescriptor value;
        out = heap.string_from(result, value, false) == 0 ? "value " + value.cpp_str() : "?";
      }
      heap.remove_reference(result);
      chain.empty();
      object->empty();
      heap.remove_reference(global);
    }
    return out;
  }
};

}  // namespace scripttest
