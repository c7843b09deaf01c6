// Runs ahead of the JPEG fit: entries found by their exact pair, each
// published under the lock, the next pair of a run registered in the same
// step, so that a caller asking for it waits instead of encoding it twice.
#include "converter/pipeline/JpegFitAhead.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <system_error>

#include "Foundation/Memory.h"

using platform::Image;

namespace {

// Threads in use across the process, shared by the JPEG fits and the JPEG clean-ups. A successful
// take must be matched by exactly one return, or the count drifts.
std::atomic<unsigned> g_spare_threads_used{0};

unsigned spare_thread_count() {
  // hardware_concurrency may report 0; that, like a single core, leaves no spare thread, and
  // callers then do the work themselves.
  const unsigned cores = std::thread::hardware_concurrency();
  return std::min(kMaxFitAheadThreads, cores / 2);
}

}  // namespace

FitStep f_next_fit_step(uint32_t limit, const ImageQualities& q, const FitStep& at, uint64_t size) {
  const double m = limit;
  FitStep next = at;
  if (at.quality > q.lowest) {
    // Quality is lowered in proportion to the overshoot: twice the limit at quality 80 aims at 40
    // x kFitAimShare, then is clamped. A result that came out too small raises it again, up to the
    // starting quality.
    const double aimed = kFitAimShare * m / static_cast<double>(size) * at.quality;
    next.quality = static_cast<uint32_t>(std::clamp(aimed, double(q.lowest), double(q.starting)));
  } else {
    // Only at the lowest quality does the scale move. The root is taken because bytes grow roughly
    // with the area: four times the limit halves the scale, before kFitAimShare is counted in.
    next.scale = std::min(1.0, std::sqrt(kFitAimShare * m / static_cast<double>(size)) * at.scale);
  }
  return next;
}

bool f_fit_accepts(uint32_t limit, const ImageQualities& q, const FitStep& at, uint64_t size) {
  const auto small = static_cast<uint64_t>(kFitSmallShare * double(limit));
  // A result far below the limit is refused only when both scale and quality were reduced, since a
  // better image would then still fit.
  return size <= limit && !(size < small && at.scale < 1.0 && at.quality < q.starting);
}

bool f_take_spare_thread() {
  const unsigned most = spare_thread_count();
  unsigned used = g_spare_threads_used.load();
  // A failed exchange reloads used, so the bound is tested afresh and the count cannot pass most.
  // It never waits for a thread to come free.
  while (used < most)
    if (g_spare_threads_used.compare_exchange_weak(used, used + 1)) return true;
  return false;
}

void f_return_spare_thread() {
  g_spare_threads_used.fetch_sub(1);
}

JpegFitAhead::JpegFitAhead(const Image& image, uint32_t limit, const ImageQualities& qualities,
                           bool may_scale, const platform::ImageColor* onto,
                           std::shared_ptr<const platform::DecodeRows> rows)
    : image_(image),
      rows_(std::move(rows)),
      onto_set_(onto != nullptr),
      onto_(onto ? *onto : platform::ImageColor{}),
      limit_(limit),
      qualities_(qualities),
      may_scale_(may_scale) {}

const Image& JpegFitAhead::scaled_source() const {
  if (!onto_set_) return image_;
  // Several runs and the caller may arrive together; one makes the copy while the others wait for
  // it.
  std::call_once(stripped_once_, [this] {
    image_.AlphaStrippedCopy(onto_, stripped_);
    stripped_.SetTransIndex(stripped_.GetNearestIndex(onto_));
  });
  return stripped_;
}

JpegFitAhead::~JpegFitAhead() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    stopping_ = true;
  }
  // Joined without the lock, because a run needs it to publish its last result before it sees
  // stopping_; holding it here would deadlock.
  for (std::thread& t : runs_) t.join();
}

bool JpegFitAhead::encode_now(const FitStep& at, std::vector<uint8_t>& out) const {
  if (rows_) {
    platform::ShownRows shape;
    if (at.scale >= 1.0 && rows_->wait_shown(shape))
      return platform::f_encode_shown_jpeg(*rows_, shape, at.quality, onto_set_ ? &onto_ : nullptr,
                                           out);
    (void)rows_->wait_end();  // image_ is whole from here
  }
  if (at.scale >= 1.0)
    return onto_set_ ? image_.EncodeJpegOnto(out, at.quality, onto_)
                     : image_.EncodeJpeg(out, at.quality);
  out.clear();
  if (!may_scale_) return false;
  // Sides are cut to whole pixels but never to 0: 0.5 x 1001 gives 500, and 0.3 x 2 gives 1.
  const auto side = [&](uint32_t length) {
    const auto v = static_cast<uint32_t>(at.scale * length);
    return v == 0 ? 1u : v;
  };
  const Image& source = scaled_source();
  Image copy;
  if (!source.ResampledCopy(side(source.GetWidth()), side(source.GetHeight()), 0, copy))
    return false;
  return copy.EncodeJpeg(out, at.quality);
}

// Called with lock_ held. Entries sit behind unique_ptr, so the pointer stays good while encoded_
// grows. Scales are compared exactly, which works because the same step from the same numbers
// gives the same double.
JpegFitAhead::Encoded* JpegFitAhead::find(const FitStep& at) {
  for (const auto& e : encoded_)
    if (e->at.quality == at.quality && e->at.scale == at.scale) return e.get();
  return nullptr;
}

void JpegFitAhead::run_from(const FitStep& from, uint32_t steps) {
  // The thread is claimed before the pair is registered, so a pair is not announced when nobody
  // could encode it.
  if (steps == 0 || !f_take_spare_thread()) return;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (find(from)) {
      f_return_spare_thread();
      return;
    }
    auto e = std::make_unique<Encoded>();
    e->at = from;
    encoded_.push_back(std::move(e));
  }
  try {
    runs_.emplace_back(&JpegFitAhead::run, this, from, steps);
  } catch (const std::system_error&) {
    std::lock_guard<std::mutex> guard(lock_);
    // Nobody encodes the registered pair: the caller does when it asks.
    encoded_.pop_back();
    f_return_spare_thread();
  }
}

void JpegFitAhead::run(FitStep at, uint32_t steps) {
  f_advise_thread_heap();
  for (;;) {
    std::vector<uint8_t> bytes;
    bool ok = false;
    try {
      ok = encode_now(at, bytes);
    } catch (...) {
      ok = false;
      bytes.clear();
    }
    std::lock_guard<std::mutex> guard(lock_);
    Encoded* e = find(at);
    e->ok = ok;
    e->bytes = std::move(bytes);
    e->done = true;
    done_.notify_all();
    // The first pair counts as a step: with steps 2 the run encodes from and at most one pair
    // after it.
    --steps;
    const uint64_t n = e->bytes.size();
    if (!ok || stopping_ || steps == 0 || f_fit_accepts(limit_, qualities_, at, n)) break;
    const FitStep next = f_next_fit_step(limit_, qualities_, at, n);
    if (find(next)) break;  // reached by another run or the caller
    auto added = std::make_unique<Encoded>();
    added->at = next;
    encoded_.push_back(std::move(added));
    at = next;
  }
  f_return_spare_thread();
}

bool JpegFitAhead::encode(const FitStep& at, std::vector<uint8_t>& out) {
  {
    std::unique_lock<std::mutex> hold(lock_);
    Encoded* e = find(at);
    if (e) {
      done_.wait(hold, [&] { return e->done; });
      // Copied rather than moved, since the entry stays for later requests of the same pair; a
      // failed encode is remembered in the same way.
      out = e->bytes;
      return e->ok;
    }
  }
  const bool ok = encode_now(at, out);
  std::lock_guard<std::mutex> guard(lock_);
  // Looked up again because a run may have registered the pair while this thread encoded without
  // the lock; that run then fills its own entry.
  if (!find(at)) {
    auto e = std::make_unique<Encoded>();
    e->at = at;
    e->done = true;
    e->ok = ok;
    e->bytes = out;
    encoded_.push_back(std::move(e));
  }
  return ok;
}
