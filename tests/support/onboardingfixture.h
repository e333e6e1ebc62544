#pragma once

#include "core/permissionsmanager.h"
#include "core/settings.h"
#include "core/systemappbridge.h"
#include "onboarding/bundleresources.h"
#include "onboarding/gettingstartedhost.h"
#include "onboarding/gettingstartedview.h"
#include "platform/memory/memoryeventpostingaccess.h"
#include "platform/memory/memoryloginitem.h"
#include "platform/memory/memorysettingsbackend.h"
#include "platform/memory/memoryworkspace.h"
#include "platform/memory/scriptedalertpresenter.h"
#include "platform/qt/messageboxalertpresenter.h"
#include "vocabulary/resourcenames.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

// The container and window manager as the Getting Started flow sees them: every
// call recorded in order. start() enters the running state only when firstLaunch
// reads false, as the container's start does.
class RecordingHost : public GettingStartedHost
{
public:
    explicit RecordingHost(Settings &settings) : m_settings(settings) {}

    bool isRunning() const override { return running; }
    void clearFirstLaunch() override
    {
        calls << QStringLiteral("clearFirstLaunch");
        m_settings.set(SettingsKeys::firstLaunch, false);
    }
    void closeGettingStartedWindow() override
    {
        calls << QStringLiteral("closeGettingStartedWindow");
        if (gettingStartedWindow)
            gettingStartedWindow->hide();
    }
    void start() override
    {
        calls << QStringLiteral("start");
        if (!m_settings.get(SettingsKeys::firstLaunch))
            running = true;
    }
    void showAppWindow() override
    {
        calls << QStringLiteral("showAppWindow");
        appWindow.show();
    }
    void quitApp() override { calls << QStringLiteral("quitApp"); }

    QStringList calls;
    bool running = false;
    QWidget *gettingStartedWindow = nullptr;
    QWidget appWindow;

private:
    Settings &m_settings;
};

// The fixture video under every tutorial video's name, in a folder of its own.
class FixtureVideos
{
public:
    FixtureVideos()
    {
        const QString fixture = QStringLiteral(QUOBBLE_FIXTURES_DIR "/video/fixture.mp4");
        for (const QLatin1StringView name : ResourceNames::videos)
            QFile::copy(fixture, QDir(m_folder.path()).filePath(ResourceNames::videoFileName(name)));
    }
    QString path() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
};

// A Getting Started window as the window manager makes it: frameless, 550 by 640,
// the root view filling it, over the in-memory platform layer. No videos unless a
// folder is given; alerts recorded unless real message boxes are asked for.
struct GettingStartedOptions
{
    QStringList resourceFolders;
    QString appIconName = QString(ResourceNames::AppIcon);
    bool messageBoxes = false;
    // The right to post key events; the fixture's MemoryEventPostingAccess when null.
    EventPostingAccess *eventPostingAccess = nullptr;
    // Launch at login; the fixture's MemoryLoginItem when null.
    LoginItem *loginItem = nullptr;
};

struct GettingStartedFixture
{
    explicit GettingStartedFixture(const GettingStartedOptions &options = {})
        : resources(options.resourceFolders)
    {
        window.setWindowFlag(Qt::FramelessWindowHint);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        AlertPresenter &presenter = options.messageBoxes ? static_cast<AlertPresenter &>(messageBoxes) : alerts;
        EventPostingAccess &posting = options.eventPostingAccess ? *options.eventPostingAccess : access;
        LoginItem &login = options.loginItem ? *options.loginItem : loginItem;
        view = new GettingStartedView({settings, host, login, posting, presenter, workspace, requestState,
                                       resources, options.appIconName});
        layout->addWidget(view);
        window.resize(550, 640);
        host.gettingStartedWindow = &window;
    }

    MemoryWorkspace workspace;
    MemorySettingsBackend backend;
    SystemAppBridge bridge{workspace};
    Settings settings{backend, bridge};
    RecordingHost host{settings};
    MemoryLoginItem loginItem;
    MemoryEventPostingAccess access;
    ScriptedAlertPresenter alerts;
    PermissionRequestState requestState;
    BundleResources resources;
    QWidget window;
    MessageBoxAlertPresenter messageBoxes{&window};
    GettingStartedView *view = nullptr;
};
