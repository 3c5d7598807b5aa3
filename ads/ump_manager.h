#pragma once
// The consent manager of the start scene. On start it asks the consent service
// whether consent is required, loads the consent form when there is one and
// shows it when consent is required; after every dismissal it loads a fresh
// form, so one is ready for the next request (ShowConsentFormOnDemand, on a
// control of the settings). The consent state itself lives in the service.
//
// The service answers on its worker thread. The handlers only call the service
// and write log lines; the form they share with the main thread sits behind a
// lock in a chain object that outlives neither this behaviour nor the handlers
// (they hold it weakly, so a chain whose scene is gone stops where it is).

#include <memory>

#include "platform/scene/engine.h"

namespace solvane {

namespace consent {
class ConsentForm;
}

class UmpManager : public Behaviour {
  SOLVANE_COMPONENT(UmpManager, Behaviour)

  UmpManager();
  ~UmpManager() override;

  void Start() override;

  // Shows the held form again, or loads one (shown only if consent is required).
  void ShowConsentFormOnDemand();

  // The form that loaded last; none at first.
  std::shared_ptr<consent::ConsentForm> consentForm() const;

 private:
  struct Chain;
  void RequestConsent();
  std::shared_ptr<Chain> chain_;
};

}  // namespace solvane
