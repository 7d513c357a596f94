// What the Wine backend tests set up for their scope: environment variables (the backend reads
// USER and the locale from the environment), and a prefix in the engine's hands.
#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "locations/GameLocationsCache.h"
#include "platform/LocationsPlatform.h"
#include "platform/wine/WineLocations.h"

// Sets environment variables for a test's scope and puts the old values back afterwards.
class ScopedEnvironment
{
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : m_saved)
            Apply(name, value ? value->c_str() : nullptr);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    // A null value unsets the variable.
    void Set(const std::string& name, const char* value)
    {
        if (!m_saved.contains(name))
        {
            const char* old = std::getenv(name.c_str());
            m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        Apply(name, value);
    }

private:
    static void Apply(const std::string& name, const char* value)
    {
        if (value)
            setenv(name.c_str(), value, 1);
        else
            unsetenv(name.c_str());
    }

    std::map<std::string, std::optional<std::string>> m_saved;
};

// Puts a Wine prefix in the engine's hands for a test's scope, with no documents folder cached
// before or after.
class ScopedWinePlatform
{
public:
    explicit ScopedWinePlatform(velt::platform::wine::WineLocations& wine) : m_override(wine)
    {
        velt::detail::ForgetUserDocumentsDir();
    }
    ~ScopedWinePlatform() { velt::detail::ForgetUserDocumentsDir(); }

    ScopedWinePlatform(const ScopedWinePlatform&) = delete;
    ScopedWinePlatform& operator=(const ScopedWinePlatform&) = delete;

private:
    velt::platform::ScopedOverride<velt::platform::LocationsPlatform> m_override;
};
