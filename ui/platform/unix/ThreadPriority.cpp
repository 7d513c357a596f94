#include "ThreadPriority.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

namespace velt::wizard
{

void LowerThisThreadsPriority()
{
    // On Linux a thread has a nice value of its own, set through its thread id. Five steps
    // give the window's thread about three times the run's share of a contended processor.
    // A thread that may not change it runs as it is.
    constexpr int NicerBy = 5;
    const id_t thread = static_cast<id_t>(gettid());
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, thread);
    if (errno == 0)
        setpriority(PRIO_PROCESS, thread, current + NicerBy);
}

} // namespace velt::wizard
