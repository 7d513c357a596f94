// The download mark where there are no alternate streams: Wine keeps "file:Zone.Identifier" as
// an ordinary file beside the file, and so does Linux.
#include "platform/DownloadMarkPlatform.h"

namespace fs = std::filesystem;

namespace velt::platform
{

namespace
{

class OrdinaryFileMarks : public DownloadMarkPlatform
{
public:
    bool MarkExists(const fs::path& mark) override
    {
        // Any kind of entry counts, a dangling link included.
        return fs::exists(fs::symlink_status(mark));
    }

    // A link there goes as itself; remove_all never follows one.
    bool RemoveMark(const fs::path& mark) override { return fs::remove_all(mark) > 0; }
};

} // namespace

DownloadMarkPlatform& NativeDownloadMarkPlatform()
{
    static OrdinaryFileMarks native;
    return native;
}

} // namespace velt::platform
