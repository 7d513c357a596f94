// SHA-256 of a byte string, as lower-case hexadecimal: how the installer recognises the
// d3d11.dll it put in place.
#pragma once

#include <string>
#include <string_view>

namespace velt::detail
{

std::string Sha256Hex(std::string_view bytes);

} // namespace velt::detail
