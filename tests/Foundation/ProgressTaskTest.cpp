#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/Memory.h"
#include "Foundation/ProgressTask.h"
#include "Foundation/StrDescriptor.h"

namespace {

// Records every notification it receives.
class RecordingListener : public ProgressListener {
 public:
  using ProgressListener::ProgressListener;

  void message_reported(ProgressTask* task, const ProgressMessage& message) override {
    events.push_back("message " + std::to_string(message.value));
    tasks.push_back(task);
  }
  void message_reported(ProgressTask* task, EMessageType type, const String& text) override {
    String copy(text);
    events.push_back("text " + std::to_string(type) + " " +
                     std::string(copy.to_charnz() ? copy.to_charnz() : "", copy.nb_bytes()) +
                     " enc " + std::to_string(copy.get_encoding()));
    tasks.push_back(task);
  }
  void message_reported(ProgressTask* task, EMessageType type, int value) override {
    events.push_back("int " + std::to_string(type) + " " + std::to_string(value));
    tasks.push_back(task);
  }
  void current_value_changed(ProgressTask* task) override {
    ++current_changes;
    tasks.push_back(task);
  }
  void maximum_value_changed(ProgressTask* task) override {
    ++maximum_changes;
    tasks.push_back(task);
  }

  std::vector<std::string> events;
  std::vector<ProgressTask*> tasks;
  int current_changes = 0;
  int maximum_changes = 0;
};

// A date the given number of seconds before now.
SystemDate seconds_ago(int seconds) {
  SystemDate d;
  d.now();
  return SystemDate(d.get_seconds() - seconds, d.get_microseconds());
}

TEST(ProgressTaskTest, NewTaskReportsProgressThroughTheRoot) {
  RecordingListener root;
  ProgressTask* task = root.create_subtask(1, 1.0, PROGRESS_HINT_NONE, true);
  ASSERT_TRUE(task);
  EXPECT_EQ(task->get_parent(), &root);
  EXPECT_TRUE(task->get_flag());
  EXPECT_EQ(task->get_state(), ProgressTask::STATE_IDLE);
  EXPECT_EQ(task->get_estimated_progress(), 0);
  EXPECT_EQ(root.maximum_changes, 1);  // the new subtask

  task->set_maximum_progress(200);
  task->set_maximum_progress(200);  // unchanged: no notice
  EXPECT_EQ(root.maximum_changes, 2);
  EXPECT_FALSE(task->set_current_progress(50));
  EXPECT_EQ(root.current_changes, 1);
  EXPECT_EQ(task->get_estimated_progress(), 0.25);
  EXPECT_EQ(root.tasks.back(), task);

  uint32_t current = 0, maximum = 0;
  task->increase_current_progress(30);
  task->get_current_and_maximum_progress(current, maximum);
  EXPECT_EQ(current, 80u);
  EXPECT_EQ(maximum, 200u);
  task->increase_current_progress(UINT32_MAX);
  task->get_current_and_maximum_progress(current, maximum);
  EXPECT_EQ(current, UINT32_MAX);
  EXPECT_EQ(task->get_estimated_progress(), 1);
}

TEST(ProgressTaskTest, WeightedSubtasks) {
  ProgressListener root;
  root.set_maximum_progress(1000);
  ProgressTask* light = root.create_subtask(10, 1.0, PROGRESS_HINT_NONE, false);
  ProgressTask* heavy = root.create_subtask(10, 3.0, PROGRESS_HINT_NONE, false);
  light->set_complete();
  EXPECT_EQ(root.get_estimated_progress(), 0.25);
  uint32_t current = 0, maximum = 0;
  root.get_current_and_maximum_progress(current, maximum);
  EXPECT_EQ(current, 250u);

  heavy->set_current_progress(5);
  EXPECT_EQ(root.get_estimated_progress(), 0.625);

  root.compute_weight();
  EXPECT_EQ(root.get_weight(), 4.0);
  heavy->set_weight(0);
  light->set_weight(0);
  EXPECT_EQ(root.get_estimated_progress(), 0);  // weights add up to 0
}

TEST(ProgressTaskTest, ResetHidingSubtasks) {
  RecordingListener root;
  ProgressTask* parent = root.create_subtask(100, 1.0, PROGRESS_HINT_NONE, false);
  for (int i = 0; i < 3; ++i)
    ASSERT_NE(parent->create_subtask(10, 1.0, PROGRESS_HINT_NONE, false), nullptr);
  parent->get_subtask(1)->set_current_progress(5);
  ProgressTask* second = parent->get_subtask(1);

  parent->reset(true);
  EXPECT_EQ(parent->get_subtask_count(), 0u);
  EXPECT_EQ(parent->get_hidden_count(), 3u);
  EXPECT_EQ(parent->get_subtask(0), nullptr);
  EXPECT_EQ(parent->get_estimated_progress(), 0);
  EXPECT_EQ(parent->get_state(), ProgressTask::STATE_IDLE);
  EXPECT_EQ(second->get_state(), ProgressTask::STATE_COMPLETE);
  EXPECT_EQ(second->get_weight(), 0);

  // New subtasks come after the hidden ones.
  ProgressTask* fresh = parent->create_subtask(4, 1.0, PROGRESS_HINT_NONE, false);
  EXPECT_EQ(parent->get_subtask_count(), 1u);
  EXPECT_EQ(parent->get_subtask(0), fresh);
  fresh->set_current_progress(1);
  EXPECT_EQ(parent->get_estimated_progress(), 0.25);
}

TEST(ProgressTaskTest, ResetWithoutHidingResetsTheWholeTree) {
  RecordingListener root;
  ProgressTask* a = root.create_subtask(10, 1.0, PROGRESS_HINT_NONE, false);
  ProgressTask* b = a->create_subtask(10, 1.0, PROGRESS_HINT_NONE, false);
  b->set_current_progress(7);
  root.cancel();
  root.reset(false);
  EXPECT_FALSE(root.get_canceled());
  EXPECT_EQ(root.get_innermost_task(), nullptr);
  EXPECT_EQ(a->get_subtask_count(), 1u);
  for (ProgressTask* t : {static_cast<ProgressTask*>(&root), a, b}) {
    uint32_t current = 1, maximum = 0;
    t->get_current_and_maximum_progress(current, maximum);
    EXPECT_EQ(current, 0u);
    EXPECT_EQ(t->get_state(), ProgressTask::STATE_IDLE);
  }
}

TEST(ProgressTaskTest, SetCompleteReachesEveryDepth) {
  RecordingListener root;
  ProgressTask* a = root.create_subtask(10, 1.0, PROGRESS_HINT_NONE, false);
  ProgressTask* b = root.create_subtask(20, 1.0, PROGRESS_HINT_NONE, false);
  ProgressTask* a1 = a->create_subtask(30, 1.0, PROGRESS_HINT_NONE, false);
  ProgressTask* a11 = a1->create_subtask(40, 1.0, PROGRESS_HINT_NONE, false);
  ProgressTask* b1 = b->create_subtask(50, 1.0, PROGRESS_HINT_NONE, false);
  const int before = root.current_changes;
  EXPECT_FALSE(root.set_complete());
  EXPECT_EQ(root.current_changes, before + 1);
  for (ProgressTask* t : {static_cast<ProgressTask*>(&root), a, b, a1, a11, b1}) {
    uint32_t current = 0, maximum = 0;
    t->get_current_and_maximum_progress(current, maximum);
    EXPECT_EQ(t->get_state(), ProgressTask::STATE_COMPLETE);
    EXPECT_EQ(current, maximum);
  }
  EXPECT_EQ(root.get_estimated_progress(), 1);
}

TEST(ProgressTaskTest, ActivationAndTheInnermostTask) {
  RecordingListener root;
  ProgressTask* outer = root.create_subtask(10, 1.0, PROGRESS_HINT_NONE, false);
  ProgressTask* inner = outer->create_subtask(10, 1.0, PROGRESS_HINT_NONE, false);
  ProgressTask* quiet = outer->create_subtask(10, 1.0, PROGRESS_HINT_NOT_INNERMOST, false);
  EXPECT_EQ(root.get_innermost_estimated_progress(), 0);

  inner->set_current_progress(4);
  EXPECT_EQ(inner->get_state(), ProgressTask::STATE_RUNNING);
  EXPECT_EQ(outer->get_state(), ProgressTask::STATE_RUNNING);
  EXPECT_EQ(root.get_state(), ProgressTask::STATE_IDLE);  // only the parent is started
  EXPECT_EQ(root.get_innermost_task(), inner);
  EXPECT_EQ(root.get_innermost_estimated_progress(), 0.4);

  quiet->set_current_progress(1);
  EXPECT_EQ(root.get_innermost_task(), inner);

  // Activation happens once: a running task does not take the place back.
  ProgressTask* other = outer->create_subtask(10, 1.0, PROGRESS_HINT_NONE, false);
  other->set_current_progress(1);
  inner->set_current_progress(5);
  EXPECT_EQ(root.get_innermost_task(), other);
}

TEST(ProgressTaskTest, DeleteSubtask) {
  RecordingListener root;
  ProgressTask* a = root.create_subtask(10, 1.0, PROGRESS_HINT_NONE, false);
  ProgressTask* b = root.create_subtask(10, 1.0, PROGRESS_HINT_NONE, false);
  ProgressTask* c = root.create_subtask(10, 1.0, PROGRESS_HINT_NONE, false);
  ProgressTask* b1 = b->create_subtask(10, 1.0, PROGRESS_HINT_NONE, false);
  b1->set_current_progress(3);
  ASSERT_EQ(root.get_innermost_task(), b1);

  const int before = root.maximum_changes;
  root.delete_subtask(b);
  EXPECT_EQ(root.maximum_changes, before + 1);
  EXPECT_EQ(root.get_subtask_count(), 2u);
  EXPECT_EQ(root.get_subtask(0), a);
  EXPECT_EQ(root.get_subtask(1), c);
  // The innermost task was in the deleted subtree.
  EXPECT_EQ(root.get_innermost_task(), nullptr);
  EXPECT_EQ(root.get_innermost_estimated_progress(), 0);

  // A task that is not a subtask is left alone, but still notified.
  ProgressTask* grandchild = a->create_subtask(10, 1.0, PROGRESS_HINT_NONE, false);
  root.delete_subtask(grandchild);
  root.delete_subtask(nullptr);
  EXPECT_EQ(root.maximum_changes, before + 4);
  EXPECT_EQ(a->get_subtask_count(), 1u);

  // Deleting a hidden subtask keeps the visible ones visible.
  root.reset(true);
  ProgressTask* visible = root.create_subtask(10, 1.0, PROGRESS_HINT_NONE, false);
  root.delete_subtask(a);
  EXPECT_EQ(root.get_hidden_count(), 1u);
  EXPECT_EQ(root.get_subtask_count(), 1u);
  EXPECT_EQ(root.get_subtask(0), visible);
}

TEST(ProgressTaskTest, CancelReachesTheWholeTree) {
  RecordingListener root;
  ProgressTask* a = root.create_subtask(10, 1.0, PROGRESS_HINT_NONE, false);
  ProgressTask* b = root.create_subtask(10, 1.0, PROGRESS_HINT_NONE, false);
  ProgressTask* leaf = a->create_subtask(10, 1.0, PROGRESS_HINT_NONE, false);
  EXPECT_FALSE(root.get_canceled());
  leaf->cancel();
  for (ProgressTask* t : {static_cast<ProgressTask*>(&root), a, b, leaf}) {
    EXPECT_TRUE(t->get_canceled());
  }
  EXPECT_TRUE(b->set_current_progress(1));
  EXPECT_TRUE(b->increase_current_progress(1));
  EXPECT_TRUE(b->set_complete());
  root.reset(false);
  EXPECT_FALSE(leaf->get_canceled());
}

TEST(ProgressTaskTest, MessagesGoToTheRoot) {
  RecordingListener root;
  ProgressTask* a = root.create_subtask(10, 1.0, PROGRESS_HINT_NONE, false);
  ProgressTask* leaf = a->create_subtask(10, 1.0, PROGRESS_HINT_NONE, false);
  root.tasks.clear();
  ProgressMessage message;
  message.value = 7;
  leaf->report_message(message);
  leaf->report_message(ProgressTask::MESSAGE_WARNING, String("half way", String::ENC_UTF8));
  leaf->report_message(ProgressTask::MESSAGE_ERROR, 42);
  const std::string utf8 = "caf\xC3\xA9";
  a->report_message(ProgressTask::MESSAGE_INFORMATION, StrDescriptor(utf8));
  const std::vector<std::string> expected = {"message 7", "text 1 half way enc 65001", "int 2 42",
                                             "text 0 " + utf8 + " enc 65001"};
  EXPECT_EQ(root.events, expected);
  const std::vector<ProgressTask*> senders = {leaf, leaf, leaf, a};
  EXPECT_EQ(root.tasks, senders);
}

TEST(ProgressTaskTest, RemainingTimeOfSimpleStates) {
  ProgressListener root;
  ProgressTask* task = root.create_subtask(100, 1.0, PROGRESS_HINT_NONE, false);
  double remaining = 5;
  EXPECT_EQ(task->get_estimated_progress_and_duration(remaining), 0);
  EXPECT_EQ(remaining, -1);  // idle

  task->set_current_progress(50);
  task->set_start_date(seconds_ago(100));
  remaining = 5;
  EXPECT_EQ(task->get_estimated_progress_and_duration(remaining), 0.5);
  EXPECT_EQ(remaining, -1);  // running but not timed

  task->set_complete();
  EXPECT_EQ(task->get_estimated_progress_and_duration(remaining), 1);
  EXPECT_EQ(remaining, 0);
}

TEST(ProgressTaskTest, RemainingTimeOfATimedLeaf) {
  ProgressListener root;
  ProgressTask* task = root.create_subtask(100, 1.0, PROGRESS_HINT_TIMED, false);
  task->set_current_progress(25);
  task->set_start_date(seconds_ago(10));
  double remaining = 0;
  EXPECT_EQ(task->get_estimated_progress_and_duration(remaining), 0.25);
  EXPECT_NEAR(remaining, 30, 0.5);

  task->set_current_progress(4);  // below 5 %: too early to tell
  EXPECT_EQ(task->get_estimated_progress_and_duration(remaining), 0.04);
  EXPECT_EQ(remaining, -1);

  task->set_current_progress(50);
  task->set_start_date(seconds_ago(0));  // less than a second
  task->get_estimated_progress_and_duration(remaining);
  EXPECT_EQ(remaining, -1);

  task->set_start_date(seconds_ago(7));
  task->set_complete();
  EXPECT_NEAR(task->get_duration(), 7, 0.5);
}

TEST(ProgressTaskTest, RemainingTimeFromTimedSubtasks) {
  ProgressListener root(PROGRESS_HINT_TIMED);
  root.ensure_is_active(&root);
  root.set_maximum_progress(100);
  ProgressTask* done = root.create_subtask(10, 1.0, PROGRESS_HINT_TIMED, false);
  ProgressTask* half = root.create_subtask(100, 1.0, PROGRESS_HINT_TIMED, false);
  ProgressTask* idle = root.create_subtask(10, 2.0, PROGRESS_HINT_NONE, false);
  ProgressTask* ignored =
      root.create_subtask(100, 0.0, PROGRESS_HINT_TIMED | PROGRESS_HINT_NO_TIME_STATISTICS, false);
  done->set_current_progress(1);
  done->set_start_date(seconds_ago(10));
  done->set_complete();
  half->set_current_progress(50);
  half->set_start_date(seconds_ago(10));
  ignored->set_current_progress(1);
  ignored->set_start_date(seconds_ago(1000));

  // done: 10 s for weight 1; half: 10 s for weight 0.5 and 10 s to go;
  // idle: weight 2 unknown. 20 s × 2 / 1.5 + 10 s.
  double remaining = 0;
  EXPECT_EQ(root.get_estimated_progress_and_duration(remaining), 0.375);
  EXPECT_NEAR(remaining, 20.0 * 2 / 1.5 + 10, 0.5);
  uint32_t current = 0, maximum = 0;
  root.get_current_and_maximum_progress(current, maximum);
  EXPECT_EQ(current, 37u);
  EXPECT_EQ(idle->get_state(), ProgressTask::STATE_IDLE);
}

TEST(ProgressTaskTest, RemainingTimeWithoutTimedSubtasks) {
  ProgressListener timed_root(PROGRESS_HINT_TIMED);
  timed_root.ensure_is_active(&timed_root);
  timed_root.set_start_date(seconds_ago(8));
  ProgressTask* a = timed_root.create_subtask(10, 1.0, PROGRESS_HINT_NONE, false);
  ASSERT_NE(timed_root.create_subtask(10, 1.0, PROGRESS_HINT_NONE, false), nullptr);
  double remaining = 0;
  // Nothing done yet: no rate to extrapolate from.
  EXPECT_EQ(timed_root.get_estimated_progress_and_duration(remaining), 0);
  EXPECT_EQ(remaining, -1);
  // Half the weight took 8 s: the other half is expected to take as long.
  a->set_complete();
  EXPECT_EQ(timed_root.get_estimated_progress_and_duration(remaining), 0.5);
  EXPECT_NEAR(remaining, 8, 0.5);

  ProgressListener untimed_root;
  untimed_root.ensure_is_active(&untimed_root);
  untimed_root.create_subtask(10, 1.0, PROGRESS_HINT_NONE, false)->set_complete();
  ASSERT_NE(untimed_root.create_subtask(10, 1.0, PROGRESS_HINT_NONE, false), nullptr);
  EXPECT_EQ(untimed_root.get_estimated_progress_and_duration(remaining), 0.5);
  EXPECT_EQ(remaining, -1);
}

TEST(ProgressTaskTest, TreesWithoutAListenerStillWork) {
  ProgressTask root(PROGRESS_HINT_NONE);
  ProgressTask* leaf = root.create_subtask(4, 1.0, PROGRESS_HINT_NONE, false);
  EXPECT_FALSE(leaf->set_current_progress(1));
  leaf->cancel();
  EXPECT_FALSE(leaf->get_canceled());
  leaf->report_message(ProgressTask::MESSAGE_ERROR, 1);
  EXPECT_EQ(root.get_estimated_progress(), 0.25);
}

TEST(ProgressTaskTest, RunningOutOfMemoryLeavesTheTreeUnchanged) {
  ProgressListener root;
  for (int i = 0; i < 6; ++i)
    ASSERT_NE(root.create_subtask(1, 1.0, PROGRESS_HINT_NONE, false), nullptr);
  // The seventh subtask makes the list grow; that growth fails.
  {
    AllocationFailureScope fail(0);
    EXPECT_EQ(root.create_subtask(1, 1.0, PROGRESS_HINT_NONE, false), nullptr);
  }
  EXPECT_EQ(root.get_subtask_count(), 6u);
  EXPECT_NE(root.create_subtask(1, 1.0, PROGRESS_HINT_NONE, false), nullptr);
  EXPECT_EQ(root.get_subtask_count(), 7u);
}

TEST(ProgressTaskTest, NullifyForgetsTheParent) {
  ProgressListener root;
  ProgressTask* a = root.create_subtask(1, 1.0, PROGRESS_HINT_NONE, false);
  ProgressTask* b = a->create_subtask(1, 1.0, PROGRESS_HINT_NONE, false);
  b->nullify();
  EXPECT_EQ(b->get_parent(), nullptr);
  // Cut off from the root, b reaches no listener any more.
  b->cancel();
  EXPECT_FALSE(root.get_canceled());
  // Its old parent still owns it.
  EXPECT_EQ(a->get_subtask(0), b);
}

}  // namespace
