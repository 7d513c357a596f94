// Access to the state of the live Windows system that the backend tests rely on.
//
// scripts/test-windows prepares a throwaway Wine prefix (a registry value, a drive, the locale)
// and describes what it prepared in environment variables. A test whose variable is missing
// skips itself: on a machine nobody prepared, the tests must neither fail nor write into the
// user's registry or documents.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <optional>
#include <string>

inline std::optional<std::wstring> PreparedValue(const char* variable)
{
    const std::wstring name(variable, variable + std::char_traits<char>::length(variable));
    const DWORD size = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
    if (size == 0)
        return std::nullopt;
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(name.c_str(), value.data(), size);
    value.resize(length);
    return value;
}

// Declares `name` as the prepared value of the environment variable, or skips the test.
#define VELT_REQUIRE_PREPARED(name, variable)                                                    \
    const std::optional<std::wstring> name##Prepared = PreparedValue(variable);                 \
    if (!name##Prepared)                                                                         \
        GTEST_SKIP() << "not prepared for this test: " << (variable)                             \
                     << " is unset (scripts/test-windows sets it)";                              \
    [[maybe_unused]] const std::wstring& name = *name##Prepared

// Windows compares file and folder names without regard to case.
inline bool SameWindowsName(const std::wstring& left, const std::wstring& right)
{
    return CompareStringOrdinal(left.c_str(), static_cast<int>(left.size()), right.c_str(),
                                static_cast<int>(right.size()), TRUE) == CSTR_EQUAL;
}
