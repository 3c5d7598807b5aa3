#pragma once
// Opening web and store addresses in the system's browser or store app.
//
// Only http and https addresses and the store's own scheme are opened; anything
// else (javascript:, file:, text with blanks or control characters, a leading
// '-') is refused with an error line. An accepted address is handed to the
// opener program as one element of an argument vector, never through a shell.
// In recording mode (the default: headless runs and tests) accepted addresses
// are only recorded; the desktop front end switches to launching.

#include <string>
#include <string_view>
#include <vector>

namespace solvane::os {

enum class UrlMode { Record, Launch };

void SetUrlMode(UrlMode mode);
UrlMode urlMode();

// The store app's scheme, for example "market://" (the default). Refused
// unless it is a scheme name followed by ":" or "://".
bool SetStoreScheme(std::string scheme);
std::string storeScheme();

// The guard alone.
bool IsOpenableAddress(std::string_view address);

// Opens (or records) `address`; false when it was refused or the opener could
// not be started.
bool OpenURL(std::string_view address);

// Every address accepted since the last clear, in order.
std::vector<std::string> OpenedAddresses();
void ClearOpenedAddresses();

// The argument vector an accepted address is launched with.
std::vector<std::string> LaunchArguments(std::string_view address);
// The opener program, looked up on PATH ("xdg-open" by default).
void SetOpenerProgram(std::string program);
// A front end with its own way to open an address (the page: a new tab)
// replaces the opener program with it; it gets only accepted addresses, in
// Launch mode, and returns false when it could not open one. Null: the program.
using UrlLauncher = bool (*)(std::string_view address);
void SetUrlLauncher(UrlLauncher launcher);

// Starts `argv[0]` (looked up on PATH) with `argv` as its argument vector.
// Returns the child's process id, or -1 with an error line.
int Spawn(const std::vector<std::string>& argv);
// Waits for a child started by Spawn; its exit status, or -1.
int WaitForChild(int pid);

}  // namespace solvane::os
