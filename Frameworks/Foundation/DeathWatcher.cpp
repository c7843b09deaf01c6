#include "Foundation/DeathWatcher.h"

void DeathWatchable::die() {
  dead_ = 1;
  // Only the targets are cleared; the stale links of the watchers are never
  // followed again because every watcher operation tests its target first.
  for (DeathWatcher* w = first_watcher_; w; w = w->next_) w->target_ = nullptr;
  first_watcher_ = nullptr;
}

void DeathWatchable::add_death_watcher(DeathWatcher* w) {
  // A watcher linked elsewhere would corrupt both lists; unlink it first.
  if (w->target_) w->target_->remove_death_watcher(w);
  if (dead_) {
    w->clear();
    return;
  }
  w->previous_ = nullptr;
  w->next_ = first_watcher_;
  w->target_ = this;
  if (first_watcher_) first_watcher_->previous_ = w;
  first_watcher_ = w;
}

void DeathWatchable::remove_death_watcher(DeathWatcher* w) {
  // Only a watcher of this object is in this list.
  if (w->target_ != this) return;
  if (w->previous_)
    w->previous_->next_ = w->next_;
  else
    first_watcher_ = w->next_;
  if (w->next_) w->next_->previous_ = w->previous_;
  w->clear();
}

void DeathWatcher::attach(DeathWatchable* object) {
  detach();
  if (object) object->add_death_watcher(this);
}

void DeathWatcher::detach() {
  if (target_) target_->remove_death_watcher(this);
  clear();
}
