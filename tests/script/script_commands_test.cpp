// The play-script command layer: signatures read from the usages, the one
// number reader, and the commands that reach nodes, fields and operations.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/ads/network.h"
#include "platform/scene/engine.h"
#include "platform/script/commands.h"
#include "platform/ui/text.h"
#include "script/run_line.h"

namespace solvane::test {

// An operation of every argument kind at once, and a float field.
class ScriptProbe : public Behaviour {
  SOLVANE_COMPONENT(ScriptProbe, Behaviour)
  float speed = 0.1f;
  // Left out of the registration on purpose of the tests: C++ code reads it directly, while a
  // script that asks for it by name must fail.
  std::string placed;
  void Place(std::string name, int count, float scale, bool on) {
    // ArgToString gives the short form "0.5", where std::to_string would give "0.500000".
    placed = name + " " + std::to_string(count) + " " + ArgToString(Arg{scale}) + (on ? " on" : " off");
  }
  void Two(int a, int b) { placed = std::to_string(a + b); }
};

// Only what is listed here can be reached from a script line; the field test relies on placed
// being absent.
SOLVANE_REGISTER(ScriptProbe) {
  t.Field("speed", &ScriptProbe::speed);
  t.Method("Place", &ScriptProbe::Place);
  t.Method("Two", &ScriptProbe::Two);
}

namespace {

// The usages of the runner's own commands, which live in the game binary.
const char* const kRunnerUsages[] = {"wait SECONDS", "wait-frames N", "expect-log TEXT...",
                                     "set-pref KEY int|string VALUE..."};

// What CheckWords says about a line; "" when it fits.
std::string Check(const std::string& text) {
  // The result is dereferenced at once, so a line given to this helper must close its quotes and
  // hold at least one word.
  auto words = *script::SplitWords(text);
  // Declared outside the loop because command may point at it until the function returns.
  script::CommandInfo runner;
  const script::CommandInfo* command = script::Find(words.front());
  for (const char* usage : kRunnerUsages)
    if (script::SplitWords(usage)->front() == words.front()) {
      // Builds a stand-alone entry from the usage alone, with no run function, since Check only
      // compares words and never executes the line. A runner usage takes precedence over a command
      // found by the same name.
      runner = {words.front(), usage, "", {}, script::ParseUsage(usage)};
      command = &runner;
    }
  if (!command) return "no command " + words.front();
  // CheckWords returns no value for a line that fits, which becomes the empty string here.
  return script::CheckWords(*command, words).value_or("");
}

class ScriptCommands : public ::testing::Test {
 protected:
  // Runs one line once; "" when it is done, otherwise what it reported.
  std::string Run(const std::string& text) {
    // The line runs a single time, so a command that waits reports "pending" and would fail a test
    // that expects "".
    return RunScriptLine(engine, text);
  }

  Engine engine;
  Scene& scene = engine.CreateScene("Probe");
};

}  // namespace

TEST(ScriptWords, QuotedWordsKeepTheirBackslashesButTheTwoEscapes) {
  struct Case {
    const char* line;
    std::vector<std::string> words;  // empty: the quotes do not close
  };
  const Case cases[] = {
      {R"(expect-text-matches A "^\d$")", {"expect-text-matches", "A", R"(^\d$)"}},
      {R"(m "[0-9]+\.[0-9]{2} m")", {"m", R"([0-9]+\.[0-9]{2} m)"}},
      {R"(m "say \"hi\"")", {"m", R"(say "hi")"}},
      {R"(m "a\\b" "c\\\\d")", {"m", R"(a\b)", R"(c\\d)"}},
      {R"(m "\w\s\\" x)", {"m", R"(\w\s\)", "x"}},
      {R"(m "ends in \\")", {"m", R"(ends in \)"}},
      {R"(m "\")", {}},
      {R"(m "open \" still)", {}},
      {R"(m bare\d "x y")", {"m", R"(bare\d)", "x y"}},
  };
  for (const Case& c : cases) {
    auto words = script::SplitWords(c.line);
    // An empty list stands for a failed split, so a case cannot ask for a successful split into no
    // words.
    if (c.words.empty()) {
      EXPECT_FALSE(words) << c.line;
    } else {
      ASSERT_TRUE(words) << c.line;
      EXPECT_EQ(*words, c.words) << c.line;
    }
  }
}

TEST(ScriptNumbers, OnlyFiniteWholeWordsInRange) {
  struct Case {
    const char* word;
    double min, max;
    std::optional<double> want;
  } cases[] = {
      {"1.5", 0, 10, 1.5},       {"-2", -5, 5, -2},       {"0", 0, 0, 0},
      {"nan", -1e9, 1e9, {}},    {"inf", 0, 1e30, {}},    {"-inf", -1e30, 0, {}},
      {"infinity", 0, 1e30, {}}, {"1e999", 0, 1e300, {}}, {"", 0, 1, {}},
      {"2x", 0, 5, {}},          {" 2", 0, 5, {}},        {"11", 0, 10, {}},
      {"-0.5", 0, 1, {}},
  };
  // Both bounds are inclusive, as "0" within 0 to 0 shows. A word must be used up entirely, so
  // "2x" and " 2" give nothing, and neither do values that are not finite or that overflow, such
  // as 1e999.
  for (const Case& c : cases) EXPECT_EQ(script::ParseNumber(c.word, c.min, c.max), c.want) << c.word;
  EXPECT_EQ(script::ParseInteger("12", 0, 100), 12);
  EXPECT_EQ(script::ParseInteger("2.5", 0, 100), std::nullopt);
  // Out of the given range and also too big for a 32-bit int, so it must be refused rather than
  // wrapped into a small number.
  EXPECT_EQ(script::ParseInteger("99999999999", 0, 1000), std::nullopt);
}

TEST(ScriptSignatures, LinesAreHeldAgainstTheUsage) {
  struct Case {
    const char* line;
    const char* problem;  // "" when the line fits
  } cases[] = {
      {"wait 0.5", ""},
      {"wait nan", "'nan' is not SECONDS"},
      {"wait inf", "'inf' is not SECONDS"},
      {"wait -1", "'-1' is not SECONDS"},
      {"wait", "SECONDS is missing"},
      {"wait 1 2", "unexpected word '2'"},
      {"clock-advance -3600", ""},
      {"clock-advance nan", "'nan' is not DELTA"},
      {"wait-frames 3", ""},
      {"wait-frames 2.5", "'2.5' is not N"},
      {"expect-xr stereo", ""},
      {"expect-xr sideways", "'sideways' is not one of running|stopped|stereo|flat"},
      {"expect-not-opened", ""},
      {"expect-not-opened https://a https://b", "unexpected word 'https://b'"},
      {"expect-log some words of a line", ""},
      {"expect-log", "TEXT... is missing"},
      {"set-pref Name string two words", ""},
      {"set-pref Name float 1", "'float' is not one of int|string"},
      {"clock-set \"2024-01-01 10:00:00\"", ""},
      {"expect-text-matches Label \"[0-9]+ coins\"", ""},
      {"expect-text-matches Label \"(unclosed\"", "not a valid regular expression"},
      {"call Node Probe Place a 1 2 true", ""},
      {"viewer-scan-finish 1e3", "'1e3' is not PROFILE"},
      {"head 10 nan", "'nan' is not PITCH"},
      {"click Canvas/Button extra", "unexpected word 'extra'"},
      // Checks its own words when it runs.
      {"ad-network all latency inf", ""},
  };
  for (const Case& c : cases) {
    const std::string found = Check(c.line);
    // The empty case needs its own exact comparison: find("") succeeds at position 0 of any
    // string, so it would accept every complaint. The other cases look for a fragment, which
    // leaves the rest of the message free to change.
    if (std::string(c.problem).empty())
      EXPECT_EQ(found, "") << c.line;
    else
      EXPECT_NE(found.find(c.problem), std::string::npos) << c.line << " -> " << found;
  }
}

TEST(ScriptSignatures, UsagesOutsideTheGrammarAreLeftToTheCommand) {
  EXPECT_TRUE(script::ParseUsage("cmd A [B C]"));
  EXPECT_TRUE(script::ParseUsage("cmd A [B...]"));
  EXPECT_FALSE(script::ParseUsage("cmd A... B"));                  // a rest must be last
  EXPECT_FALSE(script::ParseUsage("cmd [A] B"));                   // nothing required after an option
  EXPECT_FALSE(script::ParseUsage("cmd fill|latency SECONDS|x"));  // alternatives of several words
  // Its usage does not parse into a signature, so the word check lets its lines through and the
  // command judges them when it runs.
  EXPECT_FALSE(script::Find("ad-network")->params);
  // Every other command of the build has a signature.
  for (const script::CommandInfo* c : script::All()) {
    // A new command with a usage outside the grammar fails here, and the message shows that usage.
    EXPECT_TRUE(c->name == "ad-network" || c->params) << c->usage;
  }
}

TEST_F(ScriptCommands, NumbersReadByTheCommandsAreFinite) {
  // Stays alive to the end of the test, so the ad-network lines below run while a network exists
  // on this engine.
  ads::Network network{engine};
  // The accepted line comes first to show that the command itself works, so the refusals of the
  // same command below are due to the number.
  EXPECT_EQ(Run("ad-network all latency 0.5"), "");
  for (const char* line :
       {"ad-network all latency inf", "ad-network all latency nan", "ad-network all latency 1e999",
        "pointer nan 10", "stick 0 inf", "head nan 0", "clock-advance inf"})
    EXPECT_NE(Run(line), "") << line;
}

TEST_F(ScriptCommands, CallPassesEveryArgumentAsTheOperationTakesIt) {
  SceneNode* node = engine.CreateNode("Node", &scene);
  auto* probe = node->AddComponent<ScriptProbe>();
  // The quoted words arrive as one string, and the other three are converted to int, float and
  // bool in the order of the parameters.
  EXPECT_EQ(Run("call Node ScriptProbe Place \"a box\" 3 0.5 true"), "");
  EXPECT_EQ(probe->placed, "a box 3 0.5 on");
  EXPECT_EQ(Run("call Node ScriptProbe Two 2 5"), "");
  EXPECT_EQ(probe->placed, "7");
  EXPECT_NE(Run("call Node ScriptProbe Two 2").find("takes 2 arguments, not 1"), std::string::npos);
  EXPECT_NE(Run("call Node ScriptProbe Place box x 0.5 true").find("takes int as argument 2, not 'x'"),
            std::string::npos);
  EXPECT_NE(Run("call Node ScriptProbe Place box 1 nan true").find("argument 3"), std::string::npos);
  // Still the 2 + 5 from the last good call: the refused calls were stopped before the method ran.
  EXPECT_EQ(probe->placed, "7");
  // An operation of several arguments cannot be called with one, nor scheduled.
  EXPECT_FALSE(engine.CallMethod(*probe, "Two", Arg{1}));
}

TEST_F(ScriptCommands, FieldsCompareAtFloatPrecision) {
  SceneNode* node = engine.CreateNode("Node", &scene);
  node->AddComponent<ScriptProbe>();
  // The stored 0.1f widens to about 0.1000000015 as a double, so an exact comparison with the
  // parsed 0.1 would fail. The next line shows that the tolerance is still narrow enough to tell
  // 0.11 apart.
  EXPECT_EQ(Run("expect-field Node ScriptProbe speed 0.1"), "");
  EXPECT_NE(Run("expect-field Node ScriptProbe speed 0.11"), "");
  EXPECT_EQ(Run("set-field Node ScriptProbe speed 2.5"), "");
  EXPECT_EQ(Run("expect-field Node ScriptProbe speed 2.5"), "");
  EXPECT_NE(Run("expect-field Node ScriptProbe placed x"), "");  // not in the field table
}

TEST_F(ScriptCommands, OwnFlagAndHierarchyAreTold) {
  SceneNode* parent = engine.CreateNode("Panel", &scene);
  SceneNode* child = engine.CreateNode("Switch", &scene);
  child->SetParent(parent);
  parent->SetActive(false);
  // Switching off the parent leaves the child's own flag on but makes it inactive in the
  // hierarchy. The self commands read the first state and the plain ones the second, so one node
  // satisfies both of these lines.
  EXPECT_EQ(Run("expect-self-active Panel/Switch"), "");
  EXPECT_EQ(Run("expect-inactive Panel/Switch"), "");
  EXPECT_NE(Run("expect-active Panel/Switch"), "");
  EXPECT_NE(Run("expect-self-inactive Panel/Switch"), "");
  // With its own flag off as well, the self check changes its answer.
  child->SetActive(false);
  EXPECT_EQ(Run("expect-self-inactive Panel/Switch"), "");
}

TEST_F(ScriptCommands, LabelTexts) {
  SceneNode* node = engine.CreateNode("Coins", &scene);
  // One label serves both kinds of check: the pattern test needs a match over the full string,
  // while the contains test looks for a part of it.
  node->AddComponent<ui::Text>()->text = "120 coins";
  EXPECT_EQ(Run("expect-text-matches Coins \"[0-9]+ coins\""), "");
  EXPECT_NE(Run("expect-text-matches Coins [0-9]+"), "");  // the whole text must match
  EXPECT_EQ(Run("expect-text-not-contains Coins diamonds"), "");
  EXPECT_NE(Run("expect-text-not-contains Coins coins"), "");
}

}  // namespace solvane::test
