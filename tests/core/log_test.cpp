/*
 * Checks the text that reaches the log's sinks and the way the log file is opened and locked.
 * Messages are logged through the shared Log, and a capture or a file sink attached to it shows
 * what came out. The file tests work in a temporary directory, with a link, a FIFO and a changed
 * umask to try the opening rules, and with a forked process to hold the lock.
 */
#include "platform/core/log.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#include "platform/core/utf8.h"
#include "prefs/temp_dir.h"

namespace solvane {

TEST(Log, CaptureSeesLinesWithTheirLevels) {
  // The capture has to exist before the first line is logged. Standard error is silenced only to
  // keep the test's own output readable.
  LogCapture capture;
  Log::SetStderrEnabled(false);
  Log::Info("one");
  Log::Warning("two {}", 2);
  Log::Error("three");
  Log::SetStderrEnabled(true);
  auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].level, LogLevel::Warning);
  EXPECT_EQ(lines[1].text, "two 2");
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "three"));
  EXPECT_FALSE(capture.Contains(LogLevel::Info, "three"));
}

TEST(Log, EveryLineIsValidUtf8WithoutControlCharacters) {
  struct Case {
    const char* name;
    std::string text;
    std::string logged;
  };
  const std::vector<Case> cases = {
      {"plain", "Prefs: saved \"prefs.json\" again", "Prefs: saved \"prefs.json\" again"},
      {"polish", "Nieprawidłowa wartość VRMode w SavedPrefs!", "Nieprawidłowa wartość VRMode w SavedPrefs!"},
      {"four-byte character", "coin \xF0\x9F\xAA\x99", "coin \xF0\x9F\xAA\x99"},
      {"stray bytes", "a\xff\xfe b", "a\\xff\\xfe b"},
      {"cut-off character", "gęś\xC4", "gęś\\xc4"},
      {"overlong slash", "\xC0\xAF", "\\xc0\\xaf"},
      {"surrogate", "\xED\xA0\x80", "\\xed\\xa0\\x80"},
      {"terminal escape", "\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"},
      {"C1 control sequence introducer",
       "\xC2\x9B"
       "31m",
       "\\u009b31m"},
      {"nul and delete", std::string("a\0b\x7f", 4), "a\\x00b\\x7f"},
      {"tab and carriage return", "a\tb\rc", "a\\tb\\rc"},
      {"trailing line feed", "line\n", "line\\n"},
      {"forged line", "x\n[error] forged", "x\n  [error] forged"},
      {"indented continuation", "script a.play:3: wait\n  found: nothing",
       "script a.play:3: wait\n  found: nothing"},
  };
  testing::TempDir dir;
  const std::string path = (dir / "solvane.log").string();
  {
    auto file = std::make_shared<FileLogSink>(path);
    ASSERT_TRUE(file->ok());
    Log::AddSink(file);
    LogCapture capture;
    Log::SetStderrEnabled(false);
    for (const Case& c : cases) Log::Warning(c.text);
    Log::SetStderrEnabled(true);
    // Taken off the shared log before the file is read, so lines from later tests do not reach it.
    Log::RemoveSink(file);
    const auto texts = capture.Texts();
    // A message with a line feed in it still counts as one captured text.
    ASSERT_EQ(texts.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(texts[i], cases[i].logged) << cases[i].name;
  }
  const std::string written = testing::ReadBytes(path);
  EXPECT_TRUE(IsValidUtf8(written));
  // Read as unsigned because the bytes of non-ASCII letters would be negative in a signed char and
  // fail the comparison with 0x20.
  for (unsigned char c : written) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c != 0x7f)) << int(c);
  // Every line of the file starts with its level or is an indented continuation.
  std::istringstream lines(written);
  for (std::string line; std::getline(lines, line);)
    EXPECT_TRUE(line.starts_with("[warning] ") || line.starts_with("  ")) << line;
}

// The log file: never through a link planted at its name, never a FIFO (which
// would hold the start up), and the player's alone whatever the umask.
TEST(FileLogSink, OpensOnlyARegularFileOfItsOwnAndPrivately) {
  testing::TempDir dir;
  testing::WriteBytes(dir / "target", "");
  std::filesystem::create_symlink(dir / "target", dir / "link.log");
  ASSERT_EQ(::mkfifo((dir / "fifo.log").c_str(), 0600), 0);
  EXPECT_FALSE(FileLogSink((dir / "link.log").string()).ok());
  EXPECT_FALSE(FileLogSink((dir / "fifo.log").string()).ok());
  // With an umask of 0 nothing is masked out, so the 0600 checked below must come from the sink
  // itself.
  const mode_t old = ::umask(0);
  {
    FileLogSink sink((dir / "game.log").string());
    ASSERT_TRUE(sink.ok());
    sink.Write(LogLine{LogLevel::Info, "hello"});
  }
  ::umask(old);
  struct stat st {};
  ASSERT_EQ(::stat((dir / "game.log").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(testing::ReadBytes(dir / "game.log"), "[info] hello\n");
  // The refused link wrote nothing through to the file it points at.
  EXPECT_EQ(testing::ReadBytes(dir / "target"), "");
}

// One game per data directory: the log's lock is held by one process at a
// time, and a holder that is killed leaves it free for the next.
TEST(FileLogSink, ItsLockIsHeldByOneProcessAndFreedWhenTheHolderIsKilled) {
  testing::TempDir dir;
  const std::string path = (dir / "game.log").string();
  // The child reports through this pipe once it has tried the lock, so the parent cannot try
  // first.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    FileLogSink sink(path);
    const char answer = sink.TryLock() ? 'y' : 'n';
    (void)!::write(ready[1], &answer, 1);
    // The child never leaves this branch: it keeps the sink, and with it the lock, until it is
    // killed, and does not run the rest of the test.
    for (;;) ::pause();
  }
  char answer = 0;
  ASSERT_EQ(::read(ready[0], &answer, 1), 1);
  EXPECT_EQ(answer, 'y');
  {
    // Opening and locking are separate steps: a second sink opens the same file without trouble
    // and is refused only the lock.
    FileLogSink second(path);
    ASSERT_TRUE(second.ok());
    EXPECT_FALSE(second.TryLock());
  }
  ::kill(holder, SIGKILL);
  int status = 0;
  // Waits until the holder is really gone. The signal alone does not mean its lock has been
  // released, and the next attempt could come too early.
  ASSERT_EQ(::waitpid(holder, &status, 0), holder);
  FileLogSink next(path);
  EXPECT_TRUE(next.TryLock());
  ::close(ready[0]);
  ::close(ready[1]);
}

}  // namespace solvane
