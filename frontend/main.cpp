#include <cstdio>
#include <exception>
#include <string>

#include "frontend/options.h"
#include "frontend/runner.h"
#include "platform/core/log.h"
#include "platform/scene/component_table.h"
#include "platform/script/commands.h"

namespace {

int Main(int argc, char** argv) {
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
  if (options->listComponents) {
    std::fputs(ComponentTableRows().c_str(), stdout);
    return 0;
  }
  if (options->version) {
    std::fputs(VersionText().c_str(), stdout);
    return 0;
  }
  if (options->listCommands) {
    // Rows of a Markdown table (docs/play-scripts.md holds them).
    for (const script::CommandInfo* c : script::All())
      std::printf("| `%s` | %s |\n", MarkdownTableCell(c->usage).c_str(), MarkdownTableCell(c->help).c_str());
    return 0;
  }
  if (!Runner::CheckPaths(*options)) return 2;
  std::unique_ptr<Presenter> presenter;
  // A headless run that wants a screenshot draws into a hidden window.
  if (!options->headless || !options->screenshot.empty()) {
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

}  // namespace

int main(int argc, char** argv) {
  // Every known fault is reported where it happens; anything else still ends
  // with one line and a failing exit, not an abort.
  try {
    return Main(argc, argv);
  } catch (const std::exception& e) {
    solvane::Log::Error("The game stopped on an unexpected fault: {}", e.what());
    return 2;
  }
}
