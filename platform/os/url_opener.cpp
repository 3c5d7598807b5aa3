/*
 * Decides whether an address may be opened, records it, and in Launch mode hands it to the front
 * end's launcher or to a spawned opener program. OpenURL goes through these steps in that order,
 * and a detached thread reaps the spawned child. The settings and the record share one mutex,
 * which is not recursive, so code holding it must not call a function here that locks it. The
 * launcher pointer is atomic and is used without the mutex.
 */
#include "platform/os/url_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/core/log.h"

extern char** environ;

namespace solvane::os {

namespace {

// A browser hand-off never needs more; anything longer is not a link a control passes.
constexpr size_t kMaxAddressLength = 4096;

struct State {
  std::mutex mutex;
  UrlMode mode = UrlMode::Record;
  std::string storeScheme = "market://";
  std::atomic<UrlLauncher> launcher = nullptr;
  std::string opener = "xdg-open";
  std::vector<std::string> opened;
};

State& S() {
  static State state;
  return state;
}

// Folds only ASCII letters, so the result does not depend on the locale.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (Lower(text[i]) != Lower(prefix[i])) return false;
  return true;
}

// A scheme begins with a letter and may go on with digits, '+', '-' or '.': "x-app2" passes,
// "2app" does not.
bool IsSchemeChar(char c, bool first) {
  const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (first) return alpha;
  return alpha || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// Printable ASCII only: blanks, control bytes and raw non-ASCII bytes must be
// percent-encoded in a well-formed address.
bool AllPrintable(std::string_view text) {
  for (unsigned char c : text)
    if (c <= 0x20 || c >= 0x7f) return false;
  return true;
}

bool HasHostAfter(std::string_view address, size_t schemeLength) {
  std::string_view rest = address.substr(schemeLength);
  const size_t end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, end);
  if (const size_t at = authority.rfind('@'); at != std::string_view::npos)
    authority = authority.substr(at + 1);
  return !authority.empty() && authority.front() != ':';
}

}  // namespace

void SetUrlMode(UrlMode mode) {
  std::lock_guard lock(S().mutex);
  S().mode = mode;
}

UrlMode urlMode() {
  std::lock_guard lock(S().mutex);
  return S().mode;
}

bool SetStoreScheme(std::string scheme) {
  size_t colon = scheme.find(':');
  bool ok = colon != std::string::npos && colon > 0;
  for (size_t i = 0; ok && i < colon; ++i) ok = IsSchemeChar(scheme[i], i == 0);
  // When no colon was found, its position is npos and substr would throw, so a failed check takes
  // the tail from 0 instead.
  const std::string_view tail = std::string_view(scheme).substr(ok ? colon : 0);
  ok = ok && (tail == ":" || tail == "://");
  // The name is compared without its colon, in any letter case and at full length: "FILE:" is
  // refused, while "database:" passes although it begins with "data".
  const std::string name = ok ? scheme.substr(0, colon) : std::string();
  // The store scheme must not widen the guard to schemes that run code or read files.
  for (const char* banned : {"javascript", "file", "data", "vbscript"})
    if (ok && StartsWithNoCase(name, banned) && name.size() == std::strlen(banned)) ok = false;
  if (!ok) {
    Log::Error("Store scheme '{}' refused: expected a scheme name followed by ':' or '://'", scheme);
    return false;
  }
  std::lock_guard lock(S().mutex);
  S().storeScheme = std::move(scheme);
  return true;
}

std::string storeScheme() {
  std::lock_guard lock(S().mutex);
  return S().storeScheme;
}

bool IsOpenableAddress(std::string_view address) {
  if (address.empty() || address.size() > kMaxAddressLength) return false;
  // The opener receives the address as a program argument, where a leading '-' could be read as an
  // option.
  if (address.front() == '-' || !AllPrintable(address)) return false;
  if (StartsWithNoCase(address, "https://")) return HasHostAfter(address, 8);
  if (StartsWithNoCase(address, "http://")) return HasHostAfter(address, 7);
  std::string store;
  {
    std::lock_guard lock(S().mutex);
    store = S().storeScheme;
  }
  return StartsWithNoCase(address, store) && address.size() > store.size();
}

std::vector<std::string> LaunchArguments(std::string_view address) {
  std::lock_guard lock(S().mutex);
  return {S().opener, std::string(address)};
}

void SetOpenerProgram(std::string program) {
  std::lock_guard lock(S().mutex);
  S().opener = std::move(program);
}

bool OpenURL(std::string_view address) {
  if (!IsOpenableAddress(address)) {
    Log::Error("OpenURL refused the address '{}': only http, https and the store's scheme are opened",
               address.substr(0, 200));
    return false;
  }
  UrlMode mode;
  {
    // The address is recorded before the launch, so one whose launch fails stays in the list. The
    // lock must end with this block because LaunchArguments takes the same mutex.
    std::lock_guard lock(S().mutex);
    S().opened.emplace_back(address);
    mode = S().mode;
  }
  Log::Info("Opening {}", address);
  if (mode == UrlMode::Record) return true;
  // The pointer is loaded once into a local, so a SetUrlLauncher(nullptr) on another thread cannot
  // clear it between the test and the call.
  if (const UrlLauncher launch = S().launcher) return launch(address);
  const int pid = Spawn(LaunchArguments(address));
  // Spawn has already logged the reason. Success here means that the opener started, not that a
  // page was shown.
  if (pid < 0) return false;
  // The opener hands over to the browser and exits; reap it without blocking the frame.
  std::thread([pid] { WaitForChild(pid); }).detach();
  return true;
}

void SetUrlLauncher(UrlLauncher launcher) { S().launcher = launcher; }

std::vector<std::string> OpenedAddresses() {
  std::lock_guard lock(S().mutex);
  return S().opened;
}

void ClearOpenedAddresses() {
  std::lock_guard lock(S().mutex);
  S().opened.clear();
}

int Spawn(const std::vector<std::string>& argv) {
  if (argv.empty() || argv.front().empty()) {
    Log::Error("Spawn: no program given");
    return -1;
  }
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // posix_spawnp wants non-const pointers. They still point into the strings of `argv`, which must
  // stay alive and unchanged until the call returns.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  // The argument vector has no length of its own; this null marks its end.
  args.push_back(nullptr);
  pid_t pid = -1;
  // The error number is the return value, not errno, which is why `rc` goes to strerror.
  const int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
  if (rc != 0) {
    Log::Error("Could not start '{}': {}", argv.front(), std::strerror(rc));
    return -1;
  }
  return static_cast<int>(pid);
}

int WaitForChild(int pid) {
  // For waitpid, zero or a negative id means a group of children or any child, so it could reap
  // one that another caller is waiting for.
  if (pid <= 0) return -1;
  int status = 0;
  pid_t r;
  do {
    r = waitpid(static_cast<pid_t>(pid), &status, 0);
  } while (r < 0 && errno == EINTR);
  // A signal that interrupts the wait only restarts it; other errors give -1. So does a child
  // ended by a signal, while a normal exit with status 3 gives 3.
  if (r < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace solvane::os
