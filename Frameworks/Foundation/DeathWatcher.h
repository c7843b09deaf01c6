// Weak references: a DeathWatcher points at a DeathWatchable object and is
// cleared when that object dies, so that its holder can test whether the
// object still exists instead of following a dangling pointer.
//
// The watchers of one object form a doubly linked list headed by the object,
// newest first. Neither side owns the other. An object dies by die() or by
// its destructor; every watcher attached then reads a null target.
//
// A watcher detaches itself when destroyed, so a holder that forgets to
// detach leaves no dangling link behind. Copying an object gives a new
// living object without watchers; watchers cannot be copied.
//
// Thread safety: none; an object and its watchers live on one thread.
#pragma once

#include <cstdint>

class DeathWatcher;

class DeathWatchable {
 public:
  DeathWatchable() = default;
  DeathWatchable(const DeathWatchable&) {}
  DeathWatchable& operator=(const DeathWatchable&) { return *this; }
  // Dies (see die).
  ~DeathWatchable() { die(); }

  // Marks the object dead and clears every attached watcher.
  void die();
  bool is_dead() const { return dead_ != 0; }

  // Links w at the head of the list (unlinking it first from any object it
  // watches); for a dead object w is only cleared.
  void add_death_watcher(DeathWatcher* w);
  // Unlinks w and clears it; does nothing when w does not watch this object.
  void remove_death_watcher(DeathWatcher* w);

 private:
  DeathWatcher* first_watcher_ = nullptr;  // newest watcher, or null
  int32_t dead_ = 0;                       // 1 after die
};

class DeathWatcher {
 public:
  DeathWatcher() = default;
  // Attaches to object (see attach).
  explicit DeathWatcher(DeathWatchable* object) { attach(object); }
  DeathWatcher(const DeathWatcher&) = delete;
  DeathWatcher& operator=(const DeathWatcher&) = delete;
  ~DeathWatcher() { detach(); }

  // Detaches from the current object, then attaches to object: null leaves
  // the watcher detached, and so does a dead object.
  void attach(DeathWatchable* object);
  // Unlinks from the current object and clears the watcher.
  void detach();

  // The watched object; null when detached or when the object died.
  DeathWatchable* get_target() const { return target_; }

 private:
  friend class DeathWatchable;

  void clear() {
    previous_ = nullptr;
    next_ = nullptr;
    target_ = nullptr;
  }

  // Links are meaningful only while target_ is set; after the object died
  // they are stale and never followed.
  DeathWatcher* previous_ = nullptr;  // attached after this one (toward the head)
  DeathWatcher* next_ = nullptr;      // attached before this one
  DeathWatchable* target_ = nullptr;
};
