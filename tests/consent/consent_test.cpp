/*
 * Drives the consent service through its static calls and checks the statuses, the handler answers
 * and the state file on disk. The Consent fixture gives each test its own folder, an engine
 * stepped by hand and a service that can be stopped and started again on the same file, as in a
 * new run of the game. Answers arrive while the engine steps, so a test makes a call, runs some
 * frames and then reads the lines that handlers added to the shared trace. Tests that damage or
 * replace the state file stop the service first.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "async/trace.h"
#include "platform/async/dispatcher.h"
#include "platform/consent/consent_information.h"
#include "platform/consent/consent_service.h"
#include "platform/core/log.h"
#include "platform/core/stored_file.h"
#include "platform/scene/engine.h"
#include "prefs/temp_dir.h"
#include "testing/file_faults.h"

namespace solvane::test {

using namespace solvane::consent;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

class Consent : public ::testing::Test {
 protected:
  // These tests pin the frame each answer arrives in: the deterministic hand-over.
  const async::Dispatcher::ScopedDefaultMode deterministic_{async::Dispatcher::Mode::Deterministic};
  static constexpr float kFrame = 0.1f;

  // The process id and the test name in the folder name keep parallel runs from sharing a state
  // file. Leftovers must be removed before Start, which reads any file it finds there.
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
  // Acts as a new run of the game on the file the previous service left. The old service is
  // destroyed first; otherwise make_unique would construct the second while the first still lives,
  // and the static consent calls name no particular service.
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
  // Returns null when the load failed or no answer came within the four frames. The result sits in
  // a heap slot shared with the handler, so a handler that runs after the return still writes to
  // live memory. The trace line is built before the move, since f is null afterwards.
  std::shared_ptr<ConsentForm> LoadForm() {
    auto form = std::make_shared<std::shared_ptr<ConsentForm>>();
    ConsentForm::Load([this, form](std::shared_ptr<ConsentForm> f, std::optional<FormError> e) {
      trace.Add(f ? "form" : "no form: " + (e ? e->message : std::string("no error")));
      *form = std::move(f);
    });
    Frames();
    return *form;
  }

  // The state files set aside in the folder.
  std::vector<std::string> AsideNames() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().starts_with("consent.json.damaged-"))
        out.push_back(e.path().filename());
    return out;
  }

  const std::thread::id mainThread = std::this_thread::get_id();
  fs::path dir;
  // Handlers capture the fixture and write here. Members are destroyed in reverse order, so the
  // trace outlives the engine and the service.
  Trace trace;
  Engine engine;
  std::unique_ptr<Service> service;
};

// The debug geography counts only when the device list names this device, here "SIMULATOR". With
// just "another-device", a debug EEA leaves the real Other in force, which gives NotRequired.
// Disabled falls back to the real geography too.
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

  // The dismissal takes effect at once: the form is gone and a second dismissal returns false. The
  // handler's line is read only after one more step.
  EXPECT_TRUE(DismissForm());
  EXPECT_FALSE(CurrentForm());
  EXPECT_FALSE(DismissForm());
  Frames(1);
  EXPECT_EQ(trace.Take(), Lines{"dismissed"});
  EXPECT_EQ(trace.On(mainThread), Lines{}) << "a handler ran on the main thread";
  EXPECT_EQ(ConsentInformation::GetConsentStatus(), ConsentStatus::Obtained);

  Start(Geography::EEA);  // the next run reads the stored state
  EXPECT_EQ(ConsentInformation::GetConsentStatus(), ConsentStatus::Obtained);
  // An update inside the EEA must not turn Obtained back into Required, or the player would be
  // asked again on each run.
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

  // Fresh settings drop updateError; otherwise the next update would fail again and the missing
  // form would not be reached.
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
  // A form can be shown once. This second call gets error 3 while the first showing stays open, so
  // the error line comes before "first dismissed", which waits for DismissForm.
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
    // The inner scope closes the stream, so the bytes are on file before Start reads them. The
    // text breaks off inside the second key.
    std::ofstream out(dir / "consent.json", std::ios::trunc);
    out << "{\"status\": 3, \"obt";
  }
  LogCapture log;
  Start(Geography::EEA);
  EXPECT_EQ(ConsentInformation::GetConsentStatus(), ConsentStatus::Unknown);
  EXPECT_EQ(AsideNames().size(), 1u);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "is damaged"));
}

// A state file of the wrong shape: the game must start, with consent unknown.
TEST_F(Consent, AnyDamageOfTheStateFileIsSetAsideWithOneErrorLine) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Parsing as JSON is not enough: types, the range of status and the presence of obtained are
  // checked too. For instance, 1 is refused for underAgeOfConsent instead of being taken as true,
  // and 1.5 is not rounded to a status. The last case passes its length, 6, because a plain C
  // string would end at the leading zero byte.
  const std::vector<Case> cases = {
      {"status of the wrong type", R"({"status": "x", "obtained": true})"},
      {"status out of range", R"({"status": 7, "obtained": true})"},
      {"status too large to read", R"({"status": 1e999, "obtained": true})"},
      {"fractional status", R"({"status": 1.5, "obtained": true})"},
      {"obtained of the wrong type", R"({"status": 3, "obtained": "yes"})"},
      {"under age of the wrong type", R"({"status": 3, "obtained": true, "underAgeOfConsent": 1})"},
      {"no obtained", R"({"status": 3})"},
      {"not an object", "[3, true]"},
      {"empty", ""},
      {"garbage", std::string("\x00\xff\x1b[2J", 6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service.reset();
    // Without this, the file set aside by the case before would still be there and the count below
    // would be two.
    fs::remove_all(dir);
    fs::create_directories(dir);
    testing::WriteBytes(dir / "consent.json", c.bytes);
    LogCapture log;
    Start(Geography::EEA);
    EXPECT_EQ(ConsentInformation::GetConsentStatus(), ConsentStatus::Unknown);
    ASSERT_EQ(AsideNames().size(), 1u);
    EXPECT_EQ(testing::ReadBytes(dir / AsideNames()[0]), c.bytes);
    const auto errors = log.Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(log.Texts());
    EXPECT_NE(errors[0].find("consent.json"), std::string::npos) << errors[0];
    // And consent works from there: the new state is stored.
    Update();
    EXPECT_EQ(ConsentInformation::GetConsentStatus(), ConsentStatus::Required);
    std::string problem;
    const auto stored = DecodeState(testing::ReadBytes(dir / "consent.json"), problem);
    ASSERT_TRUE(stored) << problem;
    EXPECT_EQ(stored->status, ConsentStatus::Required);
  }
}

TEST_F(Consent, TheStateIsSavedDurablyOrTheFailureIsReported) {
  service->SetGeography(Geography::EEA);
  Update();
  const std::string before = testing::ReadBytes(dir / "consent.json");
  LogCapture log;
  {
    // A sync that fails must not pass for a save: the new state was never known to be on the device.
    ScopedFileFault fault(FileStep::SyncTemp, EIO);
    service->SetGeography(Geography::Other);
    Update();
  }
  // Memory and disk part ways after the failed save: the running service answers NotRequired while
  // the file still holds Required.
  EXPECT_EQ(ConsentInformation::GetConsentStatus(), ConsentStatus::NotRequired);
  EXPECT_EQ(testing::ReadBytes(dir / "consent.json"), before) << "the old state stays whole";
  EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot save the consent state"))
      << ::testing::PrintToString(log.Texts());
  EXPECT_TRUE(log.Contains(LogLevel::Error, std::error_code(EIO, std::generic_category()).message()));
  // A complete temp file left here would be adopted at the next start, as the next test shows, and
  // the state that was reported as unsaved would come back.
  EXPECT_FALSE(fs::exists(dir / "consent.json.tmp"));
}

TEST_F(Consent, ACompleteStateLeftByACrashBeforeItsRenameIsFinished) {
  service->SetGeography(Geography::EEA);
  Update();
  service.reset();
  const std::string older = testing::ReadBytes(dir / "consent.json");
  const std::string newer = EncodeState({ConsentStatus::Obtained, true, false});
  struct Case {
    const char* name;
    std::string temp;
    ConsentStatus status;
  };
  // Only a temp file that holds a whole state replaces the state file. The one cut at half its
  // length is dropped and the older Required stands, without an error line or a file set aside.
  const std::vector<Case> cases = {
      {"complete", newer, ConsentStatus::Obtained},
      {"cut off", newer.substr(0, newer.size() / 2), ConsentStatus::Required},
      {"empty", "", ConsentStatus::Required},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service.reset();
    // Written again for each case because the first one replaces it with the newer state, which
    // would then give Obtained where Required is expected.
    testing::WriteBytes(dir / "consent.json", older);
    testing::WriteBytes(dir / "consent.json.tmp", c.temp);
    LogCapture log;
    Start(Geography::EEA);
    EXPECT_EQ(ConsentInformation::GetConsentStatus(), c.status);
    EXPECT_FALSE(fs::exists(dir / "consent.json.tmp"));
    EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
    EXPECT_TRUE(AsideNames().empty());
  }
}

// A plain TEST without the fixture, so no Service exists. The call logs an error and drops its
// handler; FAIL() in the handler fails the test if it runs.
TEST(ConsentWithoutService, CallsAreReportedAndAnswerNothing) {
  LogCapture log;
  ConsentInformation::Update({}, [](std::optional<FormError>) { FAIL() << "no service, no answer"; });
  EXPECT_EQ(ConsentInformation::GetConsentStatus(), ConsentStatus::Unknown);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no consent service is running"));
}

}  // namespace solvane::test
