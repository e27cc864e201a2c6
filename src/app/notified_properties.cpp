#include "app/notified_properties.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <algorithm>

namespace tidewell::app {

bool NotifiedProperties::publish(QObject& object) {
    const QMetaObject* meta = object.metaObject();
    const int first = meta->propertyOffset();
    last_.resize(std::size_t(meta->propertyCount() - first));
    std::vector<int> due;
    for (int i = first; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (!property.hasNotifySignal()) continue;
        QVariant value = property.read(&object);
        QVariant& last = last_[std::size_t(i - first)];
        if (last.isValid() && last == value) continue;
        last = std::move(value);
        const int signal = property.notifySignalIndex();
        if (std::find(due.begin(), due.end(), signal) == due.end()) due.push_back(signal);
    }
    for (int signal : due) meta->method(signal).invoke(&object, Qt::DirectConnection);
    return !due.empty();
}

}  // namespace tidewell::app
