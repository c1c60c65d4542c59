// The message queue's side that the rest of the window system needs. Internal to the platform.
#pragma once

#include <mutex>

#include "pmwin.h"

// Every lock of the window system is taken through this guard, which counts the locks the thread
// holds, so that WindowCall can refuse to call a window procedure while one is held.
class PlatformLock {
 public:
  explicit PlatformLock(std::mutex& m);
  ~PlatformLock();
  PlatformLock(const PlatformLock&) = delete;
  PlatformLock& operator=(const PlatformLock&) = delete;

 private:
  std::mutex& m_;
};

// Aborts when the calling thread holds a lock of the platform: a window procedure may post, send
// or start a modal loop, any of which would deadlock or reorder messages under a lock.
void AssertNoPlatformLock();

// True on the thread that created the message queue (while it exists).
bool QueueOnMainThread();

// Appends a message to the queue (any thread) and wakes the loop. False without a queue.
bool QueuePost(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Drops what is queued for a window that is being destroyed, and stops its timers.
void QueueForgetWindow(HWND hwnd);

// Drops a queued WM_TIMER of a timer that was stopped.
void QueueDropTimer(HWND hwnd, ULONG idTimer);

// The quit request of the desktop session or of Qt itself: the main client saves at once (the
// session may not wait for the queue) and WM_QUIT is posted.
void QueueSessionEnding();

// True once the program is ending without its loop, as when the display went away: nothing may be
// shown any more.
bool QueueDisplayGone();

// Milliseconds since the queue was created, for QMSG.time.
ULONG QueueTime();
