// Quobble's entry point: one program per user and display; the application,
// its container of services, and the event loop.

#include "app/buildsettings.h"
#include "app/desktopplatform.h"
#include "app/processheap.h"
#include "app/quitsignals.h"
#include "app/quobble.h"
#include "app/windowmanager.h"
#include "platform/qt/singleinstanceguard.h"
#include "vocabulary/diagnostics.h"

#include <QApplication>
#include <QStyleFactory>
#include <QTimer>

#include <memory>

int main(int argc, char **argv)
{
    ProcessHeap::shareOneHeap();
    // The program works through X11 (XWayland in a Wayland session): Qt would
    // pick its Wayland plug-in there, where global keys and the paste cannot work.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    if (qEnvironmentVariable("QT_QPA_PLATFORM") == u"xcb" && qEnvironmentVariableIsEmpty("DISPLAY")) {
        diagnostics::line(QStringLiteral("Quobble needs an X11 session: DISPLAY is not set"));
        return EXIT_FAILURE;
    }

    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quobble"));
    QCoreApplication::setApplicationName(QStringLiteral("Quobble"));
    QCoreApplication::setApplicationVersion(BuildSettings::version());
    QGuiApplication::setDesktopFileName(QStringLiteral("com.morvane.Quobble"));
    // A tray program lives on with every window closed.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QuitSignals quitSignals(app);

    // First, before the store, the grabs and the tray: a second start only asks
    // the running one to show its history.
    SingleInstanceGuard guard(SingleInstanceGuard::defaultFolder(), qEnvironmentVariable("DISPLAY"));
    if (guard.claim() == SingleInstanceGuard::Outcome::handedOver) {
        diagnostics::line(QStringLiteral("Quobble is already running; it was asked to show its history"));
        return EXIT_SUCCESS;
    }

    if (qEnvironmentVariable("XDG_SESSION_TYPE") == u"wayland")
        diagnostics::line(QStringLiteral(
            "Wayland session: copies are recorded and pastes reach X11 programs; to open the history from any "
            "program, bind a desktop shortcut to the command quobble"));

    DesktopPlatform desktop;
    auto quobble = std::make_unique<Quobble>(desktop.platform());
    Quobble *container = quobble.get();
    QObject::connect(&guard, &SingleInstanceGuard::showRequested, container, &Quobble::showHistoryOnRequest);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, container, &Quobble::saveContext);
    QTimer::singleShot(0, container, &Quobble::start);

    const int status = quitSignals.exec();
    // Windows go before the application.
    quobble.reset();
    return status;
}
