#include <cstdio>

#include "frontend/options.h"
#include "frontend/runner.h"
#include "platform/core/log.h"

int main(int argc, char** argv) {
  using namespace solvane;
  std::string error;
  auto options = ParseOptions(argc, argv, error);
  if (!options) {
    std::fprintf(stderr, "solvane: %s\n%s", error.c_str(), UsageText().c_str());
    return 2;
  }
  if (options->help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  std::unique_ptr<Presenter> presenter;
  if (!options->headless) {
    PresenterFactory factory = GetPresenterFactory();
    if (!factory) {
      std::fprintf(stderr, "solvane: this build has no window front end; run with --headless\n");
      return 2;
    }
    presenter = factory(*options);
    if (!presenter) return 2;
  }
  Runner runner(*options);
  runner.SetPresenter(presenter.get());
  return runner.Run();
}
