// The script interpreter on a loop of 10^7 iterations; reports instructions
// per second. Run from an optimised build:
//   build/default/benchmarks/ScriptBench
#include <benchmark/benchmark.h>

#include "TavoFormat/QLVInterpretHeap.h"
#include "TavoFormat/QLVInterpretObject.h"
#include "TavoFormat/QLVInterpretScopeChain.h"
#include "TavoFormat/QLVInterpretText.h"
#include "TavoFormat/QLVJavaScript.h"
#include "TavoFormat/ScriptInterpreter.h"

namespace {

// Parses the script once, then runs it on a fresh heap, global object and scope chain per
// iteration. Control goes through prologue, loop and epilogue in that order: the prologue supplies
// the context, the loop executes in it and the epilogue hands out the result. Parsing stays
// outside the timed loop.
void BM_ScriptLoop(benchmark::State& state) {
  const char source[] = "s = 0; for (i = 0; i < 10000000; i++) s = s + i; s";
  QLVJavaScript engine;
  QLVInterpretText text;
  ParseError error;
  if (!engine.parse_text(StrDescriptor(source, sizeof source - 1), text, error, nullptr)) {
    state.SkipWithError("does not compile");
    return;
  }
  // The largest possible budget, so that ten million rounds do not exhaust it.
  engine.set_instruction_budget(UINT64_MAX);
  uint64_t instructions = 0;
  for (auto _ : state) {
    QLVInterpretHeap heap;
    QLVInterpretRef global;
    QLVInterpretScopeChain chain;
    chain.set_heap(&heap);
    SInterpretationContext* context = nullptr;
    if (engine.prepare_global_scope(heap, global, nullptr) != 0 ||
        chain.push_object(global, true) != 0 ||
        engine.execution_prologue(context, text, chain, heap, QLVInterpretRef(), nullptr) != 0) {
      state.SkipWithError("prologue failed");
      return;
    }
    bool finished = false;
    engine.execution_loop(*context, finished, nullptr, nullptr);
    // Read before the epilogue, which takes the context over.
    instructions += context->executed;
    QLVInterpretRef result;
    engine.execution_epilogue(context, false, &result);
    benchmark::DoNotOptimize(result);
    heap.remove_reference(result);
    chain.empty();
    // The global object is looked up through its reference, so it must be emptied before that
    // reference is given back.
    static_cast<QLVInterpretObject*>(heap.get_object(global)->object)->empty();
    heap.remove_reference(global);
  }
  state.counters["instructions/s"] =
      benchmark::Counter(static_cast<double>(instructions), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScriptLoop)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
