#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "async/trace.h"
#include "platform/async/dispatcher.h"
#include "platform/consent/consent_information.h"
#include "platform/consent/consent_service.h"
#include "platform/core/log.h"
#include "platform/scene/engine.h"

namespace solvane::test {

using namespace solvane::consent;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

class Consent : public ::testing::Test {
 protected:
  // These tests pin the frame each answer arrives in: the deterministic hand-over.
  const async::Dispatcher::ScopedDefaultMode deterministic_{async::Dispatcher::Mode::Deterministic};
  static constexpr float kFrame = 0.1f;

  Consent() {
    dir = fs::temp_directory_path() / ("solvane-consent-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    Start();
  }
  ~Consent() override {
    service.reset();
    fs::remove_all(dir);
  }
  void Start(Geography geography = Geography::Other) {
    service.reset();
    Settings s;
    s.geography = geography;
    service = std::make_unique<Service>(engine, s, dir / "consent.json");
  }
  void Frames(int n = 4) {
    for (int i = 0; i < n; ++i) engine.Step(kFrame);
  }
  void Update(RequestParameters request = {}) {
    ConsentInformation::Update(request, [this](std::optional<FormError> e) {
      trace.Add(e ? "update failed: " + e->message : "updated");
    });
    Frames();
  }
  std::shared_ptr<ConsentForm> LoadForm() {
    auto form = std::make_shared<std::shared_ptr<ConsentForm>>();
    ConsentForm::Load([this, form](std::shared_ptr<ConsentForm> f, std::optional<FormError> e) {
      trace.Add(f ? "form" : "no form: " + (e ? e->message : std::string("no error")));
      *form = std::move(f);
    });
    Frames();
    return *form;
  }

  const std::thread::id mainThread = std::this_thread::get_id();
  fs::path dir;
  Trace trace;
  Engine engine;
  std::unique_ptr<Service> service;
};

TEST_F(Consent, StatusFollowsTheGeographyAndTheDebugGeographyOfATestDevice) {
  struct Case {
    const char* name;
    Geography geography;
    std::optional<ConsentDebugSettings> debug;
    ConsentStatus expected;
  };
  const std::vector<Case> cases = {
      {"inside the EEA", Geography::EEA, std::nullopt, ConsentStatus::Required},
      {"outside the EEA", Geography::Other, std::nullopt, ConsentStatus::NotRequired},
      {"debug EEA on a test device", Geography::Other,
       ConsentDebugSettings{DebugGeography::EEA, {"SIMULATOR", "0123456789abcdef0123456789abcdef"}},
       ConsentStatus::Required},
      {"debug outside on a test device", Geography::EEA,
       ConsentDebugSettings{DebugGeography::NotEEA, {"SIMULATOR"}}, ConsentStatus::NotRequired},
      {"debug geography of another device is ignored", Geography::Other,
       ConsentDebugSettings{DebugGeography::EEA, {"another-device"}}, ConsentStatus::NotRequired},
      {"debug disabled", Geography::EEA, ConsentDebugSettings{DebugGeography::Disabled, {"SIMULATOR"}},
       ConsentStatus::Required},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ConsentInformation::Reset();
    EXPECT_EQ(ConsentInformation::GetConsentStatus(), ConsentStatus::Unknown);
    EXPECT_FALSE(ConsentInformation::IsConsentFormAvailable());
    service->SetGeography(c.geography);
    Update({false, c.debug});
    EXPECT_EQ(trace.Take(), Lines{"updated"});
    EXPECT_EQ(ConsentInformation::GetConsentStatus(), c.expected);
    EXPECT_TRUE(ConsentInformation::IsConsentFormAvailable());
  }
}

TEST_F(Consent, RequiredConsentIsObtainedByDismissingTheFormAndIsStored) {
  service->SetGeography(Geography::EEA);
  Update();
  auto form = LoadForm();
  ASSERT_TRUE(form);
  EXPECT_FALSE(CurrentForm());
  form->Show([this](std::optional<FormError> e) { trace.Add(e ? "show failed" : "dismissed"); });
  form.reset();  // the shown form lives on without the caller's handle
  Frames();
  auto shown = CurrentForm();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->status, ConsentStatus::Required);
  EXPECT_EQ(trace.Take(), (Lines{"updated", "form"}));

  EXPECT_TRUE(DismissForm());
  EXPECT_FALSE(CurrentForm());
  EXPECT_FALSE(DismissForm());
  Frames(1);
  EXPECT_EQ(trace.Take(), Lines{"dismissed"});
  EXPECT_EQ(trace.On(mainThread), Lines{}) << "a handler ran on the main thread";
  EXPECT_EQ(ConsentInformation::GetConsentStatus(), ConsentStatus::Obtained);

  Start(Geography::EEA);  // the next run reads the stored state
  EXPECT_EQ(ConsentInformation::GetConsentStatus(), ConsentStatus::Obtained);
  Update();
  EXPECT_EQ(ConsentInformation::GetConsentStatus(), ConsentStatus::Obtained);

  ConsentInformation::Reset();
  EXPECT_FALSE(fs::exists(dir / "consent.json"));
  Update();
  EXPECT_EQ(ConsentInformation::GetConsentStatus(), ConsentStatus::Required);
}

TEST_F(Consent, FailuresReachTheHandlersAsFormErrors) {
  EXPECT_FALSE(LoadForm());
  EXPECT_EQ(trace.Take(), Lines{"no form: Consent information has not been updated."});

  Settings s;
  s.updateError = "Network unreachable.";
  service->SetSettings(s);
  Update();
  EXPECT_EQ(trace.Take(), Lines{"update failed: Network unreachable."});

  s = Settings{};
  s.formAvailable = false;
  service->SetSettings(s);
  Update();
  EXPECT_FALSE(ConsentInformation::IsConsentFormAvailable());
  EXPECT_FALSE(LoadForm());
  EXPECT_EQ(trace.Take(), (Lines{"updated", "no form: No consent form is available."}));

  service->SetSettings(Settings{});
  auto form = LoadForm();
  ASSERT_TRUE(form);
  form->Show([this](std::optional<FormError>) { trace.Add("first dismissed"); });
  form->Show([this](std::optional<FormError> e) { trace.Add(e ? e->ToString() : "second dismissed"); });
  Frames(1);
  DismissForm();
  Frames(1);
  EXPECT_EQ(trace.Take(),
            (Lines{"form", "Form error 3: The consent form has already been shown.", "first dismissed"}));
  EXPECT_EQ(trace.On(mainThread), Lines{});
}

TEST_F(Consent, ADamagedStateFileIsKeptAsideAndConsentStartsUnknown) {
  service->SetGeography(Geography::EEA);
  Update();
  service.reset();
  {
    std::ofstream out(dir / "consent.json", std::ios::trunc);
    out << "{\"status\": 3, \"obt";
  }
  LogCapture log;
  Start(Geography::EEA);
  EXPECT_EQ(ConsentInformation::GetConsentStatus(), ConsentStatus::Unknown);
  EXPECT_TRUE(fs::exists(dir / "consent.json.damaged"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "is damaged"));
}

TEST(ConsentWithoutService, CallsAreReportedAndAnswerNothing) {
  LogCapture log;
  ConsentInformation::Update({}, [](std::optional<FormError>) { FAIL() << "no service, no answer"; });
  EXPECT_EQ(ConsentInformation::GetConsentStatus(), ConsentStatus::Unknown);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no consent service is running"));
}

}  // namespace solvane::test
