// The priority of a wizard's worker thread.
#pragma once

namespace velt::wizard
{

// Lowers the calling thread's priority a little below the program's other threads. A run's
// thread that writes lines as fast as it can otherwise takes turns on a busy machine's
// processors with the window's thread as an equal, and the window goes unanswered for as long
// as the scheduler lets the run go on; below it, the window's thread comes first whenever it
// has something to do, which is seldom and short.
void LowerThisThreadsPriority();

} // namespace velt::wizard
