/*
 * Shows one notice at a time and hides it after a delay, with a counter that ties each timer to
 * its notice. Update polls the preferences for a failed commit, while other code comes in through
 * Post, which finds a line and calls Show on it.
 */
#include "platform/ui/notice_line.h"

#include "platform/core/log.h"
#include "platform/os/url_opener.h"
#include "platform/prefs/prefs.h"

namespace solvane::ui {

SOLVANE_REGISTER(NoticeLine) {
  t.Field("Box", &NoticeLine::Box);
  t.Field("Text", &NoticeLine::Text);
  t.Field("seconds", &NoticeLine::seconds);
  t.Method("Show", &NoticeLine::Show);
  t.Method("Hide", &NoticeLine::Hide);
}

void NoticeLine::Update() {
  // The store commits at the end of a frame; a commit that failed is told the
  // next frame, once, until a commit succeeds again.
  const Prefs* prefs = Engine::Current().prefs();
  // Without a store nothing counts as failing, which also resets the told flag.
  const bool failing = prefs && prefs->LastCommitFailed();
  if (failing && !toldNotSaved_) Show(kProgressNotSaved);
  toldNotSaved_ = failing;
}

void NoticeLine::Show(const std::string& text) {
  SetText(Text, text);
  SetActive(Box, true);
  StartRoutine(HideAfter(++shown_));
}

void NoticeLine::Hide() { SetActive(Box, false); }

Routine NoticeLine::HideAfter(int notice) {
  co_await Seconds(seconds);
  // If notice 2 arrives while notice 1 waits, the first timer compares 1 with 2 and does nothing.
  if (notice == shown_) Hide();
}

bool NoticeLine::Post(const std::string& text) {
  if (NoticeLine* line = Engine::Current().FindObjectOfType<NoticeLine>()) {
    line->Show(text);
    return true;
  }
  Log::Warning("No notice line in the scene to tell the player: {}", text);
  return false;
}

bool OpenPageOrSayWhy(std::string_view address) {
  if (os::OpenURL(address)) return true;
  NoticeLine::Post(kPageNotOpened);
  return false;
}

}  // namespace solvane::ui
