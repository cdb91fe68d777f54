#pragma once

#include <QString>
#include <functional>
#include <vector>

class HealthApp;
class PageHost;
class QWidget;

// One named thing the tool can render: it fills the host (a window-sized PageHost) and may answer a dialog
// that is drawn over the window.
struct Scene
{
    QString name;
    QString about;
    std::function<QWidget*(PageHost& host)> build; // answers a dialog to draw on top, or null
};

const std::vector<Scene>& scenes();
// One application, signed out, over a throw-away data folder, shared by every scene; it lives until the
// tool exits.
HealthApp& sceneApp();

// The home shell on each tab, and the sign-in page.
std::vector<Scene> shellScenes();
// Each area's screens, sheets and players.
std::vector<Scene> yogaScenes();
std::vector<Scene> habitScenes();
std::vector<Scene> nutritionScenes();
std::vector<Scene> dietScenes();
std::vector<Scene> dishesScenes();
std::vector<Scene> recordsScenes();
// The lab reports page and the entry of a report.
std::vector<Scene> labsScenes();
std::vector<Scene> clientScenes();
std::vector<Scene> ayurvedaScenes();
// The companion-apps page and the help centre.
std::vector<Scene> linkScenes();
// The updates card and the download dialog.
std::vector<Scene> updateScenes();
// Focused controls as the keyboard shows them.
std::vector<Scene> accessScenes();
