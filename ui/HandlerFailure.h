// What becomes of an exception that the engine throws into one of a wizard's handlers.
#pragma once

#include <exception>

namespace velt::wizard
{

// Shows the failure to the user in an error box.
void ShowFailure(const std::exception& failure);

// Runs a handler's work. An exception it throws ends in an error box and goes no further: the
// wizard neither crashes nor closes, and stays on its page, so the user can correct the
// directories and try again.
template <typename Work>
void RunReportingFailure(Work&& work)
{
    try
    {
        work();
    }
    catch (const std::exception& failure)
    {
        ShowFailure(failure);
    }
}

} // namespace velt::wizard
