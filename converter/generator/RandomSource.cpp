// The converter's random engine and the random identifiers made from it.
#include "converter/generator/RandomSource.h"

#include <mutex>
#include <random>
#include <string>

#include "converter/generator/EntryFunctions.h"

namespace {

struct Engine {
  std::mutex mutex;
  std::mt19937 engine;  // guarded by mutex
  Engine() {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device()};
    engine.seed(seed);
  }
};

Engine& engine() {
  static Engine instance;
  return instance;
}

}  // namespace

uint32_t f_random_u32() {
  Engine& e = engine();
  std::lock_guard<std::mutex> guard(e.mutex);
  return static_cast<uint32_t>(e.engine());
}

uint32_t f_random_below(uint32_t bound) {
  if (bound == 0) return 0;
  Engine& e = engine();
  std::lock_guard<std::mutex> guard(e.mutex);
  return std::uniform_int_distribution<uint32_t>(0, bound - 1)(e.engine);
}

bool f_make_random_id(String& out, int32_t code_page, uint32_t length) {
  static const char kChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  std::string text;
  text.reserve(length);
  for (uint32_t i = 0; i < length; ++i) text.push_back(kChars[f_random_below(62)]);
  String drawn;
  drawn.copy(text.data(), static_cast<uint32_t>(text.size()), String::ENC_UTF8);
  if (code_page != String::ENC_UTF8) drawn.convert(code_page);
  drawn.select_all();
  // The out string changes only when the identifier came out whole.
  if (!drawn.is_ok() || drawn.get_length() != length) return false;
  out = drawn;
  out.select_all();
  return true;
}
