// The failure of a check that refuses a run before anything on disk has changed. It travels
// like every other InstallError; the procedures tell it apart only to report the run as
// refused rather than failed.
#pragma once

#include "velt/Installer.h"

namespace velt::detail
{

class RunRefused : public InstallError
{
public:
    using InstallError::InstallError;
};

// The refusal's message once an interrupted run was put right before it: that did change the
// disk, so the message no longer says that nothing was.
std::string AfterRecovery(const RunRefused& refusal);

} // namespace velt::detail
