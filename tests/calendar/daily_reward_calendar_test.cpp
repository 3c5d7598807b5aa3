/*
 * Checks a row of daily prizes against a clock the tests set by hand. The calendar keeps its
 * progress in the engine's prefs as a count of claimed days and the date of the last claim, and
 * works out the day states from these and the clock's local date. A claim is paid by raising
 * onClaimPrize with the day number, which the fixture collects in claims. Clock and prefs outlast
 * a single calendar, so tests that loop over cases reset both before making the next one.
 */
#include "platform/calendar/daily_reward_calendar.h"

#include <gtest/gtest.h>

#include "platform/core/local_clock.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/engine.h"
#include "platform/script/commands.h"

namespace solvane::calendar {
namespace {

using States = std::vector<DayState>;
constexpr DayState C = DayState::Claimed;
constexpr DayState O = DayState::Claimable;
constexpr DayState L = DayState::Locked;

// Dereferences the result of FromParts without a check, so pass only parts that form a real date
// and time. The default is noon, twelve hours from either midnight.
DateTime At(int y, int mo, int d, int h = 12, int mi = 0, int s = 0) {
  return *DateTime::FromParts(y, mo, d, h, mi, s);
}

class Calendar : public ::testing::Test {
 protected:
  void SetUp() override { LocalClock::Shared().Set(At(2026, 3, 10)); }
  // The shared clock would otherwise stay at the test's date for whatever runs after it in this
  // process.
  void TearDown() override { LocalClock::Shared().UseSystemTime(); }

  // Adds a calendar with a three-day row to the given scene. The node belongs to the engine, so
  // the pointer is good only until the node is destroyed or its scene unloaded.
  DailyRewardCalendar* Make(Scene& in, bool restart = true,
                            const std::string& prefix = "DailyRewardCalendar.") {
    auto* c = engine.CreateNode("Calendar", &in)->AddComponent<DailyRewardCalendar>();
    c->prizes = {{"Coins", 10}, {"Diamonds", 1}, {"Coins", 50}};
    c->restartAfterMissedDay = restart;
    c->keyPrefix = prefix;
    // As the first listener added, this one has id 1, the id that tests pass to Remove to silence
    // it.
    c->onClaimPrize.Add([this](int day) { claims.push_back(day); });
    return c;
  }
  void Days(int n) { LocalClock::Shared().Advance(TimeSpan::FromDays(n)); }

  Engine engine;
  Scene& scene = engine.CreateScene("Start", 0);
  std::vector<int> claims;
  LogCapture log;
};

TEST_F(Calendar, PaysADayOnceAndOpensTheNextAfterMidnight) {
  DailyRewardCalendar* cal = Make(scene);
  EXPECT_EQ(cal->DayStates(), (States{O, L, L}));
  EXPECT_EQ(cal->TimeUntilNextClaim(), TimeSpan::Zero());

  EXPECT_TRUE(cal->ClaimToday());
  EXPECT_EQ(claims, (std::vector<int>{1}));
  EXPECT_EQ(cal->DayStates(), (States{C, L, L}));
  EXPECT_FALSE(cal->ClaimToday()) << "a second claim the same day";
  // Claimed at noon, so midnight is twelve hours off.
  EXPECT_EQ(cal->TimeUntilNextClaim(), TimeSpan::FromHours(12));

  LocalClock::Shared().Set(At(2026, 3, 10, 23, 59, 59));
  EXPECT_FALSE(cal->ClaimToday()) << "still the same local day";
  EXPECT_EQ(claims.size(), 1u);

  LocalClock::Shared().Set(At(2026, 3, 11, 0, 0, 0));
  EXPECT_EQ(cal->DayStates(), (States{C, O, L}));
  EXPECT_TRUE(cal->ClaimToday());
  EXPECT_EQ(claims, (std::vector<int>{1, 2}));
  EXPECT_EQ(cal->GetPrize(claims.back()).unit, "Diamonds");
}

TEST_F(Calendar, MissedDayRestartsTheRowOrNotAsTheSceneSets) {
  struct Case {
    bool restart;
    int daysLater;
    States before;
    // The day expected to be paid after days 1 and 2 were claimed: 3 if the row goes on, 1 if it
    // restarts.
    int paid;
  };
  const Case cases[] = {
      {true, 1, {C, C, O}, 3},                            // the next day: the row goes on either way
      {false, 1, {C, C, O}, 3}, {true, 2, {O, L, L}, 1},  // one day missed
      {false, 2, {C, C, O}, 3}, {true, 40, {O, L, L}, 1}, {false, 40, {C, C, O}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "restart " << c.restart << ", " << c.daysLater << " days later");
    engine.prefs()->DeleteAll();
    LocalClock::Shared().Set(At(2026, 3, 10));
    DailyRewardCalendar* cal = Make(scene, c.restart);
    ASSERT_TRUE(cal->ClaimToday());
    Days(1);
    ASSERT_TRUE(cal->ClaimToday());
    Days(c.daysLater);
    EXPECT_EQ(cal->DayStates(), c.before);
    claims.clear();
    EXPECT_TRUE(cal->ClaimToday());
    EXPECT_EQ(claims, (std::vector<int>{c.paid}));
    // The scene takes one calendar at a time, so this one is destroyed and a frame stepped before
    // the next case makes its own.
    engine.Destroy(cal->node());
    engine.Step(0.02f);
  }
}

TEST_F(Calendar, CompletedRowStartsOverTheNextDay) {
  DailyRewardCalendar* cal = Make(scene);
  // Claims fall on the 10th, 11th and 12th, and the step after the last leaves the clock on the
  // 13th, where the full row opens again at day 1.
  for (int i = 0; i < 3; ++i, Days(1)) ASSERT_TRUE(cal->ClaimToday());
  EXPECT_EQ(claims, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(cal->DayStates(), (States{O, L, L}));
  // Back on the 12th the row still shows as full, so reading the states on the 13th did not wipe
  // the stored progress.
  Days(-1);
  EXPECT_EQ(cal->DayStates(), (States{C, C, C})) << "the day the row was completed";
}

// A last claim after today means the clock moved: it counts as today's, so
// nothing pays twice and the next day opens at the next midnight, however far
// ahead the stored date lies.
TEST_F(Calendar, ALastClaimAfterTodayCountsAsTodaysAndTheWaitIsNeverMoreThanADay) {
  struct Case {
    const char* name;
    int storedDate;
    DateTime now;
    TimeSpan wait;
  } cases[] = {
      {"clock set back four days", 20260315, At(2026, 3, 12, 8), TimeSpan::FromHours(16)},
      {"claim stored in 2030", 20301231, At(2026, 3, 14, 18), TimeSpan::FromHours(6)},
      {"claim stored in 9999", 99991231, At(2026, 3, 14, 0), TimeSpan::FromDays(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine.prefs()->DeleteAll();
    claims.clear();
    engine.prefs()->SetInt("DailyRewardCalendar.ClaimedDays", 1);
    engine.prefs()->SetInt("DailyRewardCalendar.LastClaimDate", c.storedDate);
    LocalClock::Shared().Set(c.now);
    DailyRewardCalendar* cal = Make(scene);
    EXPECT_FALSE(cal->ClaimToday());
    EXPECT_EQ(cal->DayStates(), (States{C, L, L}));
    EXPECT_EQ(cal->TimeUntilNextClaim(), c.wait);
    // The stored future date has been replaced by today's, written as year, month and day digits:
    // 12 March 2026 is 2026 * 10000 + 3 * 100 + 12 = 20260312.
    EXPECT_EQ(engine.prefs()->GetInt("DailyRewardCalendar.LastClaimDate"),
              c.now.Year() * 10000 + c.now.Month() * 100 + c.now.Day());
    // Midnight after the case's day. With the stored date pulled back to today, this is the day
    // after the last claim, and day 2 opens.
    LocalClock::Shared().Set(c.now.Date() + TimeSpan::FromDays(1));
    EXPECT_TRUE(cal->ClaimToday());
    EXPECT_EQ(claims, (std::vector<int>{2})) << "the next day of the row, not day 1 again";
    engine.Destroy(cal->node());
    engine.Step(0.02f);
  }
}

// A claim that nothing pays (the bridge not yet listening) is refused and
// stored nowhere; so is one on a clock that cannot be read.
TEST_F(Calendar, AClaimNobodyPaysOrOnAnUnusableClockIsRefusedAndNotStored) {
  DailyRewardCalendar* cal = Make(scene);
  cal->onClaimPrize.Remove(1);  // the fixture's listener
  EXPECT_FALSE(cal->ClaimToday());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "nothing pays the prize yet; day 1 is not claimed"));
  EXPECT_FALSE(engine.prefs()->HasKey("DailyRewardCalendar.LastClaimDate"));
  EXPECT_EQ(cal->DayStates(), (States{O, L, L}));

  cal->onClaimPrize.Add([this](int day) { claims.push_back(day); });
  LocalClock::Shared().SetOutOfRange();
  EXPECT_FALSE(cal->ClaimToday());
  EXPECT_EQ(cal->DayStates(), (States{L, L, L}));
  // Zero here does not mean that a claim is open: every day is locked, so read it together with
  // DayStates.
  EXPECT_EQ(cal->TimeUntilNextClaim(), TimeSpan::Zero());
  EXPECT_FALSE(engine.prefs()->HasKey("DailyRewardCalendar.LastClaimDate"));

  // The last day the clock can hold is claimed once and stored as it is.
  LocalClock::Shared().Set(DateTime::MaxValue());
  // Nothing was stored by the refused claims, so this is still day 1.
  EXPECT_TRUE(cal->ClaimToday());
  EXPECT_FALSE(cal->ClaimToday());
  EXPECT_EQ(engine.prefs()->GetInt("DailyRewardCalendar.LastClaimDate"), 99991231);
  EXPECT_EQ(claims, (std::vector<int>{1}));
}

TEST_F(Calendar, ScheduleLivesInItsOwnKeysAndOutlivesTheScene) {
  DailyRewardCalendar* cal = Make(scene);
  ASSERT_TRUE(cal->ClaimToday());
  Prefs& prefs = *engine.prefs();
  EXPECT_EQ(prefs.Keys(), (std::vector<std::string>{"DailyRewardCalendar.ClaimedDays",
                                                    "DailyRewardCalendar.LastClaimDate"}));
  EXPECT_EQ(prefs.GetInt("DailyRewardCalendar.LastClaimDate"), 20260310);

  // Unloading the scene takes the calendar with it, so cal must not be used below; the prefs
  // belong to the engine and stay.
  engine.UnloadScene(scene);
  Scene& again = engine.CreateScene("Start", 0);
  DailyRewardCalendar* reloaded = Make(again);
  EXPECT_EQ(DailyRewardCalendar::Instance(), reloaded);
  EXPECT_FALSE(reloaded->ClaimToday()) << "the reloaded scene knows today was claimed";
  Scene& other = engine.CreateScene("Other", 1);
  DailyRewardCalendar* separate = Make(other, true, "Other.");
  EXPECT_TRUE(separate->ClaimToday()) << "another prefix is another schedule";

  // Damaged stored values are read within the row, never past it.
  prefs.SetInt("DailyRewardCalendar.ClaimedDays", 99);
  // 30 February is no date, so the last claim is unknown and the row begins again at day 1,
  // whatever the count of 99 says.
  prefs.SetInt("DailyRewardCalendar.LastClaimDate", 20260230);
  EXPECT_EQ(reloaded->DayStates(), (States{O, L, L}));
  prefs.SetInt("DailyRewardCalendar.ClaimedDays", -5);
  // Yesterday's date is valid, but a count of -5 is read as none claimed, which leaves day 1 open.
  prefs.SetInt("DailyRewardCalendar.LastClaimDate", 20260309);
  EXPECT_EQ(reloaded->DayStates(), (States{O, L, L}));
}

TEST_F(Calendar, NotificationIsRaisedOnceEvenWhenAListenerClaimsAgain) {
  DailyRewardCalendar* cal = Make(scene);
  int reentrant = 0;
  // This listener claims again from inside the notification. The claim has to be on record before
  // the event is raised, or each call would claim and raise it once more.
  const auto id = cal->onClaimPrize.Add([&](int) { reentrant += cal->ClaimToday() ? 1 : 0; });
  ASSERT_TRUE(cal->ClaimToday());
  EXPECT_EQ(claims.size(), 1u);
  EXPECT_EQ(reentrant, 0);

  int others = 0;
  cal->onClaimPrize.Add([&](int) { ++others; });
  cal->onClaimPrize.Remove(id);
  cal->onClaimPrize.Remove(1);  // the fixture's listener
  Days(1);
  EXPECT_TRUE(cal->ClaimToday());
  EXPECT_EQ(claims.size(), 1u) << "removed listeners are not called";
  EXPECT_EQ(others, 1);
}

TEST_F(Calendar, PrizeOfADayIsEntryDayMinusOne) {
  DailyRewardCalendar* cal = Make(scene);
  EXPECT_EQ(cal->GetPrize(1).amount, 10);
  EXPECT_EQ(cal->GetPrize(3).amount, 50);
  // Days 0 and -1 fall before the row and 4 past its three entries; each gives an empty prize.
  for (int day : {0, 4, -1}) {
    const CalendarPrize p = cal->GetPrize(day);
    EXPECT_TRUE(p.unit.empty() && p.amount == 0) << day;
  }
  EXPECT_TRUE(log.Contains(LogLevel::Error, "there is no day 4"));

  cal->prizes.clear();
  EXPECT_FALSE(cal->ClaimToday()) << "an empty row has nothing to claim";
}

TEST_F(Calendar, SceneDataAndTheButtonOperation) {
  const TypeInfo* type = TypeRegistry::Find("DailyRewardCalendar");
  ASSERT_NE(type, nullptr);
  DailyRewardCalendar* cal = Make(scene);
  SimpleFieldContext ctx;
  const Json prizes = Json::parse(R"([{"unit": "Coins", "amount": 5}, {"unit": "Diamonds", "amount": 2}])");
  ASSERT_TRUE(type->FindField("prizes")->read(static_cast<Component*>(cal), prizes, ctx));
  EXPECT_TRUE(ctx.errors.empty());
  ASSERT_EQ(cal->dayCount(), 2);
  EXPECT_EQ(cal->GetPrize(2).unit, "Diamonds");

  EXPECT_TRUE(engine.CallMethod(*cal, "ClaimToday"));
  EXPECT_EQ(claims, (std::vector<int>{1}));
}

TEST_F(Calendar, OneCalendarPerScene) {
  DailyRewardCalendar* first = Make(scene);
  Make(scene);
  EXPECT_EQ(DailyRewardCalendar::Instance(), first);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "the scene already has a calendar"));
}

TEST_F(Calendar, ClockScriptCommands) {
  // Runs one command: the line is split into words and the first word looks up the command. The
  // split is dereferenced without a check, so quotes in the text must be balanced.
  auto run = [&](const std::string& text) {
    script::Line line{1, text, *script::SplitWords(text)};
    script::Context ctx(engine, line);
    ctx.calls = 1;
    return script::Find(line.words.front())->run(ctx);
  };
  EXPECT_EQ(run("clock-set \"2026-12-31 23:59:30\""), script::Status::Done);
  EXPECT_EQ(LocalClock::Shared().Now(), At(2026, 12, 31, 23, 59, 30));
  EXPECT_EQ(run("clock-advance 45"), script::Status::Done);
  // 45 seconds after 23:59:30 is 00:00:15, which carries into the next day, month and year.
  EXPECT_EQ(LocalClock::Shared().Now(), At(2027, 1, 1, 0, 0, 15));
  for (const char* bad : {"clock-set \"2026-02-30 10:00:00\"", "clock-set \"2026-1-01 10:00:00\"",
                          "clock-set \"2026-01-01T10:00:00\"", "clock-advance soon"})
    EXPECT_EQ(run(bad), script::Status::Failed) << bad;

  Make(scene);
  EXPECT_EQ(run("calendar-claim"), script::Status::Done);
  EXPECT_EQ(run("expect-calendar-day 1 claimed"), script::Status::Done);
  EXPECT_EQ(run("expect-calendar-day 2 claimable"), script::Status::Failed);
  EXPECT_EQ(run("calendar-claim"), script::Status::Failed);
}

}  // namespace
}  // namespace solvane::calendar
