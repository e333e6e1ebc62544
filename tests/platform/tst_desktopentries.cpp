/*
 * Tests the .desktop parser in DesktopEntries and the folder index in DesktopEntryIndex against
 * literal contents, a fixture with translations and temporary XDG trees. Parsing tests pin down
 * value escapes, group handling and which localised Name wins under LC_ALL, LC_MESSAGES and LANG,
 * set through LocaleEnvironment, which restores them when it goes out of scope. Folder tests check
 * that the first folder holding an id wins, that Hidden removes an id, that subfolders become
 * dash-joined ids that cannot reach outside the folder, that the index agrees with the one-file
 * lookups, and that entries added or removed later are seen. The last table ranks the window
 * properties forWindow uses to find an entry.
 */
#include "platform/xdg/desktopentries.h"
#include "platform/xdg/desktopentryindex.h"
#include "support/temporaryxdgdata.h"

#include <QtTest>

#include <functional>

namespace {

// Sets locale variables for one test and puts the old values back.
class LocaleEnvironment
{
public:
    // Records all three variables before setting any; an empty argument unsets its variable rather
    // than setting it to an empty string.
    LocaleEnvironment(const QByteArray &all, const QByteArray &messages, const QByteArray &lang)
    {
        for (const char *name : names) {
            // Keeps whether the variable was set as well as its value.
            m_saved.append({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        }
        set("LC_ALL", all);
        set("LC_MESSAGES", messages);
        set("LANG", lang);
    }
    ~LocaleEnvironment()
    {
        // A variable that was unset is given an empty value, which set turns into unsetting it
        // again.
        for (const Saved &saved : std::as_const(m_saved))
            set(saved.name, saved.had ? saved.value : QByteArray());
    }

private:
    // The same three variables the constructor sets, in the order they are saved.
    static constexpr const char *names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    struct Saved
    {
        // Points at one of the string literals in names.
        const char *name;
        bool had;
        QByteArray value;
    };
    static void set(const char *name, const QByteArray &value)
    {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    QList<Saved> m_saved;
};

// Minimal entry group with Type=Application; body adds the keys under test.
QByteArray entry(const QByteArray &body)
{
    return "[Desktop Entry]\nType=Application\n" + body;
}

} // namespace

class TestDesktopEntries : public QObject
{
    Q_OBJECT

private slots:
    void parsesValuesVerbatim_data();
    void parsesValuesVerbatim();
    void rejectsFilesWithoutEntryGroup_data();
    void rejectsFilesWithoutEntryGroup();
    void localisedName_data();
    void localisedName();
    void scansFoldersFirstWins();
    void indexKeepsTheUsersTranslations();
    void newEntryIsFound_data();
    void newEntryIsFound();
    void forWindow_data();
    void forWindow();
};

void TestDesktopEntries::parsesValuesVerbatim_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // The three ways QSettings gets a .desktop file wrong.
    QTest::newRow("comma stays in the value") << entry("Name=Foo, Bar\n") << "Name" << "Foo, Bar";
    // The whole list, separators included, comes back as one string.
    QTest::newRow("semicolon list kept whole") << entry("Categories=Utility;GTK;\n") << "Categories" << "Utility;GTK;";
    QTest::newRow("\\s is a space") << entry("Comment=a\\sb\n") << "Comment" << "a b";

    QTest::newRow("other escapes") << entry("Comment=1\\n2\\t3\\r4\\\\5\n") << "Comment" << "1\n2\t3\r4\\5";
    // \; stays escaped, and the list is not split.
    QTest::newRow("list escape kept") << entry("Keywords=a\\;b;c;\n") << "Keywords" << "a\\;b;c;";
    // Blanks on both sides of = and at the end of the line are dropped.
    QTest::newRow("blanks around = ignored") << entry("Name  =   Spaced Out  \n") << "Name" << "Spaced Out";
    // An escaped space at the end is not trimmed away, so trimming happens before escapes decode.
    QTest::newRow("trailing \\s survives") << entry("Name=x\\s\n") << "Name" << "x ";
    QTest::newRow("CRLF lines") << QByteArray("[Desktop Entry]\r\nType=Application\r\nName=Windows\r\n") << "Name"
                                << "Windows";
    QTest::newRow("comment lines skipped") << entry("# Name=Commented\nName=Real\n") << "Name" << "Real";
    QTest::newRow("first of a repeated key wins") << entry("Name=First\nName=Second\n") << "Name" << "First";
    // Only keys of the Desktop Entry group count, so the action group's Exec is not read and the
    // value is empty.
    QTest::newRow("action group ignored") << entry("Name=Main\n[Desktop Action new]\nName=Action\nExec=other\n")
                                          << "Exec" << "";
    QTest::newRow("group before the entry ignored")
        << QByteArray("[Other]\nName=Other\n[Desktop Entry]\nName=Entry\n") << "Name" << "Entry";
    // Only the first Desktop Entry group is read; Exec in the second one gives an empty value.
    QTest::newRow("second entry group ignored")
        << QByteArray("[Desktop Entry]\nName=One\n[Desktop Entry]\nExec=two\n") << "Exec" << "";
    QTest::newRow("UTF-8 value") << entry("Name=Passwörter\n") << "Name" << QStringLiteral("Passwörter");
    // A line without = is skipped and parsing carries on.
    QTest::newRow("line without = ignored") << entry("garbage line\nName=Fine\n") << "Name" << "Fine";
}

void TestDesktopEntries::parsesValuesVerbatim()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    // The C locale keeps Name untranslated, so the plain key's value is what name returns.
    const LocaleEnvironment locale("C", {}, {});

    const auto parsed = DesktopEntries::parse(contents, QStringLiteral("/nowhere/app.desktop"));
    QVERIFY(parsed);
    QCOMPARE(parsed->values.value(key), expected);
    // name and exec mirror the values map for their keys.
    if (key == u"Name")
        QCOMPARE(parsed->name, expected);
    if (key == u"Exec")
        QCOMPARE(parsed->exec, expected);
}

void TestDesktopEntries::rejectsFilesWithoutEntryGroup_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("keys without a group") << QByteArray("Type=Application\nName=Loose\n");
    QTest::newRow("another group only") << QByteArray("[Desktop Action new]\nName=x\n");
    // The group name is matched with case, so this file has no entry group.
    QTest::newRow("group name differs in case") << QByteArray("[desktop entry]\nName=x\n");
}

void TestDesktopEntries::rejectsFilesWithoutEntryGroup()
{
    QFETCH(QByteArray, contents);
    QVERIFY(!DesktopEntries::parse(contents, QStringLiteral("/nowhere/app.desktop")));
}

void TestDesktopEntries::localisedName_data()
{
    QTest::addColumn<QByteArray>("lcAll");
    QTest::addColumn<QByteArray>("lcMessages");
    QTest::addColumn<QByteArray>("lang");
    QTest::addColumn<QString>("expected");

    const QString plain = QStringLiteral("Passwords and Keys");
    const QString german = QStringLiteral("Passwörter und Verschlüsselung");
    const QString austrian = QStringLiteral("Passwörter und Schlüssel");
    QTest::newRow("language and country") << QByteArray("de_AT.UTF-8") << QByteArray() << QByteArray() << austrian;
    // The expected text is the de one, so a missing language_COUNTRY match retries with the
    // language alone.
    QTest::newRow("country falls back to language") << QByteArray("de_CH.UTF-8") << QByteArray() << QByteArray()
                                                    << german;
    QTest::newRow("language only") << QByteArray("de") << QByteArray() << QByteArray() << german;
    // The @latin modifier takes part in the lookup: this row and the next expect different texts
    // for the same language and country.
    QTest::newRow("modifier") << QByteArray("sr_RS.UTF-8@latin") << QByteArray() << QByteArray()
                              << QStringLiteral("Lozinke i ključevi");
    QTest::newRow("without the modifier") << QByteArray("sr_RS.UTF-8") << QByteArray() << QByteArray()
                                          << QStringLiteral("Лозинке и кључеви");
    // An untranslated language and the C locale both get the plain Name.
    QTest::newRow("untranslated language") << QByteArray("fr_FR.UTF-8") << QByteArray() << QByteArray() << plain;
    QTest::newRow("C locale") << QByteArray("C.UTF-8") << QByteArray() << QByteArray() << plain;
    // LC_MESSAGES outranks LANG, and the next row shows LC_ALL outranks LC_MESSAGES.
    QTest::newRow("LC_MESSAGES before LANG") << QByteArray() << QByteArray("pt_BR.UTF-8") << QByteArray("de_DE.UTF-8")
                                             << QStringLiteral("Senhas e chaves");
    QTest::newRow("LC_ALL before LC_MESSAGES") << QByteArray("de_AT.UTF-8") << QByteArray("pt_BR.UTF-8")
                                               << QByteArray() << austrian;
    QTest::newRow("LANG alone") << QByteArray() << QByteArray() << QByteArray("de_DE.UTF-8") << german;
}

void TestDesktopEntries::localisedName()
{
    QFETCH(QByteArray, lcAll);
    QFETCH(QByteArray, lcMessages);
    QFETCH(QByteArray, lang);
    QFETCH(QString, expected);
    // Set for this row only and restored when the function returns.
    const LocaleEnvironment locale(lcAll, lcMessages, lang);

    const auto parsed = DesktopEntries::parseFile(
        QStringLiteral(QUOBBLE_FIXTURES_DIR "/desktopentries/org.gnome.seahorse.Application.desktop"));
    QVERIFY(parsed);
    QCOMPARE(parsed->name, expected);
}

void TestDesktopEntries::scansFoldersFirstWins()
{
    TemporaryXdgData xdg;
    QVERIFY(xdg.isValid());
    // The C locale keeps names untranslated, so the plain Name values are compared.
    const LocaleEnvironment locale("C", {}, {});
    const QString home = xdg.homeApplications();
    const QString system = xdg.systemApplications();
    const QString system2 = xdg.secondSystemApplications();

    // The same id goes into all three folders; the home copy, though written second, is expected
    // to win, so the search order is home, then the first system folder, then the second.
    TemporaryXdgData::writeFile(system + "/org.example.Shadowed.desktop", entry("Name=System copy\n"));
    TemporaryXdgData::writeFile(home + "/org.example.Shadowed.desktop", entry("Name=User copy\n"));
    TemporaryXdgData::writeFile(system2 + "/org.example.Shadowed.desktop", entry("Name=Last copy\n"));
    TemporaryXdgData::writeFile(system + "/org.example.Removed.desktop", entry("Name=Removed\n"));
    // Hidden in the home folder removes the id even though the system folder has a visible copy.
    TemporaryXdgData::writeFile(home + "/org.example.Removed.desktop", entry("Name=Removed\nHidden=true\n"));
    // Two folder levels below applications; the id joins the path parts with dashes.
    TemporaryXdgData::writeFile(system + "/vendor/sub/tool.desktop", entry("Name=Nested\n"));
    // Type=Link, so it is not listed as an application.
    TemporaryXdgData::writeFile(system2 + "/link.desktop", "[Desktop Entry]\nType=Link\nName=Link\nURL=https://x\n");
    TemporaryXdgData::writeFile(system2 + "/plain.desktop", entry("Name=Plain\n"));
    // Not a .desktop file, so it is never scanned.
    TemporaryXdgData::writeFile(system2 + "/notes.txt", entry("Name=Not an entry\n"));

    DesktopEntryIndex index;
    QStringList ids;
    QStringList names;
    for (const DesktopEntry &found : index.all()) {
        ids << found.id;
        names << found.name;
    }
    ids.sort();
    // Removed, link and notes are absent, leaving three ids.
    QCOMPARE(ids, QStringList({"org.example.Shadowed", "plain", "vendor-sub-tool"}));
    QVERIFY(names.contains("User copy"));

    // The index and the one-file lookup agree.
    for (const auto &byId : {std::function([&index](const QString &id) { return index.byId(id); }),
                             std::function([](const QString &id) { return DesktopEntries::byId(id); })}) {
        const auto shadowed = byId("org.example.Shadowed");
        QVERIFY(shadowed);
        QCOMPARE(shadowed->name, QStringLiteral("User copy"));
        QCOMPARE(shadowed->filePath, home + "/org.example.Shadowed.desktop");

        const auto nested = byId("vendor-sub-tool");
        QVERIFY(nested);
        QCOMPARE(nested->filePath, system + "/vendor/sub/tool.desktop");

        // Hidden in the user's folder removes the system entry too.
        QVERIFY(!byId("org.example.Removed"));
        QVERIFY(!byId("link"));
        QVERIFY(!byId("notes"));
        QVERIFY(!byId("missing"));
        // An id that looks like a relative path finds nothing.
        QVERIFY(!byId("../system/applications/plain"));
        // A '-' may stand for a subfolder but never for a step out of the folder:
        // the id can come from a window property that any program sets.
        TemporaryXdgData::writeFile(xdg.path("outside.desktop"), entry("Name=Outside\n"));
        // Reading each dash as a slash would step from vendor up past applications and system to
        // outside.desktop at the tree root; the lookup must find nothing.
        QVERIFY(!byId("vendor-..-..-..-outside"));
    }
    // parseFile derives the same dash-joined id from a file's place under an applications folder.
    QCOMPARE(DesktopEntries::parseFile(system + "/vendor/sub/tool.desktop")->id, QStringLiteral("vendor-sub-tool"));
    // forWindow refuses the escaping id as well.
    QVERIFY(!index.forWindow("vendor-..-..-..-outside", {}, {}, {}));

    const std::optional<QUrl> plainUrl(QUrl::fromLocalFile(system2 + "/plain.desktop"));
    // The file URL of the winning copy, from both the index and the static lookup.
    QCOMPARE(index.urlForId("plain"), plainUrl);
    QCOMPARE(DesktopEntries::urlForId("plain"), plainUrl);
    QCOMPARE(index.urlForId("missing"), std::optional<QUrl>());

    // A file's bundle: from the index for its entries, read for any other file, the
    // same answer either way.
    const QString shadowedSystemCopy = system + "/org.example.Shadowed.desktop";
    const QString elsewhere = TemporaryXdgData::writeFile(xdg.path("elsewhere/Stray.desktop"), entry("Name=Stray\n"));
    // Covers the winning copy, the shadowed system copy, a file outside the XDG folders, the
    // hiding user file and a Link entry.
    for (const QString &path : {home + "/org.example.Shadowed.desktop", shadowedSystemCopy, elsewhere,
                                home + "/org.example.Removed.desktop", system2 + "/link.desktop"}) {
        const QUrl url = QUrl::fromLocalFile(path);
        const auto fromIndex = index.bundleForUrl(url);
        const auto read = DesktopEntries::bundleForUrl(url);
        // Both agree on whether a file has a bundle at all.
        QCOMPARE(fromIndex.has_value(), read.has_value());
        if (read) {
            QCOMPARE(fromIndex->bundleIdentifier, read->bundleIdentifier);
            QCOMPARE(fromIndex->displayName, read->displayName);
        }
    }
    // The shadowed copy's bundle names itself from its own file, not from the winning user copy.
    QCOMPARE(index.bundleForUrl(QUrl::fromLocalFile(shadowedSystemCopy))->displayName, std::optional<QString>("System copy"));

    // Outside the XDG folders the id is the base name.
    QCOMPARE(DesktopEntries::parseFile(elsewhere)->id, QStringLiteral("Stray"));
}

// The index keeps the texts of the user's language, not every translation of every entry.
void TestDesktopEntries::indexKeepsTheUsersTranslations()
{
    TemporaryXdgData xdg;
    QVERIFY(xdg.isValid());
    // German messages, so the index keeps de keys and drops fr and ja.
    const LocaleEnvironment locale("de_DE.UTF-8", {}, {});
    TemporaryXdgData::writeFile(xdg.systemApplications() + "/app.desktop",
                                entry("Name=Editor\nName[de]=Bearbeiter\nName[fr]=Editeur\nComment=Edits\n"
                                      "Comment[de]=Bearbeitet\nComment[ja]=x\n"));
    DesktopEntryIndex index;
    const auto found = index.byId("app");
    QVERIFY(found);
    // The de translation is what name returns.
    QCOMPARE(found->name, QStringLiteral("Bearbeiter"));
    QStringList keys = found->values.keys();
    keys.sort();
    // Untranslated keys and the de translations remain; Name[fr] and Comment[ja] are gone.
    QCOMPARE(keys, QStringList({"Comment", "Comment[de]", "Name", "Name[de]", "Type"}));
}

// A .desktop file written after the index has read the folders is found within a
// second, also in a folder that did not exist then.
void TestDesktopEntries::newEntryIsFound_data()
{
    QTest::addColumn<QString>("missing"); // removed before the index reads; "" for none
    QTest::addColumn<QString>("folder");  // where the new entry goes

    // The two rows here need no folder removed; the second writes into a subfolder that does not
    // exist yet.
    QTest::newRow("existing folder") << "" << "system/applications";
    QTest::newRow("new subfolder") << "" << "system/applications/vendor";
    QTest::newRow("user folder appears later") << "home/applications" << "home/applications";
    // Removing home takes home/applications with it, so writeFile creates two folder levels after
    // the index was built.
    QTest::newRow("two levels appear later") << "home" << "home/applications";
}

void TestDesktopEntries::newEntryIsFound()
{
    QFETCH(QString, missing);
    QFETCH(QString, folder);

    TemporaryXdgData xdg;
    QVERIFY(xdg.isValid());
    TemporaryXdgData::writeFile(xdg.systemApplications() + "/old.desktop", entry("Name=Old\n"));
    // Removed before the index is built, so the index starts without the folder.
    if (!missing.isEmpty())
        QVERIFY(QDir(xdg.path(missing)).removeRecursively());
    DesktopEntryIndex index;
    QSignalSpy changed(&index, &DesktopEntryIndex::changed);
    // Only old.desktop is known at the start.
    QCOMPARE(index.all().size(), 1);
    // Something else happening beside a missing folder is no change of the entries.
    TemporaryXdgData::writeFile(xdg.path("unrelated.txt"), "x");

    // A file in the vendor subfolder gets the vendor- prefix.
    const QString id = folder.endsWith("vendor") ? QStringLiteral("vendor-new") : QStringLiteral("new");
    TemporaryXdgData::writeFile(xdg.path(folder + "/new.desktop"), entry("Name=New\nStartupWMClass=NewClass\n"));
    // Polls for up to a second until the index has seen the file.
    QTRY_VERIFY_WITH_TIMEOUT(index.byId(id).has_value(), 1000);
    // One write may raise several change signals, so any count of one or more passes.
    QVERIFY(changed.size() >= 1);
    // The new entry is found through its StartupWMClass with only instance and class given.
    QCOMPARE(index.forWindow({}, "new", "NewClass", {})->id, id);
    QCOMPARE(index.all().size(), 2);

    QVERIFY(QFile::remove(xdg.path(folder + "/new.desktop")));
    // Removal is noticed within the same second.
    QTRY_VERIFY_WITH_TIMEOUT(!index.byId(id).has_value(), 1000);
}

// The rows rank the lookup: the GTK application id first, then StartupWMClass, then an id equal to
// the class or instance, then the base name of the Exec program against the executable or
// instance.
void TestDesktopEntries::forWindow_data()
{
    QTest::addColumn<QString>("gtkApplicationId");
    QTest::addColumn<QString>("wmInstance");
    QTest::addColumn<QString>("wmClass");
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("expected"); // empty: no entry

    QTest::newRow("GTK id before StartupWMClass")
        << "org.gnome.seahorse.Application" << "seahorse" << "Seahorse" << "seahorse"
        << "org.gnome.seahorse.Application";
    // An unknown GTK id falls through to StartupWMClass=Seahorse, which decoy carries.
    QTest::newRow("GTK id of no entry falls through")
        << "org.example.NotInstalled" << "seahorse" << "Seahorse" << "seahorse" << "decoy";
    // Both xterm files could match; debian-xterm wins through StartupWMClass, compared ignoring
    // case.
    QTest::newRow("StartupWMClass, any case") << "" << "xterm" << "xterm" << "xterm" << "debian-xterm";
    QTest::newRow("StartupWMClass before the id") << "" << "XTerm" << "XTerm" << "" << "debian-xterm";
    // The class "Paste" matches the id "paste" ignoring case, with the instance unrelated.
    QTest::newRow("id equals the class") << "" << "someinstance" << "Paste" << "paste-binary" << "paste";
    QTest::newRow("id equals the instance") << "" << "paste" << "Whatever" << "" << "paste";
    QTest::newRow("id before the Exec name") << "" << "paste" << "Whatever" << "editor" << "paste";
    // The base name of "editor %F" matches the executable.
    QTest::newRow("Exec name equals the executable") << "" << "ed" << "Ed" << "editor" << "org.example.Editor";
    QTest::newRow("Exec name equals the instance") << "" << "editor" << "Ed" << "" << "org.example.Editor";
    // Skips env and the VAR= assignments, including the quoted one with a space, to reach
    // /usr/bin/viaexec.
    QTest::newRow("Exec after env and VAR=") << "" << "" << "" << "viaexec" << "viaenv";
    // The quoted path with spaces is unquoted before its base name my-app is taken.
    QTest::newRow("quoted Exec path") << "" << "" << "" << "my-app" << "quoted";
    // The real password manager names no StartupWMClass: only its executable finds it.
    QTest::newRow("seahorse-shaped entry by executable only")
        << "" << "other" << "Other" << "seahorse" << "org.gnome.seahorse.Application";
    // An Exec that is only a field code gives no program name, so nothing matches.
    QTest::newRow("field code is not the program") << "" << "" << "" << "%U" << "";
    QTest::newRow("nothing matches") << "" << "unknown" << "Unknown" << "unknown" << "";
    QTest::newRow("all empty matches nothing") << "" << "" << "" << "" << "";
}

void TestDesktopEntries::forWindow()
{
    QFETCH(QString, gtkApplicationId);
    QFETCH(QString, wmInstance);
    QFETCH(QString, wmClass);
    QFETCH(QString, executable);
    QFETCH(QString, expected);

    TemporaryXdgData xdg;
    QVERIFY(xdg.isValid());
    const QString system = xdg.systemApplications();
    // Copies the seahorse fixture into the first system folder.
    TemporaryXdgData::copyFixture("desktopentries/org.gnome.seahorse.Application.desktop", system);
    TemporaryXdgData::writeFile(system + "/decoy.desktop", entry("Name=Decoy\nExec=decoy\nStartupWMClass=Seahorse\n"));
    TemporaryXdgData::writeFile(system + "/debian-xterm.desktop", entry("Name=XTerm\nExec=xterm\nStartupWMClass=XTerm\n"));
    TemporaryXdgData::writeFile(system + "/xterm.desktop", entry("Name=Other XTerm\nExec=xterm\n"));
    TemporaryXdgData::writeFile(system + "/paste.desktop", entry("Name=Paste\nExec=/opt/paste/bin/paste-tool\n"));
    TemporaryXdgData::writeFile(system + "/org.example.Editor.desktop",
                                entry("Name=Editor\nExec=editor %F\nStartupWMClass=EditorWindow\n"));
    TemporaryXdgData::writeFile(system + "/viaenv.desktop",
                                entry("Name=Via env\nExec=env FOO=1 \"BAR=x y\" /usr/bin/viaexec --flag %u\n"));
    TemporaryXdgData::writeFile(system + "/quoted.desktop",
                                entry("Name=Quoted\nExec=\"/opt/My App/bin/my-app\" %U\n"));
    // An entry with no Exec, which the Exec-based rows must skip.
    TemporaryXdgData::writeFile(system + "/nothing.desktop", entry("Name=No exec\n"));
    TemporaryXdgData::writeFile(system + "/fieldcode.desktop", entry("Name=Field code\nExec=%U\n"));

    DesktopEntryIndex index;
    const auto found = index.forWindow(gtkApplicationId, wmInstance, wmClass, executable);
    // A missing entry compares as an empty id, matching the rows whose expected value is empty.
    QCOMPARE(found ? found->id : QString(), expected);
}

QTEST_GUILESS_MAIN(TestDesktopEntries)
#include "tst_desktopentries.moc"
