// The processes of the running Windows system.
#pragma once

#include <string_view>

namespace velt::platform::windows
{

// True when a process of the system runs the image file `imageName` (a file name without its
// folder), compared as Windows compares file names, without regard to case. A system that
// cannot list its processes has none to report.
bool AnyProcessRuns(std::wstring_view imageName);

} // namespace velt::platform::windows
