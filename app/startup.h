#pragma once
// Start-up steps that are not windows.
#include <filesystem>
#include <string>
#include <vector>

namespace app {

// The working folders below the program folder.
const std::vector<std::string>& workingFolders();
// Creates each working folder unless a file or folder whose name starts with that name
// already exists there. Returns the folders created.
std::vector<std::string> createWorkingFolders(const std::filesystem::path& base);
// The HTTP client can speak TLS.
bool tlsSupported();
// Session values that come from the installation (the password salt).
void loadInstallation();
// Qt's own windows (the print, file and colour dialogs, the calendar, the standard buttons)
// in Hungarian: Qt's Hungarian translations from where Qt keeps them, and the Hungarian
// locale for month and day names. Call once, after the application object exists and
// before the first window. False when the translations are not installed.
bool installHungarian();
// The main window title after login: PROGNEV + 10 blanks + "[ " + company name + " ]".
std::string mainTitle();

}  // namespace app
