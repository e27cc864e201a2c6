/*
 * Counts lock, sleep and wake requests without touching a real session; a sleep that the test
 * makes fail is counted like one that succeeds.
 */
#pragma once
#include <optional>
#include <string>

#include "core/platform/session_power.h"

namespace tidewell::testing {

class FakeSessionPower : public SessionPower {
public:
    int locks = 0;
    int sleeps = 0;
    int wakes = 0;
    std::optional<std::string> sleepFailure;  // what sleepDisplay() reports

    void lock() override { ++locks; }
    std::optional<std::string> sleepDisplay() override {
        ++sleeps;
        return sleepFailure;
    }
    void wakeDisplay() override { ++wakes; }
};

}  // namespace tidewell::testing
