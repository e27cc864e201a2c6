// Reading sway's layout tree, with the shapes sway gives that the test desktop does not make:
// XWayland classes, floating windows, sway's hidden output, the focus on an empty workspace.
#include "linux/wlroots/sway/sway_tree.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace tidewell::wlroots {
namespace {

QJsonObject parse(const char* json) { return QJsonDocument::fromJson(json).object(); }

TEST(SwayTree, FocusedWindowAndOutputsAsSwayDescribesThem) {
    const QJsonObject tree = parse(R"({"type":"root","id":1,"nodes":[
      {"type":"output","name":"__i3","rect":{"x":0,"y":0,"width":0,"height":0},"nodes":[]},
      {"type":"output","name":"DP-1","rect":{"x":0,"y":0,"width":800,"height":600},"nodes":[
        {"type":"workspace","id":4,"focused":false,"nodes":[
          {"type":"con","id":7,"pid":42,"app_id":"org.example.Editor","focused":false,
           "rect":{"x":0,"y":0,"width":800,"height":600},"nodes":[]}],
         "floating_nodes":[
          {"type":"floating_con","id":9,"pid":77,"app_id":null,"focused":true,
           "window_properties":{"class":"XTerm","instance":"xterm"},
           "rect":{"x":120,"y":90,"width":300,"height":200},"nodes":[]}]}]},
      {"type":"output","name":"HDMI-A-1","rect":{"x":800,"y":0,"width":1024,"height":768},"nodes":[]}]})");
    EXPECT_EQ(focusedWindow(tree), (SwayWindow{9, "XTerm", "xterm", 77, {120, 90, 300, 200}, true}));
    EXPECT_EQ(windowWithId(tree, 7),
              (SwayWindow{7, "org.example.Editor", "org.example.Editor", 42, {0, 0, 800, 600}, false}));
    EXPECT_FALSE(windowWithId(tree, 4));  // a workspace is no window
    EXPECT_EQ(outputsOf(tree),
              (std::vector<SwayOutput>{{"DP-1", {0, 0, 800, 600}}, {"HDMI-A-1", {800, 0, 1024, 768}}}));

    // Focus on an empty workspace: no window in front.
    const QJsonObject empty = parse(R"({"type":"root","nodes":[{"type":"output","name":"DP-1","nodes":[
      {"type":"workspace","id":4,"focused":true,"nodes":[]}]}]})");
    EXPECT_FALSE(focusedWindow(empty));
}

}  // namespace
}  // namespace tidewell::wlroots
