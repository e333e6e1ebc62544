/*
 * Tests Settings stored through a QSettingsBackend INI file. It covers the defaults of a fresh
 * store, the conversion of hand-written text values, round trips across a restart, the
 * ignored-applications list resolved by SystemAppBridge against a desktop-entry fixture, change
 * signals and the default file location. init gives each test a fresh temporary XDG data tree and
 * a fresh folder of numbered INI files. A restart is imitated by copying a written file to a new
 * name and opening the copy, which must then be parsed from disk. LineCapture collects the warning
 * lines Settings prints, and the tests compare them exactly.
 */
#include "core/settings.h"
#include "core/systemappbridge.h"
#include "platform/memory/memoryworkspace.h"
#include "platform/qt/qsettingsbackend.h"
#include "support/linecapture.h"
#include "support/temporaryxdgdata.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>


namespace {

// The identifier the fixture's desktop file resolves to. It is also the whole default ignored
// list.
const QString seahorseId = QStringLiteral("org.gnome.seahorse.Application");

// Reduces resolved applications to their identifiers, so lists can be compared as strings.
QStringList identifiers(const QList<SystemApp> &apps)
{
    QStringList ids;
    for (const SystemApp &app : apps)
        ids << app.bundleIdentifier;
    return ids;
}

QString schemeName(std::optional<ColorScheme> scheme)
{
    if (!scheme)
        return QStringLiteral("none");
    // Only light is checked by name, so any other scheme value reads as "dark".
    return *scheme == ColorScheme::light ? QStringLiteral("light") : QStringLiteral("dark");
}

QString modeName(TruncationMode mode)
{
    return TruncationModeBridge::serialize(mode);
}

// Reads any key through its typed getter, as a QVariant the tables can hold:
// the colour scheme as "none"/"light"/"dark", the truncation mode by name and
// the ignored applications as their identifiers.
QVariant readTyped(const Settings &settings, const QString &key)
{
    using namespace SettingsKeys;
    using Reader = std::function<QVariant(const Settings &)>;
    // Builds a reader for keys whose getter returns a type QVariant can hold directly. The key
    // object is captured by value.
    const auto plain = [](const auto &k) -> Reader {
        return [k](const Settings &s) { return QVariant::fromValue(s.get(k)); };
    };
    // Built once, on the first call. A key with no entry hits qFatal below, so a table row without
    // a reader aborts the run rather than passing unchecked.
    static const QHash<QString, Reader> readers{
        {alwaysPasteWithoutFormatting.key(), plain(alwaysPasteWithoutFormatting)},
        {historySize.key(), plain(historySize)},
        {ignoredApps.key(), [](const Settings &s) { return QVariant(identifiers(s.get(ignoredApps))); }},
        {persistHistory.key(), plain(persistHistory)},
        {quickPaste.key(), plain(quickPaste)},
        {searchCaseSensitive.key(), plain(searchCaseSensitive)},
        {searchRegex.key(), plain(searchRegex)},
        {searchDebounceInterval.key(), plain(searchDebounceInterval)},
        {truncationMode.key(), [](const Settings &s) { return QVariant(modeName(s.get(truncationMode))); }},
        {showSourceAppIcon.key(), plain(showSourceAppIcon)},
        {showKeyboardShortcuts.key(), plain(showKeyboardShortcuts)},
        {showScrollbar.key(), plain(showScrollbar)},
        {firstLaunch.key(), plain(firstLaunch)},
        {selectedColorScheme.key(),
         [](const Settings &s) { return QVariant(schemeName(s.get(selectedColorScheme))); }},
        {isIncognitoMode.key(), plain(isIncognitoMode)},
        {autoOpenImagePreview.key(), plain(autoOpenImagePreview)},
        {autoOpenSnipwise.key(), plain(autoOpenSnipwise)},
        {ignoreImages.key(), plain(ignoreImages)},
        {searchAppName.key(), plain(searchAppName)},
        {ignoreSensitiveData.key(), plain(ignoreSensitiveData)},
        {hideLongTextPreview.key(), plain(hideLongTextPreview)},
        {animateMenuBar.key(), plain(animateMenuBar)},
        {pasteToApp.key(), plain(pasteToApp)},
        {soundEffectsEnabled.key(), plain(soundEffectsEnabled)},
        {soundVolume.key(), plain(soundVolume)},
        {showContentTypeIndicators.key(), plain(showContentTypeIndicators)},
        {showColorIndicator.key(), plain(showColorIndicator)},
        {showPreviewPaneScrollbar.key(), plain(showPreviewPaneScrollbar)},
        {numberOfPastes.key(), plain(numberOfPastes)},
    };
    // value() returns an empty std::function for an unknown key, which the check below catches.
    const auto reader = readers.value(key);
    if (!reader)
        qFatal("no reader for key %s", qPrintable(key));
    return reader(settings);
}

QString unreadableLine(const QString &key)
{
    return QStringLiteral("setting %1 has an unreadable value; using its default").arg(key);
}

QString decodeLine(const QString &stored)
{
    return QStringLiteral("could not decode object '%1' into url").arg(stored);
}

// Writes an INI file by hand: after a restart QSettings hands back strings, and
// a file it never wrote cannot be answered from its in-process cache.
QString writeIni(const QString &path, const QByteArray &body)
{
    // Prepends the [General] group header and returns the file's path, which callers pass on to
    // open.
    return TemporaryXdgData::writeFile(path, "[General]\n" + body);
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void freshStoreDefaults_data();
    void freshStoreDefaults();
    void writtenTextConverts_data();
    void writtenTextConverts();
    void writtenValuesSurviveRestart();
    void emptyIgnoredListStaysEmptyAfterRestart();
    void storedStringsKeepWhatDoesNotResolve_data();
    void storedStringsKeepWhatDoesNotResolve();
    void colourSchemeNoneRemovesTheKey();
    void truncationModeStoredForm();
    void changedSignalForWrites();
    void malformedFileIsReported();
    void defaultFileIsIniAtXdgConfigLocation();

private:
    // backend is declared before settings, so settings is destroyed first. Settings is built on a
    // reference to the backend.
    struct Store
    {
        std::unique_ptr<QSettingsBackend> backend;
        std::unique_ptr<Settings> settings;
    };
    Store open(const QString &iniPath);
    QString seahorseUrl() const;
    QString nextIniPath();

    std::unique_ptr<TemporaryXdgData> m_xdg;
    std::unique_ptr<QTemporaryDir> m_files;
    int m_fileCounter = 0;
    MemoryWorkspace m_workspace;
    // Declared after m_workspace, which it takes, so the workspace is built first.
    SystemAppBridge m_bridge{m_workspace};
};

void TestSettings::initTestCase()
{
    qputenv("LC_ALL", "C.UTF-8");
}

void TestSettings::init()
{
    m_xdg = std::make_unique<TemporaryXdgData>();
    m_files = std::make_unique<QTemporaryDir>();
    QVERIFY(m_xdg->isValid());
    QVERIFY(m_files->isValid());
    // Puts the seahorse desktop file into the temporary tree's system applications folder, the
    // place seahorseUrl points at.
    TemporaryXdgData::copyFixture(QStringLiteral("desktopentries/org.gnome.seahorse.Application.desktop"),
                                  m_xdg->systemApplications());
}

void TestSettings::cleanup()
{
    m_files.reset();
    m_xdg.reset();
}

TestSettings::Store TestSettings::open(const QString &iniPath)
{
    Store store;
    store.backend = std::make_unique<QSettingsBackend>(iniPath);
    store.settings = std::make_unique<Settings>(*store.backend, m_bridge);
    return store;
}

QString TestSettings::seahorseUrl() const
{
    // The fully encoded file URL is the exact text the INI fixtures and stored strings carry.
    return QUrl::fromLocalFile(m_xdg->systemApplications() + "/org.gnome.seahorse.Application.desktop")
        .toString(QUrl::FullyEncoded);
}

QString TestSettings::nextIniPath()
{
    // Pre-increment makes the first file settings-1.ini. Each call gives a new path inside the
    // per-test folder.
    return m_files->filePath(QStringLiteral("settings-%1.ini").arg(++m_fileCounter));
}

void TestSettings::freshStoreDefaults_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("alwaysPasteWithoutFormatting") << "alwaysPasteWithoutFormatting" << QVariant(false);
    // Expected values use the variant type readTyped yields for each key: int for the counts,
    // double for the debounce, float for the volume and text for the enum-like keys.
    QTest::newRow("historySize") << "historySize" << QVariant(10);
    QTest::newRow("ignoredApps") << "ignoredApps" << QVariant(QStringList{seahorseId});
    QTest::newRow("persistHistory") << "persistHistory" << QVariant(false);
    QTest::newRow("quickPaste") << "quickPaste" << QVariant(false);
    QTest::newRow("searchCaseSensitive") << "searchCaseSensitive" << QVariant(false);
    QTest::newRow("searchRegex") << "searchRegex" << QVariant(false);
    QTest::newRow("searchDebounceInterval") << "searchDebounceInterval" << QVariant(0.15);
    QTest::newRow("truncationMode") << "truncationMode" << QVariant("middle");
    QTest::newRow("showSourceAppIcon") << "showSourceAppIcon" << QVariant(true);
    QTest::newRow("showKeyboardShortcuts") << "showKeyboardShortcuts" << QVariant(true);
    QTest::newRow("showScrollbar") << "showScrollbar" << QVariant(true);
    QTest::newRow("firstLaunch") << "firstLaunch" << QVariant(true);
    QTest::newRow("selectedColorScheme") << "selectedColorScheme" << QVariant("none");
    QTest::newRow("isIncognitoMode") << "isIncognitoMode" << QVariant(false);
    QTest::newRow("autoOpenImagePreview") << "autoOpenImagePreview" << QVariant(true);
    QTest::newRow("autoOpenSnipwise") << "autoOpenSnipwise" << QVariant(true);
    QTest::newRow("ignoreImages") << "ignoreImages" << QVariant(false);
    QTest::newRow("searchAppName") << "searchAppName" << QVariant(true);
    QTest::newRow("ignoreSensitiveData") << "ignoreSensitiveData" << QVariant(true);
    QTest::newRow("hideLongTextPreview") << "hideLongTextPreview" << QVariant(true);
    QTest::newRow("animateMenuBar") << "animateMenuBar" << QVariant(true);
    QTest::newRow("pasteToApp") << "pasteToApp" << QVariant(true);
    QTest::newRow("soundEffectsEnabled") << "soundEffectsEnabled" << QVariant(true);
    QTest::newRow("soundVolume") << "soundVolume" << QVariant(0.45f);
    QTest::newRow("showContentTypeIndicators") << "showContentTypeIndicators" << QVariant(true);
    QTest::newRow("showColorIndicator") << "showColorIndicator" << QVariant(true);
    QTest::newRow("showPreviewPaneScrollbar") << "showPreviewPaneScrollbar" << QVariant(true);
    QTest::newRow("numberOfPastes") << "numberOfPastes" << QVariant(0);
}

void TestSettings::freshStoreDefaults()
{
    QFETCH(QString, key);
    QFETCH(QVariant, expected);

    const QString path = nextIniPath();
    {
        Store store = open(path);
        LineCapture lines;
        QCOMPARE(readTyped(*store.settings, key), expected);
        QVERIFY(lines.lines().isEmpty());
        // The colour scheme alone registers nothing.
        QCOMPARE(store.settings->registeredDefault(key).isValid(), key != u"selectedColorScheme");
        // The backend holds nothing for the key, so the default is served without being stored.
        QVERIFY(!store.backend->value(key));
    }
    // Reading never writes a default into the user's file.
    QVERIFY(!QFileInfo::exists(path) || QFileInfo(path).size() == 0);
}

void TestSettings::writtenTextConverts_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<QStringList>("lines"); // "%SEAHORSE%" stands for the fixture's URL

    const QStringList none;
    const auto unreadable = [](const char *key) { return QStringList{unreadableLine(QString::fromLatin1(key))}; };

    // Each row gives the INI line, the key, the value the typed getter must return and the warning
    // lines expected on the first read.
    QTest::newRow("historySize number") << QByteArray("historySize=25") << "historySize" << QVariant(25) << none;
    // 0 would let the trimmer delete the whole history.
    QTest::newRow("historySize abc") << QByteArray("historySize=abc") << "historySize" << QVariant(10)
                                     << unreadable("historySize");
    QTest::newRow("historySize empty") << QByteArray("historySize=") << "historySize" << QVariant(10)
                                       << unreadable("historySize");
    QTest::newRow("historySize 2.5") << QByteArray("historySize=2.5") << "historySize" << QVariant(10)
                                     << unreadable("historySize");
    QTest::newRow("historySize list") << QByteArray("historySize=1, 2") << "historySize" << QVariant(10)
                                      << unreadable("historySize");
    QTest::newRow("numberOfPastes") << QByteArray("numberOfPastes=7") << "numberOfPastes" << QVariant(7) << none;
    // The long decimal is how a stored 0.45f reads back, and converting it to float gives 0.45f
    // again with no warning.
    QTest::newRow("soundVolume as QSettings writes 0.45f")
        << QByteArray("soundVolume=0.44999998807907104") << "soundVolume" << QVariant(0.45f) << none;
    QTest::newRow("soundVolume 0.8") << QByteArray("soundVolume=0.8") << "soundVolume" << QVariant(0.8f) << none;
    QTest::newRow("soundVolume empty") << QByteArray("soundVolume=") << "soundVolume" << QVariant(0.45f)
                                       << unreadable("soundVolume");
    QTest::newRow("debounce 0.3") << QByteArray("searchDebounceInterval=0.3") << "searchDebounceInterval"
                                  << QVariant(0.3) << none;
    QTest::newRow("debounce nan") << QByteArray("searchDebounceInterval=nan") << "searchDebounceInterval"
                                  << QVariant(0.15) << unreadable("searchDebounceInterval");
    QTest::newRow("bool false") << QByteArray("pasteToApp=false") << "pasteToApp" << QVariant(false) << none;
    QTest::newRow("bool true") << QByteArray("persistHistory=true") << "persistHistory" << QVariant(true) << none;
    // Booleans accept true and false in any case, and 1 and 0. yes and no are unreadable and fall
    // back to each key's default, false for persistHistory and true for ignoreSensitiveData.
    QTest::newRow("bool TRUE") << QByteArray("persistHistory=TRUE") << "persistHistory" << QVariant(true) << none;
    QTest::newRow("bool 1") << QByteArray("persistHistory=1") << "persistHistory" << QVariant(true) << none;
    QTest::newRow("bool 0") << QByteArray("ignoreSensitiveData=0") << "ignoreSensitiveData" << QVariant(false)
                            << none;
    QTest::newRow("bool yes is not a Boolean") << QByteArray("persistHistory=yes") << "persistHistory"
                                               << QVariant(false) << unreadable("persistHistory");
    QTest::newRow("bool no is not a Boolean") << QByteArray("ignoreSensitiveData=no") << "ignoreSensitiveData"
                                              << QVariant(true) << unreadable("ignoreSensitiveData");
    // The colour scheme is stored as an integer: 1 is light, 2 is dark, and another number reads
    // as no scheme without a warning. Text is unreadable.
    QTest::newRow("colour 1") << QByteArray("selectedColorScheme=1") << "selectedColorScheme" << QVariant("light")
                              << none;
    QTest::newRow("colour 2") << QByteArray("selectedColorScheme=2") << "selectedColorScheme" << QVariant("dark")
                              << none;
    QTest::newRow("colour 3") << QByteArray("selectedColorScheme=3") << "selectedColorScheme" << QVariant("none")
                              << none;
    QTest::newRow("colour text") << QByteArray("selectedColorScheme=dark") << "selectedColorScheme"
                                 << QVariant("none") << unreadable("selectedColorScheme");
    // Only the exact lowercase name matches. "Middle" and an unknown name both give tail without a
    // warning, while an absent key gives the default, middle.
    QTest::newRow("truncation head") << QByteArray("truncationMode=head") << "truncationMode" << QVariant("head")
                                     << none;
    QTest::newRow("truncation Middle") << QByteArray("truncationMode=Middle") << "truncationMode"
                                       << QVariant("tail") << none;
    QTest::newRow("truncation other") << QByteArray("truncationMode=start") << "truncationMode" << QVariant("tail")
                                      << none;
    QTest::newRow("truncation absent") << QByteArray("historySize=3") << "truncationMode" << QVariant("middle")
                                       << none;
    // @Invalid() reads as an empty list, not as the default.
    QTest::newRow("ignoredApps empty as QSettings writes it")
        << QByteArray("ignoredApps=@Invalid()") << "ignoredApps" << QVariant(QStringList()) << none;
    QTest::newRow("ignoredApps one element as QSettings writes it")
        << QByteArray("ignoredApps=%SEAHORSE%") << "ignoredApps" << QVariant(QStringList{seahorseId}) << none;
    // An entry whose desktop file is missing is dropped with a decode line, and the rest still
    // resolves.
    QTest::newRow("ignoredApps array with a missing entry")
        << QByteArray(R"(ignoredApps="[\"file:///nowhere/gone.desktop\",\"%SEAHORSE%\"]")") << "ignoredApps"
        << QVariant(QStringList{seahorseId}) << QStringList{decodeLine("file:///nowhere/gone.desktop")};
    // A truncated array makes the whole value unreadable, so the default list is returned with one
    // warning.
    QTest::newRow("ignoredApps broken array")
        << QByteArray(R"(ignoredApps="[\"file:///x.desktop\",")") << "ignoredApps"
        << QVariant(QStringList{seahorseId}) << unreadable("ignoredApps");
}

void TestSettings::writtenTextConverts()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, key);
    QFETCH(QVariant, expected);
    QFETCH(QStringList, lines);

    // The placeholder is replaced in both the fixture and the expected lines before use.
    ini.replace("%SEAHORSE%", seahorseUrl().toUtf8());
    lines.replaceInStrings(QStringLiteral("%SEAHORSE%"), seahorseUrl());
    Store store = open(writeIni(nextIniPath(), ini));
    // Guards the fixture: a value that reached the store already as bool or int would skip the
    // text conversion under test.
    if (auto raw = store.backend->value(key); raw && raw->isValid())
        QVERIFY2(raw->metaType().id() != QMetaType::Bool && raw->metaType().id() != QMetaType::Int,
                 "the fixture must reach the store as text");

    LineCapture capture;
    QCOMPARE(readTyped(*store.settings, key), expected);
    QCOMPARE(capture.lines(), lines);

    // An unreadable value is reported once per store, not at every read;
    // decode lines of the ignored list come at every read.
    capture.clear();
    // A second read reports the unreadable value no more. Only the ignored list's decode lines
    // repeat.
    QCOMPARE(readTyped(*store.settings, key), expected);
    QCOMPARE(capture.lines(), key == u"ignoredApps" ? lines.filter(QStringLiteral("could not decode")) : QStringList());
}

void TestSettings::writtenValuesSurviveRestart()
{
    using namespace SettingsKeys;
    const QString first = nextIniPath();
    // A desktop file with a space in its name. After the restart it resolves to the identifier "My
    // Tool" and the same URL.
    const QString spaced = TemporaryXdgData::writeFile(m_xdg->homeApplications() + "/My Tool.desktop",
                                                       "[Desktop Entry]\nType=Application\nName=Tool\n");
    {
        Store store = open(first);
        Settings &s = *store.settings;
        s.set(historySize, 250);
        s.set(soundVolume, 0.3f);
        s.set(searchDebounceInterval, 0.4);
        s.set(truncationMode, TruncationMode::head);
        s.set(selectedColorScheme, std::optional<ColorScheme>(ColorScheme::dark));
        s.set(firstLaunch, false);
        s.set(pasteToApp, false);
        s.set(quickPaste, true);
        // appAt resolves each file URL to a SystemApp before the list is written.
        const auto tool = m_bridge.appAt(QUrl::fromLocalFile(spaced));
        const auto seahorse = m_bridge.appAt(QUrl(seahorseUrl()));
        QVERIFY(tool && seahorse);
        s.set(ignoredApps, QList<SystemApp>{*tool, *seahorse});
    }
    // A copy under a new name is parsed from disk, as after a restart.
    const QString second = nextIniPath();
    QVERIFY(QFile::copy(first, second));

    Store store = open(second);
    // After the restart even an int setting comes back from the backend as a QString, so get must
    // convert it.
    QCOMPARE(store.backend->value(historySize.key())->metaType().id(), QMetaType::QString);
    const Settings &s = *store.settings;
    LineCapture lines;
    QCOMPARE(s.get(historySize), 250);
    QCOMPARE(s.get(soundVolume), 0.3f);
    QCOMPARE(s.get(searchDebounceInterval), 0.4);
    QCOMPARE(s.get(truncationMode), TruncationMode::head);
    QCOMPARE(s.get(selectedColorScheme), std::optional<ColorScheme>(ColorScheme::dark));
    QCOMPARE(s.get(firstLaunch), false);
    QCOMPARE(s.get(pasteToApp), false);
    QCOMPARE(s.get(quickPaste), true);
    const QList<SystemApp> apps = s.get(ignoredApps);
    QCOMPARE(identifiers(apps), QStringList({"My Tool", seahorseId}));
    QCOMPARE(apps.at(0).url, QUrl::fromLocalFile(spaced));
    QVERIFY(lines.lines().isEmpty());
}

void TestSettings::emptyIgnoredListStaysEmptyAfterRestart()
{
    using namespace SettingsKeys;
    const QString first = nextIniPath();
    {
        Store store = open(first);
        // The list reads as the default until written. An empty list written over it must stay
        // empty after the restart instead of falling back to the default.
        QCOMPARE(identifiers(store.settings->get(ignoredApps)), QStringList{seahorseId});
        store.settings->set(ignoredApps, QList<SystemApp>());
        QVERIFY(store.settings->get(ignoredApps).isEmpty());
    }
    const QString second = nextIniPath();
    QVERIFY(QFile::copy(first, second));
    Store store = open(second);
    LineCapture lines;
    QVERIFY(store.settings->get(ignoredApps).isEmpty());
    QVERIFY(lines.lines().isEmpty());
}

// The stored strings of the ignored applications as written, unresolvable ones
// included; the registered default when never written; the default with one
// line when unreadable. Written back as a JSON array that survives a restart.
void TestSettings::storedStringsKeepWhatDoesNotResolve_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QStringList>("strings"); // %SEAHORSE% for the fixture's URL
    QTest::addColumn<bool>("reported");
    const QString gone = QStringLiteral("file:///var/lib/flatpak/exports/share/applications/org.example.Gone.desktop");

    // Never written gives the default's URL with no warning. An array of numbers is unreadable, so
    // it gives the default and exactly one warning.
    QTest::newRow("never written") << QByteArray() << QStringList{"%SEAHORSE%"} << false;
    QTest::newRow("written empty") << QByteArray(R"(ignoredApps="[]")") << QStringList{} << false;
    QTest::newRow("an unresolvable string kept")
        << QByteArray(R"(ignoredApps="[\")" + gone.toUtf8() + R"(\",\"%SEAHORSE%\"]")")
        << QStringList{gone, "%SEAHORSE%"} << false;
    QTest::newRow("not a URL kept") << QByteArray(R"(ignoredApps="[\"::nonsense\"]")") << QStringList{"::nonsense"}
                                    << false;
    QTest::newRow("unreadable") << QByteArray(R"(ignoredApps="[1,2]")") << QStringList{"%SEAHORSE%"} << true;
}

void TestSettings::storedStringsKeepWhatDoesNotResolve()
{
    QFETCH(QByteArray, ini);
    QFETCH(QStringList, strings);
    QFETCH(bool, reported);
    const auto expand = [this](QStringList list) {
        return list.replaceInStrings(QStringLiteral("%SEAHORSE%"), seahorseUrl());
    };
    const QString path = writeIni(nextIniPath(), ini.replace("%SEAHORSE%", seahorseUrl().toUtf8()));
    {
        Store store = open(path);
        LineCapture lines;
        // storedStrings returns the raw strings without resolving them, so entries that resolve to
        // nothing are kept.
        QCOMPARE(store.settings->storedStrings(SettingsKeys::ignoredApps), expand(strings));
        QCOMPARE(lines.lines(), reported ? QStringList{unreadableLine(QStringLiteral("ignoredApps"))} : QStringList{});

        // Written back with one more: the rest stays as it was, in order.
        QSignalSpy changed(store.settings.get(), &Settings::changed);
        // Writing back emits one change signal. After the restart below, the old strings come
        // first, in order, followed by the added one.
        store.settings->setStoredStrings(SettingsKeys::ignoredApps, expand(strings) << QStringLiteral("file:///x.desktop"));
        QCOMPARE(changed.size(), 1);
    }
    const QString copy = nextIniPath();
    QVERIFY(QFile::copy(path, copy));
    Store store = open(copy);
    QCOMPARE(store.settings->storedStrings(SettingsKeys::ignoredApps),
             expand(strings) << QStringLiteral("file:///x.desktop"));
}

void TestSettings::colourSchemeNoneRemovesTheKey()
{
    using namespace SettingsKeys;
    const QString path = nextIniPath();
    {
        Store store = open(path);
        store.settings->set(selectedColorScheme, std::optional<ColorScheme>(ColorScheme::light));
        // Light is stored as the integer 1. Setting no scheme then removes the key instead of
        // storing a value.
        QCOMPARE(store.backend->value(selectedColorScheme.key()), std::optional<QVariant>(1));
        store.settings->set(selectedColorScheme, std::optional<ColorScheme>());
        QVERIFY(!store.backend->value(selectedColorScheme.key()));
        QCOMPARE(store.settings->get(selectedColorScheme), std::optional<ColorScheme>());
    }
    QFile file(path);
    // Passes if the file was never written or does not mention the key.
    QVERIFY(!file.open(QIODevice::ReadOnly) || !file.readAll().contains("selectedColorScheme"));
}

void TestSettings::truncationModeStoredForm()
{
    using namespace SettingsKeys;
    Store store = open(nextIniPath());
    store.settings->set(truncationMode, TruncationMode::head);
    // The truncation mode is stored as its name text.
    QCOMPARE(store.backend->value(truncationMode.key()), std::optional<QVariant>(QStringLiteral("head")));
    store.settings->set(truncationMode, TruncationMode::tail);
    QCOMPARE(store.backend->value(truncationMode.key()), std::optional<QVariant>(QStringLiteral("tail")));
    QCOMPARE(store.settings->get(truncationMode), TruncationMode::tail);
}

void TestSettings::changedSignalForWrites()
{
    using namespace SettingsKeys;
    Store store = open(nextIniPath());
    QSignalSpy spy(store.settings.get(), &Settings::changed);

    store.settings->set(quickPaste, true);
    store.settings->set(searchDebounceInterval, 0.5);
    store.settings->set(selectedColorScheme, std::optional<ColorScheme>());
    // Each set emits one signal whose first argument is the key, including the set that removes a
    // key.
    QCOMPARE(spy.size(), 3);
    QCOMPARE(spy.at(0).at(0).toString(), quickPaste.key());
    QCOMPARE(spy.at(1).at(0).toString(), searchDebounceInterval.key());
    QCOMPARE(spy.at(2).at(0).toString(), selectedColorScheme.key());
    QCOMPARE(store.settings->get(quickPaste), true);
    QCOMPARE(store.settings->get(searchDebounceInterval), 0.5);

    // Reads emit nothing.
    spy.clear();
    store.settings->get(quickPaste);
    QCOMPARE(spy.size(), 0);
}

void TestSettings::malformedFileIsReported()
{
    // "[General" lacks its closing bracket. The capture starts before open because the
    // malformed-file line comes while the store opens, and the value before the broken line is
    // still read.
    const QString path = writeIni(nextIniPath(), "historySize=5\n[General\nquickPaste=true\n");
    LineCapture lines;
    Store store = open(path);
    QCOMPARE(lines.lines(),
             QStringList{QStringLiteral("settings file %1 is malformed; unreadable lines are ignored").arg(path)});
    QCOMPARE(store.settings->get(SettingsKeys::historySize), 5);
}

void TestSettings::defaultFileIsIniAtXdgConfigLocation()
{
    // Test mode points QStandardPaths at test locations, so the user's real config is untouched.
    // It is switched off at the end.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("QuobbleTests"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_settings"));
    // A default-constructed backend derives its file from the organisation and application names:
    // <GenericConfigLocation>/QuobbleTests/tst_settings.ini.
    const QSettingsBackend backend;
    QCOMPARE(QDir::cleanPath(backend.fileName()),
             QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                             + QStringLiteral("/QuobbleTests/tst_settings.ini")));
    QStandardPaths::setTestModeEnabled(false);
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
