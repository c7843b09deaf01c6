// Progress reporting of long operations through a tree of tasks.
//
// Each ProgressTask has a current and a maximum value, a weight and a state
// (idle, running, complete), and may be split into weighted subtasks. The
// root of a tree is a ProgressListener: every change and message of any
// task goes to it, it holds the cancel flag that workers poll, and it knows
// the innermost active task. The listener here reacts to nothing; a program
// that shows progress derives from it and overrides the five notifications.
//
// Ownership: a task owns its subtasks (deleted with it); the caller owns
// the root. Pointers handed out (create_subtask, get_subtask, get_parent)
// stay valid until that task is deleted.
//
// Roots: notifications, the cancel flag and the innermost task live in the
// root, which should be a ProgressListener. In a tree whose root is a plain
// task, notifications go nowhere and get_canceled answers false.
//
// Failure: create_subtask returns null when memory runs out (the tree is
// unchanged); nothing else fails.
//
// Thread safety: none; the tree is not locked and is used by one thread at
// a time (the mutex given to the listener is not used).
#pragma once

#include <cstdint>
#include <memory>

#include "Foundation/Memory.h"
#include "SystemUnix/SystemDate.h"
#include "Unicode/String.h"

class ProgressListener;
class ProgressTaskList;
class StrDescriptor;

// Hints of a task (bit set).
enum EProgressTaskHints : uint32_t {
  PROGRESS_HINT_NONE = 0,
  // Records its start when it becomes active and its duration when
  // completed; remaining-time estimates use them.
  PROGRESS_HINT_TIMED = 1,
  // Never becomes the listener's innermost active task.
  PROGRESS_HINT_NOT_INNERMOST = 2,
  // A timed subtask left out of its parent's time statistics.
  PROGRESS_HINT_NO_TIME_STATISTICS = 4,
};

inline EProgressTaskHints operator|(EProgressTaskHints a, EProgressTaskHints b) {
  return static_cast<EProgressTaskHints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}

// A message that a task passes on to its listener. The tree does not look
// at it.
struct ProgressMessage {
  int32_t type = 0;  // a ProgressTask::EMessageType
  int32_t value = 0;
  String text;
};

class ProgressTask {
 public:
  enum EState : int32_t {
    STATE_IDLE = 0,
    STATE_RUNNING = 1,
    STATE_COMPLETE = 2,
  };

  enum EMessageType : int32_t {
    MESSAGE_INFORMATION = 0,
    MESSAGE_WARNING = 1,
    MESSAGE_ERROR = 2,
  };

  // Hints 0 and the flag byte as given.
  explicit ProgressTask(bool flag = false);
  // Hints as given, the flag byte clear.
  explicit ProgressTask(EProgressTaskHints hints);
  // Deletes every subtask (recursively) and the subtask list.
  virtual ~ProgressTask();
  ProgressTask(const ProgressTask&) = delete;
  ProgressTask& operator=(const ProgressTask&) = delete;

  // Current 0, idle, start date now; then, with hide_subtasks, every
  // existing subtask becomes complete with weight 0 and hidden; without,
  // every subtask is reset the same way (recursively, without hiding).
  virtual void reset(bool hide_subtasks);

  // Forgets parent and subtask list without deleting anything (the caller
  // has taken them over).
  void nullify();

  // ---- Tree ---------------------------------------------------------------------

  // Appends an idle subtask (current 0) with these values and notifies
  // maximum_value_changed (this). Null when memory runs out.
  [[nodiscard]] ProgressTask* create_subtask(uint32_t maximum, double weight,
                                             EProgressTaskHints hints, bool flag);
  // Deletes task when it is one of this task's subtasks and closes the gap;
  // then notifies maximum_value_changed (this) in any case. A listener whose
  // innermost task was in the deleted subtree forgets it.
  void delete_subtask(ProgressTask* task);
  // The subtasks after the hidden ones.
  uint32_t get_subtask_count() const;
  // The i-th subtask after the hidden ones; null when there is none.
  ProgressTask* get_subtask(uint32_t i) const;
  ProgressTask* get_parent() const { return parent_; }
  // The weight becomes the sum of the subtasks' weights (hidden ones
  // included); notifies maximum_value_changed (this).
  void compute_weight();

  // ---- Progress ---------------------------------------------------------------------

  // Stores a different maximum and notifies maximum_value_changed.
  void set_maximum_progress(uint32_t maximum);
  void set_weight(double weight);
  // Activate the task (ensure_is_active), set or add (saturating at the
  // largest value), notify current_value_changed; return the cancel flag.
  bool set_current_progress(uint32_t value);
  bool increase_current_progress(uint32_t amount);
  void get_current_and_maximum_progress(uint32_t& current, uint32_t& maximum) const;
  // Completes the task and its subtasks at every depth (current = maximum);
  // a timed task not yet complete records its duration. Notifies
  // current_value_changed (this); returns the cancel flag.
  bool set_complete();
  // The root's cancel flag; cancel sets it.
  bool get_canceled() const;
  void cancel();

  // Pass the message with this task to the root's message_reported; the
  // StrDescriptor form goes as a String (UTF-8).
  void report_message(const ProgressMessage& message);
  void report_message(EMessageType type, const String& text);
  void report_message(EMessageType type, int value);
  void report_message(EMessageType type, const StrDescriptor& text);

  // ---- Estimates --------------------------------------------------------------------

  // The fraction done, 0 to 1. With subtasks: their weighted mean (hidden
  // ones included; 0 when the weights add up to 0), and the current value
  // becomes maximum times it. Without: 1 when complete, current / maximum
  // when running, else 0.
  double get_estimated_progress();
  // The fraction done and, in remaining, the seconds still needed (-1 when
  // unknown), from the durations of timed subtasks (visible ones only).
  double get_estimated_progress_and_duration(double& remaining);
  // Activation: nothing unless idle; otherwise the parent and this task
  // become running, this task becomes the listener's innermost active task
  // (unless PROGRESS_HINT_NOT_INNERMOST; listener may be null) and a timed
  // task records its start.
  void ensure_is_active(ProgressListener* listener);

  // ---- Inspection -------------------------------------------------------------------

  EState get_state() const { return state_; }
  EProgressTaskHints get_hints() const { return hints_; }
  double get_weight() const { return weight_; }
  double get_duration() const { return duration_; }
  uint32_t get_hidden_count() const { return hidden_; }
  bool get_flag() const { return flag_; }
  const SystemDate& get_start_date() const { return start_; }
  // For callers that time the task themselves: the start that durations
  // and remaining-time estimates count from.
  void set_start_date(const SystemDate& start) { start_ = start; }

 protected:
  // The root of the tree as a listener; null when the root is a plain task.
  ProgressListener* find_listener() const;

 private:
  bool timed() const { return (hints_ & PROGRESS_HINT_TIMED) != 0; }
  bool in_time_statistics() const {
    return timed() && (hints_ & PROGRESS_HINT_NO_TIME_STATISTICS) == 0;
  }
  uint32_t subtask_total() const;
  ProgressTask* subtask_at(uint32_t index) const;
  double seconds_since_start() const;
  // Completes this task and its subtasks at every depth.
  void complete_tree();
  double estimate_from_subtasks(double& remaining);
  void notify_current_changed();
  void notify_maximum_changed();

  ProgressTask* parent_ = nullptr;
  FOwned<ProgressTaskList> subtasks_;  // made at the first create_subtask
  SystemDate start_;
  double duration_ = 0;  // seconds, recorded by set_complete for timed tasks
  uint32_t maximum_ = 1;
  uint32_t current_ = 0;
  double weight_ = 1.0;
  EState state_ = STATE_IDLE;
  EProgressTaskHints hints_ = PROGRESS_HINT_NONE;
  uint32_t hidden_ = 0;  // leading subtasks hidden by reset (true)
  bool flag_ = false;    // kept for the creator, not interpreted
};

// What a program that shows progress receives from a tree.
class IProgressListener {
 public:
  virtual ~IProgressListener() = default;
  virtual void message_reported(ProgressTask* task, const ProgressMessage& message) = 0;
  virtual void message_reported(ProgressTask* task, ProgressTask::EMessageType type,
                                const String& text) = 0;
  virtual void message_reported(ProgressTask* task, ProgressTask::EMessageType type, int value) = 0;
  virtual void current_value_changed(ProgressTask* task) = 0;
  virtual void maximum_value_changed(ProgressTask* task) = 0;
};

// The root of a progress tree. Its notifications do nothing.
class ProgressListener : public ProgressTask, public virtual IProgressListener {
 public:
  // A root task with these hints; the mutex is not used.
  explicit ProgressListener(EProgressTaskHints hints = PROGRESS_HINT_NONE, void* mutex = nullptr);
  ~ProgressListener() override;

  // Clears the cancel flag and the innermost task, then resets as a task.
  void reset(bool hide_subtasks) override;

  void message_reported(ProgressTask* task, const ProgressMessage& message) override;
  void message_reported(ProgressTask* task, EMessageType type, const String& text) override;
  void message_reported(ProgressTask* task, EMessageType type, int value) override;
  void current_value_changed(ProgressTask* task) override;
  void maximum_value_changed(ProgressTask* task) override;

  // The estimated progress of the innermost active task; 0 when none.
  double get_innermost_estimated_progress();
  ProgressTask* get_innermost_task() const { return innermost_; }

 private:
  friend class ProgressTask;

  bool canceled_ = false;
  ProgressTask* innermost_ = nullptr;  // not owned; a task of this tree
};
