// Where the process may load libraries from.
#pragma once

namespace velt::platform
{

// From here on, every library the process loads by name comes from the system directory only:
// never from the program's folder, which is the VELT package with its own d3d11.dll, nor from
// the working directory. Meant for the very start of the program, before the toolkit loads
// anything. Where the system loads no Windows libraries, it does nothing.
void RestrictLibraryLoadsToSystemDirectory();

} // namespace velt::platform
