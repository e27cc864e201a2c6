#pragma once
// A Loop whose main thread runs GLib's default main context, for what dispatches through GLib
// (GDBus answers and signals of the GNOME backend) outside a Qt program.
#include <functional>
#include <memory>
#include <thread>

#include "core/platform/loop.h"

namespace tidewell::bench {

class GLibThreadLoop final : public Loop {
public:
    GLibThreadLoop();
    ~GLibThreadLoop() override;
    GLibThreadLoop(const GLibThreadLoop&) = delete;
    GLibThreadLoop& operator=(const GLibThreadLoop&) = delete;

    void post(std::function<void()> fn) override;
    std::unique_ptr<Timer> after(Seconds delay, std::function<void()> fn) override;
    std::unique_ptr<Timer> every(Seconds interval, std::function<void()> fn) override;
    Seconds now() const override;
    Seconds uptime() const override;

    // Runs fn on the loop's thread and waits for it.
    void run(const std::function<void()>& fn);

    struct State;

private:
    std::unique_ptr<Timer> timer(Seconds delay, bool repeat, std::function<void()> fn);
    std::shared_ptr<State> state_;
    std::thread thread_;
};

}  // namespace tidewell::bench
