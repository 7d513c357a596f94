// Text that must be valid UTF-8 wherever it goes (the log's document, a view, a console).
#pragma once

#include <string>
#include <string_view>

namespace velt::detail
{

// The text with every byte sequence that is not valid UTF-8 replaced by U+FFFD.
std::string ValidUtf8(std::string_view text);
// True when ValidUtf8 would return the text unchanged.
bool IsValidUtf8(std::string_view text);

// The text with the characters that HTML gives a meaning escaped as entities.
std::string EscapeHtml(std::string_view text);

// UTF-8 as wide text (UTF-16 where wchar_t is 16 bits), whatever the C locale: a sequence that
// is not UTF-8 becomes U+FFFD.
std::wstring WideFromUtf8(std::string_view text);

} // namespace velt::detail
