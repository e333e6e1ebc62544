#pragma once

#include <QString>
#include <QtGlobal>
#include <sys/types.h>

class XvfbSession;

// Another application to paste into: a window with a text field, run by the
// test binary itself in a process of its own. Whenever its text changes it
// reports the text and the CLOCK_MONOTONIC time of the change in a file, then
// selects the whole text, so the next paste replaces it.
//
// XvfbSession::main (QUOBBLE_X11_TEST_MAIN) plays the window; a binary with a main of
// its own dispatches the mode first thing:
//     if (PasteTargetWindow::isTargetMode(argc, argv)) return PasteTargetWindow::runTarget(argc, argv);
class PasteTargetWindow
{
public:
    explicit PasteTargetWindow(XvfbSession &session);
    ~PasteTargetWindow();
    PasteTargetWindow(const PasteTargetWindow &) = delete;
    PasteTargetWindow &operator=(const PasteTargetWindow &) = delete;

    // Waits (running the event loop) until the window is shown; false when it never is.
    bool waitUntilShown(int timeoutMs = 10000);
    // The X window of the field's top-level window (0 until shown).
    quint64 window() const;
    QString text() const;
    // CLOCK_MONOTONIC nanoseconds of the last change of the text (0 before any change).
    qint64 changedAtNs() const;

    static qint64 monotonicNowNs();

    static bool isTargetMode(int argc, char **argv);
    static int runTarget(int argc, char **argv);

private:
    struct Report
    {
        quint64 window = 0;
        qint64 changedAtNs = 0;
        QString text;
    };
    Report read() const;

    XvfbSession &m_session;
    QString m_reportPath;
    pid_t m_pid = -1;
};
