// Time from the paste call to the text arriving in a text field of another
// process, on a private Xvfb with icewm. Both processes stamp CLOCK_MONOTONIC:
// this one just before paste(), the target when its text changes. The interval
// covers the deferred turn, the focus return, the modifier wait, XTest and the
// target's selection request served by this process.
#include "benchreport.h"
#include "platform/x11/x11display.h"
#include "support/pastetargetwindow.h"
#include "support/x11pasterig.h"
#include "support/xvfbsession.h"
#include "vocabulary/pasteboardtype.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int rounds = 40;

bool xdotool(const QStringList &arguments)
{
    return XvfbSession::run(QStringList{QStringLiteral("xdotool")} + arguments).exitCode == 0;
}

ClipboardItemPtr entry(const QString &text)
{
    return std::make_shared<ClipboardItem>(ItemData{{PasteboardType::string, text.toUtf8()}}, std::nullopt,
                                           std::nullopt, QDateTime::currentDateTimeUtc());
}

bool waitForText(const PasteTargetWindow &field, const QString &text)
{
    QElapsedTimer clock;
    clock.start();
    while (field.text() != text) {
        if (clock.elapsed() > 5000)
            return false;
        QTest::qWait(2);
    }
    return true;
}

void print(const char *name, QList<double> ms)
{
    if (ms.isEmpty()) {
        std::printf("%s: no paste arrived\n", name);
        return;
    }
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) { return ms.at(std::min<qsizetype>(ms.size() - 1, qsizetype(q * ms.size()))); };
    std::printf("%s: median %.1f ms, p90 %.1f ms, min %.1f ms, max %.1f ms (%lld pastes) (goal none set)\n", name, at(0.5),
                at(0.9), ms.first(), ms.last(), static_cast<long long>(ms.size()));
}

// Each round: the target is active, the history window comes up and takes the
// focus, then an entry is pasted; optionally with Shift+Super held until
// releaseAfterMs after the paste call.
QList<double> measure(X11PasteRig &rig, PasteTargetWindow &field, bool showHistory, int releaseAfterMs,
                      QList<double> *sinceRelease)
{
    QList<double> ms;
    const QString window = QString::number(field.window());
    for (int round = 0; round < rounds; ++round) {
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        rig.target.recordActiveWindow();
        if (showHistory) {
            rig.history.show();
            if (!QTest::qWaitForWindowExposed(&rig.history))
                qFatal("the history stand-in never appeared");
            xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(rig.history.winId())});
        }
        // The user's keys, pressed and released through XTest from here so the release is stamped exactly.
        constexpr quint16 shift = 0x38, command = 0x37;
        if (releaseAfterMs > 0) {
            rig.xtest.post({shift, true, 0});
            rig.xtest.post({command, true, 0});
        }
        const QString text = QStringLiteral("bench paste %1 %2").arg(showHistory).arg(round);
        rig.manager->copyToPasteboard(entry(text), true);
        qint64 releasedAt = 0;
        const qint64 start = PasteTargetWindow::monotonicNowNs();
        rig.manager->paste();
        if (releaseAfterMs > 0) {
            QTest::qWait(releaseAfterMs);
            rig.xtest.post({command, false, 0});
            rig.xtest.post({shift, false, 0});
            releasedAt = PasteTargetWindow::monotonicNowNs();
        }
        if (!waitForText(field, text))
            continue;
        ms.append((field.changedAtNs() - start) / 1e6);
        if (sinceRelease)
            sinceRelease->append((field.changedAtNs() - releasedAt) / 1e6);
    }
    return ms;
}

int bench(int argc, char **argv)
{
    QApplication app(argc, argv);
    BenchReport::loadAverage("start");
    XvfbSession &session = XvfbSession::current();
    PasteTargetWindow field(session);
    if (!field.waitUntilShown()) {
        std::printf("paste bench: the target window did not come up\n");
        return 1;
    }
    X11PasteRig rig(X11Display::applicationDisplayName());
    // Not measured: one warm-up paste.
    measure(rig, field, false, 0, nullptr);

    print("paste to field, target already focused", measure(rig, field, false, 0, nullptr));
    print("paste to field, focus back from the history window", measure(rig, field, true, 0, nullptr));
    QList<double> sinceRelease;
    const QList<double> held = measure(rig, field, true, 150, &sinceRelease);
    print("paste to field, Shift+Super held 150 ms (from the paste call)", held);
    print("paste to field, Shift+Super held 150 ms (from the release)", sinceRelease);
    BenchReport::loadAverage("end");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (PasteTargetWindow::isTargetMode(argc, argv))
        return PasteTargetWindow::runTarget(argc, argv);
    return XvfbSession::main(argc, argv, XvfbSession::Options{}, bench);
}
