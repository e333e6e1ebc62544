#pragma once

// The settings window with its five panes on the memory layer: the history model
// of HistoryFixture, a recording updater and login item, scripted alerts and a
// memory frame store. Tests build the window with build().

#include "platform/memory/memoryloginitem.h"
#include "platform/memory/memorysettingsbackend.h"
#include "platform/memory/memoryupdater.h"
#include "platform/memory/scriptedalertpresenter.h"
#include "settings/settingspanes.h"
#include "settings/settingswindow.h"
#include "support/historyfixture.h"

#include <QApplication>
#include <QTest>

#include <memory>

namespace SettingsWindowFixture {

// The updater with every change of its two automatic properties recorded
// ("automaticChecks true", ...); preset() changes them unrecorded.
class RecordingUpdater : public MemoryUpdater
{
    Q_OBJECT
public:
    void setAutomaticallyChecksForUpdates(bool on) override
    {
        m_calls << QStringLiteral("automaticChecks %1").arg(on ? "true" : "false");
        MemoryUpdater::setAutomaticallyChecksForUpdates(on);
    }
    void setAutomaticallyDownloadsUpdates(bool on) override
    {
        m_calls << QStringLiteral("automaticDownloads %1").arg(on ? "true" : "false");
        MemoryUpdater::setAutomaticallyDownloadsUpdates(on);
    }
    void preset(bool checks, bool downloads)
    {
        automaticChecks = checks;
        automaticDownloads = downloads;
    }
    const QStringList &calls() const { return m_calls; }

private:
    QStringList m_calls;
};

class Fixture
{
public:
    Fixture() { history.build(); }

    // The panes read and write `settings` (the history's store unless another is given).
    // Launch at login is `loginItem` unless another is given; makeIgnoreView and makeKeyBindingsView, when set,
    // build those panes' views.
    void build(Settings *settings = nullptr, AlertPresenter *presenter = nullptr, LoginItem *login = nullptr)
    {
        Settings &store = settings ? *settings : history.settings;
        LoginItem &launchAtLogin = login ? *login : loginItem;
        window = std::make_unique<SettingsWindow>(
            SettingsPanes::makeAll({{store, updater, launchAtLogin, presenter ? *presenter : alerts, *history.model,
                                    history.notifications, history.workspace}, makeIgnoreView, makeKeyBindingsView}),
            &frames);
    }

    // Shows the pane and lets the window settle.
    void show(const std::optional<QString> &pane = std::nullopt)
    {
        window->showPane(pane);
        QApplication::processEvents();
    }

    template <typename T>
    T *find(const QString &objectName) const
    {
        T *widget = window->findChild<T *>(objectName);
        if (!widget)
            qWarning("no %s named %s", T::staticMetaObject.className(), qPrintable(objectName));
        return widget;
    }

    HistoryFixture::Fixture history;
    RecordingUpdater updater;
    MemoryLoginItem loginItem;
    ScriptedAlertPresenter alerts;
    MemorySettingsBackend frames;
    SettingsPanes::ViewFactory makeIgnoreView;
    SettingsPanes::ViewFactory makeKeyBindingsView;
    std::unique_ptr<SettingsWindow> window;
};

} // namespace SettingsWindowFixture
