// The one piece of state the game-location logic keeps between calls: the user's documents
// folder. Tests that swap the platform must start and end with it empty.
#pragma once

namespace velt::detail
{

void ForgetUserDocumentsDir();

} // namespace velt::detail
