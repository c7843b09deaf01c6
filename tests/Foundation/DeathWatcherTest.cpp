/*
 * Exercises the link between a watcher and the object it watches from both ends. A watcher targets
 * one live object at a time; the object lists its watchers and clears their targets when it dies,
 * by die() or by destruction. Attaching, detaching or moving a watcher must also update the
 * object's list, or a later death would reach a watcher that has moved on or is gone.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Foundation/DeathWatcher.h"

namespace {

TEST(DeathWatcher, DeathClearsEveryWatcher) {
  DeathWatcher first, second;
  {
    DeathWatchable object;
    first.attach(&object);
    second.attach(&object);
    EXPECT_EQ(first.get_target(), &object);
    EXPECT_EQ(second.get_target(), &object);
  }
  EXPECT_EQ(first.get_target(), nullptr);
  EXPECT_EQ(second.get_target(), nullptr);
  first.detach();  // orphaned: nothing to unlink
  second.attach(nullptr);
  EXPECT_EQ(second.get_target(), nullptr);
}

TEST(DeathWatcher, MovingToAnotherObject) {
  DeathWatchable a, b;
  DeathWatcher w(&a);
  w.attach(&b);
  EXPECT_EQ(w.get_target(), &b);
  a.die();  // a's list no longer holds w
  EXPECT_EQ(w.get_target(), &b);
  b.die();
  EXPECT_EQ(w.get_target(), nullptr);
}

TEST(DeathWatcher, AttachNullDetaches) {
  auto object = std::make_unique<DeathWatchable>();
  DeathWatcher w(object.get());
  w.attach(nullptr);
  EXPECT_EQ(w.get_target(), nullptr);
  object.reset();  // must not touch w
  EXPECT_EQ(w.get_target(), nullptr);
}

TEST(DeathWatcher, DetachingAnyOfThree) {
  // The index names the watcher to detach, so 0, 1 and 2 cover both ends and the middle of the
  // list, whichever end attach adds to.
  for (int middle_first = 0; middle_first < 3; ++middle_first) {
    DeathWatchable object;
    DeathWatcher w[3];
    for (DeathWatcher& each : w) each.attach(&object);
    w[middle_first].detach();
    EXPECT_EQ(w[middle_first].get_target(), nullptr);
    for (int i = 0; i < 3; ++i) {
      if (i == middle_first) continue;
      EXPECT_EQ(w[i].get_target(), &object);
    }
    object.die();
    for (const DeathWatcher& each : w) EXPECT_EQ(each.get_target(), nullptr);
  }
}

TEST(DeathWatcher, DeadObjectsTakeNoWatchers) {
  DeathWatchable object;
  object.die();
  EXPECT_TRUE(object.is_dead());
  DeathWatcher w(&object);
  EXPECT_EQ(w.get_target(), nullptr);
  // The object-side call has to refuse a dead object just as the constructor did, since no later
  // death would clear the target.
  object.add_death_watcher(&w);
  EXPECT_EQ(w.get_target(), nullptr);
}

TEST(DeathWatcher, WatcherDestroyedWhileAttached) {
  DeathWatchable object;
  DeathWatcher kept(&object);
  {
    DeathWatcher w(&object);
    // Locals die in reverse order, so older unlinks first and w second, while kept stays linked
    // throughout.
    DeathWatcher older(&object);
  }  // both unlink themselves; the object's list holds only kept
  object.die();
  EXPECT_EQ(kept.get_target(), nullptr);
}

TEST(DeathWatcher, ObjectLevelOperations) {
  DeathWatchable a, b;
  DeathWatcher w;
  a.add_death_watcher(&w);
  EXPECT_EQ(w.get_target(), &a);
  b.remove_death_watcher(&w);  // not b's: nothing happens
  EXPECT_EQ(w.get_target(), &a);
  b.add_death_watcher(&w);  // moves it
  EXPECT_EQ(w.get_target(), &b);
  a.die();
  EXPECT_EQ(w.get_target(), &b);
  b.remove_death_watcher(&w);
  EXPECT_EQ(w.get_target(), nullptr);
  b.die();

  DeathWatchable original;
  DeathWatcher on_original(&original);
  DeathWatchable copy(original);  // a new object without watchers
  copy.die();
  EXPECT_EQ(on_original.get_target(), &original);
}

}  // namespace
