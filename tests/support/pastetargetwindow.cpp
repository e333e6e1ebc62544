/*
 * Gives a test a second application to paste into. The test process starts another copy of its own
 * executable in target mode through the XvfbSession. That child shows a line edit and rewrites a
 * small report file holding the window id, the change time and the text. It writes the file once
 * when the window is first exposed, and again on every text change. window(), text() and
 * changedAtNs() re-read the file on each call, so they always show the child's latest report, and
 * destruction stops the child.
 */
#include "pastetargetwindow.h"

#include "xvfbsession.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSaveFile>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstring>
#include <time.h>

namespace {

// isTargetMode and the constructor agree on this layout: the switch must be argv[1] and the report
// path argv[2].
const char targetSwitch[] = "--paste-target";

// window id, change time, then the text (UTF-8) to the end of the file.
void writeReport(const QString &path, quint64 window, qint64 changedAtNs, const QString &text)
{
    // QSaveFile writes to a temporary file and renames it on commit, so read() never sees a
    // half-written report; if opening fails, the previous report stays.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QByteArray::number(window) + '\n' + QByteArray::number(changedAtNs) + '\n' + text.toUtf8());
    file.commit();
}

} // namespace

PasteTargetWindow::PasteTargetWindow(XvfbSession &session)
    : m_session(session)
{
    // The static counter gives each target its own report file within one test process, e.g.
    // paste-target-1.txt, then paste-target-2.txt.
    static int serial = 0;
    m_reportPath = session.temporaryPath() + QStringLiteral("/paste-target-%1.txt").arg(++serial);
    // Removing a leftover file keeps window() at 0 until the new child writes its first report.
    QFile::remove(m_reportPath);
    // /proc/self/exe links to the running test binary, so the child is the same executable started
    // with the target switch.
    m_pid = session.start({QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(),
                           QString::fromLatin1(targetSwitch), m_reportPath});
}

PasteTargetWindow::~PasteTargetWindow()
{
    // Only a positive pid is handed to stop().
    if (m_pid > 0)
        m_session.stop(m_pid);
}

bool PasteTargetWindow::waitUntilShown(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        // The window id becomes nonzero only after the child has written its exposure report.
        if (window() != 0)
            return true;
        // Runs the parent's own events between reads, so its timers and the session keep working
        // during the wait.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(20);
    }
    return false;
}

quint64 PasteTargetWindow::window() const { return read().window; }
QString PasteTargetWindow::text() const { return read().text; }
qint64 PasteTargetWindow::changedAtNs() const { return read().changedAtNs; }

// Reopens and parses the whole file on every call; a missing file or fewer than two newlines gives
// the default Report of 0, 0 and empty text, e.g. "12\n0\nabc" gives window 12, time 0, text
// "abc".
PasteTargetWindow::Report PasteTargetWindow::read() const
{
    Report report;
    QFile file(m_reportPath);
    if (!file.open(QIODevice::ReadOnly))
        return report;
    const QByteArray all = file.readAll();
    const qsizetype first = all.indexOf('\n');
    const qsizetype second = first < 0 ? -1 : all.indexOf('\n', first + 1);
    if (second < 0)
        return report;
    report.window = all.left(first).toULongLong();
    report.changedAtNs = all.mid(first + 1, second - first - 1).toLongLong();
    // Everything after the second newline is the text, so text containing newlines survives
    // intact.
    report.text = QString::fromUtf8(all.mid(second + 1));
    return report;
}

qint64 PasteTargetWindow::monotonicNowNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds are scaled to nanoseconds, e.g. 3 s and 5 ns give 3000000005, on the same clock the
    // child stamps changes with.
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

bool PasteTargetWindow::isTargetMode(int argc, char **argv)
{
    // Requiring argc > 2 guarantees that argv[2], the report path, exists for runTarget.
    return argc > 2 && std::strcmp(argv[1], targetSwitch) == 0;
}

int PasteTargetWindow::runTarget(int argc, char **argv)
{
    const QString reportPath = QString::fromLocal8Bit(argv[2]);
    // QApplication sees only the program name, so the switch and path are not parsed as Qt
    // options; qtArgc must outlive app because QApplication keeps a reference to it.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    Q_UNUSED(argc);
    QLineEdit field;
    field.setWindowTitle(QStringLiteral("paste target"));
    field.resize(400, 40);
    // Each change is reported with its time. The select-all is deferred to the event loop so it
    // runs after the edit that emitted the signal has finished.
    QObject::connect(&field, &QLineEdit::textChanged, &field, [&](const QString &text) {
        writeReport(reportPath, field.winId(), monotonicNowNs(), text);
        QTimer::singleShot(0, &field, [&field] { field.selectAll(); });
    });
    field.show();
    field.activateWindow();
    field.setFocus();
    // Reported once the window is on screen, so the test can activate it.
    QTimer shown;
    // Polls every 20 ms until the platform window exists and is exposed, then reports once with
    // change time 0, the "no change yet" value.
    QObject::connect(&shown, &QTimer::timeout, &field, [&] {
        if (!field.windowHandle() || !field.windowHandle()->isExposed())
            return;
        shown.stop();
        writeReport(reportPath, field.winId(), 0, field.text());
    });
    shown.start(20);
    return app.exec();
}
