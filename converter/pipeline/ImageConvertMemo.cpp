// The memo of converted images: entries in the order they came, found by a
// hash of the input first; a queue of entries for the workers.
#include "converter/pipeline/ImageConvertMemo.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

#include "Foundation/Memory.h"

namespace {

constexpr unsigned kMaxConvertWorkers = 4;

// kAbandoned: its conversion threw; whoever waited converts on its own.
enum class ConvertState { kQueued, kRunning, kDone, kAbandoned };

struct ConvertEntry {
  size_t hash = 0;
  std::vector<uint8_t> input;
  ImageConvertSettings settings;
  ConvertState state = ConvertState::kQueued;
  ImageConvertResult result;
  uint64_t bytes = 0;  // what it holds: input and result
};

using EntryPtr = std::shared_ptr<ConvertEntry>;

struct ConvertMemo {
  std::mutex lock;
  std::condition_variable done;  // an entry became kDone
  std::list<EntryPtr> entries;   // guarded by lock
  std::deque<EntryPtr> queue;    // guarded by lock
  std::vector<std::thread> workers;
  unsigned idle_workers = 0;  // guarded by lock: workers that ran out of work
  uint64_t bytes = 0;         // guarded by lock
};

// Never destroyed: a worker may still run while the process exits.
ConvertMemo& convert_memo() {
  static ConvertMemo* m = new ConvertMemo;
  return *m;
}

size_t hash_input(const std::vector<uint8_t>& input) {
  return std::hash<std::string_view>{}(
      std::string_view(reinterpret_cast<const char*>(input.data()), input.size()));
}

// The entry for input and settings; lock held.
EntryPtr find_entry(ConvertMemo& m, size_t hash, const std::vector<uint8_t>& input,
                    const ImageConvertSettings& settings) {
  for (const EntryPtr& e : m.entries)
    if (e->hash == hash && e->settings == settings && e->input == input) return e;
  return nullptr;
}

// Forgets the oldest finished entries while the memo is past its size; lock
// held.
void trim(ConvertMemo& m) {
  for (auto it = m.entries.begin(); m.bytes > kImageConvertMemoBytes && it != m.entries.end();) {
    if ((*it)->state != ConvertState::kDone) {
      ++it;
      continue;
    }
    m.bytes -= (*it)->bytes;
    it = m.entries.erase(it);
  }
}

// Converts the entry (state kRunning, owned by this thread) and publishes
// the result.
void run_entry(ConvertMemo& m, const EntryPtr& e) {
  ImageConvertResult result;
  try {
    f_convert_image_now(e->input, e->settings, result);
  } catch (...) {
    std::lock_guard<std::mutex> guard(m.lock);
    e->state = ConvertState::kAbandoned;
    m.bytes -= e->bytes;
    m.entries.remove(e);
    m.done.notify_all();
    throw;
  }
  std::lock_guard<std::mutex> guard(m.lock);
  e->result = std::move(result);
  e->state = ConvertState::kDone;
  const uint64_t added = e->result.bytes.size();
  e->bytes += added;
  m.bytes += added;
  trim(m);
  m.done.notify_all();
}

void work(ConvertMemo& m) {
  // Decoded images are this thread's largest blocks.
  f_advise_thread_heap();
  for (;;) {
    EntryPtr e;
    {
      std::lock_guard<std::mutex> guard(m.lock);
      while (!m.queue.empty() && m.queue.front()->state != ConvertState::kQueued)
        m.queue.pop_front();
      if (m.queue.empty()) {
        ++m.idle_workers;
        return;
      }
      e = m.queue.front();
      m.queue.pop_front();
      e->state = ConvertState::kRunning;
    }
    try {
      run_entry(m, e);
    } catch (...) {
      // Left to the caller that asks for it, which converts it again.
    }
  }
}

}  // namespace

void f_convert_image_memo(const std::vector<uint8_t>& input, const ImageConvertSettings& settings,
                          ImageConvertResult& result) {
  ConvertMemo& m = convert_memo();
  const size_t hash = hash_input(input);
  EntryPtr e;
  {
    std::unique_lock<std::mutex> hold(m.lock);
    e = find_entry(m, hash, input, settings);
    if (e && e->state == ConvertState::kRunning)
      m.done.wait(hold, [&] { return e->state != ConvertState::kRunning; });
    if (e && e->state == ConvertState::kDone) {
      result = e->result;
      return;
    }
    if (e && e->state == ConvertState::kAbandoned) {
      hold.unlock();
      f_convert_image_now(input, settings, result);
      return;
    }
    if (!e) {
      // Registered before converting, so that a second caller with the
      // same image waits for this one instead of converting it again.
      e = std::make_shared<ConvertEntry>();
      e->hash = hash;
      e->input = input;
      e->settings = settings;
      e->bytes = input.size();
      m.bytes += e->bytes;
      m.entries.push_back(e);
    }
    e->state = ConvertState::kRunning;
  }
  run_entry(m, e);
  std::lock_guard<std::mutex> guard(m.lock);
  result = e->result;
}

void f_queue_image_conversion(std::vector<uint8_t> input, const ImageConvertSettings& settings) {
  ConvertMemo& m = convert_memo();
  const size_t hash = hash_input(input);
  std::lock_guard<std::mutex> guard(m.lock);
  if (m.bytes + input.size() > kImageConvertMemoBytes / 2) return;
  if (find_entry(m, hash, input, settings)) return;
  auto e = std::make_shared<ConvertEntry>();
  e->hash = hash;
  e->bytes = input.size();
  e->input = std::move(input);
  e->settings = settings;
  m.bytes += e->bytes;
  m.entries.push_back(e);
  m.queue.push_back(e);
  // A worker that ran out of work has ended; one more is started in its
  // place. Workers busy converting take nothing new, so a worker is
  // started for each queued image up to the most there may be.
  const unsigned most =
      std::min(kMaxConvertWorkers, std::max(1u, std::thread::hardware_concurrency()));
  const size_t working = m.workers.size() - m.idle_workers;
  if (working >= most) return;
  try {
    m.workers.emplace_back(work, std::ref(m));
  } catch (const std::system_error&) {
    // No thread: the image stays queued, and the caller that asks for it
    // converts it.
  }
}

void f_finish_image_conversions() {
  ConvertMemo& m = convert_memo();
  std::vector<std::thread> workers;
  {
    std::lock_guard<std::mutex> guard(m.lock);
    m.queue.clear();
    workers.swap(m.workers);
    m.idle_workers = 0;
  }
  for (std::thread& t : workers) t.join();
  std::lock_guard<std::mutex> guard(m.lock);
  // Entries still running belong to callers that will finish them.
  for (auto it = m.entries.begin(); it != m.entries.end();) {
    if ((*it)->state == ConvertState::kRunning) {
      ++it;
      continue;
    }
    m.bytes -= (*it)->bytes;
    it = m.entries.erase(it);
  }
}
