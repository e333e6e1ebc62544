/*
 * Checks how SystemAppBridge turns stored strings (file URLs) into SystemApp records and back,
 * against a temporary XDG data tree that init() rebuilds for every test and cleanup() releases.
 * Each test builds a bridge over an in-memory workspace and opens a LineCapture before the call
 * under test, so it can compare the records and also the exact decode-failure lines written. The
 * cases cover single and list reads, absent values, URLs with spaces, equality and hashing by
 * identifier alone, and how the default ignored app is found in the XDG folders.
 */
#include "core/systemappbridge.h"
#include "platform/memory/memoryworkspace.h"
#include "support/linecapture.h"
#include "support/temporaryxdgdata.h"

#include <QSet>
#include <QtTest>

#include <memory>

namespace {

// Builds the exact line the bridge is expected to write for each stored string it cannot decode;
// captured output is compared against these strings verbatim.
QString decodeLine(const QString &stored)
{
    return QStringLiteral("could not decode object '%1' into url").arg(stored);
}

QString fileUrl(const QString &path)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

const QString seahorseFixture = QStringLiteral("desktopentries/org.gnome.seahorse.Application.desktop");
const QString seahorseId = QStringLiteral("org.gnome.seahorse.Application");

} // namespace

class TestSystemAppBridge : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void deserializeOne_data();
    void deserializeOne();
    void listDropsBadElementsKeepsOrder();
    void absentIsNoneWithoutLine();
    void urlWithSpaceRoundTrips();
    void equalityAndHashOnIdentifierOnly();
    void defaultIgnoredAppFromXdgFolders();
    void defaultIgnoredAppNotInstalled();

private:
    // Recreated in every init() and reset in every cleanup(), so no test sees files written by
    // another.
    std::unique_ptr<TemporaryXdgData> m_xdg;
    MemoryWorkspace m_workspace;
};

void TestSystemAppBridge::initTestCase()
{
    // Pins the locale so that expected names such as "Passwords and Keys" do not depend on the
    // language of the machine running the tests.
    qputenv("LC_ALL", "C.UTF-8");
}

void TestSystemAppBridge::init()
{
    m_xdg = std::make_unique<TemporaryXdgData>();
    QVERIFY(m_xdg->isValid());
    const QString apps = m_xdg->systemApplications();
    // The first two entries are the only ones that should decode; each later file breaks exactly
    // one condition, and deserializeOne_data has one row for each.
    TemporaryXdgData::writeFile(apps + "/org.example.Valid.desktop",
                                "[Desktop Entry]\nType=Application\nName=Valid App\nExec=valid\n");
    TemporaryXdgData::writeFile(apps + "/org.example.Other.desktop",
                                "[Desktop Entry]\nType=Application\nName=Other App\nExec=other\n");
    TemporaryXdgData::writeFile(apps + "/vendor/nameless.desktop", "[Desktop Entry]\nType=Application\nExec=x\n");
    TemporaryXdgData::writeFile(apps + "/readme.txt", "[Desktop Entry]\nType=Application\nName=Text\n");
    TemporaryXdgData::writeFile(apps + "/nogroup.desktop", "Type=Application\nName=No group\n");
    TemporaryXdgData::writeFile(apps + "/link.desktop", "[Desktop Entry]\nType=Link\nName=Link\nURL=https://x/\n");
    TemporaryXdgData::writeFile(apps + "/hidden.desktop", "[Desktop Entry]\nType=Application\nName=Hid\nHidden=true\n");
    // A directory whose name ends in .desktop, so a check on the suffix alone would let it
    // through.
    QDir().mkpath(apps + "/folder.desktop");
    // Lies outside every applications folder, which makes the bridge fall back to the base name
    // "Stray Tool" as the identifier.
    TemporaryXdgData::writeFile(m_xdg->path("elsewhere/Stray Tool.desktop"),
                                "[Desktop Entry]\nType=Application\nName=Stray\n");
}

void TestSystemAppBridge::cleanup()
{
    m_xdg.reset();
}

void TestSystemAppBridge::deserializeOne_data()
{
    QTest::addColumn<QString>("relativePath"); // under the temporary tree; empty when "stored" is literal
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("identifier"); // empty: dropped with the line
    QTest::addColumn<QString>("name");

    // Under an applications folder the identifier is the path below that folder, with slashes
    // turned into dashes (vendor/nameless.desktop gives "vendor-nameless"); a missing Name= gives
    // an empty name, not a failure.
    QTest::newRow("valid entry") << "system/applications/org.example.Valid.desktop" << ""
                                 << "org.example.Valid" << "Valid App";
    QTest::newRow("id from a subfolder, no name") << "system/applications/vendor/nameless.desktop" << ""
                                                  << "vendor-nameless" << "";
    QTest::newRow("outside the XDG folders: base name") << "elsewhere/Stray Tool.desktop" << "" << "Stray Tool"
                                                        << "Stray";
    QTest::newRow("not a url") << "" << "not a url" << "" << "";
    QTest::newRow("empty string") << "" << "" << "" << "";
    QTest::newRow("not a file URL") << "" << "https://example.com/app.desktop" << "" << "";
    QTest::newRow("relative file URL") << "" << "file:org.example.Valid.desktop" << "" << "";
    QTest::newRow("a directory") << "system/applications" << "" << "" << "";
    QTest::newRow("a directory named .desktop") << "system/applications/folder.desktop" << "" << "" << "";
    QTest::newRow("not a .desktop file") << "system/applications/readme.txt" << "" << "" << "";
    QTest::newRow("no [Desktop Entry]") << "system/applications/nogroup.desktop" << "" << "" << "";
    QTest::newRow("Type=Link") << "system/applications/link.desktop" << "" << "" << "";
    QTest::newRow("Hidden=true") << "system/applications/hidden.desktop" << "" << "" << "";
    QTest::newRow("missing file") << "system/applications/gone.desktop" << "" << "" << "";
}

void TestSystemAppBridge::deserializeOne()
{
    QFETCH(QString, relativePath);
    QFETCH(QString, stored);
    QFETCH(QString, identifier);
    QFETCH(QString, name);
    // Rows that name a file turn it into its absolute file URL, so the url and path checks below
    // compare against the same path.
    if (!relativePath.isEmpty())
        stored = fileUrl(m_xdg->path(relativePath));

    const SystemAppBridge bridge(m_workspace);
    LineCapture lines;
    const auto app = bridge.deserialize(stored);
    if (identifier.isEmpty()) {
        QVERIFY(!app);
        // A failed decode must write exactly one line, and that line names the original stored
        // text.
        QCOMPARE(lines.lines(), QStringList{decodeLine(stored)});
        return;
    }
    QVERIFY(app);
    QVERIFY(lines.lines().isEmpty());
    QCOMPARE(app->bundleIdentifier, identifier);
    QCOMPARE(app->name, name);
    QCOMPARE(app->url, QUrl(stored));
    QCOMPARE(app->relativePath, m_xdg->path(relativePath));
    // Every decoded record gets a freshly generated, non-null id.
    QVERIFY(!app->id.isNull());
}

void TestSystemAppBridge::listDropsBadElementsKeepsOrder()
{
    const SystemAppBridge bridge(m_workspace);
    const QString apps = m_xdg->systemApplications();
    const QStringList stored{
        fileUrl(apps + "/org.example.Other.desktop"),
        QStringLiteral("not a url"),
        fileUrl(apps),
        fileUrl(apps + "/readme.txt"),
        fileUrl(apps + "/nogroup.desktop"),
        fileUrl(apps + "/org.example.Valid.desktop"),
        fileUrl(apps + "/link.desktop"),
        fileUrl(apps + "/hidden.desktop"),
        fileUrl(apps + "/gone.desktop"),
    };
    // Only the two org.example. entries decode; each other element must produce one line, in input
    // order.
    QStringList expectedLines;
    for (const QString &text : stored) {
        if (!text.contains(u"org.example."))
            expectedLines << decodeLine(text);
    }

    LineCapture lines;
    const QList<SystemApp> first = bridge.deserializeList(stored);
    QCOMPARE(lines.lines(), expectedLines);
    QCOMPARE(first.size(), 2);
    QCOMPARE(first.at(0).bundleIdentifier, QStringLiteral("org.example.Other"));
    QCOMPARE(first.at(1).bundleIdentifier, QStringLiteral("org.example.Valid"));

    // Every read reports the bad elements again and builds fresh records.
    lines.clear();
    const QList<SystemApp> second = bridge.deserializeList(stored);
    QCOMPARE(lines.lines(), expectedLines);
    // Equality looks only at bundleIdentifier, so the lists compare equal even though the three
    // checks after this show that each read generates new ids.
    QCOMPARE(second, first);
    QVERIFY(second.at(0).id != first.at(0).id);
    QVERIFY(second.at(1).id != first.at(1).id);
    QVERIFY(first.at(0).id != first.at(1).id);

    // The stored form of what was read keeps the order and drops nothing else.
    QCOMPARE(bridge.serializeList(first), QStringList({stored.at(0), stored.at(5)}));
}

void TestSystemAppBridge::absentIsNoneWithoutLine()
{
    const SystemAppBridge bridge(m_workspace);
    LineCapture lines;
    // An absent value in either direction gives an absent result and writes no line; absence is
    // not a decode error.
    QVERIFY(!bridge.deserialize(std::nullopt));
    QVERIFY(!bridge.serialize(std::nullopt));
    QVERIFY(lines.lines().isEmpty());
}

void TestSystemAppBridge::urlWithSpaceRoundTrips()
{
    const SystemAppBridge bridge(m_workspace);
    const QString path = TemporaryXdgData::writeFile(m_xdg->systemApplications() + "/My App.desktop",
                                                     "[Desktop Entry]\nType=Application\nName=Mine\n");
    // appAt takes the URL directly, and the identifier keeps the space from the base name "My
    // App".
    const auto app = bridge.appAt(QUrl::fromLocalFile(path));
    QVERIFY(app);
    QCOMPARE(app->bundleIdentifier, QStringLiteral("My App"));

    const auto stored = bridge.serialize(app);
    QVERIFY(stored);
    QVERIFY(stored->endsWith(u"/My%20App.desktop"));
    QVERIFY(stored->startsWith(u"file:///"));

    LineCapture lines;
    const auto back = bridge.deserialize(stored);
    QVERIFY(lines.lines().isEmpty());
    QVERIFY(back);
    QCOMPARE(*back, *app);
    QCOMPARE(back->url, app->url);
    QCOMPARE(back->name, QStringLiteral("Mine"));
    QCOMPARE(back->relativePath, path);
    // Serializing the decoded record returns the same string, so repeated round trips stay stable.
    QCOMPARE(bridge.serialize(back), stored);
}

void TestSystemAppBridge::equalityAndHashOnIdentifierOnly()
{
    // Aggregate order is id, name, relativePath, bundleIdentifier, url; a and b differ in
    // everything except the identifier.
    const SystemApp a{QUuid::createUuid(), "Name A", "/a/x.desktop", "org.example.Same",
                      QUrl("file:///a/x.desktop")};
    const SystemApp b{QUuid::createUuid(), "Name B", "/b/y.desktop", "org.example.Same",
                      QUrl("file:///b/y.desktop")};
    const SystemApp c{a.id, a.name, a.relativePath, "org.example.Different", a.url};

    QVERIFY(a == b);
    QCOMPARE(qHash(a), qHash(b));
    // The seeded overload must agree too, because that is the one QSet calls.
    QCOMPARE(qHash(a, 42), qHash(b, 42));
    QCOMPARE(QSet<SystemApp>({a, b}).size(), 1);
    QVERIFY(!(a == c));
    QCOMPARE(QSet<SystemApp>({a, b, c}).size(), 2);
}

void TestSystemAppBridge::defaultIgnoredAppFromXdgFolders()
{
    const SystemAppBridge bridge(m_workspace);
    // With the entry only in the second system folder, the default list points at that copy.
    const QString system = TemporaryXdgData::copyFixture(seahorseFixture, m_xdg->secondSystemApplications());
    QCOMPARE(bridge.defaultIgnoredAppsStored(), QStringList{fileUrl(system)});

    LineCapture lines;
    const QList<SystemApp> apps = bridge.deserializeList(bridge.defaultIgnoredAppsStored());
    QVERIFY(lines.lines().isEmpty());
    QCOMPARE(apps.size(), 1);
    QCOMPARE(apps.at(0).bundleIdentifier, seahorseId);
    QCOMPARE(apps.at(0).name, QStringLiteral("Passwords and Keys"));

    // The user's own copy of the entry wins over the system's.
    const QString user = TemporaryXdgData::copyFixture(seahorseFixture, m_xdg->homeApplications());
    // Once a copy exists in the user's applications folder, the lookup returns that one, so the
    // user folder is searched before the system folders.
    QCOMPARE(bridge.defaultIgnoredAppsStored(), QStringList{fileUrl(user)});
}

void TestSystemAppBridge::defaultIgnoredAppNotInstalled()
{
    const SystemAppBridge bridge(m_workspace);
    const QString usual = QStringLiteral("file:///usr/share/applications/org.gnome.seahorse.Application.desktop");
    // With no copy in the temporary tree, the default still names the usual system path, whether
    // or not the file exists there.
    QCOMPARE(bridge.defaultIgnoredAppsStored(), QStringList{usual});

    // If the real entry is present it would decode into a record, and the empty-list checks below
    // would fail.
    if (QFileInfo::exists(QUrl(usual).toLocalFile()))
        QSKIP("the password manager is installed on this machine; its entry reads as a record");
    LineCapture lines;
    QVERIFY(bridge.deserializeList(bridge.defaultIgnoredAppsStored()).isEmpty());
    QVERIFY(bridge.deserializeList(bridge.defaultIgnoredAppsStored()).isEmpty());
    // Both reads report the failure, so a failed element is reported again on every read and not
    // remembered.
    QCOMPARE(lines.lines(), QStringList({decodeLine(usual), decodeLine(usual)}));
}

QTEST_GUILESS_MAIN(TestSystemAppBridge)
#include "tst_systemappbridge.moc"
