#include "ThreadPriority.h"

#include <windows.h>

namespace velt::wizard
{

void LowerThisThreadsPriority()
{
    // One step below the window's thread: Windows runs the ready thread of the higher
    // priority first.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
}

} // namespace velt::wizard
