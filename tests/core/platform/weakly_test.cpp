// Weakly bound callbacks: they reach their object while it lives, never keep it alive, and do
// nothing once it is gone.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/platform/weakly.h"

namespace tidewell::testing {
namespace {

struct Recorder {
    explicit Recorder(std::vector<std::string>& log) : log(log) {}
    void note(const std::string& what, int times) { log.push_back(what + "×" + std::to_string(times)); }
    void tick() { log.push_back("tick"); }
    std::vector<std::string>& log;
};

TEST(Weakly, CallsTheMethodWithItsArgumentsOnlyWhileTheObjectLives) {
    std::vector<std::string> log;
    auto recorder = std::make_shared<Recorder>(log);
    const std::function<void(const std::string&, int)> note = weakly(std::weak_ptr(recorder), &Recorder::note);
    const std::function<void()> tick = weakly(std::weak_ptr(recorder), &Recorder::tick);

    note("frame", 2);
    tick();
    EXPECT_EQ(log, (std::vector<std::string>{"frame×2", "tick"}));

    // The callbacks hold nothing: dropping the one owner ends the object.
    std::weak_ptr<Recorder> watch = recorder;
    recorder.reset();
    EXPECT_TRUE(watch.expired());

    note("late", 1);
    tick();
    EXPECT_EQ(log, (std::vector<std::string>{"frame×2", "tick"}));
}

}  // namespace
}  // namespace tidewell::testing
