#pragma once
// The phone-VR viewer's buttons, polled every frame: the gear starts the
// viewer set-up (its profile choice), the close button leaves, a held trigger
// recentres, and a new profile is applied. The screen never sleeps and runs at
// full brightness while one of them is in the scene.
//
// `CardboardManager` sits in the places and returns to the hub on close;
// `CardbBoardManager` sits in the hub, quits on close and starts the set-up at
// once on a device that has no viewer profile saved yet, when the view is in
// the viewer (stereo).

#include "platform/scene/engine.h"

namespace solvane {

namespace viewer {
class Viewer;
}

// What a viewer-button behaviour does with the close button.
enum class ViewerClose { ReturnToHub, Quit };

// One frame of either behaviour, on the given viewer.
void PollViewerButtons(viewer::Viewer& viewer, ViewerClose close);
// The start of either behaviour; `scanWhenUnset` starts the set-up when no profile is saved.
void StartViewerButtons(viewer::Viewer& viewer, bool scanWhenUnset);

class CardboardManager : public Behaviour {
  SOLVANE_COMPONENT(CardboardManager, Behaviour)

  void Start() override;
  void Update() override;
};

class CardbBoardManager : public Behaviour {
  SOLVANE_COMPONENT(CardbBoardManager, Behaviour)

  void Start() override;
  void Update() override;
};

}  // namespace solvane
