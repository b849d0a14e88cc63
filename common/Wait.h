#pragma once

#include <functional>

// Waits keep the window alive: they run the event loop until a condition holds or the pass
// budget is spent. A budget of N passes gives up after no less than N x 10 ms, but the wait
// wakes as soon as the event that satisfies the condition has been handled.
namespace Wait {

constexpr int PassMs = 10;

// Returns true as soon as cond() holds, false once the budget is spent without it.
bool until(const std::function<bool()> &cond, int passes);

// Runs the event loop for the given number of passes; the event-driven form of
// "sleep 10 ms and process messages" repeated.
void processFor(int passes);

// A plain pause that processes no messages.
void sleep(int ms);

} // namespace Wait
