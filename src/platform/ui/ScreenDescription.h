#pragma once
// The whole screen as the application's objects hold it, for a person or a
// script that cannot see pixels:
//
//   {"screen":    {"bounds": [x, y, w, h], "scale": 2},
//    "statusBar": {"frame": [...], "networkActivityIndicatorVisible": false},
//    "windows":   [the key window first, then the others from front to back]}
//
// Each window is its view tree (View::treeDescription: class, frame in
// window points, tag, hidden, alpha, userInteractionEnabled, what the view
// shows, subviews in drawing order) with "key" and "rootViewController"
// (ViewController::writeDescription: class, title, navigation item, the
// navigation stack, the presented controller). Alerts, HUDs and presented
// screens are views in their window's tree.
#include <nlohmann/json.hpp>

namespace ui {

nlohmann::ordered_json describeScreen();

}  // namespace ui
