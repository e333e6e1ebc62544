// The settings window: building it with its five panes (which happens at every
// start, before the tray icon appears), its first showing, and a switch between
// panes until the window has its new size and is painted. Offscreen platform,
// Fusion style, stand-in updater, login item and history. Median of 20 runs.

#include "platform/memory/memoryloginitem.h"
#include "platform/memory/memorysettingsbackend.h"
#include "platform/memory/memoryupdater.h"
#include "platform/memory/scriptedalertpresenter.h"
#include "settings/settingspanes.h"
#include "settings/settingswindow.h"
#include "support/historyfixture.h"
#include "vocabulary/diagnostics.h"
#include "vocabulary/strings.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QStyleFactory>
#include <QToolBar>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int runs = 20;
constexpr double buildGoalMs = 50;
constexpr double switchGoalMs = 16;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.size() % 2 ? values[values.size() / 2]
                             : (values[values.size() / 2 - 1] + values[values.size() / 2]) / 2;
}

double maximum(const std::vector<double> &values)
{
    return *std::max_element(values.begin(), values.end());
}

QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray("unknown");
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    diagnostics::setSink([](const QString &) {});

    HistoryFixture::Fixture history;
    history.build();
    MemoryUpdater updater;
    MemoryLoginItem loginItem;
    ScriptedAlertPresenter alerts;
    MemorySettingsBackend frames;
    QElapsedTimer timer;
    const auto build = [&] {
        return std::make_unique<SettingsWindow>(
            SettingsPanes::makeAll({{history.settings, updater, loginItem, alerts, *history.model,
                                    history.notifications, history.workspace}, {}, {}}),
            &frames);
    };

    // What the first window of the program pays once per process, whichever it is:
    // the font database, the style's first polish, the image plugins a tool bar's
    // own icon loads, and the string table.
    timer.start();
    {
        QLabel label(QStringLiteral("warm"));
        label.ensurePolished();
        (void)label.sizeHint();
        QToolBar bar;
    }
    const double fonts = double(timer.nsecsElapsed()) / 1e6;
    timer.start();
    (void)Strings::text("settings_general_title");
    const double texts = double(timer.nsecsElapsed()) / 1e6;

    std::vector<double> builds;
    std::vector<double> firstShows;
    std::vector<double> switches;
    double firstBuild = 0;
    for (int run = 0; run < runs; ++run) {
        timer.start();
        std::unique_ptr<SettingsWindow> window = build();
        const double built = double(timer.nsecsElapsed()) / 1e6;
        if (run == 0)
            firstBuild = built;
        builds.push_back(built);

        timer.start();
        window->showPane();
        QApplication::processEvents();
        firstShows.push_back(double(timer.nsecsElapsed()) / 1e6);

        // Every pane once, by its toolbar item, until laid out and painted.
        for (QAction *action : window->toolBar()->actions()) {
            if (!action->isCheckable() || action->isChecked())
                continue;
            timer.start();
            action->trigger();
            QApplication::processEvents();
            switches.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        window->hide();
    }

    std::printf("load average: %s\n", loadAverage().constData());
    std::printf("once per process, before: fonts, style and image plugins %.1f ms, string table %.1f ms\n", fonts,
                texts);
    std::printf("build the window with its five panes: median %.1f ms, first %.1f ms (goal <= %.0f ms)\n",
                median(builds), firstBuild, buildGoalMs);
    std::printf("first show: median %.1f ms\n", median(firstShows));
    std::printf("pane switch, laid out and painted: median %.1f ms, max %.1f ms over %zu (goal <= %.0f ms)\n",
                median(switches), maximum(switches), switches.size(), switchGoalMs);
    const bool met = median(builds) <= buildGoalMs && median(switches) <= switchGoalMs;
    std::printf("%s\n", met ? "goals met" : "GOALS MISSED");
    return 0;
}
