#pragma once
// The rule functions' texts and rows as the values QML binds.
#include <QString>
#include <QVariantMap>
#include <string_view>

namespace tidewell::app {

inline QString qtext(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// A permission row of the dashboard or of the walkthrough (both have these members).
template <class Row>
QVariantMap rowMap(const Row& row) {
    return {{"label", qtext(row.label)},
            {"icon", qtext(row.icon)},
            {"granted", !row.showsButton},
            {"showsButton", row.showsButton},
            {"buttonLabel", qtext(row.buttonLabel)},
            {"accessibleName", QString::fromStdString(row.accessibleName)}};
}

}  // namespace tidewell::app
