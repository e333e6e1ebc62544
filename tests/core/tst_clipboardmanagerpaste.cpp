/*
 * Drives ClipboardManager against in-memory platform parts assembled by Rig, with window hiding,
 * permission probes and requests, success notifications and posted key events all appended to one
 * Log, so a test can assert their exact order. paste() does part of its work before returning and
 * the rest on a later event-loop turn, so tests read the log at return and again after spin().
 * Other tests cover what copyToPasteboard writes, that deferred steps die with the manager, how
 * the key code for v is chosen, and that the keystroke waits for a PasteTarget.
 */
#include "core/keyboardlayout.h"
#include "vocabulary/pasteboardtype.h"
#include "core/permissionsmanaging.h"
#include "core/windowhiding.h"
#include "platform/memory/memoryeventposter.h"
#include "platform/memory/memorykeyboardlayoutsource.h"
#include "platform/memory/memorykeycodemapper.h"
#include "platform/pastetarget.h"
#include "support/capturecollaborators.h"
#include "support/linecapture.h"

#include <QtTest>
#include <memory>

namespace {

// Passing the literal's length keeps embedded NULs, as in "II*\0"_b, inside the bytes.
QByteArray operator""_b(const char *s, size_t n) { return QByteArray(s, qsizetype(n)); }

// Both the down and up event of every paste keystroke must carry these flags; describe() prints
// them in hex, matching the keyDown and keyUp strings in pasteDecision_data.
constexpr quint64 commandFlags = 0x100008;

// Everything the paste does, in the order it happens.
using Log = QStringList;

struct LoggingHider : WindowHiding
{
    explicit LoggingHider(Log &log) : log(log) {}
    void hideAppWindow() override { log.append(QStringLiteral("hide")); }
    Log &log;
};

struct ScriptedPermissions : PermissionsManaging
{
    explicit ScriptedPermissions(Log &log) : log(log) {}
    // Answers are taken from the scripted list in order, one per probe, and fall back to false
    // once it runs out, so a row with too few answers reads as refusal.
    bool isAccessibilityAllowed() override
    {
        log.append(QStringLiteral("probe"));
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    void requestPermission() override { log.append(QStringLiteral("request")); }
    QList<bool> answers;
    Log &log;
};

// A target that is ready only when the test says so.
struct HeldTarget : PasteTarget
{
    // Focus handling is not under test, so these do nothing.
    void recordActiveWindow() override {}
    void restoreFocus() override {}
    // The callback is kept instead of called; context goes into a QPointer, so if that object is
    // destroyed the pointer clears and release() does nothing.
    void whenReady(QObject *context, std::function<void()> ready) override
    {
        this->context = context;
        this->ready = std::move(ready);
    }
    void release()
    {
        if (context && ready)
            ready();
    }
    QPointer<QObject> context;
    std::function<void()> ready;
};

// Formats an event as "down 9 0x100008": direction, decimal key code, then flags in unpadded hex.
QString describe(const KeyboardEvent &e)
{
    return QStringLiteral("%1 %2 0x%3")
        .arg(e.keyDown ? QStringLiteral("down") : QStringLiteral("up"))
        .arg(e.keyCode)
        .arg(e.flags, 0, 16);
}

// A clipboard manager over in-memory collaborators, with a log of what the paste does.
struct Rig : MemoryCapturePlatform, CaptureCollaborators
{
    explicit Rig(bool pasteToApp = true)
        : CaptureCollaborators(workspace, backend, std::make_unique<MemoryModelContext>())
        , hider(log)
        , permissions(log)
    {
        settings.set(SettingsKeys::pasteToApp, pasteToApp);
        // services is handed to makeManager in build(), so it must be filled before build() runs.
        services.windowHiding = &hider;
        services.keyCodeMapper = &mapper;
        services.layoutSource = &layouts;
        services.eventPoster = &poster;
        // The pasteDecision rows expect code 9 in their key strings.
        mapper.setKeyCode(u'v', 9);
        layouts.setCurrentLayoutName(QStringLiteral("English (US)"));
        // Key events go into the same log as the other steps, so their order against hide, probe
        // and succeeded can be asserted.
        poster.setObserver([this](const KeyboardEvent &e) { log.append(describe(e)); });
        build();
    }

    // Can be called again after services change; reassigning manager destroys the old one, and
    // with it the connection whose context it was, so success is never logged twice.
    void build()
    {
        manager = makeManager(permissions, general, services);
        // The log tells this manager's success apart from one announced by another sender.
        QObject::connect(&notifications, &Notifications::pasteSucceeded, manager.get(), [this](QObject *sender) {
            log.append(sender == manager.get() ? QStringLiteral("succeeded") : QStringLiteral("succeeded by another"));
        });
    }

    // As written, whatever the capture's read filter would let a reader see of it.
    ItemData written() { return general.items().size() == 1 ? general.items().constFirst() : ItemData{}; }

    Log log;
    MemoryPasteboard general;
    LoggingHider hider;
    ScriptedPermissions permissions;
    MemoryKeyCodeMapper mapper;
    MemoryKeyboardLayoutSource layouts;
    MemoryEventPoster poster;
    PasteServices services;
    std::unique_ptr<ClipboardManager> manager;
};

// Wraps data in a fresh item with no source or URL, since copyToPasteboard takes an item rather
// than raw data.
ClipboardItemPtr entry(const ItemData &data)
{
    return std::make_shared<ClipboardItem>(data, std::nullopt, std::nullopt, QDateTime::currentDateTimeUtc());
}

// Runs queued events three times so the steps paste() defers, including any they queue in turn,
// have run before the log is read.
void spin()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Expected at the head of every item written in copyToPasteboard_data.
const Representation marker{PasteboardType::ownMarker, ""_b};

} // namespace

class TestClipboardManagerPaste : public QObject
{
    Q_OBJECT

private slots:
    // plain keeps only the string in the rich-text rows yet keeps both images, so it drops RTF and
    // HTML rather than everything but text. Representations with no bytes or zero bytes are never
    // written, an entry already carrying the marker gets just one, and an entry with nothing to
    // write still gets the marker alone.
    void copyToPasteboard_data()
    {
        QTest::addColumn<ItemData>("data");
        QTest::addColumn<bool>("plain");
        QTest::addColumn<ItemData>("expected");

        const Representation rtf{PasteboardType::rtf, "{\\rtf1 hi}"_b};
        const Representation html{PasteboardType::html, "<b>hi</b>"_b};
        const Representation string{PasteboardType::string, "hi"_b};
        const Representation png{PasteboardType::png, "\x89PNG\r\n"_b};
        const Representation tiff{PasteboardType::tiff, "II*\0"_b};
        const auto noBytes = [](const QString &type) { return Representation{type, std::nullopt}; };
        // QByteArray() is a null array; rows expect it dropped like missing bytes, while the
        // marker is written with empty bytes.
        const auto zeroBytes = [](const QString &type) { return Representation{type, QByteArray()}; };

        QTest::newRow("rich text, plain") << ItemData{rtf, html, string} << true << ItemData{marker, string};
        QTest::newRow("rich text, every representation")
            << ItemData{rtf, html, string} << false << ItemData{marker, rtf, html, string};
        QTest::newRow("image only, plain") << ItemData{png, tiff} << true << ItemData{marker, png, tiff};
        QTest::newRow("html without bytes is not offered")
            << ItemData{noBytes(PasteboardType::html), string} << false << ItemData{marker, string};
        QTest::newRow("html with zero bytes is not offered")
            << ItemData{zeroBytes(PasteboardType::html), string} << false << ItemData{marker, string};
        QTest::newRow("plain without string bytes writes the rest")
            << ItemData{noBytes(PasteboardType::string), html} << true << ItemData{marker, html};
        QTest::newRow("plain with an empty string writes the rest")
            << ItemData{zeroBytes(PasteboardType::string), html} << true << ItemData{marker, html};
        QTest::newRow("an entry of our own paste keeps one marker")
            << ItemData{marker, string} << false << ItemData{marker, string};
        QTest::newRow("nothing with bytes leaves the marker alone")
            << ItemData{noBytes(PasteboardType::png)} << false << ItemData{marker};
    }

    void copyToPasteboard()
    {
        QFETCH(ItemData, data);
        QFETCH(bool, plain);
        QFETCH(ItemData, expected);
        Rig rig;
        // Two existing items let the checks below show the write replaces the whole pasteboard in
        // one publication, leaving a single item.
        rig.general.writeItems({{{PasteboardType::string, "before"_b}}, {{PasteboardType::png, "x"_b}}});
        const int before = rig.general.publications();

        rig.manager->copyToPasteboard(entry(data), plain);

        QCOMPARE(rig.general.publications(), before + 1);
        QCOMPARE(rig.general.itemCount(), 1);
        QCOMPARE(rig.written(), expected);
        // The marker is written empty (zero bytes, not missing ones) and first.
        QCOMPARE(rig.written().first().bytes, std::optional<QByteArray>(QByteArray()));
        // Copying alone must not hide the window, probe permission, post keys or announce success.
        QVERIFY(rig.log.isEmpty());
    }

    // paste() hides the window first; with pasteToApp it probes permission twice before returning.
    // Only the second answer decides: true logs succeeded at once and posts v down and up on a
    // later turn, false requests permission on a later turn. The logged isAccessibilityAllowed
    // line carries the first answer, as the mixed rows show.
    void pasteDecision_data()
    {
        QTest::addColumn<bool>("pasteToApp");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<Log>("atReturn");
        QTest::addColumn<Log>("onALaterTurn");

        const QString keyDown = QStringLiteral("down 9 0x100008");
        const QString keyUp = QStringLiteral("up 9 0x100008");
        QTest::newRow("paste to the clipboard only")
            << false << QList<bool>{} << QStringList{} << Log{"hide", "succeeded"} << Log{};
        QTest::newRow("granted")
            << true << QList<bool>{true, true} << QStringList{"isAccessibilityAllowed = true"}
            << Log{"hide", "probe", "probe", "succeeded"} << Log{keyDown, keyUp};
        QTest::newRow("refused")
            << true << QList<bool>{false, false} << QStringList{"isAccessibilityAllowed = false"}
            << Log{"hide", "probe", "probe"} << Log{"request"};
        QTest::newRow("refused at the second probe")
            << true << QList<bool>{true, false} << QStringList{"isAccessibilityAllowed = true"}
            << Log{"hide", "probe", "probe"} << Log{"request"};
        QTest::newRow("granted at the second probe")
            << true << QList<bool>{false, true} << QStringList{"isAccessibilityAllowed = false"}
            << Log{"hide", "probe", "probe", "succeeded"} << Log{keyDown, keyUp};
    }

    void pasteDecision()
    {
        QFETCH(bool, pasteToApp);
        QFETCH(QList<bool>, answers);
        QFETCH(QStringList, lines);
        QFETCH(Log, atReturn);
        QFETCH(Log, onALaterTurn);
        Rig rig(pasteToApp);
        rig.permissions.answers = answers;
        LineCapture capture;

        rig.manager->paste();
        QCOMPARE(rig.log, atReturn);
        QCOMPARE(capture.linesStartingWith(QStringLiteral("isAccessibilityAllowed = ")), lines);

        // Deferred steps run only once the event loop turns, and they must not add a second
        // permission line to the capture.
        spin();
        QCOMPARE(rig.log, atReturn + onALaterTurn);
        QCOMPARE(capture.linesStartingWith(QStringLiteral("isAccessibilityAllowed = ")), lines);
    }

    void deferredWorkIsDroppedWithTheManager_data()
    {
        QTest::addColumn<QList<bool>>("answers");
        QTest::newRow("keystroke") << QList<bool>{true, true};
        QTest::newRow("permission request") << QList<bool>{false, false};
    }

    // Destroying the manager before the event loop turns must cancel its deferred keystroke or
    // permission request: the log stays as it was at return and no key event is posted.
    void deferredWorkIsDroppedWithTheManager()
    {
        QFETCH(QList<bool>, answers);
        Rig rig;
        rig.permissions.answers = answers;
        rig.manager->paste();
        const Log atReturn = rig.log;
        rig.manager.reset();
        spin();
        QCOMPARE(rig.log, atReturn);
        QVERIFY(rig.poster.events().isEmpty());
    }

    // The mapper's code for v is used unless the current layout name ends with
    // KeyboardLayout::commandSign or the mapper has no code; both of those fall back to 9. The
    // sign elsewhere in the name, or no layout name at all, leaves the mapper's 47 in place.
    void keystrokeKeyCode_data()
    {
        QTest::addColumn<std::optional<quint16>>("mapped");
        QTest::addColumn<std::optional<QString>>("layoutName");
        QTest::addColumn<quint16>("keyCode");

        const QString commandLayout = QStringLiteral("Dvorak - QWERTY ") + QChar(KeyboardLayout::commandSign);
        QTest::newRow("mapper's code") << std::optional<quint16>(47) << std::optional<QString>("English (Dvorak)")
                                       << quint16(47);
        QTest::newRow("Command layout") << std::optional<quint16>(47) << std::optional<QString>(commandLayout)
                                        << quint16(9);
        QTest::newRow("Command sign inside the name")
            << std::optional<quint16>(47) << std::optional<QString>(commandLayout + QStringLiteral(" (old)"))
            << quint16(47);
        QTest::newRow("no key for v") << std::optional<quint16>() << std::optional<QString>("Russian")
                                      << quint16(9);
        QTest::newRow("no layout") << std::optional<quint16>(47) << std::optional<QString>() << quint16(47);
    }

    void keystrokeKeyCode()
    {
        QFETCH(std::optional<quint16>, mapped);
        QFETCH(std::optional<QString>, layoutName);
        QFETCH(quint16, keyCode);
        Rig rig;
        rig.mapper.setKeyCode(u'v', mapped);
        rig.layouts.setCurrentLayoutName(layoutName);

        // Called directly rather than through paste(), so no permission answers are needed.
        rig.manager->postPasteKeystroke();

        const QList<KeyboardEvent> expected{{keyCode, true, commandFlags}, {keyCode, false, commandFlags}};
        QCOMPARE(rig.poster.events(), expected);
    }

    // With a PasteTarget set, the keystroke is posted only when the target reports ready, and the
    // key code is looked up at that moment rather than when paste() ran.
    void keystrokeWaitsForItsTargetAndReadsTheLayoutThen()
    {
        Rig rig;
        HeldTarget target;
        rig.services.pasteTarget = &target;
        // Rebuilt so the new manager is made with pasteTarget set.
        rig.build();
        rig.permissions.answers = {true, true};

        rig.manager->paste();
        spin();
        QVERIFY(rig.poster.events().isEmpty());
        // The manager is the context, so destroying it would clear target.context and make
        // release() do nothing.
        QCOMPARE(target.context.data(), static_cast<QObject *>(rig.manager.get()));

        // The user switches to Dvorak while the keystroke waits.
        rig.mapper.setKeyCode(u'v', 47);
        target.release();
        const QList<KeyboardEvent> expected{{47, true, commandFlags}, {47, false, commandFlags}};
        // 47 was set after paste() but before release(), so seeing it proves the code is read on
        // release.
        QCOMPARE(rig.poster.events(), expected);
    }
};

QTEST_GUILESS_MAIN(TestClipboardManagerPaste)
#include "tst_clipboardmanagerpaste.moc"
