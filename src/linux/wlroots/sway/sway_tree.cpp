#include "linux/wlroots/sway/sway_tree.h"

#include <QJsonArray>

#include <functional>

namespace tidewell::wlroots {
namespace {

Rect rectOf(const QJsonObject& node) {
    const QJsonObject r = node.value("rect").toObject();
    return {r.value("x").toInteger(), r.value("y").toInteger(), r.value("width").toInteger(),
            r.value("height").toInteger()};
}

// Windows are the containers that hold a client: a pid and no children of their own.
bool isWindow(const QJsonObject& node) {
    const QString type = node.value("type").toString();
    return (type == "con" || type == "floating_con") && node.value("pid").toInteger() > 0 &&
           node.value("nodes").toArray().isEmpty();
}

SwayWindow windowOf(const QJsonObject& node, bool floating) {
    SwayWindow window;
    window.id = node.value("id").toInteger();
    window.pid = node.value("pid").toInteger();
    window.rect = rectOf(node);
    window.floating = floating;
    const QJsonValue appId = node.value("app_id");
    if (appId.isString() && !appId.toString().isEmpty()) {
        window.appId = window.instance = appId.toString().toStdString();
    } else {
        const QJsonObject x = node.value("window_properties").toObject();
        window.appId = x.value("class").toString().toStdString();
        window.instance = x.value("instance").toString().toStdString();
    }
    return window;
}

// Visits every window with whether it floats; stops when `visit` says so.
bool eachWindow(const QJsonObject& node, bool floating,
                const std::function<bool(const QJsonObject&, bool)>& visit) {
    if (isWindow(node) && visit(node, floating)) return true;
    for (const auto& child : node.value("nodes").toArray())
        if (eachWindow(child.toObject(), floating, visit)) return true;
    for (const auto& child : node.value("floating_nodes").toArray())
        if (eachWindow(child.toObject(), true, visit)) return true;
    return false;
}

}  // namespace

std::optional<SwayWindow> focusedWindow(const QJsonObject& tree) {
    std::optional<SwayWindow> found;
    eachWindow(tree, false, [&](const QJsonObject& node, bool floating) {
        if (!node.value("focused").toBool()) return false;
        found = windowOf(node, floating);
        return true;
    });
    return found;
}

std::optional<SwayWindow> windowWithId(const QJsonObject& tree, std::int64_t id) {
    std::optional<SwayWindow> found;
    eachWindow(tree, false, [&](const QJsonObject& node, bool floating) {
        if (node.value("id").toInteger() != id) return false;
        found = windowOf(node, floating);
        return true;
    });
    return found;
}

std::vector<SwayOutput> outputsOf(const QJsonObject& tree) {
    std::vector<SwayOutput> outputs;
    for (const auto& child : tree.value("nodes").toArray()) {
        const QJsonObject node = child.toObject();
        const QString name = node.value("name").toString();
        if (node.value("type").toString() != "output" || name.startsWith("__")) continue;
        outputs.push_back({name.toStdString(), rectOf(node)});
    }
    return outputs;
}

}  // namespace tidewell::wlroots
