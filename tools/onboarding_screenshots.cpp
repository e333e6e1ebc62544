// Shows the Getting Started window on every page and the About window, as the
// window manager will host them, and saves a screenshot of each. Run by
// scripts/screenshots onboarding on a private X server with a window manager
// (unlike the settings panes, these need X11: a grab leaves video areas blank):
// the pictures come from the root window, so the videos (drawn in native
// windows of their own) and the window manager's frame are in them.

#include "app/buildsettings.h"
#include "core/permissionsmanager.h"
#include "core/settings.h"
#include "core/systemappbridge.h"
#include "onboarding/aboutview.h"
#include "onboarding/accessibilityview.h"
#include "onboarding/bundleresources.h"
#include "onboarding/gettingstartedhost.h"
#include "onboarding/gettingstartedview.h"
#include "onboarding/videolooper.h"
#include "platform/memory/memoryloginitem.h"
#include "platform/memory/memorysettingsbackend.h"
#include "platform/memory/memoryworkspace.h"
#include "platform/qt/messageboxalertpresenter.h"
#include "platform/x11/x11compositorprobe.h"
#include "platform/x11/xtesteventpostingaccess.h"
#include "ui/visualeffectview.h"
#include "vocabulary/resourcenames.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QDir>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>
#include <QWindow>
#include <cstdio>
#include <functional>

namespace {

// A GettingStartedHost whose actions do nothing and which reports that it is not running, so
// buttons clicked in the view cannot start, close or quit anything.
class StillHost : public GettingStartedHost
{
public:
    bool isRunning() const override { return false; }
    void clearFirstLaunch() override {}
    void closeGettingStartedWindow() override {}
    void start() override {}
    void showAppWindow() override {}
    void quitApp() override {}
};

// Runs the event loop until `done` holds or the time is up.
bool waitFor(const std::function<bool()> &done, int milliseconds = 20000)
{
    // done is checked before any event processing, so a condition that already holds returns true
    // at once. Otherwise events run in slices of up to 20 ms until the deadline.
    QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void settle(int milliseconds)
{
    // Unlike waitFor, this always runs events for the whole time.
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Waits until the looper's video has shown some frames (or there is none).
void waitForVideo(QWidget *page)
{
    // Pages that are not a TutorialPage, or whose looper has no video widget, return at once.
    auto *tutorial = qobject_cast<TutorialPage *>(page);
    VideoLooper *looper = tutorial ? tutorial->video() : nullptr;
    if (!looper || !looper->videoWidget())
        return;
    int frames = 0;
    // The local context object disconnects the lambda when the function returns, and the lambda
    // holds a reference to frames.
    QObject context;
    QObject::connect(looper->videoWidget()->videoSink(), &QVideoSink::videoFrameChanged, &context,
                     [&frames](const QVideoFrame &frame) { frames += frame.isValid() ? 1 : 0; });
    // Needs 12 valid frames within the default 20 s. A timeout only prints a message, and the page
    // is still saved.
    if (!waitFor([&] { return frames >= 12; }))
        std::fprintf(stderr, "no video frames on %s\n", qPrintable(page->objectName()));
}

// The window as it is on screen, frame included: read from the root window.
bool save(QWidget *window, const QString &path)
{
    // Window id 0 is the root window, so the grab over frameGeometry includes the frame and the
    // native video windows. The window is raised and given 400 ms first.
    window->raise();
    settle(400);
    const QRect frame = window->frameGeometry();
    const QPixmap shot = window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    // A null pixmap or a failed write returns false, which clears main's ok.
    if (shot.isNull() || !shot.save(path)) {
        std::fprintf(stderr, "cannot save %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    QCoreApplication::setOrganizationName(QStringLiteral("Morvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Quobble"));
    QCoreApplication::setApplicationVersion(BuildSettings::version());

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("output"), QStringLiteral("Folder for the PNG files."), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("videos"), QStringLiteral("Folder with the tutorial videos."),
                      QStringLiteral("dir")});
    parser.addOption({QStringLiteral("stand-in-video"),
                      QStringLiteral("A video shown in place of every tutorial video (until they are made)."),
                      QStringLiteral("file")});
    parser.process(app);
    // Without --output the path is empty, and QDir treats that as the current directory.
    const QDir output(parser.value(QStringLiteral("output")));
    if (!output.exists()) {
        std::fprintf(stderr, "no output folder\n");
        return 2;
    }

    // In-memory workspace, settings backend and login item, so the run reads and changes no real
    // state.
    MemoryWorkspace workspace;
    MemorySettingsBackend backend;
    SystemAppBridge bridge(workspace);
    Settings settings(backend, bridge);
    StillHost host;
    MemoryLoginItem loginItem;
    MessageBoxAlertPresenter alerts;
    XTestEventPostingAccess access(qgetenv("DISPLAY"), alerts);
    PermissionRequestState requestState;
    QTemporaryDir standIns;
    QString videos = parser.value(QStringLiteral("videos"));
    if (parser.isSet(QStringLiteral("stand-in-video"))) {
        videos = standIns.path();
        for (const QLatin1StringView name : ResourceNames::videos)
            QFile::copy(parser.value(QStringLiteral("stand-in-video")),
                        QDir(videos).filePath(ResourceNames::videoFileName(name)));
    }
    BundleResources resources({videos});
    X11CompositorProbe compositor;

    // The Getting Started window as the window manager makes it: frameless, 550 by 640.
    QWidget window;
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.setWindowTitle(QStringLiteral("Quobble"));
    // prepareWindow runs before show, on the still-hidden window.
    VisualEffectView::prepareWindow(&window, compositor);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *view = new GettingStartedView(
        {settings, host, loginItem, access, alerts, workspace, requestState, resources, QString(ResourceNames::AppIcon)});
    layout->addWidget(view);
    window.resize(550, 640);
    window.move(40, 40);
    window.show();
    // If the window is not exposed within 20 s, the run ends with 1 and no pictures.
    if (!waitFor([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }))
        return 1;

    const struct
    {
        LaunchScreen screen;
        const char *name;
    } pages[] = {
        {LaunchScreen::welcome, "welcome"},   {LaunchScreen::startup, "startup"},
        {LaunchScreen::paste, "paste"},       {LaunchScreen::formatting, "formatting"},
        {LaunchScreen::search, "search"},     {LaunchScreen::preview, "preview"},
        {LaunchScreen::settings, "settings"}, {LaunchScreen::accessibility, "accessibility"},
    };
    // Failed saves clear ok, but the remaining pages are still tried; the exit code is 1 if any
    // failed.
    bool ok = true;
    for (const auto &page : pages) {
        view->setCurrentScreen(page.screen);
        // On the accessibility page the grant button is clicked and the code waits up to 5 s for
        // permission. The shot is taken whether or not it came.
        if (auto *accessibility = qobject_cast<AccessibilityView *>(view->currentPage())) {
            accessibility->grantButton()->click();
            waitFor([accessibility] { return accessibility->permissionsGranted(); }, 5000);
        }
        waitForVideo(view->currentPage());
        ok &= save(&window, output.filePath(QStringLiteral("getting-started-%1.png").arg(QLatin1String(page.name))));
    }
    // One page in the dark scheme.
    settings.set(SettingsKeys::selectedColorScheme, std::optional<ColorScheme>(ColorScheme::dark));
    view->setCurrentScreen(LaunchScreen::paste);
    waitForVideo(view->currentPage());
    ok &= save(&window, output.filePath(QStringLiteral("getting-started-paste-dark.png")));
    window.hide();

    // The About window: titled and closable, 540 by 280, its title left to the window manager.
    const BundleResources shipped(BundleResources::standardFolders());
    for (const bool dark : {false, true}) {
        // The light pass clears the selected scheme rather than choosing light.
        settings.set(SettingsKeys::selectedColorScheme,
                     dark ? std::optional<ColorScheme>(ColorScheme::dark) : std::optional<ColorScheme>());
        // A new AboutView each pass, destroyed at the end of its iteration.
        AboutView about(settings, workspace, shipped,
                        {BuildSettings::version(), BuildSettings::websiteAddress(),
                         BuildSettings::privacyAddress(), QString(ResourceNames::AppIcon)});
        // At least 540 by 280, larger if the view's minimum size hint asks for more.
        about.resize(about.minimumSizeHint().expandedTo(QSize(540, 280)));
        about.move(60, 60);
        about.show();
        if (!waitFor([&] { return about.windowHandle() && about.windowHandle()->isExposed(); }))
            return 1;
        ok &= save(&about, output.filePath(dark ? QStringLiteral("about-dark.png") : QStringLiteral("about.png")));
    }
    return ok ? 0 : 1;
}
