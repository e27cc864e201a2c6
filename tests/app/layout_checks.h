#pragma once
// Geometry a person would notice: items that draw over each other.
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QStringList>

#include "app_harness.h"

namespace tidewell::app::testing {
namespace {

// Where an item draws, in window coordinates: a text may draw beyond its box when it wraps.
QRectF drawn(QQuickItem* item) {
    double width = item->width();
    double height = item->height();
    if (item->inherits("QQuickText")) {
        width = std::max(width, item->property("contentWidth").toDouble());
        height = std::max(height, item->property("contentHeight").toDouble());
    }
    return item->mapRectToScene(QRectF(0, 0, width, height));
}

bool insideControl(QQuickItem* item) {
    for (QQuickItem* up = item->parentItem(); up; up = up->parentItem())
        if (up->inherits("QQuickTextField") ||
            (up->inherits("QQuickControl") && !up->inherits("QQuickScrollView") && !up->inherits("QQuickPopupItem")))
            return true;
    return false;
}

// Every visible text and control of the window that a person reads or presses.
QList<QQuickItem*> readable(QQuickWindow& window) {
    QList<QQuickItem*> items;
    visit(window.contentItem(), [&](QQuickItem* item) {
        if (!item->isVisible() || item->width() <= 0 || item->height() <= 0) return;
        for (QQuickItem* up = item; up; up = up->parentItem())
            if (!up->isVisible() || up->opacity() == 0) return;
        const bool text = item->inherits("QQuickText") && !item->property("text").toString().isEmpty();
        const bool control = item->inherits("QQuickAbstractButton") || item->inherits("QQuickTextField") ||
                             item->inherits("QQuickComboBox");
        if ((text || control) && !insideControl(item)) items << item;
    });
    return items;
}

QString describe(QQuickItem* item) {
    return QString("%1 \"%2\" at %3,%4 %5x%6 (box %7x%8)")
        .arg(item->metaObject()->className(), item->property("text").toString())
        .arg(drawn(item).x()).arg(drawn(item).y()).arg(drawn(item).width()).arg(drawn(item).height())
        .arg(item->width()).arg(item->height());
}

// Pairs of readable items that draw over each other by more than a pixel each way.
QStringList overlaps(QQuickWindow& window) {
    QStringList found;
    const auto items = readable(window);
    for (int i = 0; i < items.size(); ++i)
        for (int j = i + 1; j < items.size(); ++j) {
            const QRectF both = drawn(items[i]).intersected(drawn(items[j]));
            if (both.width() > 1 && both.height() > 1)
                found << describe(items[i]) + " over " + describe(items[j]);
        }
    return found;
}

}  // namespace
}  // namespace tidewell::app::testing
