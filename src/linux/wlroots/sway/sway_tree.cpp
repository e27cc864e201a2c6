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

namespace {

// sway reports a container's rect without its title bar, and the title bar's place relative to
// the container's parent; `parent` is where the parent is, title bar included. Layouts stack
// every sibling's title above each window of a stacked container.
void collectShown(const QJsonObject& node, const Rect& parent, const QString& parentLayout, qsizetype siblings,
                  std::vector<SwayShownWindow>& tiled, std::vector<SwayShownWindow>& floating,
                  std::vector<SwayShownWindow>& fullScreen, bool inFloating) {
    const QString type = node.value("type").toString();
    Rect box = rectOf(node);
    if (type == "con" || type == "floating_con") {
        const QJsonObject d = node.value("deco_rect").toObject();
        const Rect deco{d.value("x").toInteger(), d.value("y").toInteger(), d.value("width").toInteger(),
                        d.value("height").toInteger()};
        const Rect rect = box;
        const std::int64_t titles = parentLayout == "stacked" ? siblings : 1;
        box.y -= deco.height * titles;
        box.height += deco.height * titles;
        if (isWindow(node) && node.value("visible").toBool()) {
            SwayShownWindow window;
            window.pid = node.value("pid").toInteger();
            window.rect = rect;
            if (!isEmpty(deco)) window.titleBar = {parent.x + deco.x, parent.y + deco.y, deco.width, deco.height};
            window.focused = node.value("focused").toBool();
            auto& into = node.value("fullscreen_mode").toInt() != 0 ? fullScreen : inFloating ? floating : tiled;
            into.push_back(window);
        }
    }
    const QString layout = node.value("layout").toString();
    const QJsonArray nodes = node.value("nodes").toArray();
    for (const auto& child : nodes)
        collectShown(child.toObject(), box, layout, nodes.size(), tiled, floating, fullScreen, inFloating);
    const QJsonArray floats = node.value("floating_nodes").toArray();
    for (const auto& child : floats)
        collectShown(child.toObject(), box, layout, floats.size(), tiled, floating, fullScreen, true);
}

}  // namespace

std::vector<SwayShownWindow> shownWindows(const QJsonObject& tree) {
    std::vector<SwayShownWindow> tiled, floating, fullScreen;
    collectShown(tree, rectOf(tree), {}, 1, tiled, floating, fullScreen, false);
    tiled.insert(tiled.end(), floating.begin(), floating.end());
    tiled.insert(tiled.end(), fullScreen.begin(), fullScreen.end());
    return tiled;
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
