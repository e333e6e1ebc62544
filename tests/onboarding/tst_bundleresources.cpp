/*
 * Checks how BundleResources resolves a name and extension against an ordered list of folders. The
 * first folder holding a regular file of that name wins, missing folders and same-named
 * directories are passed over, and unknown or empty names give no path. The second test checks
 * that the standard folder list starts with the shared data folder beside the program and includes
 * the app data location.
 */
#include "onboarding/bundleresources.h"
#include "vocabulary/resourcenames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Opening for writing is enough to create the empty file.
void touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace

class TestBundleResources : public QObject
{
    Q_OBJECT

private slots:
    void firstFolderThatHasTheFileWins()
    {
        // Files are placed so order matters: acknowledgements in override and installed, launch in
        // installed and data, paste in data with a same-named directory in override.
        QTemporaryDir override, installed, data;
        touch(installed.filePath(QStringLiteral("launch_quobble.mp4")));
        touch(data.filePath(QStringLiteral("launch_quobble.mp4")));
        touch(data.filePath(QStringLiteral("paste_quobble.mp4")));
        touch(override.filePath(QStringLiteral("acknowledgements.pdf")));
        touch(installed.filePath(QStringLiteral("acknowledgements.pdf")));
        // A folder under the file's name is not the file.
        QVERIFY(QDir(override.path()).mkdir(QStringLiteral("paste_quobble.mp4")));

        // The nonexistent folder, second in the list, must be passed over rather than end the
        // search.
        const BundleResources resources({override.path(), QStringLiteral("/nonexistent/quobble"), installed.path(),
                                         data.path()});
        QCOMPARE(resources.path(u"acknowledgements", u"pdf"), override.filePath(QStringLiteral("acknowledgements.pdf")));
        QCOMPARE(resources.path(u"launch_quobble", u"mp4"), installed.filePath(QStringLiteral("launch_quobble.mp4")));
        QCOMPARE(resources.path(u"paste_quobble", u"mp4"), data.filePath(QStringLiteral("paste_quobble.mp4")));
        QCOMPARE(resources.path(u"search_quobble", u"mp4"), std::nullopt);
        // An empty name, or an empty folder list, gives no path.
        QCOMPARE(resources.path(u"", u"mp4"), std::nullopt);
        QCOMPARE(BundleResources({}).path(u"acknowledgements", u"pdf"), std::nullopt);
    }

    void standardFoldersStartBesideTheProgram()
    {
        // These names feed the app data location, so they are set before asking for the folder
        // list.
        QCoreApplication::setOrganizationName(QStringLiteral("Morvane"));
        QCoreApplication::setApplicationName(QStringLiteral("Quobble"));
        const QStringList folders = BundleResources::standardFolders();
        QVERIFY(folders.size() >= 2);
        QCOMPARE(folders.first(), ResourceNames::sharedDataDirectory(QCoreApplication::applicationDirPath()));
        QVERIFY(folders.contains(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
        // The build tree mirrors the shared data folder, so the tests' program finds the PDF there.
        QVERIFY(BundleResources(folders).path(u"acknowledgements", u"pdf").has_value());
    }
};

QTEST_GUILESS_MAIN(TestBundleResources)
#include "tst_bundleresources.moc"
