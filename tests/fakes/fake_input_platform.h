#pragma once
// Every seam of Input faked, with one Input built on them:
//   FakeInputPlatform fake; auto input = fake.makeInput();
// One display (id 1, 1920x1080 at the origin) unless the test changes `displays`.
#include <memory>
#include <optional>
#include <string>

#include "fakes/fake_accessibility.h"
#include "fakes/fake_applications.h"
#include "fakes/fake_displays.h"
#include "fakes/fake_event_poster.h"
#include "fakes/fake_loop.h"
#include "fakes/fake_session_power.h"
#include "core/input/input.h"

namespace tidewell::testing {

struct FakeInputPlatform {
    FakeLoop loop;
    FakeEventPoster events;
    FakeDisplays displays;
    FakeSessionPower power;
    FakeApplications applications{loop};
    FakeAccessibility accessibility;
    std::optional<std::string> clipboard;

    std::shared_ptr<Input> makeInput() {
        return Input::create({loop, events, displays, power, applications, accessibility, [this] { return clipboard; }});
    }
};

}  // namespace tidewell::testing
