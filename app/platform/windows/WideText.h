// Windows' UTF-16 text as the tool's UTF-8.
#pragma once

#include <string>

std::string Utf8(const wchar_t* wide);
