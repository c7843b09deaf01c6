/*
 * Keeps a tree of weighted tasks and turns their counters into a fraction done and a
 * remaining-time estimate. Progress calls activate the task, store the value, then climb the
 * parent links to the root; when that root is a listener, it is notified and its cancel flag is
 * returned to the worker. Estimates run the other way, recursing from a task down through its
 * subtasks. The shared state, meaning the cancel flag and the innermost active task, sits in the
 * root, so tasks hold no copy that could go stale.
 */
#include "Foundation/ProgressTask.h"

#include <new>

#include "Foundation/Storage.h"
#include "Foundation/StrDescriptor.h"

// Invariants: every task in a subtask list has this task as parent and is
// owned by it; the first hidden_ entries of the list are the hidden ones
// (hidden_ <= number of entries); a listener's innermost task is null or a
// task of its tree.

// The subtask list: owns its tasks and can also close a gap.
class ProgressTaskList : public OwnedList<ProgressTask> {
 public:
  // Takes task out of the list; the caller owns it from then on.
  void remove(uint32_t i) {
    const uint32_t n = nb_elem();
    if (i >= n) return;
    for (uint32_t k = i + 1; k < n; ++k) data_[k] = data_[k + 1];
    --count_;
  }
};

namespace {

// Also the least total subtask time that estimate_from_subtasks extrapolates from; the fraction
// below applies only to tasks without subtasks.
constexpr double kMinimumElapsed = 1.0;    // seconds before a time estimate
constexpr double kMinimumFraction = 0.05;  // fraction done before a time estimate

}  // namespace

// ---- Construction ------------------------------------------------------------------

ProgressTask::ProgressTask(bool flag) : flag_(flag) {
  start_.now();
}

ProgressTask::ProgressTask(EProgressTaskHints hints) : hints_(hints) {
  start_.now();
}

// The subtask list owns the subtasks.
ProgressTask::~ProgressTask() = default;

void ProgressTask::nullify() {
  parent_ = nullptr;
  // The list and its tasks now belong to whoever took them over.
  static_cast<void>(subtasks_.release());
  // With the list gone the total is 0, so a hidden count left above 0 would make the unsigned
  // subtraction in get_subtask_count wrap around.
  hidden_ = 0;
}

void ProgressTask::reset(bool hide_subtasks) {
  current_ = 0;
  state_ = STATE_IDLE;
  start_.now();
  const uint32_t n = subtask_total();
  for (uint32_t i = 0; i < n; ++i) {
    ProgressTask* task = subtask_at(i);
    if (hide_subtasks) {
      // Completing first lets a timed subtask record its duration; weight 0 then keeps it out of
      // the parent's weighted mean.
      task->complete_tree();
      task->weight_ = 0;
    } else {
      task->reset(false);
    }
  }
  // Without hide_subtasks the count stays as it was: subtasks hidden earlier are reset to idle but
  // remain hidden.
  if (hide_subtasks) hidden_ = n;
}

// ---- Tree --------------------------------------------------------------------------

uint32_t ProgressTask::subtask_total() const {
  return subtasks_ ? subtasks_->nb_elem() : 0;
}

ProgressTask* ProgressTask::subtask_at(uint32_t index) const {
  return index < subtask_total() ? (*subtasks_)[index] : nullptr;
}

ProgressTask* ProgressTask::create_subtask(uint32_t maximum, double weight,
                                           EProgressTaskHints hints, bool flag) {
  if (!subtasks_) {
    subtasks_ = f_make<ProgressTaskList>();
    if (!subtasks_) return nullptr;
  }
  FOwned<ProgressTask> made = f_make<ProgressTask>(hints);
  if (!made) return nullptr;
  made->flag_ = flag;
  made->maximum_ = maximum;
  made->weight_ = weight;
  made->parent_ = this;
  ProgressTask* task = subtasks_->adopt(std::move(made));
  if (!task) {  // the list could not grow
    subtasks_->reset_ok();
    return nullptr;
  }
  // Sent once the subtask is linked in, so a listener that walks the tree from here already finds
  // it.
  notify_maximum_changed();
  return task;
}

void ProgressTask::delete_subtask(ProgressTask* task) {
  const uint32_t n = subtask_total();
  for (uint32_t i = 0; i < n; ++i) {
    if (subtask_at(i) != task) continue;
    // The listener must not keep pointing into the deleted subtree.
    ProgressListener* listener = find_listener();
    if (listener) {
      // Climbs from the innermost task to see whether the doomed task is it or one of its
      // ancestors. This has to happen before f_destroy, because the climb reads the parent links
      // of tasks inside that subtree.
      for (ProgressTask* t = listener->innermost_; t; t = t->parent_) {
        if (t == task) {
          listener->innermost_ = nullptr;
          break;
        }
      }
    }
    subtasks_->remove(i);
    // Keeps hidden_ equal to the length of the hidden prefix: with 2 hidden, deleting index 0
    // leaves 1, while deleting index 2 leaves 2.
    if (i < hidden_) --hidden_;
    f_destroy(task);
    break;
  }
  notify_maximum_changed();
}

uint32_t ProgressTask::get_subtask_count() const {
  return subtask_total() - hidden_;
}

ProgressTask* ProgressTask::get_subtask(uint32_t i) const {
  if (i >= get_subtask_count()) return nullptr;
  // With 5 subtasks of which 2 are hidden, i = 0 gives index 2, and i = 3 has already been
  // answered with null.
  return subtask_at(hidden_ + i);
}

// Adds up direct subtasks only, so in a deeper tree the weights must be computed from the bottom
// up.
void ProgressTask::compute_weight() {
  double sum = 0;
  const uint32_t n = subtask_total();
  for (uint32_t i = 0; i < n; ++i) sum += subtask_at(i)->weight_;
  weight_ = sum;
  notify_maximum_changed();
}

// ---- Progress ----------------------------------------------------------------------

ProgressListener* ProgressTask::find_listener() const {
  const ProgressTask* root = this;
  while (root->parent_) root = root->parent_;
  return dynamic_cast<ProgressListener*>(const_cast<ProgressTask*>(root));
}

void ProgressTask::notify_current_changed() {
  if (ProgressListener* listener = find_listener()) listener->current_value_changed(this);
}

void ProgressTask::notify_maximum_changed() {
  if (ProgressListener* listener = find_listener()) listener->maximum_value_changed(this);
}

void ProgressTask::set_maximum_progress(uint32_t maximum) {
  if (maximum == maximum_) return;
  maximum_ = maximum;
  notify_maximum_changed();
}

void ProgressTask::set_weight(double weight) {
  weight_ = weight;
  notify_maximum_changed();
}

bool ProgressTask::set_current_progress(uint32_t value) {
  ensure_is_active(find_listener());
  current_ = value;
  // The cancel flag is read after this notification, so a listener that cancels from inside it
  // stops the worker with this same call.
  notify_current_changed();
  return get_canceled();
}

bool ProgressTask::increase_current_progress(uint32_t amount) {
  ensure_is_active(find_listener());
  // The test is written as a subtraction so that it cannot overflow itself: at 4294967290, adding
  // 10 exceeds the 5 that are left and gives 4294967295.
  current_ = amount > UINT32_MAX - current_ ? UINT32_MAX : current_ + amount;
  notify_current_changed();
  return get_canceled();
}

void ProgressTask::get_current_and_maximum_progress(uint32_t& current, uint32_t& maximum) const {
  current = current_;
  maximum = maximum_;
}

void ProgressTask::complete_tree() {
  // The state test keeps the first recorded duration when a task is completed twice. A task that
  // was never activated counts from its construction, its last reset or a start date set by the
  // caller.
  if (timed() && state_ != STATE_COMPLETE) duration_ = seconds_since_start();
  state_ = STATE_COMPLETE;
  current_ = maximum_;
  const uint32_t n = subtask_total();
  for (uint32_t i = 0; i < n; ++i) subtask_at(i)->complete_tree();
}

bool ProgressTask::set_complete() {
  complete_tree();
  notify_current_changed();
  return get_canceled();
}

bool ProgressTask::get_canceled() const {
  const ProgressListener* listener = find_listener();
  return listener && listener->canceled_;
}

void ProgressTask::cancel() {
  if (ProgressListener* listener = find_listener()) listener->canceled_ = true;
}

void ProgressTask::report_message(const ProgressMessage& message) {
  if (ProgressListener* listener = find_listener()) listener->message_reported(this, message);
}

void ProgressTask::report_message(EMessageType type, const String& text) {
  if (ProgressListener* listener = find_listener()) listener->message_reported(this, type, text);
}

void ProgressTask::report_message(EMessageType type, int value) {
  if (ProgressListener* listener = find_listener()) listener->message_reported(this, type, value);
}

void ProgressTask::report_message(EMessageType type, const StrDescriptor& text) {
  String converted;
  text.store_to(converted);
  report_message(type, converted);
}

void ProgressTask::ensure_is_active(ProgressListener* listener) {
  if (state_ != STATE_IDLE) return;
  // Only the state of the direct parent changes. As it is no longer idle, its own later activation
  // returns early, so it neither restarts its clock nor becomes innermost.
  if (parent_) parent_->state_ = STATE_RUNNING;
  state_ = STATE_RUNNING;
  if (listener && (hints_ & PROGRESS_HINT_NOT_INNERMOST) == 0) listener->innermost_ = this;
  if (timed()) start_.now();
}

// ---- Estimates ---------------------------------------------------------------------

double ProgressTask::seconds_since_start() const {
  SystemDate now;
  now.now();
  return now.difference_in_sec_as_double(start_);
}

double ProgressTask::get_estimated_progress() {
  const uint32_t n = subtask_total();
  if (n == 0) {
    if (state_ == STATE_COMPLETE) return 1;
    if (state_ == STATE_RUNNING && maximum_ != 0) {
      const double p = static_cast<double>(current_) / maximum_;
      return p < 1 ? p : 1;
    }
    return 0;
  }
  // Subtasks of weight 1 and 3 that are 1 and 0.5 done give 2.5 / 4 = 0.625; with a maximum of 200
  // the current value becomes 125. No notification is sent for that change.
  double sum = 0;
  double weights = 0;
  for (uint32_t i = 0; i < n; ++i) {
    ProgressTask* task = subtask_at(i);
    sum += task->weight_ * task->get_estimated_progress();
    weights += task->weight_;
  }
  const double p = weights != 0 ? sum / weights : 0;
  current_ = static_cast<uint32_t>(maximum_ * p);
  return p;
}

double ProgressTask::get_estimated_progress_and_duration(double& remaining) {
  switch (state_) {
    case STATE_COMPLETE:
      remaining = 0;
      return 1;
    case STATE_IDLE:
      remaining = -1;
      return 0;
    case STATE_RUNNING:
      break;
    default:
      return 0;
  }
  if (subtask_total() != 0) return estimate_from_subtasks(remaining);
  double p = maximum_ != 0 ? static_cast<double>(current_) / maximum_ : 0;
  if (p > 1) p = 1;
  const double elapsed = seconds_since_start();
  // The minimum fraction also rules out a division by zero below. At 0.25 done after 30 seconds,
  // the estimate is 0.75 * 30 / 0.25 = 90 seconds.
  if (!timed() || elapsed < kMinimumElapsed || p < kMinimumFraction) {
    remaining = -1;
  } else {
    remaining = (1 - p) * elapsed / p;
  }
  return p;
}

// Example: a timed subtask of weight 2 completed in 10 s, a timed one of weight 1 is half done
// after 4 s and expects 4 more, an idle one has weight 3. Then time is 14, timed_done 2.5, unknown
// 3 and known 4, so remaining is 14 * 3 / 2.5 + 4 = 20.8 s.
double ProgressTask::estimate_from_subtasks(double& remaining) {
  // Weights: done (finished share), left (unfinished share), unknown (share
  // without a time estimate), total; time and timed_done: seconds spent on,
  // and share finished by, the subtasks that count in the time statistics;
  // known: seconds still needed by subtasks that estimated it themselves.
  double done = 0, left = 0, unknown = 0, total = 0;
  double time = 0, timed_done = 0, known = 0;
  const uint32_t n = get_subtask_count();
  for (uint32_t i = 0; i < n; ++i) {
    ProgressTask* task = get_subtask(i);
    const double w = task->weight_;
    total += w;
    if (task->state_ == STATE_IDLE) {
      left += w;
      unknown += w;
    } else if (task->state_ == STATE_RUNNING) {
      double r = -1;
      const double p = task->get_estimated_progress_and_duration(r);
      if (task->in_time_statistics()) {
        timed_done += w * p;
        time += task->seconds_since_start();
      }
      done += w * p;
      // A subtask with its own estimate adds seconds directly; otherwise its unfinished share
      // joins unknown and is priced at the average rate of the timed subtasks.
      if (r >= 0) {
        known += r;
      } else {
        unknown += w * (1 - p);
      }
      left += w * (1 - p);
    } else if (task->state_ == STATE_COMPLETE) {
      if (task->in_time_statistics()) {
        time += task->duration_;
        timed_done += w;
      }
      done += w;
    }
  }
  const double p = total != 0 ? done / total : 0;
  current_ = static_cast<uint32_t>(maximum_ * p);
  // A share of 0 gives no rate to extrapolate from: the time is unknown.
  if (time >= kMinimumElapsed && timed_done > 0) {
    remaining = time * unknown / timed_done + known;
  } else if (!timed() || done <= 0) {
    remaining = -1;
  } else {
    // Fallback on this task's own clock: share 2 done in 30 s with 6 left gives 90 s.
    remaining = left * seconds_since_start() / done;
  }
  return p;
}

// ---- Listener ----------------------------------------------------------------------

ProgressListener::ProgressListener(EProgressTaskHints hints, void* /*mutex*/)
    : ProgressTask(hints) {}

ProgressListener::~ProgressListener() = default;

void ProgressListener::reset(bool hide_subtasks) {
  canceled_ = false;
  innermost_ = nullptr;
  // The qualified name bypasses virtual dispatch, which would call this override again without
  // end.
  ProgressTask::reset(hide_subtasks);
}

void ProgressListener::message_reported(ProgressTask*, const ProgressMessage&) {}
void ProgressListener::message_reported(ProgressTask*, EMessageType, const String&) {}
void ProgressListener::message_reported(ProgressTask*, EMessageType, int) {}
void ProgressListener::current_value_changed(ProgressTask*) {}
void ProgressListener::maximum_value_changed(ProgressTask*) {}

double ProgressListener::get_innermost_estimated_progress() {
  // Completion does not clear the innermost task, so a finished one without subtasks still answers
  // 1 until another task is activated, it is deleted or the listener is reset.
  return innermost_ ? innermost_->get_estimated_progress() : 0;
}
