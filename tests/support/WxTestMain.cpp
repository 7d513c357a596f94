// Test programs run with the toolkit initialised, so that logs write into real views and
// wizards run for real.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include "support/ProcessRunLock.h"
#include "support/TempTree.h"

namespace
{
class TestApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};
} // namespace

wxIMPLEMENT_APP_NO_MAIN(TestApp);

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Test programs side by side never meet on the machine's own run lock: each has one of its
    // own, which the tests of the lock itself pass by.
    TempTree lockTree;
    ProcessRunLock runLock(lockTree / "run.lock");
    velt::platform::ScopedOverride<velt::platform::RunLockPlatform> lockOverride(runLock);
    if (!wxEntryStart(argc, argv))
        return 2;
    if (!wxTheApp->CallOnInit())
        return 3;
    const int result = RUN_ALL_TESTS();
    wxEntryCleanup();
    return result;
}
