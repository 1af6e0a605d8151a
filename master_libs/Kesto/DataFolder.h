#pragma once
// The shipped data folder, as the shell resolved it. Data is named by it,
// never by the working folder, which belongs to the host (a folder meant for
// writing). System::ResetForTests forgets it.

#include <string>

namespace kesto {

// The folder with a trailing '/'; empty until the shell sets it (names then
// stay relative to the working folder).
std::string GetDataFolder();
// `folder` as given (the shell passes it with its '/'); empty forgets it.
void SetDataFolder(const std::string& folder);

}  // namespace kesto
