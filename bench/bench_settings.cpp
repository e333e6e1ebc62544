// The settings window: building it with its five panes (which happens at every
// start, before the tray icon appears), its first showing, and a switch between
// panes until the window has its new size and is painted. Offscreen platform,
// Fusion style, stand-in updater, login item and history. Median of 20 runs.

#include "benchreport.h"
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
#include <QLabel>
#include <QStyleFactory>
#include <QToolBar>

#include <memory>
#include <vector>

namespace {

constexpr int runs = 20;

double millisecondsOf(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    diagnostics::setSink([](const QString &) {});
    BenchReport::loadAverage("start");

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
    const double fonts = millisecondsOf(timer);
    timer.start();
    (void)Strings::text("settings_general_title");
    const double texts = millisecondsOf(timer);

    std::vector<double> builds;
    std::vector<double> firstShows;
    std::vector<double> switches;
    double firstBuild = 0;
    for (int run = 0; run < runs; ++run) {
        timer.start();
        std::unique_ptr<SettingsWindow> window = build();
        const double built = millisecondsOf(timer);
        if (run == 0)
            firstBuild = built;
        builds.push_back(built);

        timer.start();
        window->showPane();
        QApplication::processEvents();
        firstShows.push_back(millisecondsOf(timer));

        // Every pane once, by its toolbar item, until laid out and painted.
        for (QAction *action : window->toolBar()->actions()) {
            if (!action->isCheckable() || action->isChecked())
                continue;
            timer.start();
            action->trigger();
            QApplication::processEvents();
            switches.push_back(millisecondsOf(timer));
        }
        window->hide();
    }

    using BenchReport::figure;
    using BenchReport::percentile;
    figure(QStringLiteral("once per process before any window: fonts, style and image plugins"), fonts, "ms");
    figure(QStringLiteral("once per process: the string table"), texts, "ms");
    figure(QStringLiteral("build the window with its five panes, median of %1").arg(runs), percentile(builds, 0.5), "ms",
           QStringLiteral("<= 50 ms"));
    figure(QStringLiteral("build the window, the first in the process"), firstBuild, "ms", QStringLiteral("<= 50 ms"));
    figure(QStringLiteral("first show, laid out and painted, median of %1").arg(runs), percentile(firstShows, 0.5), "ms");
    figure(QStringLiteral("pane switch, laid out and painted, median of %1").arg(switches.size()),
           percentile(switches, 0.5), "ms", QStringLiteral("<= 16 ms"));
    figure(QStringLiteral("pane switch, slowest of %1").arg(switches.size()), percentile(switches, 1.0), "ms");
    BenchReport::loadAverage("end");
    return 0;
}
