// The first start as a user meets it. Until the Getting Started tour ends, the program
// shows that window alone, centred and active, with no tray icon; copies are not
// recorded and Super+Shift+V is left to other programs, while the quick-paste keys
// are already taken. Closing the window (the window manager's close or the tour's
// quit button) ends the program with status 0 and firstLaunch as it was, so the next
// start shows the tour again; going through to its end starts the program proper. A
// normal start is the contrast.

#include "support/appsession.h"
#include "support/foreignclient.h"
#include "support/xvfbsession.h"

#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSettings>
#include <QtTest>

#include <optional>

namespace {

const QString gettingStartedName = QStringLiteral("Getting Started with Quobble");
// The tray icon's window is named after the application.
const QString trayIconName = QStringLiteral("Quobble");

// Keycodes and modifier bits of the server's default (evdev, US) keymap.
constexpr int keyV = 55, keyX = 53;
constexpr unsigned shift = 0x1, super = 0x40;

QByteArray xdotool(const QStringList &arguments)
{
    const XvfbSession::Output out = XvfbSession::run(QStringList{QStringLiteral("xdotool")} + arguments);
    return out.exitCode == 0 ? out.standardOutput.trimmed() : QByteArray();
}

QList<quint64> visibleWindows(pid_t pid)
{
    QList<quint64> windows;
    const QByteArray found = xdotool(
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid)});
    for (const QByteArray &id : found.split('\n')) {
        if (const quint64 window = id.trimmed().toULongLong())
            windows.append(window);
    }
    return windows;
}

QString windowName(quint64 window)
{
    return QString::fromUtf8(xdotool({QStringLiteral("getwindowname"), QString::number(window)}));
}

// The names of the program's visible windows, sorted.
QStringList visibleNames(pid_t pid)
{
    QStringList names;
    for (const quint64 window : visibleWindows(pid))
        names << windowName(window);
    names.sort();
    return names;
}

// xdotool getwindowgeometry --shell: X=, Y=, WIDTH=, HEIGHT=.
QRect geometry(const QStringList &arguments)
{
    QHash<QByteArray, int> values;
    for (const QByteArray &line : xdotool(arguments).split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            values.insert(line.left(equals), line.mid(equals + 1).toInt());
    }
    return QRect(values.value("X"), values.value("Y"), values.value("WIDTH"), values.value("HEIGHT"));
}

QRect windowGeometry(quint64 window)
{
    return geometry({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(window)});
}

// The top of a window: each page of the tour has its own title there.
QImage topOf(quint64 window)
{
    return QGuiApplication::primaryScreen()->grabWindow(WId(window), 0, 0, -1, 80).toImage();
}

QStringList storedTexts(const AppSession &app)
{
    QStringList texts;
    const Result<QList<AppSession::Entry>> entries = app.readStore();
    if (!entries)
        return {entries.error()};
    for (const AppSession::Entry &entry : entries.value())
        texts << QString::fromUtf8(entry.bytes(QStringLiteral("public.utf8-plain-text")).value_or(QByteArray()));
    return texts;
}

AppSession::Options optionsFor(std::optional<bool> firstLaunch)
{
    AppSession::Options options;
    options.firstLaunch = firstLaunch;
    options.extraSettings = {{QStringLiteral("quickPaste"), true}, {QStringLiteral("playSounds"), false}};
    return options;
}

} // namespace

Q_DECLARE_METATYPE(std::optional<bool>)

class TestFirstLaunch : public QObject
{
    Q_OBJECT

private slots:
    void startingState_data()
    {
        QTest::addColumn<std::optional<bool>>("firstLaunch"); // none: never written
        QTest::addColumn<bool>("tour");
        QTest::newRow("firstLaunch never written") << std::optional<bool>() << true;
        QTest::newRow("firstLaunch true") << std::optional<bool>(true) << true;
        QTest::newRow("firstLaunch false") << std::optional<bool>(false) << false;
    }

    void startingState()
    {
        QFETCH(std::optional<bool>, firstLaunch);
        QFETCH(bool, tour);
        AppSession app(XvfbSession::current(), optionsFor(firstLaunch));
        QVERIFY2(app.start(), qPrintable(app.describe()));

        // The tour's window alone, or the tray icon alone.
        const QStringList expected{tour ? gettingStartedName : trayIconName};
        QTRY_COMPARE_WITH_TIMEOUT(visibleNames(app.pid()), expected, 10000);
        if (tour) {
            const quint64 window = visibleWindows(app.pid()).constFirst();
            QTRY_COMPARE_WITH_TIMEOUT(app.activeWindow(), window, 5000);
            // Centred on the screen (within the window manager's frame).
            const QRect screen = geometry({QStringLiteral("getdisplaygeometry"), QStringLiteral("--shell")});
            const QRect placed = windowGeometry(window);
            QVERIFY2((placed.center() - QRect(QPoint(0, 0), screen.size()).center()).manhattanLength() <= 60,
                     qPrintable(QStringLiteral("window at %1,%2 %3x%4 on a %5x%6 screen")
                                    .arg(placed.x())
                                    .arg(placed.y())
                                    .arg(placed.width())
                                    .arg(placed.height())
                                    .arg(screen.width())
                                    .arg(screen.height())));
        }

        // The quick-paste keys are taken from the start; the history's key only once
        // the program runs.
        ForeignClient other;
        QTRY_VERIFY_WITH_TIMEOUT(other.heldElsewhere(keyX, super | shift), 5000);
        if (tour)
            QVERIFY2(!other.heldElsewhere(keyV, super | shift), "Super+Shift+V is taken during the tour");
        else
            QTRY_VERIFY_WITH_TIMEOUT(other.heldElsewhere(keyV, super | shift), 5000);

        // The program reads the copy either way; it records it only when running.
        QVERIFY(app.copy("copied while the program starts") > 0);
        QTRY_VERIFY2_WITH_TIMEOUT(app.requestsServed() >= 1, "the program never looked at the copy", 10000);
        if (tour) {
            // The poll would have stored it within a fraction of a second.
            QVERIFY2(!app.waitForStored(1, 2000), qPrintable(app.describe()));
        } else {
            QVERIFY2(app.waitForStored(1, 10000), qPrintable(app.describe()));
        }
        const Result<QList<AppSession::Entry>> entries = app.readStore();
        QVERIFY2(entries, qPrintable(entries.error()));
        QCOMPARE(entries.value().size(), tour ? 0 : 1);

        if (tour) {
            // The history's key does nothing: the tour stays the one window, active.
            const quint64 window = visibleWindows(app.pid()).constFirst();
            QVERIFY(app.key(QStringLiteral("super+shift+v")));
            QVERIFY2(!QTest::qWaitFor([&app, &expected] { return visibleNames(app.pid()) != expected; }, 1000),
                     qPrintable(visibleNames(app.pid()).join(QStringLiteral(", "))));
            QCOMPARE(app.activeWindow(), window);
        }
        QCOMPARE(app.stop(), std::optional<int>(0));
    }

    // Both ways out of the tour but its end: the program stops, nothing is written
    // to firstLaunch, nothing was recorded, and the next start shows the tour again.
    void closingTheTourQuits_data()
    {
        QTest::addColumn<std::optional<bool>>("firstLaunch");
        QTest::addColumn<QString>("keys");
        QTest::newRow("window manager's close, firstLaunch never written") << std::optional<bool>() << "alt+F4";
        QTest::newRow("window manager's close, firstLaunch true") << std::optional<bool>(true) << "alt+F4";
        // The welcome page's quit button comes first in its keyboard order.
        QTest::newRow("quit button") << std::optional<bool>() << "space";
    }

    void closingTheTourQuits()
    {
        QFETCH(std::optional<bool>, firstLaunch);
        QFETCH(QString, keys);
        AppSession app(XvfbSession::current(), optionsFor(firstLaunch));
        QVERIFY2(app.start(), qPrintable(app.describe()));
        const quint64 window = app.waitForWindow();
        QVERIFY2(window, qPrintable(app.describe()));
        QCOMPARE(windowName(window), gettingStartedName);
        QVERIFY(app.copy("copied during the tour") > 0);

        QVERIFY(app.keyIn(window, keys));
        QCOMPARE(app.waitForExit(10000), std::optional<int>(0));

        QSettings settings(app.settingsPath(), QSettings::IniFormat);
        QCOMPARE(settings.contains(QStringLiteral("firstLaunch")), firstLaunch.has_value());
        if (firstLaunch)
            QCOMPARE(settings.value(QStringLiteral("firstLaunch")).toBool(), true);
        const Result<QList<AppSession::Entry>> entries = app.readStore();
        QVERIFY2(entries, qPrintable(entries.error()));
        QVERIFY(entries.value().isEmpty());

        QVERIFY2(app.start(), qPrintable(app.describe()));
        const quint64 again = app.waitForWindow();
        QVERIFY2(again, qPrintable(app.describe()));
        QCOMPARE(windowName(again), gettingStartedName);
        QCOMPARE(app.stop(), std::optional<int>(0));
    }

    // Continue on every page: the tour's window goes, the tray icon and the history
    // window come, firstLaunch is false, the history's key is taken, the history of
    // the run before is wiped (persistHistory off), and copies are recorded again.
    void finishingTheTourStartsTheProgram()
    {
        AppSession app(XvfbSession::current(), optionsFor(false));
        QVERIFY2(app.start(), qPrintable(app.describe()));
        QVERIFY(app.copy("copied in an earlier run") > 0);
        QVERIFY2(app.waitForStored(1, 10000), qPrintable(app.describe()));
        QCOMPARE(app.stop(), std::optional<int>(0));
        {
            QSettings settings(app.settingsPath(), QSettings::IniFormat);
            settings.remove(QStringLiteral("firstLaunch"));
            settings.setValue(QStringLiteral("persistHistory"), false);
        }

        QVERIFY2(app.start(), qPrintable(app.describe()));
        const quint64 window = app.waitForWindow();
        QVERIFY2(window, qPrintable(app.describe()));
        QCOMPARE(windowName(window), gettingStartedName);
        QVERIFY(app.copy("copied during the tour") > 0);
        QTRY_VERIFY2_WITH_TIMEOUT(app.requestsServed() >= 1, "the program never looked at the copy", 10000);
        QCOMPARE(storedTexts(app), QStringList{"copied in an earlier run"});

        // Start, the six tutorial pages and the Accessibility page: the forward button
        // sits right of the window's centre, at its foot, on every page.
        const QRect placed = windowGeometry(window);
        const QPoint forward(placed.width() / 2 + 58, placed.height() - 35);
        for (int page = 0; page < 8; ++page) {
            const QImage before = topOf(window);
            const QStringList click{QStringLiteral("xdotool"), QStringLiteral("mousemove"), QStringLiteral("--window"),
                                    QString::number(window), QString::number(forward.x()), QString::number(forward.y()),
                                    QStringLiteral("click"), QStringLiteral("1")};
            QCOMPARE(XvfbSession::run(click).exitCode, 0);
            if (page < 7)
                QTRY_VERIFY2_WITH_TIMEOUT(topOf(window) != before, qPrintable(QStringLiteral("page %1 stayed").arg(page)),
                                          5000);
        }

        QTRY_COMPARE_WITH_TIMEOUT(app.activeWindowName(), QStringLiteral("Quobble History"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(visibleNames(app.pid()).contains(trayIconName), 5000);
        QVERIFY(visibleNames(app.pid()).contains(QStringLiteral("Quobble History")));
        QVERIFY(!visibleNames(app.pid()).contains(gettingStartedName));
        const QSettings settings(app.settingsPath(), QSettings::IniFormat);
        QCOMPARE(settings.value(QStringLiteral("firstLaunch")), QVariant(false));
        ForeignClient other;
        QTRY_VERIFY_WITH_TIMEOUT(other.heldElsewhere(keyV, super | shift), 5000);

        // The earlier run's entry is wiped. The copy made during the tour is a change
        // since the program started, so the first look after the tour records it.
        QTRY_COMPARE_WITH_TIMEOUT(storedTexts(app), QStringList{"copied during the tour"}, 5000);
        QVERIFY(app.copy("copied after the tour") > 0);
        QTRY_COMPARE_WITH_TIMEOUT(storedTexts(app), (QStringList{"copied after the tour", "copied during the tour"}),
                                  10000);
        QCOMPARE(app.stop(), std::optional<int>(0));
    }
};

QUOBBLE_X11_TEST_MAIN(TestFirstLaunch)
#include "tst_firstlaunch_x11.moc"
