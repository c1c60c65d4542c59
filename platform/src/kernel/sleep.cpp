/*
 * DosSleep waits msec divided by the divisor that DosSetSleepScale stores, counted in
 * microseconds; a divisor of 0 is stored as 1.
 */
#include <atomic>
#include <chrono>
#include <thread>

#include "pmdos.h"

namespace {
std::atomic<ULONG> sleepDivisor{1};
}

APIRET DosSleep(ULONG msec) {
  ULONG divisor = sleepDivisor.load(std::memory_order_relaxed);
  std::this_thread::sleep_for(std::chrono::microseconds(static_cast<std::uint64_t>(msec) * 1000 / divisor));
  return NO_ERROR;
}

void DosSetSleepScale(ULONG divisor) { sleepDivisor.store(divisor ? divisor : 1, std::memory_order_relaxed); }
