// Records the tutorial videos of the Getting Started window from the real
// program, on a private X server (Xvfb + icewm) with a fresh home folder,
// driven by xdotool over a fixture history:
//
//   tutorial_videos <quobble binary> <output folder> [topic...]
//
// scripts/make-resources videos builds and runs it.

#include "desktop.h"
#include "fixtureeditor.h"
#include "tutorialrecorder.h"

#include "support/xvfbsession.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

namespace {

int record(const QString &program, const QString &output, QStringList topics, const QString &home)
{
    if (topics.isEmpty())
        topics = TutorialRecorder::topics();
    for (const QString &topic : std::as_const(topics)) {
        if (!TutorialRecorder::topics().contains(topic)) {
            std::fprintf(stderr, "unknown topic %s (known: %s)\n", qPrintable(topic),
                         qPrintable(TutorialRecorder::topics().join(u' ')));
            return 2;
        }
    }
    TutorialRecorder::Folders folders{program, output, home + QStringLiteral("/work"),
                                      home + QStringLiteral("/.local/share"), home + QStringLiteral("/.config")};
    QDir().mkpath(folders.work);
    QDir().mkpath(output);
    try {
        TutorialRecorder recorder(XvfbSession::current(), folders);
        QElapsedTimer clock;
        clock.start();
        recorder.prepare();
        std::printf("fixture history stored in %.1f s\n", clock.elapsed() / 1000.0);
        for (const QString &topic : std::as_const(topics)) {
            clock.restart();
            recorder.record(topic);
            std::printf("%s recorded in %.1f s\n", qPrintable(topic), clock.elapsed() / 1000.0);
            std::fflush(stdout);
        }
    } catch (const Desktop::DesktopError &failure) {
        std::fprintf(stderr, "recording failed: %s\n", qPrintable(failure.message));
        return 1;
    }
    return 0;
}

// icewm's task bar with the tray and a clock, without load meters that change every frame.
void writeWindowManagerPreferences(const QString &home)
{
    QDir().mkpath(home + QStringLiteral("/.icewm"));
    QFile preferences(home + QStringLiteral("/.icewm/preferences"));
    if (!preferences.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    preferences.write("TaskBarShowCPUStatus=0\n"
                      "TaskBarShowMEMStatus=0\n"
                      "TaskBarShowNetStatus=0\n"
                      "TaskBarShowMailboxStatus=0\n"
                      "TaskBarShowWorkspaces=0\n"
                      "TaskBarShowShowDesktopButton=0\n"
                      "TaskBarShowWindowListMenu=0\n"
                      "TaskBarShowClock=1\n"
                      "TaskBarClockLeds=0\n"
                      "ShowPopupsAbovePointer=1\n");
}

} // namespace

int main(int argc, char **argv)
{
    if (FixtureEditor::isEditorMode(argc, argv))
        return FixtureEditor::runEditor(argc, argv);
    XvfbSession::Options options;
    // The session's helpers (clipboard owners) run this binary with a switch of theirs.
    if (argc > 1 && std::strncmp(argv[1], "--", 2) == 0)
        return XvfbSession::main(argc, argv, options, [](int, char **) { return 2; });

    // A fresh home: the recording sees no file of the user's, icewm and the
    // program start from their defaults.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    const QByteArray homePath = QFile::encodeName(home.path());
    qputenv("HOME", homePath);
    qputenv("XDG_CONFIG_HOME", homePath + "/.config");
    qputenv("XDG_DATA_HOME", homePath + "/.local/share");
    qputenv("XDG_CACHE_HOME", homePath + "/.cache");
    qputenv("XDG_STATE_HOME", homePath + "/.local/state");
    qunsetenv("XDG_RUNTIME_DIR");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("LANG", "C.UTF-8");
    writeWindowManagerPreferences(home.path());

    return XvfbSession::main(argc, argv, options, [&home](int toolArgc, char **toolArgv) {
        QApplication app(toolArgc, toolArgv);
        const QStringList arguments = app.arguments().mid(1);
        if (arguments.size() < 2) {
            std::fprintf(stderr, "usage: tutorial_videos <quobble binary> <output folder> [topic...]\n");
            return 2;
        }
        return record(QFileInfo(arguments[0]).absoluteFilePath(), QFileInfo(arguments[1]).absoluteFilePath(),
                      arguments.mid(2), home.path());
    });
}
