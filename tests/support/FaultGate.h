// A change gate for tests: it sees every change the engine makes to the file system, and can
// refuse the k-th one (as a full disk or a file in use would) or end the process right before
// it (as a power cut would).
#pragma once

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <system_error>
#include <vector>

#include "platform/testing/ChangeGate.h"

class FaultGate : public velt::platform::ChangeGate
{
public:
    struct Seen
    {
        velt::platform::ChangeKind kind;
        std::filesystem::path entry;
        std::filesystem::path second;
    };

    // The process's exit status when it ends at a change.
    static constexpr int EndedStatus = 86;

    // Counted from 1; 0 for none.
    std::size_t failAt = 0;
    std::size_t endAt = 0;
    // Further changes to refuse, chosen by what they are.
    std::function<bool(const Seen&)> refuse;

    std::vector<Seen> seen;

    void BeforeChange(velt::platform::ChangeKind kind, const std::filesystem::path& entry,
                      const std::filesystem::path& second) override
    {
        seen.push_back({kind, entry, second});
        if (seen.size() == endAt)
            std::_Exit(EndedStatus);
        if (seen.size() == failAt || (refuse && refuse(seen.back())))
            throw std::filesystem::filesystem_error(
                "refused by the test", entry, second,
                std::make_error_code(std::errc::no_space_on_device));
    }

private:
    velt::platform::ScopedOverride<velt::platform::ChangeGate> m_override{*this};
};
