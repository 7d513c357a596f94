// Test programs run with the toolkit initialised, so that logs write into real views and
// wizards run for real.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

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
    if (!wxEntryStart(argc, argv))
        return 2;
    if (!wxTheApp->CallOnInit())
        return 3;
    const int result = RUN_ALL_TESTS();
    wxEntryCleanup();
    return result;
}
