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
  explicit Runner(Options options) : options_(std::move(options)) {}
  // Not owned; null for headless runs. Set before Run.
  void SetPresenter(Presenter* presenter) { presenter_ = presenter; }
  // The process exit code: 0 when the run (and its script) went well.
  int Run();

 private:
  Options options_;
  Presenter* presenter_ = nullptr;
};

}  // namespace solvane
