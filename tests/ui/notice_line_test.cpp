// The one-line notice over the game, and the page opener that tells the
// player through it when a page could not be opened.

#include "platform/ui/notice_line.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/core/log.h"
#include "platform/os/url_opener.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/text.h"
#include "testing/file_faults.h"

namespace solvane::test {
namespace {

// A notice line wired by hand: the notice node holds a box that starts inactive, and the box holds
// the label. The tests read an active box as "a notice is showing". The engine owns the nodes, so
// the raw pointers are good only while their nodes live.
class NoticeLineTest : public ::testing::Test {
 protected:
  NoticeLineTest() {
    Log::SetStderrEnabled(false);
    SceneNode* n = engine.CreateNode("Notice");
    notice = n->AddComponent<ui::NoticeLine>();
    auto box = SceneNode::CreateDetached("Box");
    box->SetActive(false);
    boxNode = engine.Attach(std::move(box), *n);
    auto text = SceneNode::CreateDetached("Text");
    label = engine.Attach(std::move(text), *boxNode)->AddComponent<ui::Text>();
    notice->Box = Ref<SceneNode>(boxNode);
    notice->Text = Ref<ui::Label>(label);
    engine.Step(0.1f);
  }
  // The address mode, opener program, recorded addresses and stderr switch are global, so they are
  // reset here for whatever test runs next.
  ~NoticeLineTest() override {
    os::SetUrlMode(os::UrlMode::Record);
    os::SetOpenerProgram("xdg-open");
    os::ClearOpenedAddresses();
    Log::SetStderrEnabled(true);
  }
  // Runs whole frames of 0.1 s. The 0.5 rounds to the nearest count: 0.3 / 0.1 comes out just
  // under 3 and would otherwise be cut to 2 frames.
  void Seconds(double s) {
    for (int i = 0; i < int(s / 0.1 + 0.5); ++i) engine.Step(0.1f);
  }

  Engine engine;
  LogCapture log;
  ui::NoticeLine* notice = nullptr;
  SceneNode* boxNode = nullptr;
  ui::Text* label = nullptr;
};

TEST_F(NoticeLineTest, APageThatCannotBeOpenedIsToldOnScreenAndOnlyThen) {
  struct Case {
    const char* what;
    const char* address;
    bool opener;  // an opener program exists (the recording stand-in)
    bool opened;
  };
  const Case cases[] = {
      {"opened", "https://example.com/games", true, true},
      {"no opener on the system", "https://example.com/games", false, false},
      {"address refused", "javascript:alert(1)", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    notice->Hide();
    // Without this an earlier case's message would still be in the label and could pass for a new
    // one.
    label->text.clear();
    if (c.opener) {
      os::SetUrlMode(os::UrlMode::Record);
    } else {
      os::SetUrlMode(os::UrlMode::Launch);
      // The name matches no program, so the launch itself fails; Record mode would never try one.
      os::SetOpenerProgram("solvane-no-such-opener");
    }
    EXPECT_EQ(ui::OpenPageOrSayWhy(c.address), c.opened);
    EXPECT_EQ(boxNode->activeSelf(), !c.opened);
    EXPECT_EQ(label->text, c.opened ? "" : "The page could not be opened on this device.");
  }
}

TEST_F(NoticeLineTest, ANoticeGoesAfterItsSecondsAndANewerOneKeepsItsOwn) {
  ASSERT_TRUE(ui::NoticeLine::Post("first"));
  Seconds(notice->seconds - 1);
  ASSERT_TRUE(ui::NoticeLine::Post("second"));
  // With N for notice->seconds, the second notice was posted at N - 1 and it is now N + 0.5: past
  // the first one's end at N, before the second's at 2N - 1.
  Seconds(1.5);
  EXPECT_TRUE(boxNode->activeSelf()) << "the first one's time does not take the second away";
  EXPECT_EQ(label->text, "second");
  // This brings the clock to 2N - 0.5, half a second after the second notice is due to go.
  Seconds(notice->seconds - 1);
  EXPECT_FALSE(boxNode->activeSelf());

  // The step lets the destruction take effect. From here notice, boxNode and label must not be
  // used, so the checks go through the static Post() and the log.
  engine.Destroy(notice->node());
  engine.Step(0.1f);
  EXPECT_FALSE(ui::NoticeLine::Post("nobody"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "No notice line in the scene to tell the player: nobody"));
}

// On the writer thread a write's outcome is known once the writer is done:
// Flush() stands for the time a real frame rate gives it, and does nothing
// when the writes are synchronous.
TEST_F(NoticeLineTest, ProgressThatCannotBeSavedIsToldOnceUntilASaveSucceeds) {
  for (const PrefsWrites writes : {PrefsWrites::Synchronous, PrefsWrites::OnWriterThread}) {
    SCOPED_TRACE(writes == PrefsWrites::Synchronous ? "synchronous" : "on the writer thread");
    // The process id keeps test runs going on at the same time out of each other's folder.
    const auto folder =
        std::filesystem::temp_directory_path() / ("solvane-notice-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The first round ends with a notice showing, which would hide a missing one in the second.
    notice->Hide();
    {
      Prefs store(folder / "prefs.json", writes);
      engine.SetPrefs(&store);
      {
        ScopedFileFault full(FileStep::CreateTemp, ENOSPC);
        store.SetInt("Coins", 5);
        engine.Step(0.1f);  // the frame's commit fails
        store.Flush();
        // A further frame lets the engine see the outcome that Flush() has just settled.
        engine.Step(0.1f);
        EXPECT_TRUE(boxNode->activeSelf());
        EXPECT_EQ(label->text, ui::kProgressNotSaved);
        // Taken down by hand, so that a box active again below can only mean a second telling.
        notice->Hide();
        store.SetInt("Coins", 6);
        Seconds(1);
        store.Flush();
        Seconds(0.2);
        EXPECT_FALSE(boxNode->activeSelf()) << "told once, not at every failing commit";
      }
      // The first fault ended with its scope, so this value can be written, and that success is
      // what allows the next failure to be told.
      store.SetInt("Coins", 7);
      Seconds(0.1);
      store.Flush();  // the commit succeeds
      Seconds(0.2);
      ScopedFileFault full(FileStep::CreateTemp, ENOSPC);
      store.SetInt("Coins", 8);
      Seconds(0.1);
      store.Flush();
      Seconds(0.2);
      EXPECT_TRUE(boxNode->activeSelf()) << "a new failure after a good save is told again";
      // The engine holds a bare pointer to the store, which dies at the end of this block, so it
      // must let go first.
      engine.SetPrefs(nullptr);
    }
    std::filesystem::remove_all(folder);
  }
}

}  // namespace
}  // namespace solvane::test
