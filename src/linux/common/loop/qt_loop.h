#pragma once
// The main-thread Loop on the Qt event loop.
#include <QObject>
#include <QPointer>

#include "core/platform/loop.h"

namespace tidewell::common {

class QtLoop : public Loop {
public:
    // `context` lives on the main thread and outlives every posted action that should run.
    explicit QtLoop(QObject* context);

    void post(std::function<void()> fn) override;
    std::unique_ptr<Timer> after(Seconds delay, std::function<void()> fn) override;
    std::unique_ptr<Timer> every(Seconds interval, std::function<void()> fn) override;
    Seconds now() const override;
    Seconds uptime() const override;

private:
    std::unique_ptr<Timer> schedule(Seconds delay, bool repeat, std::function<void()> fn);
    QPointer<QObject> context_;
};

}  // namespace tidewell::common
