#pragma once
// The run loop shared by the window and the headless mode: one engine, one
// scene manager, the preference store and log file in the data directory, an
// optional play script, and an optional presenter that pumps window events and
// draws each frame (none headless).

#include <memory>

#include "frontend/options.h"
#include "frontend/presenter.h"

namespace solvane {

// Makes the window front end's presenter; set by the window module when it is built in.
using PresenterFactory = std::unique_ptr<Presenter> (*)(const Options& options);
void SetPresenterFactory(PresenterFactory factory);
PresenterFactory GetPresenterFactory();

class Runner {
 public:
  explicit Runner(Options options);
  ~Runner();
  // Not owned; null for headless runs. Set before Run.
  void SetPresenter(Presenter* presenter) { presenter_ = presenter; }
  // The process exit code: 0 when the run (and its script) went well, 1 when
  // the script failed, 2 when the run could not start (a bad script, assets
  // folder, data directory, build list, first scene, screenshot or recording
  // path, or a data directory another running game holds) or its screenshot,
  // recording or progress (the store) could not be written. Each such
  // problem is one error line. With --record the session is written as a
  // play script (frontend/record/recorder.h); a script that is a recorded
  // session sets the run up as it was (frontend/record/session.h).
  int Run();
  // The same run a frame at a time, for a front end whose frames are called
  // from outside (the browser's animation frames): Start (false: the run could
  // not start, exitCode() says why), Frame until it returns false, then
  // Finish, which returns the exit code as Run does.
  bool Start();
  bool Frame();
  int Finish();
  int exitCode() const { return exitCode_; }
  // The run's engine, once started; null before.
  Engine* engine();
  // The assets folder exists and the screenshot and the recording can be
  // written; otherwise one error line and false. Run checks this too; main checks it before it opens a
  // window.
  static bool CheckPaths(const Options& options);

 private:
  struct Session;
  Options options_;
  Presenter* presenter_ = nullptr;
  std::unique_ptr<Session> session_;
  int exitCode_ = 0;
};

}  // namespace solvane
