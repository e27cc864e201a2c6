// Reading sway's layout tree, with the shapes sway gives that the test desktop does not make:
// XWayland classes, floating windows, sway's hidden output, the focus on an empty workspace,
// tabbed and stacked containers, hidden workspaces and full-screen windows.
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

// The windows shown, as sway lays them out: title bars where sway draws them (above a window,
// one tab each across a tabbed container, all stacked above each window of a stacked one),
// hidden workspaces and tabs left out, floating ones above tiled ones and full-screen ones on top.
TEST(SwayTree, ShownWindowsWithTheirTitleBarsBottomToTop) {
    const QJsonObject tree = parse(R"({"type":"root","rect":{"x":0,"y":0,"width":1824,"height":768},"nodes":[
      {"type":"output","name":"DP-1","rect":{"x":0,"y":0,"width":800,"height":600},"nodes":[
        {"type":"workspace","layout":"splith","rect":{"x":0,"y":0,"width":800,"height":600},"nodes":[
          {"type":"con","pid":11,"visible":true,"focused":false,"layout":"none",
           "rect":{"x":0,"y":25,"width":400,"height":575},"deco_rect":{"x":0,"y":0,"width":400,"height":25},"nodes":[]},
          {"type":"con","layout":"tabbed","rect":{"x":400,"y":0,"width":400,"height":600},
           "deco_rect":{"x":0,"y":0,"width":0,"height":0},"nodes":[
            {"type":"con","pid":12,"visible":true,"focused":true,"layout":"none",
             "rect":{"x":400,"y":25,"width":400,"height":575},"deco_rect":{"x":0,"y":0,"width":200,"height":25},"nodes":[]},
            {"type":"con","pid":13,"visible":false,"focused":false,"layout":"none",
             "rect":{"x":400,"y":25,"width":400,"height":575},"deco_rect":{"x":200,"y":0,"width":200,"height":25},"nodes":[]}]}],
         "floating_nodes":[
          {"type":"floating_con","pid":14,"visible":true,"focused":false,"layout":"none",
           "rect":{"x":100,"y":125,"width":300,"height":200},"deco_rect":{"x":100,"y":100,"width":300,"height":25},"nodes":[]},
          {"type":"floating_con","pid":15,"visible":true,"focused":false,"layout":"none",
           "rect":{"x":150,"y":150,"width":100,"height":100},"deco_rect":{"x":0,"y":0,"width":0,"height":0},"nodes":[]}]},
        {"type":"workspace","layout":"splith","rect":{"x":0,"y":0,"width":800,"height":600},"nodes":[
          {"type":"con","pid":16,"visible":false,"focused":false,"layout":"none",
           "rect":{"x":0,"y":0,"width":800,"height":600},"deco_rect":{"x":0,"y":0,"width":0,"height":0},"nodes":[]}]}]},
      {"type":"output","name":"HDMI-A-1","rect":{"x":800,"y":0,"width":1024,"height":768},"nodes":[
        {"type":"workspace","layout":"stacked","rect":{"x":800,"y":0,"width":1024,"height":768},"nodes":[
          {"type":"con","pid":17,"visible":false,"focused":false,"layout":"none",
           "rect":{"x":800,"y":50,"width":1024,"height":718},"deco_rect":{"x":0,"y":0,"width":1024,"height":25},"nodes":[]},
          {"type":"con","pid":18,"visible":true,"focused":false,"layout":"none",
           "rect":{"x":800,"y":50,"width":1024,"height":718},"deco_rect":{"x":0,"y":25,"width":1024,"height":25},"nodes":[]}],
         "floating_nodes":[]},
        {"type":"workspace","layout":"splith","rect":{"x":800,"y":0,"width":1024,"height":768},"nodes":[
          {"type":"con","pid":19,"visible":true,"focused":false,"layout":"none","fullscreen_mode":1,
           "rect":{"x":800,"y":0,"width":1024,"height":768},"deco_rect":{"x":0,"y":0,"width":0,"height":0},"nodes":[]}]}]}]})");
    EXPECT_EQ(shownWindows(tree), (std::vector<SwayShownWindow>{
                                      {11, {0, 25, 400, 575}, {0, 0, 400, 25}, false},
                                      {12, {400, 25, 400, 575}, {400, 0, 200, 25}, true},
                                      {18, {800, 50, 1024, 718}, {800, 25, 1024, 25}, false},
                                      {14, {100, 125, 300, 200}, {100, 100, 300, 25}, false},
                                      {15, {150, 150, 100, 100}, {}, false},
                                      {19, {800, 0, 1024, 768}, {}, false},
                                  }));
}

}  // namespace
}  // namespace tidewell::wlroots
