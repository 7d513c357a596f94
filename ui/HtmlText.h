// The plain text that a log line's HTML stands for, as a reader would copy it.
#pragma once

#include <string>
#include <string_view>

namespace velt::wizard
{

// Drops the tags and turns character references (&amp;, &lt;, &#233;...) back into the characters
// they stand for. A reference that is not recognised stays as written.
std::string PlainTextOfHtml(std::string_view html);

} // namespace velt::wizard
