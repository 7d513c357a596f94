#include "platform/LibraryLoads.h"

namespace velt::platform
{

// A Linux process loads no Windows libraries: nothing to restrict.
void RestrictLibraryLoadsToSystemDirectory() {}

} // namespace velt::platform
