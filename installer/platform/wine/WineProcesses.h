// The processes of a Linux system, as its /proc file system shows them.
#pragma once

#include <filesystem>
#include <string_view>

namespace velt::platform::wine
{

// True when a process under `procRoot` (a /proc tree: a numbered folder per process, holding its
// arguments in `cmdline`, each ended by a null character) has an argument whose last path
// component is `programName`, compared without regard to ASCII case. Both '/' and '\' end a
// component: a Windows program under Wine or Proton shows with its Windows path, and its
// launchers name it with a Linux one. A process that cannot be read, or is gone before it
// could be, is passed over, and so is a root that cannot be listed.
bool AnyProcessNames(const std::filesystem::path& procRoot, std::string_view programName);

} // namespace velt::platform::wine
