// The line end of a text file as this system's programs write one: Corvane, a Windows program,
// reads its settings file as written in text mode there.
#pragma once

#include <string_view>

namespace velt::platform
{

#ifdef _WIN32
inline constexpr std::string_view TextLineEnd = "\r\n";
#else
inline constexpr std::string_view TextLineEnd = "\n";
#endif

} // namespace velt::platform
