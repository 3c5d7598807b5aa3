#include "platform/core/log.h"

#include <gtest/gtest.h>

namespace solvane {

TEST(Log, CaptureSeesLinesWithTheirLevels) {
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

}  // namespace solvane
