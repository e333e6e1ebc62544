/*
 * Tests AutostartLoginItem, which switches start-at-login by writing, hiding or deleting the
 * user's copy of the program's .desktop file under a temporary XDG config tree, while any system
 * copy stays untouched. A table of starting files drives states: it reads isEnabled, calls
 * setEnabled, then checks the user file through describe and the count and value of changed
 * signals. Further tests check that the written Exec line quotes an awkward path, that a failed
 * write keeps the old state and still emits changed, and that APPIMAGE decides the default program
 * path.
 */
#include "platform/xdg/autostartloginitem.h"
#include "platform/xdg/desktopentries.h"
#include "support/linecapture.h"
#include "support/scopedenvironment.h"
#include "support/temporaryxdgconfig.h"
#include "support/temporaryxdgdata.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

namespace {

// Every entry path below ends in this name plus ".desktop".
const QString desktopFileName = QStringLiteral("com.morvane.Quobble");
const QString programPath = QStringLiteral("/usr/bin/quobble");

// Entry for the program itself; extra appends keys such as Hidden or X-GNOME-Autostart-enabled.
QByteArray entry(const QByteArray &extra = {})
{
    return "[Desktop Entry]\nType=Application\nName=Quobble\nExec=/usr/bin/quobble\n" + extra;
}

// What is on disk for the program's entry, in a few words the table can name.
QString describe(const QString &path)
{
    // Checks run in order (absent, unparsable, Hidden, GNOME switch off), so a hidden entry that
    // also says false reads as "hidden".
    if (!QFileInfo::exists(path))
        return QStringLiteral("none");
    const std::optional<DesktopEntry> parsed = DesktopEntries::parseFile(path);
    if (!parsed)
        return QStringLiteral("unreadable");
    if (parsed->hidden)
        return QStringLiteral("hidden");
    // Only the exact value "false" counts as off; a missing key or any other value reads as
    // enabled.
    if (parsed->values.value(QStringLiteral("X-GNOME-Autostart-enabled")) == u"false")
        return QStringLiteral("disabled");
    return QStringLiteral("enabled");
}

} // namespace

class TestAutostartLoginItem : public QObject
{
    Q_OBJECT

private slots:
    void states_data();
    void states();
    void writtenEntryStartsThisProgram();
    void failedWriteSnapsBack_data();
    void failedWriteSnapsBack();
    void appImageIsWhatStarts();
};

// Each row gives the user and system file contents, which system folder holds the system file, the
// state isEnabled reads before the change, the state to set, the user file afterwards as describe
// names it, and whether changed fires.
void TestAutostartLoginItem::states_data()
{
    QTest::addColumn<QByteArray>("user");       // empty: no user entry
    QTest::addColumn<QByteArray>("system");     // empty: no system entry
    QTest::addColumn<int>("systemFolder");      // which of the two system folders has it
    // The state before setEnabled: a readable, non-hidden entry in either place counts as on.
    QTest::addColumn<bool>("readsAs");
    QTest::addColumn<bool>("turnTo");
    QTest::addColumn<QString>("userAfter");     // the user entry afterwards
    QTest::addColumn<bool>("emitted");

    const QByteArray on = entry("X-GNOME-Autostart-enabled=true\n");
    const QByteArray hidden = entry("Hidden=true\n");
    const QByteArray gnomeOff = entry("X-GNOME-Autostart-enabled=false\n");

    // changed fires only when the state really changes: "nothing, off" stays off, writes no file
    // and emits nothing.
    QTest::newRow("nothing, on") << QByteArray() << QByteArray() << 0 << false << true << "enabled" << true;
    QTest::newRow("nothing, off") << QByteArray() << QByteArray() << 0 << false << false << "none" << false;
    // With no system entry behind it, off deletes the user file rather than hiding it.
    QTest::newRow("user entry, off deletes it") << on << QByteArray() << 0 << true << false << "none" << true;
    QTest::newRow("user entry, on") << on << QByteArray() << 0 << true << true << "enabled" << false;
    // Deleting here would let the system entry show through, so off writes a hidden user entry
    // instead.
    QTest::newRow("user entry over system, off hides")
        << on << entry() << 0 << true << false << "hidden" << true;
    QTest::newRow("hidden user entry, on") << hidden << QByteArray() << 0 << false << true << "enabled" << true;
    QTest::newRow("hidden user entry, off") << hidden << QByteArray() << 0 << false << false << "hidden" << false;
    // The GNOME key set to false reads as off, and turning on rewrites the user entry as enabled.
    QTest::newRow("switched off the GNOME way, on")
        << gnomeOff << QByteArray() << 0 << false << true << "enabled" << true;
    // Turning on over a system entry replaces the hidden user entry with an enabled one rather
    // than deleting it.
    QTest::newRow("hidden user entry over system, on")
        << hidden << entry() << 0 << false << true << "enabled" << true;
    QTest::newRow("system entry, off hides it") << QByteArray() << entry() << 0 << true << false << "hidden" << true;
    QTest::newRow("system entry in the second folder, off")
        << QByteArray() << entry() << 1 << true << false << "hidden" << true;
    // The system entry already starts the program, so turning on writes nothing and emits nothing.
    QTest::newRow("system entry, on") << QByteArray() << entry() << 0 << true << true << "none" << false;
    // A hidden system entry reads as off, so turning on needs an enabled user entry.
    QTest::newRow("hidden system entry, on") << QByteArray() << hidden << 0 << false << true << "enabled" << true;
    // A user file without an entry group reads as off and is replaced by a proper entry.
    QTest::newRow("unreadable user entry, on")
        << QByteArray("not an entry\n") << QByteArray() << 0 << false << true << "enabled" << true;
}

void TestAutostartLoginItem::states()
{
    QFETCH(QByteArray, user);
    QFETCH(QByteArray, system);
    QFETCH(int, systemFolder);
    QFETCH(bool, readsAs);
    QFETCH(bool, turnTo);
    QFETCH(QString, userAfter);
    QFETCH(bool, emitted);

    TemporaryXdgConfig config;
    QVERIFY(config.isValid());
    AutostartLoginItem item(desktopFileName, programPath);
    const QString userPath = config.path(QStringLiteral("home/autostart/com.morvane.Quobble.desktop"));
    // The user path is checked before any file is written: the autostart folder under the config
    // home.
    QCOMPARE(item.userEntryPath(), userPath);
    // systemDir takes 0 or 1 to pick the first or second system config folder.
    const QString systemPath = config.systemDir(systemFolder) + QStringLiteral("/autostart/com.morvane.Quobble.desktop");
    if (!user.isEmpty())
        TemporaryXdgData::writeFile(userPath, user);
    if (!system.isEmpty())
        TemporaryXdgData::writeFile(systemPath, system);

    // The starting state comes from the files alone.
    QCOMPARE(item.isEnabled(), readsAs);
    // The spy starts after the first read, so only the signal from setEnabled is counted.
    QSignalSpy changed(&item, &LoginItem::changed);
    // setEnabled returns a Status that tests true on success.
    QVERIFY(item.setEnabled(turnTo));
    QCOMPARE(item.isEnabled(), turnTo);
    QCOMPARE(describe(userPath), userAfter);
    // The system's own entry is never touched.
    if (!system.isEmpty()) {
        QFile systemFile(systemPath);
        QVERIFY(systemFile.open(QIODevice::ReadOnly));
        QCOMPARE(systemFile.readAll(), system);
    }
    QCOMPARE(changed.count(), emitted ? 1 : 0);
    // The signal's single argument is the new state.
    if (emitted)
        QCOMPARE(changed.first().first().toBool(), turnTo);
}

void TestAutostartLoginItem::writtenEntryStartsThisProgram()
{
    TemporaryXdgConfig config;
    // Every character the command line reserves, and a field-code percent.
    const QString awkward = QStringLiteral("/opt/My Apps/quo\"b`$le\\%x");
    AutostartLoginItem item(desktopFileName, awkward);
    QVERIFY(item.setEnabled(true));

    // The program's own entry, starting this program at login.
    const std::optional<DesktopEntry> written = DesktopEntries::parseFile(item.userEntryPath());
    QVERIFY(written);
    QCOMPARE(written->type, QStringLiteral("Application"));
    QCOMPARE(written->name, QStringLiteral("Quobble"));
    // The icon is named by the desktop file name, not a path.
    QCOMPARE(written->icon, desktopFileName);
    // After the string escapes are read: one quoted argument, its '"', '`', '$' and '\'
    // escaped for the command line, the percent sign doubled.
    QCOMPARE(written->exec, QStringLiteral("\"/opt/My Apps/quo\\\"b\\`\\$le\\\\%%x\""));
    QCOMPARE(written->values.value(QStringLiteral("X-GNOME-Autostart-enabled")), QStringLiteral("true"));
    QVERIFY(!written->hidden);

    AutostartLoginItem plain(desktopFileName, programPath);
    QVERIFY(plain.setEnabled(false));
    // Off deletes the file since no system entry exists, then on writes it afresh; a path with no
    // reserved characters is written unquoted.
    QVERIFY(plain.setEnabled(true));
    QCOMPARE(DesktopEntries::parseFile(plain.userEntryPath())->exec, programPath);
}

void TestAutostartLoginItem::failedWriteSnapsBack_data()
{
    QTest::addColumn<bool>("systemEntry");
    QTest::addColumn<bool>("turnTo");
    QTest::newRow("turning on") << false << true;
    QTest::newRow("turning off a system entry") << true << false;
}

// A folder that cannot be made: XDG_CONFIG_HOME names a file (a read-only folder
// would not stop root, and test machines often run as root).
void TestAutostartLoginItem::failedWriteSnapsBack()
{
    QFETCH(bool, systemEntry);
    QFETCH(bool, turnTo);
    TemporaryXdgConfig config;
    // With a system entry, off must write a hidden user entry, so both rows need a write into the
    // user folder.
    if (systemEntry)
        TemporaryXdgData::writeFile(config.systemDir(0) + QStringLiteral("/autostart/com.morvane.Quobble.desktop"), entry());
    // setHome points the config home at a regular file, so no autostart folder can be created
    // beneath it.
    config.setHome(TemporaryXdgData::writeFile(config.path(QStringLiteral("a-file")), "not a folder"));
    AutostartLoginItem item(desktopFileName, programPath);
    LineCapture lines;
    QSignalSpy changed(&item, &LoginItem::changed);

    const Status status = item.setEnabled(turnTo);
    QVERIFY(!status);
    // A failed Status carries a non-empty error text.
    QVERIFY(!status.error().isEmpty());
    // The state stays what it was before the call.
    QCOMPARE(item.isEnabled(), !turnTo);
    // changed still fires once, carrying the unchanged state rather than the requested one.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toBool(), !turnTo);
    // Exactly one log line with this prefix is captured.
    QCOMPARE(lines.linesStartingWith(QStringLiteral("LoginItem: could not ")).size(), 1);
}

void TestAutostartLoginItem::appImageIsWhatStarts()
{
    // Restores APPIMAGE when the test ends.
    ScopedEnvironment environment;
    environment.set("APPIMAGE", "/home/user/Apps/Quobble-x86_64.AppImage");
    QCOMPARE(AutostartLoginItem::defaultProgramPath(), QStringLiteral("/home/user/Apps/Quobble-x86_64.AppImage"));
    // An empty APPIMAGE counts as unset, so the running executable is used.
    environment.set("APPIMAGE", "");
    QCOMPARE(AutostartLoginItem::defaultProgramPath(), QCoreApplication::applicationFilePath());
}

QTEST_GUILESS_MAIN(TestAutostartLoginItem)
#include "tst_autostartloginitem.moc"
