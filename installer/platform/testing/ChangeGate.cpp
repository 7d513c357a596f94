#include "platform/testing/ChangeGate.h"

namespace velt::platform
{

namespace
{

// The system itself refuses what it refuses when the change is made; nothing to add here.
class OpenGate : public ChangeGate
{
public:
    void BeforeChange(ChangeKind, const std::filesystem::path&,
                      const std::filesystem::path&) override
    {
    }
};

} // namespace

ChangeGate& NativeChangeGate()
{
    static OpenGate gate;
    return gate;
}

} // namespace velt::platform
