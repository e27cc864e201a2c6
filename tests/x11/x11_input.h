#pragma once
// An Input posting through XTest to the test X server (RandR displays), every other seam faked.
#include <cstdlib>
#include <memory>

#include "fakes/fake_input_platform.h"
#include "input/input.h"
#include "linux/input/randr_layout.h"
#include "linux/input/x_connection.h"
#include "linux/input/xtest_poster.h"

namespace tidewell::testing {

struct X11Input {
    FakeInputPlatform fake;
    std::shared_ptr<x11::XConnection> connection = x11::XConnection::open();
    std::unique_ptr<x11::XTestPoster> poster;
    std::unique_ptr<x11::RandrLayout> layout;
    std::shared_ptr<Input> input;

    X11Input() {
        if (!connection) return;
        poster = std::make_unique<x11::XTestPoster>(connection, fake.loop);
        layout = std::make_unique<x11::RandrLayout>(connection);
        input = Input::create({fake.loop, *poster, *layout, fake.power, fake.applications, fake.accessibility,
                               fake.permission, fake.powerSources, fake.audioDevices, [] { return std::nullopt; }});
    }
    std::uint32_t display() { return layout->mainDisplay(); }
};

inline bool haveX11() { return std::getenv("TIDEWELL_TEST_X11") != nullptr; }

}  // namespace tidewell::testing
