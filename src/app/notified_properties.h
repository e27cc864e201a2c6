#pragma once
// What an object's QML bindings last saw of it, so that a change reaches only the bindings whose
// values moved: publish() reads every property that has a notify signal and emits, once each,
// the signals of those that differ from the previous call (all of them the first time).
#include <QObject>
#include <QVariant>
#include <vector>

namespace tidewell::app {

class NotifiedProperties {
public:
    // Whether any signal was emitted.
    bool publish(QObject& object);

private:
    // By property index, from the object's own first property.
    std::vector<QVariant> last_;
};

}  // namespace tidewell::app
