// The consent manager of the start scene and the consent test screen, against
// the simulated consent service: which form is loaded, kept and shown, the
// error lines, and the test screen's labels and buttons.

#include <gtest/gtest.h>

#include <memory>

#include "ads/google_ump_controller.h"
#include "ads/ump_manager.h"
#include "platform/ads/ads.h"
#include "platform/consent/consent.h"
#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "vr/debug_log_component.h"

namespace solvane::test {

using namespace solvane::consent;

// Holds what the manager and the test screen fixtures share. Members are destroyed in reverse
// order: the service goes before the engine it was built on, and the log capture goes last. The
// stderr switch is static, so the destructor must turn it back on for the tests that follow.
class ConsentFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 0.1f;

  ConsentFixture() { Log::SetStderrEnabled(false); }
  ~ConsentFixture() override { Log::SetStderrEnabled(true); }

  // Changes a copy of the current settings, so an error text set earlier stays in force. A test
  // that needs a clean slate has to pass a new Settings to the service itself.
  void Configure(Geography geography, bool formAvailable = true) {
    Settings s = service.settings();
    s.geography = geography;
    s.formAvailable = formAvailable;
    service.SetSettings(s);
  }
  void Frames(int n = 10) {
    for (int i = 0; i < n; ++i) engine.Step(kFrame);
  }
  size_t Errors() const { return log.Texts(LogLevel::Error).size(); }

  LogCapture log;
  Engine engine;
  Scene& scene = engine.CreateScene("Start", 0);
  Service service{engine};  // consent state in memory
};

// ---- the consent manager ------------------------------------------------------------------

class Ump : public ConsentFixture {
 protected:
  // Adding the component is enough to begin: the manager asks for the update by itself during the
  // frames, and the ten steps let update, load and show all be answered. The pointer belongs to
  // the node and must not be used after the node is destroyed.
  UmpManager* StartManager() {
    managerNode = engine.CreateNode("UmpManager");
    auto* m = managerNode->AddComponent<UmpManager>();
    Frames();
    return m;
  }
  SceneNode* managerNode = nullptr;
};

// A load with no form available is answered with an error, and the manager logs load errors. Zero
// error lines therefore show that it checks availability first and does not try to load.
TEST_F(Ump, NoFormAvailableLoadsNothing) {
  Configure(Geography::EEA, /*formAvailable=*/false);
  UmpManager* m = StartManager();
  EXPECT_EQ(ConsentInformation::GetConsentStatus(), ConsentStatus::Required);
  EXPECT_FALSE(m->consentForm());
  EXPECT_FALSE(CurrentForm());
  EXPECT_EQ(Errors(), 0u);
}

TEST_F(Ump, AFormIsShownAtStartOnlyWhenConsentIsRequiredAndAFreshOneIsKeptAfterDismissal) {
  struct Case {
    const char* name;
    Geography geography;
    bool obtainedBefore;
    bool shown;
  };
  const Case cases[] = {
      {"outside the EEA", Geography::Other, false, false},
      {"inside the EEA", Geography::EEA, false, true},
      {"inside the EEA, consent obtained in an earlier run", Geography::EEA, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConsentInformation::Reset();
    Configure(c.geography);
    // Plays the earlier run: a first manager shows its form, the dismissal makes the status
    // Obtained, and the manager is destroyed. The service lives on with that status, so the second
    // manager finds consent already given and shows nothing.
    if (c.obtainedBefore) {
      UmpManager* first = StartManager();
      ASSERT_TRUE(CurrentForm());
      ASSERT_TRUE(DismissForm());
      Frames();
      engine.Destroy(first->node());
      Frames(1);
    }
    UmpManager* m = StartManager();
    // This copy keeps the first form alive past the dismissal. Without it the form could be freed
    // and a new one placed at the same address, and the comparison of pointers below could fail by
    // chance.
    std::shared_ptr<ConsentForm> held = m->consentForm();
    ASSERT_TRUE(held) << "a form is loaded and kept whenever one is available";
    EXPECT_EQ(CurrentForm().has_value(), c.shown);
    if (c.shown) {
      ASSERT_TRUE(DismissForm());
      Frames();
      EXPECT_EQ(ConsentInformation::GetConsentStatus(), ConsentStatus::Obtained);
      EXPECT_NE(m->consentForm(), held) << "a fresh form is loaded after the dismissal";
      EXPECT_FALSE(CurrentForm()) << "and only kept, as consent is no longer required";
    } else {
      // A held form is shown on request whatever the status is: NotRequired in the first case,
      // Obtained in the third.
      m->ShowConsentFormOnDemand();
      Frames();
      EXPECT_TRUE(CurrentForm()) << "the held form is shown on request";
      ASSERT_TRUE(DismissForm());
      Frames();
    }
    EXPECT_EQ(Errors(), 0u);
    engine.Destroy(m->node());
    Frames(1);
  }
}

// The manager starts while no form is available, so it holds none when the request comes. The
// request then loads one and shows it only if consent is Required: EEA shows it, Other just keeps
// it. This differs from a form already held, which is shown in both cases.
TEST_F(Ump, OnDemandBeforeAnyFormLoadsOneAndShowsItOnlyWhenRequired) {
  for (Geography g : {Geography::Other, Geography::EEA}) {
    SCOPED_TRACE(g == Geography::EEA ? "EEA" : "other");
    ConsentInformation::Reset();
    Configure(g, /*formAvailable=*/false);
    UmpManager* m = StartManager();
    ASSERT_FALSE(m->consentForm());
    Configure(g, /*formAvailable=*/true);
    m->ShowConsentFormOnDemand();
    Frames();
    EXPECT_TRUE(m->consentForm());
    EXPECT_EQ(CurrentForm().has_value(), g == Geography::EEA);
    // The result is not checked, because for Geography::Other no form is open and the call returns
    // false.
    DismissForm();
    Frames();
    engine.Destroy(m->node());
    Frames(1);
  }
}

// Comparing the whole list of error lines also proves that the chain stops: if a failed update
// were followed by a load or a show that failed as well, a second line would appear. A failed show
// comes after a successful load, so only there is a form still held.
TEST_F(Ump, EachFailureWritesTheFormErrorAsOneErrorLineAndEndsTheChain) {
  struct Case {
    const char* name;
    void (*set)(Settings&);
    const char* line;
    bool formHeld;
  };
  const Case cases[] = {
      {"update", [](Settings& s) { s.updateError = "Network unreachable."; },
       "Form error 2: Network unreachable.", false},
      {"load", [](Settings& s) { s.loadError = "No fill."; }, "Form error 1: No fill.", false},
      {"show", [](Settings& s) { s.showError = "No window."; }, "Form error 1: No window.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConsentInformation::Reset();
    // Built anew for each case, so the error text of the case before does not make an earlier
    // stage fail.
    Settings s;
    s.geography = Geography::EEA;
    c.set(s);
    service.SetSettings(s);
    log.Clear();
    UmpManager* m = StartManager();
    Frames();
    EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{c.line});
    EXPECT_EQ(static_cast<bool>(m->consentForm()), c.formHeld) << "a held form stays for a later request";
    EXPECT_FALSE(CurrentForm());
    engine.Destroy(m->node());
    Frames(1);
  }
}

TEST_F(Ump, AManagerGoneBeforeTheAnswerStopsTheChain) {
  Configure(Geography::EEA);
  // StartManager is not used, since its ten frames would carry the chain through to a shown form.
  // A single step gets the update asked for, and the node is destroyed before the answer is
  // handled.
  managerNode = engine.CreateNode("UmpManager");
  managerNode->AddComponent<UmpManager>();
  engine.Step(kFrame);  // the update is asked for
  engine.Destroy(*managerNode);
  Frames();
  EXPECT_FALSE(CurrentForm()) << "no form is shown for a scene that has gone";
}

// ---- the consent test screen ----------------------------------------------------------

class UmpScreen : public ConsentFixture {
 protected:
  UmpScreen() {
    ads::MobileAdsEventExecutor::Update();  // nothing left over from other tests
    SceneNode* root = engine.CreateNode("Screen");
    screen = root->AddComponent<GoogleUmpController>();
    consentLabel = Child("TextConsent")->AddComponent<ui::Text>();
    statusLabel = Child("TextStatus")->AddComponent<ui::Text>();
    child = Child("Child")->AddComponent<ui::Toggle>();
    child->SetIsOnWithoutNotify(false);
    geography = Child("Geography")->AddComponent<ui::Dropdown>();
    // The order matters, because the tests choose by index: 0 is Disabled, 1 is EEA and 2 is Not
    // EEA.
    geography->AddOptions({"Disabled", "EEA", "Not EEA"});
    load = Button("Load");
    show = Button("Show");
    SceneNode* logNode = engine.CreateNode("DebugLog");
    overlay = logNode->AddComponent<DebugLogComponent>();
    screen->DebugLogComponent = overlay;
    screen->TextConsent = consentLabel;
    screen->TextStatus = statusLabel;
    screen->SelectChildUser = child;
    screen->SelectDebugGeography = geography;
    screen->BtnLoadConsentForm = load;
    screen->BtnShowConsentForm = show;
    // The first frame runs only after all the references above are set, so screen code that runs
    // in a frame finds its labels and buttons.
    Frames(1);
  }
  SceneNode* Child(const std::string& name) {
    return engine.Attach(SceneNode::CreateDetached(name), screen->node());
  }
  ui::Button* Button(const std::string& name) {
    SceneNode* n = Child(name);
    n->AddComponent<ui::Image>();
    return n->AddComponent<ui::Button>();
  }
  // "load show": which buttons take clicks.
  std::string Open() const {
    return std::string(load->interactable ? "load" : "-") + " " + (show->interactable ? "show" : "-");
  }
  // Splits the overlay text at line breaks; std::exchange hands over the finished line and leaves
  // an empty one to fill. Text after the last break is left out, so "a\nb\nc" gives a and b.
  std::vector<std::string> OverlayLines() const {
    std::vector<std::string> out;
    std::string line;
    for (char ch : overlay->logOutput)
      if (ch == '\n')
        out.push_back(std::exchange(line, {}));
      else
        line += ch;
    return out;
  }

  ads::Network network{engine};  // runs the main-thread executor
  GoogleUmpController* screen = nullptr;
  ui::Text* consentLabel = nullptr;
  ui::Text* statusLabel = nullptr;
  ui::Toggle* child = nullptr;
  ui::Dropdown* geography = nullptr;
  ui::Button* load = nullptr;
  ui::Button* show = nullptr;
  DebugLogComponent* overlay = nullptr;
};

// Options 1 and 2 override the real geography: a real Other with option 1 gives Required, and a
// real EEA with option 2 gives NotRequired. Option 0 leaves the real one in force. The child tag
// is checked at the service, where it has to arrive with the request.
TEST_F(UmpScreen, UpdateUsesTheTestGeographyAndTheChildTag) {
  struct Case {
    Geography real;
    int option;
    bool childUser;
    const char* status;
  };
  const Case cases[] = {
      {Geography::Other, 0, false, "NotRequired"},
      {Geography::Other, 1, true, "Required"},
      {Geography::EEA, 2, false, "NotRequired"},
      {Geography::EEA, 0, true, "Required"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "option " << c.option);
    Configure(c.real);
    geography->SetValue(c.option);
    child->SetIsOn(c.childUser);
    screen->UpdateConsentInformation();
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Updating consent information."));
    Frames();
    EXPECT_EQ(service.underAgeOfConsent(), c.childUser);
    EXPECT_EQ(consentLabel->text, std::string("Consent status is ") + c.status);
    EXPECT_EQ(statusLabel->text,
              std::string("Consent information updated to ") + c.status + ". You may load the consent form.");
  }
}

TEST_F(UmpScreen, TheButtonsFollowTheHeldFormThroughLoadShowDismissalAndReset) {
  Configure(Geography::EEA);
  screen->UpdateConsentInformation();
  Frames();
  // The two buttons take turns. With a form available but none held, only Load takes clicks; once
  // a form is held, only Show does.
  EXPECT_EQ(Open(), "load -");
  screen->ShowConsentForm();  // nothing held: nothing happens
  Frames();
  EXPECT_FALSE(CurrentForm());

  const std::string before = statusLabel->text;
  screen->LoadConsentForm();
  EXPECT_EQ(statusLabel->text, before) << "labels are written on the main-thread executor, not at once";
  Frames();
  EXPECT_EQ(statusLabel->text, "Consent form is loaded and is ready to show.");
  EXPECT_EQ(Open(), "- show");
  EXPECT_LT(load->node().GetComponent<ui::Image>()->color.a, 1.0f) << "a closed button is drawn faded";

  screen->ShowConsentForm();
  Frames();
  ASSERT_TRUE(CurrentForm());
  ASSERT_TRUE(DismissForm());
  Frames();
  EXPECT_EQ(consentLabel->text, "Consent status is Obtained");
  EXPECT_EQ(statusLabel->text, "Consent form is loaded and is ready to show.")
      << "a fresh form after dismissal";
  EXPECT_EQ(Open(), "- show");

  screen->ResetConsentInformation();
  Frames();
  EXPECT_EQ(statusLabel->text, "Consent information has been reset.");
  EXPECT_EQ(consentLabel->text, "Consent status is Unknown");
  EXPECT_EQ(Open(), "- show") << "a reset keeps the held form";
  EXPECT_EQ(Errors(), 0u);
}

TEST_F(UmpScreen, LoadAndShowWritesItsOverlayLinesAndShowsTheForm) {
  Configure(Geography::EEA);
  screen->UpdateConsentInformation();
  Frames();
  screen->LoadAndShowConsentForm();
  Frames();
  EXPECT_TRUE(CurrentForm());
  // The whole overlay is compared, so this also shows that the plain update before it wrote
  // nothing there.
  EXPECT_EQ(OverlayLines(),
            (std::vector<std::string>{"LoadAndShowConsentForm - Loading consent form.",
                                      "LoadAndShowConsentForm - Consent form is loaded and is "
                                      "ready to show."}));
  EXPECT_TRUE(
      log.Contains(LogLevel::Info, "LoadAndShowConsentForm - Consent form is loaded and is ready to show."));
  DismissForm();
  Frames();
}

TEST_F(UmpScreen, FailuresShowTheirMessageAndWriteAnErrorLine) {
  Configure(Geography::EEA);
  screen->UpdateConsentInformation();
  Frames();
  Settings s = service.settings();
  s.loadError = "No fill.";
  service.SetSettings(s);
  screen->LoadAndShowConsentForm();
  Frames();
  EXPECT_EQ(statusLabel->text, "Failed to load consent form with error: No fill.");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Failed to load consent form with error: No fill."));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Failed to load consent form with error: No fill."));
  const auto lines = OverlayLines();
  ASSERT_GE(lines.size(), 2u);
  // The overlay breaks the message after "error:", while the label and the log have it on one
  // line. The size check above keeps end() - 2 within the vector.
  EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
            (std::vector<std::string>{"LoadAndShowConsentForm - Failed to load consent form with error:",
                                      "No fill."}));
  EXPECT_EQ(Open(), "load -");

  // Calls the load handler directly to cover an answer with neither form nor error, which must
  // still produce a message. The frames are needed because labels are written on the main-thread
  // executor.
  screen->OnLoaded(nullptr, std::nullopt);  // no form and no error
  Frames(2);
  EXPECT_EQ(statusLabel->text, "Failed to load consent form with error: unknown error");

  // The load has to succeed now, or no form would be held and ShowConsentForm would do nothing
  // instead of reporting "No window."
  s.loadError.clear();
  s.showError = "No window.";
  service.SetSettings(s);
  screen->LoadConsentForm();
  Frames();
  screen->ShowConsentForm();
  Frames();
  EXPECT_EQ(statusLabel->text, "Failed to show consent form with error: No window.");

  s.updateError = "Network unreachable.";
  service.SetSettings(s);
  screen->UpdateConsentInformation();
  Frames();
  EXPECT_EQ(statusLabel->text, "Failed to update consent information with error: Network unreachable.");
}

}  // namespace solvane::test
