/*
 * Keeps a per-thread tally, raised on construction and lowered on destruction.
 */
#include "com/Object.h"

namespace com {

namespace {
thread_local long liveObjects = 0;
}

Object::Object() { ++liveObjects; }

Object::~Object() { --liveObjects; }

long Object::liveCount() { return liveObjects; }

} // namespace com
