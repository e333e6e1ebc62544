#include "platform/xdg/desktopentries.h"
#include "platform/xdg/desktopentrywriter.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// desktop-file-validate's verdict: empty when the file passes, else its complaints.
QString validationErrors(const QString &path)
{
    QProcess validate;
    validate.start(QStringLiteral("desktop-file-validate"), {path});
    if (!validate.waitForFinished(30000))
        return QStringLiteral("desktop-file-validate did not finish");
    const QString output = QString::fromUtf8(validate.readAllStandardOutput() + validate.readAllStandardError());
    if (validate.exitStatus() != QProcess::NormalExit || validate.exitCode() != 0 || !output.trimmed().isEmpty())
        return output.isEmpty() ? QStringLiteral("exit code %1").arg(validate.exitCode()) : output;
    return {};
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &contents)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
        return {};
    return path;
}

} // namespace

class TestDesktopEntryWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty(),
                 "desktop-file-validate is missing: scripts/setup installs desktop-file-utils");
    }

    // Each path must come back through our own parser exactly, or the autostart
    // entry would start another program, or none.
    void execRoundTrip_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("writtenExec");

        QTest::newRow("plain") << QStringLiteral("/usr/bin/quobble") << QStringLiteral("Exec=/usr/bin/quobble");
        QTest::newRow("space") << QStringLiteral("/opt/My Apps/quobble") << QStringLiteral("Exec=\"/opt/My Apps/quobble\"");
        QTest::newRow("double quote") << QStringLiteral("/tmp/a\"b/quobble") << QStringLiteral("Exec=\"/tmp/a\\\\\"b/quobble\"");
        QTest::newRow("dollar") << QStringLiteral("/tmp/$HOME/quobble") << QStringLiteral("Exec=\"/tmp/\\\\$HOME/quobble\"");
        QTest::newRow("backtick") << QStringLiteral("/tmp/t`x`/quobble") << QStringLiteral("Exec=\"/tmp/t\\\\`x\\\\`/quobble\"");
        // Escaped once for the quoting, then each backslash again for the string value
        // (GLib rejects a lone "\"" or "\$" as an invalid escape).
        QTest::newRow("backslash") << QStringLiteral("/tmp/back\\slash/quobble") << QStringLiteral("Exec=\"/tmp/back\\\\\\\\slash/quobble\"");
        QTest::newRow("percent") << QStringLiteral("/tmp/100%/quobble") << QStringLiteral("Exec=/tmp/100%%/quobble");
        QTest::newRow("percent in quotes") << QStringLiteral("/tmp/100% sure/quobble") << QStringLiteral("Exec=\"/tmp/100%% sure/quobble\"");
        QTest::newRow("field code look-alike") << QStringLiteral("/tmp/%U/quobble") << QStringLiteral("Exec=/tmp/%%U/quobble");
        QTest::newRow("semicolon and tilde") << QStringLiteral("/tmp/a;b~/quobble") << QStringLiteral("Exec=\"/tmp/a;b~/quobble\"");
        QTest::newRow("tab") << QStringLiteral("/tmp/a\tb/quobble") << QStringLiteral("Exec=\"/tmp/a\\tb/quobble\"");
    }
    void execRoundTrip()
    {
        QFETCH(QString, program);
        QFETCH(QString, writtenExec);

        const QByteArray entry = DesktopEntryWriter::autostartEntry(program);
        QVERIFY2(!entry.isEmpty(), "the desktop entry template is missing from the resources");
        const QStringList lines = QString::fromUtf8(entry).split(u'\n');
        QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^Exec="))), QStringList{writtenExec});

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = writeFile(dir, QStringLiteral("com.morvane.Quobble.desktop"), entry);
        QVERIFY(!path.isEmpty());
        const auto parsed = DesktopEntries::parseFile(path);
        QVERIFY(parsed);
        QCOMPARE(DesktopEntries::execArguments(parsed->exec), QStringList{program});
    }

    void execCommandLineKeepsArgumentsApart()
    {
        const QStringList arguments{QStringLiteral("/opt/My Apps/quobble"), QStringLiteral("--flag=a b"), QStringLiteral("100%"), QString()};
        QCOMPARE(DesktopEntries::execArguments(DesktopEntryWriter::execCommandLine(arguments)), arguments);
        // Field codes are the launcher's, not arguments of ours.
        QCOMPARE(DesktopEntries::execArguments(QStringLiteral("quobble %U --x %%f")), (QStringList{QStringLiteral("quobble"), QStringLiteral("--x"), QStringLiteral("%f")}));
    }

    void bothEntriesPassValidation_data()
    {
        QTest::addColumn<QByteArray>("contents");

        const QByteArray installed = DesktopEntryWriter::bundledTemplate();
        QTest::newRow("installed entry") << installed;
        QTest::newRow("autostart entry") << DesktopEntryWriter::autostartEntry(QStringLiteral("/usr/bin/quobble"));
        QTest::newRow("autostart, awkward path") << DesktopEntryWriter::autostartEntry(QStringLiteral("/opt/My $Apps/100%/quobble"));
    }
    void bothEntriesPassValidation()
    {
        QFETCH(QByteArray, contents);
        QVERIFY(!contents.isEmpty());
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = writeFile(dir, QStringLiteral("com.morvane.Quobble.desktop"), contents);
        QVERIFY(!path.isEmpty());
        const QString errors = validationErrors(path);
        QVERIFY2(errors.isEmpty(), qPrintable(errors));
    }

    void autostartEntryIsTheTemplatePlusItsKey()
    {
        const auto installed = DesktopEntries::parse(DesktopEntryWriter::bundledTemplate(), QStringLiteral("/x/a.desktop"));
        const auto autostart = DesktopEntries::parse(DesktopEntryWriter::autostartEntry(QStringLiteral("/opt/q/quobble")), QStringLiteral("/x/a.desktop"));
        QVERIFY(installed && autostart);
        QCOMPARE(installed->exec, QStringLiteral("quobble"));
        QCOMPARE(autostart->exec, QStringLiteral("/opt/q/quobble"));
        QCOMPARE(autostart->values.value(QStringLiteral("X-GNOME-Autostart-enabled")), QStringLiteral("true"));
        QCOMPARE(autostart->startupWMClass, QStringLiteral("Quobble"));
        QCOMPARE(autostart->icon, QStringLiteral("com.morvane.Quobble"));
        QHash<QString, QString> rest = autostart->values;
        rest.remove(QStringLiteral("X-GNOME-Autostart-enabled"));
        rest.insert(QStringLiteral("Exec"), installed->exec);
        QCOMPARE(rest, installed->values);
    }

    void renderReplacesOnlyTheEntryGroupsExec()
    {
        const QByteArray templateText = "# comment\n[Desktop Entry]\nName=X\nExec=old\nX-GNOME-Autostart-enabled=false\n"
                                        "\n[Desktop Action New]\nName=New\nExec=old --new\n";
        QCOMPARE(DesktopEntryWriter::render(templateText, QStringLiteral("/a b/x"), true),
                 QByteArray("# comment\n[Desktop Entry]\nName=X\nExec=\"/a b/x\"\nX-GNOME-Autostart-enabled=true\n\n"
                            "[Desktop Action New]\nName=New\nExec=old --new\n"));
        QCOMPARE(DesktopEntryWriter::render("[Desktop Entry]\nName=X\n", QStringLiteral("/x"), false),
                 QByteArray("[Desktop Entry]\nName=X\nExec=/x\n"));
    }
};

QTEST_GUILESS_MAIN(TestDesktopEntryWriter)
#include "tst_desktopentrywriter.moc"
