/*
 * Makes sure DISPLAY names an X display, starting an Xvfb child when it is unset or empty. The
 * child reports its display number through a pipe, and success stores its pid for the exit handler
 * and sets DISPLAY, so a later call returns at the first check.
 */
#include "frontend/window/virtual_display.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

namespace solvane {

namespace {

// Must stay -1 while there is no server: the handler's test for a positive pid keeps kill from
// getting -1, which addresses every process it may signal.
pid_t g_server = -1;

void StopServer() {
  if (g_server > 0) {
    kill(g_server, SIGTERM);
    waitpid(g_server, nullptr, 0);
    g_server = -1;
  }
}

bool OnPath(const char* program) {
  const char* path = std::getenv("PATH");
  std::string all = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  // With "/usr/bin:/bin" (13 characters) start goes 0, 9, 14 and the loop ends.
  while (start <= all.size()) {
    size_t end = all.find(':', start);
    if (end == std::string::npos) end = all.size();
    std::string candidate = all.substr(start, end - start) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

bool EnsureDisplay(std::string* why) {
  const char* display = std::getenv("DISPLAY");
  if (display && *display) return true;
  if (!OnPath("Xvfb")) {
    if (why) *why = "no DISPLAY and no Xvfb on PATH";
    return false;
  }
  int fds[2];
  if (pipe(fds) != 0) {
    if (why) *why = "cannot create a pipe for Xvfb";
    return false;
  }
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    // Reached only if exec failed; _exit skips the exit handlers and stdio buffers inherited from
    // the parent.
    _exit(127);
  }
  // The parent's write end must be closed before reading, or a child that dies early would leave
  // read waiting forever instead of seeing the end of the pipe.
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    if (why) *why = "cannot start Xvfb";
    return false;
  }
  // Xvfb writes the display number it chose once it accepts connections.
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    if (why) *why = "Xvfb did not start";
    return false;
  }
  g_server = pid;
  std::atexit(StopServer);
  setenv("DISPLAY", (":" + number).c_str(), 1);
  return true;
}

}  // namespace solvane
