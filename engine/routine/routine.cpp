/*
 * Resumes the coroutine one step at a time, taking a stored exception out of the promise before
 * rethrowing it.
 */
#include "engine/routine/routine.h"

namespace engine {

bool Routine::MoveNext() {
  if (done()) return false;
  handle_.resume();
  if (auto error = std::exchange(handle_.promise().error, nullptr)) std::rethrow_exception(error);
  return !handle_.done();
}

const Yield& Routine::Current() const {
  static const Yield kNothing = NextFrame{};
  return handle_ ? handle_.promise().current : kNothing;
}

}  // namespace engine
