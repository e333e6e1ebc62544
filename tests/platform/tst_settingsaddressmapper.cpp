/*
 * Checks that SettingsAddressMapper turns the accessibility settings address into a local file: a
 * copy of the help page shipped as a resource, written below the folder the mapper is given. The
 * first test also proves that a changed copy is overwritten with the shipped page on the next
 * mapping. Any other address comes back unchanged and does not create the folder. A folder that
 * cannot be created yields an empty address.
 */
#include "core/permissionsmanager.h"
#include "platform/xdg/settingsaddressmapper.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestSettingsAddressMapper : public QObject
{
    Q_OBJECT

private slots:
    void accessibilitySettingsOpenTheShippedHelpPage()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The "help" folder does not exist yet; the mapper has to create it, and the mapped page
        // must lie below the temporary folder.
        SettingsAddressMapper mapper(dir.filePath(QStringLiteral("help")));

        const QUrl opened = mapper.map(PermissionsManager::accessibilitySettingsUrl);
        QVERIFY(opened.isLocalFile());
        QVERIFY(opened.toLocalFile().startsWith(dir.path()));
        QFile copy(opened.toLocalFile());
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QFile shipped(QStringLiteral(":/help/paste-permission.html"));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        const QByteArray page = shipped.readAll();
        QCOMPARE(copy.readAll(), page);
        // The shipped page must itself name the XTEST extension, so an empty or wrong resource
        // cannot pass the comparison above.
        QVERIFY(page.contains("XTEST"));

        // A stale copy is replaced by the shipped page.
        copy.close();
        QVERIFY(copy.open(QIODevice::WriteOnly | QIODevice::Truncate));
        copy.write("old page");
        copy.close();
        // The second mapping returns the same path and writes the shipped page again over the "old
        // page" text.
        QCOMPARE(mapper.map(PermissionsManager::accessibilitySettingsUrl), opened);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), page);
    }

    void otherAddressesPassUnchanged_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::newRow("web page") << QUrl(QStringLiteral("https://example.org/help"));
        QTest::newRow("mail") << QUrl(QStringLiteral("mailto:support@example.org?subject=x"));
        QTest::newRow("another settings pane")
            << QUrl(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture"));
    }

    void otherAddressesPassUnchanged()
    {
        QFETCH(QUrl, url);
        QTemporaryDir dir;
        SettingsAddressMapper mapper(dir.filePath(QStringLiteral("help")));
        QCOMPARE(mapper.map(url), url);
        // Passing an address through must leave the help folder uncreated.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("help"))));
    }

    void unwritableFolderOpensNothing()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // A folder below a plain file cannot be made.
        SettingsAddressMapper mapper(dir.filePath(QStringLiteral("file/help")));
        // An empty QUrl means nothing is opened.
        QCOMPARE(mapper.map(PermissionsManager::accessibilitySettingsUrl), QUrl());
    }
};

QTEST_GUILESS_MAIN(TestSettingsAddressMapper)
#include "tst_settingsaddressmapper.moc"
