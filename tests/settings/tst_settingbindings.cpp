// The controls of the settings panes against the settings store: a user's change
// writes its key at once, a write made anywhere else shows, and showing a value
// (even a hand-edited one no control can show exactly) never writes it.

#include "core/settings.h"
#include "core/systemappbridge.h"
#include "platform/qt/qsettingsbackend.h"
#include "settings/searchsettingsview.h"
#include "settings/wrappingcheckbox.h"
#include "support/settingswindowfixture.h"
#include "vocabulary/strings.h"

#include <QComboBox>
#include <QFile>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>

using SettingsWindowFixture::Fixture;

namespace {

// The value of a key as the typed store reads it, in one comparable form.
QVariant storedValue(Settings &settings, const QString &type, const QByteArray &key)
{
    // The type name picks the SettingKey type so the store's typed getter reads the key, and the
    // result is wrapped in a QVariant to compare with the data columns.
    if (type == u"bool")
        return settings.get(SettingKey<bool>{key.constData()});
    if (type == u"int")
        return settings.get(SettingKey<int>{key.constData()});
    if (type == u"float")
        return settings.get(SettingKey<float>{key.constData()});
    if (type == u"double")
        return settings.get(SettingKey<double>{key.constData()});
    // Modes are compared in serialized form, so rows can give them as the strings "middle", "tail"
    // or "head".
    if (type == u"truncation")
        return TruncationModeBridge::serialize(settings.get(SettingKey<TruncationMode>{key.constData()}));
    // An unknown type name gives an invalid QVariant, which fails any comparison with a valid
    // expected value.
    return {};
}

// Writes through the typed setter, as any other part of the program would, with the same type
// names as storedValue; an unknown type writes nothing.
void storeValue(Settings &settings, const QString &type, const QByteArray &key, const QVariant &value)
{
    if (type == u"bool")
        settings.set(SettingKey<bool>{key.constData()}, value.toBool());
    else if (type == u"int")
        settings.set(SettingKey<int>{key.constData()}, value.toInt());
    else if (type == u"float")
        settings.set(SettingKey<float>{key.constData()}, value.toFloat());
    else if (type == u"double")
        settings.set(SettingKey<double>{key.constData()}, value.toDouble());
    else if (type == u"truncation")
        settings.set(SettingKey<TruncationMode>{key.constData()}, TruncationModeBridge::deserialize(value.toString()));
}

// What a control shows: checked, the chosen index, or the slider's position.
int shownState(QWidget *control)
{
    // QAbstractButton covers check boxes and radio buttons alike; checked is 1, so a bool row
    // shows int(before).
    if (auto *box = qobject_cast<QAbstractButton *>(control))
        return box->isChecked() ? 1 : 0;
    if (auto *combo = qobject_cast<QComboBox *>(control))
        return combo->currentIndex();
    if (auto *slider = qobject_cast<QSlider *>(control))
        return slider->value();
    // No row expects -100, so a control of any other kind fails the comparison instead of passing
    // by chance.
    return -100;
}

// A user's change: a click on a button, one step down a pop-up or right on a slider.
void userChange(QWidget *control)
{
    // Focus first, so the key press reaches the control as a user's keyboard input.
    control->setFocus();
    // Buttons are clicked six pixels from the left at mid-height; pop-ups move one item down and
    // sliders one step right. Example: the volume slider goes from 45 to 46, stored as 0.46.
    if (auto *box = qobject_cast<QAbstractButton *>(control))
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    else
        QTest::keyClick(control, qobject_cast<QComboBox *>(control) ? Qt::Key_Down : Qt::Key_Right);
}

// A settings file written by hand (a restart reads strings), with values no control
// can show as they are: a size not on offer, an interval between two positions,
// a volume out of range, an unknown scheme and a mode in other case.
const QByteArray handEdited = "[General]\n"
                              "historySize=100\n"
                              "searchDebounceInterval=0.17\n"
                              "soundVolume=7\n"
                              "selectedColorScheme=3\n"
                              "truncationMode=Tail\n";

} // namespace

// Each slot checks one rule between the panes' controls and the settings store; each _data slot
// feeds rows to the slot of the same name.
class TestSettingBindings : public QObject
{
    Q_OBJECT

private slots:
    void boundKeys_data();
    void boundKeys();
    void pasteTargetRadios();
    void openingEveryPaneLeavesAHandEditedFileAlone();
    void debouncePositions_data();
    void debouncePositions();
    void debounceShowsStoredIntervals_data();
    void debounceShowsStoredIntervals();
    void volumeFollowsSounds();
    void historySizeChoices();
    void colourSchemePicker_data();
    void colourSchemePicker();
};

// A row names the pane and the control's objectName, the key and its type, then the seeded value,
// what shows, what the user's change stores, a value written elsewhere, and what shows then.
void TestSettingBindings::boundKeys_data()
{
    QTest::addColumn<QString>("pane");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("before");     // stored before the window is built
    QTest::addColumn<int>("shownBefore");
    QTest::addColumn<QVariant>("written");    // after the user's change
    QTest::addColumn<QVariant>("elsewhere");  // then written by another part of the program
    QTest::addColumn<int>("shownAfter");

    // A bool row: the user's click stores the opposite, then the original is written back
    // elsewhere, so the control shows int(before) both times; the row is named after the key.
    const auto toggle = [](const char *pane, const char *control, const char *key, bool before) {
        QTest::newRow(key) << QString(pane) << QString(control) << QByteArray(key) << "bool" << QVariant(before)
                           << int(before) << QVariant(!before) << QVariant(before) << int(before);
    };
    toggle("general", "soundEffectsEnabled", "soundEffectsEnabled", true);
    toggle("general", "firstLaunch", "firstLaunch", false);
    // The control's objectName and the key differ here; only the key column reaches the store.
    toggle("general", "PasteWithoutFormattingToggle", "alwaysPasteWithoutFormatting", false);
    toggle("general", "PersistHistoryToggle", "persistHistory", true);
    toggle("search", "searchCaseSensitive", "searchCaseSensitive", false);
    toggle("search", "searchRegex", "searchRegex", true);
    toggle("search", "searchAppName", "searchAppName", true);
    toggle("appearance", "animateMenuBar", "animateMenuBar", true);
    toggle("appearance", "showSourceAppIcon", "showSourceAppIcon", false);
    toggle("appearance", "showKeyboardShortcuts", "showKeyboardShortcuts", true);
    toggle("appearance", "showScrollbar", "showScrollbar", true);
    toggle("appearance", "showColorIndicator", "showColorIndicator", true);
    toggle("appearance", "showContentTypeIndicators", "showContentTypeIndicators", false);
    toggle("appearance", "HideLargeTextToggle", "hideLongTextPreview", true);
    toggle("appearance", "showPreviewPaneScrollbar", "showPreviewPaneScrollbar", true);
    toggle("appearance", "autoOpenImagePreview", "autoOpenImagePreview", true);
    toggle("appearance", "autoOpenSnipwise", "autoOpenSnipwise", false);

    // 50 is item 1 of the size picker, one step down stores 200, and 1000, written elsewhere,
    // shows as item 4.
    QTest::newRow("historySize") << "general" << "HistorySizePicker" << QByteArray("historySize") << "int"
                                 << QVariant(50) << 1 << QVariant(200) << QVariant(1000) << 4;
    // The slider shows the volume times 100: 0.45 is 45, one step right stores 0.46, and 0.8 shows
    // 80.
    QTest::newRow("soundVolume") << "general" << "SoundVolumeSlider" << QByteArray("soundVolume") << "float"
                                 << QVariant(0.45f) << 45 << QVariant(0.46f) << QVariant(0.8f) << 80;
    // Positions run in steps of 0.05 from 0.05 at position 0, so 0.15 is position 2, one step
    // right stores 0.20, and 0.05 shows position 0.
    QTest::newRow("searchDebounceInterval")
        << "search" << "SearchDebounceSlider" << QByteArray("searchDebounceInterval") << "double" << QVariant(0.15) << 2
        << QVariant(0.20) << QVariant(0.05) << 0;
    // Middle is item 1; one step down stores tail, and head shows as item 0.
    QTest::newRow("truncationMode") << "appearance" << "TruncationModePicker" << QByteArray("truncationMode")
                                    << "truncation" << QVariant("middle") << 1 << QVariant("tail") << QVariant("head")
                                    << 0;
}

void TestSettingBindings::boundKeys()
{
    QFETCH(QString, pane);
    QFETCH(QString, control);
    QFETCH(QByteArray, key);
    QFETCH(QString, type);
    QFETCH(QVariant, before);
    QFETCH(int, shownBefore);
    QFETCH(QVariant, written);
    QFETCH(QVariant, elsewhere);
    QFETCH(int, shownAfter);

    Fixture f;
    Settings &settings = f.history.settings;
    // Seeded before the spy exists, so this write is not counted; the spy then sees whether
    // building and showing write anything.
    storeValue(settings, type, key, before);
    QSignalSpy writes(&settings, &Settings::changed);
    f.build();
    f.show(pane);
    QVERIFY(writes.isEmpty());

    QWidget *widget = f.find<QWidget>(control);
    QVERIFY(widget);
    QCOMPARE(shownState(widget), shownBefore);

    // One user change must give exactly one changed signal whose first argument is the key's name,
    // and the store must hold the row's written value.
    userChange(widget);
    QCOMPARE(writes.count(), 1);
    QCOMPARE(writes.first().first().toString(), QString::fromLatin1(key));
    QCOMPARE(storedValue(settings, type, key), written);

    // Written straight through the store, as another part of the program would; this is the second
    // changed signal.
    storeValue(settings, type, key, elsewhere);
    QCOMPARE(shownState(widget), shownAfter);
    // Showing the new value wrote nothing back.
    QCOMPARE(writes.count(), 2);
    // The store still holds the value written elsewhere, not one snapped to what the control can
    // show.
    QCOMPARE(storedValue(settings, type, key), elsewhere);
}

// One radio group over pasteToApp: choosing the other one writes, choosing the one
// that is on writes nothing.
void TestSettingBindings::pasteTargetRadios()
{
    Fixture f;
    f.build();
    f.show("general");
    auto *toApp = f.find<QRadioButton>("PasteToAppRadio");
    auto *toClipboard = f.find<QRadioButton>("PasteToClipboardRadio");
    QVERIFY(toApp->isChecked());
    QVERIFY(!toClipboard->isChecked());
    QSignalSpy writes(&f.history.settings, &Settings::changed);

    // The one already on is clicked: an exclusive group keeps it checked and nothing is written.
    QTest::mouseClick(toApp, Qt::LeftButton, {}, QPoint(6, toApp->height() / 2));
    QCOMPARE(writes.count(), 0);

    // The other radio stores false for the single key behind both.
    QTest::mouseClick(toClipboard, Qt::LeftButton, {}, QPoint(6, toClipboard->height() / 2));
    QCOMPARE(writes.count(), 1);
    QCOMPARE(f.history.settings.get(SettingsKeys::pasteToApp), false);
    QVERIFY(!toApp->isChecked());

    // A write elsewhere moves the check back; the count of 2 includes only that write.
    f.history.settings.set(SettingsKeys::pasteToApp, true);
    QVERIFY(toApp->isChecked());
    QVERIFY(!toClipboard->isChecked());
    QCOMPARE(writes.count(), 2);
}

void TestSettingBindings::openingEveryPaneLeavesAHandEditedFileAlone()
{
    // The hand-edited text goes into one file, and only its copy is opened, so the bytes at the
    // end can be compared with handEdited.
    QTemporaryDir folder;
    const QString written = folder.filePath("written.ini");
    {
        QFile file(written);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(handEdited);
    }
    // A copy under a new name is read from disk, as after a restart.
    const QString path = folder.filePath("settings.ini");
    QVERIFY(QFile::copy(written, path));

    Fixture f;
    {
        // A backend over that file and a Settings built on it, in place of the fixture's store, so
        // the window binds to the hand-edited values.
        QSettingsBackend backend(path);
        SystemAppBridge bridge(f.history.workspace);
        Settings settings(backend, bridge);
        QSignalSpy writes(&settings, &Settings::changed);
        f.build(&settings);
        // Every pane is shown in turn, then the window without a pane, so every bound control
        // reads and shows its key.
        for (const QString &pane : f.window->paneIdentifiers())
            f.show(pane);
        f.show();

        // Each value shows at its nearest choice, or blank.
        QCOMPARE(f.find<QComboBox>("HistorySizePicker")->currentIndex(), -1);
        // 100 is none of the picker's sizes, hence no item above; 0.17 is 0.02 from position 2's
        // 0.15 and 0.03 from 0.20, so it shows at 2.
        QCOMPARE(f.find<QSlider>("SearchDebounceSlider")->value(), 2);
        // A volume of 7 lies above the range and shows at the slider's maximum, 100.
        QCOMPARE(f.find<QSlider>("SoundVolumeSlider")->value(), 100);
        // An unknown scheme shows as item 0, and the mode in other case as item 2.
        QCOMPARE(f.find<QComboBox>("ColorSchemePicker")->currentIndex(), 0);
        QCOMPARE(f.find<QComboBox>("TruncationModePicker")->currentIndex(), 2);
        QVERIFY(writes.isEmpty());
        // Pending writes are flushed before the bytes are compared, and the window, built over
        // this Settings, is destroyed before the Settings and backend leave scope while the
        // fixture lives on.
        backend.sync();
        f.window.reset();
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Byte for byte: no key rewritten, reformatted or added.
    QCOMPARE(file.readAll(), handEdited);
}

void TestSettingBindings::debouncePositions_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<double>("stored");
    // Position n stores 0.05 times (n + 1), as the literal written here.
    QTest::newRow("leftmost") << 0 << 0.05;
    QTest::newRow("1") << 1 << 0.10;
    QTest::newRow("default") << 2 << 0.15;
    QTest::newRow("3") << 3 << 0.20;
    QTest::newRow("4") << 4 << 0.25;
    QTest::newRow("rightmost") << 5 << 0.30;
}

// Each position stores exactly its value: the default is `== 0.15`, which 0.05 + 2 * 0.05 is not.
void TestSettingBindings::debouncePositions()
{
    QFETCH(int, position);
    QFETCH(double, stored);
    Fixture f;
    // Seeded at the right end, so the Home key really moves the slider to 0.
    f.history.settings.set(SettingsKeys::searchDebounceInterval, 0.30);
    f.build();
    f.show("search");
    auto *slider = f.find<QSlider>("SearchDebounceSlider");
    QCOMPARE(slider->minimum(), 0);
    QCOMPARE(slider->maximum(), 5);
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Home);
    for (int i = 0; i < position; ++i)
        QTest::keyClick(slider, Qt::Key_Right);
    QCOMPARE(slider->value(), position);
    // An exact ==, since QCOMPARE on doubles is fuzzy; on failure the stored value is printed with
    // 17 significant digits.
    QVERIFY2(f.history.settings.get(SettingsKeys::searchDebounceInterval) == stored,
             qPrintable(QString::number(f.history.settings.get(SettingsKeys::searchDebounceInterval), 'g', 17)));
    if (position == 2)
        QVERIFY(f.history.settings.get(SettingsKeys::searchDebounceInterval) == 0.15);
}

void TestSettingBindings::debounceShowsStoredIntervals_data()
{
    QTest::addColumn<double>("stored");
    QTest::addColumn<int>("position");
    // 0.17 is nearer 0.15 than 0.20, 0.18 nearer 0.20; values outside the range show at the
    // nearest end.
    QTest::newRow("default") << 0.15 << 2;
    QTest::newRow("between, nearer 0.15") << 0.17 << 2;
    QTest::newRow("between, nearer 0.20") << 0.18 << 3;
    QTest::newRow("below the range") << 0.0 << 0;
    QTest::newRow("above the range, still searched with") << 0.5 << 5;
}

void TestSettingBindings::debounceShowsStoredIntervals()
{
    QFETCH(double, stored);
    QFETCH(int, position);
    Fixture f;
    f.history.settings.set(SettingsKeys::searchDebounceInterval, stored);
    QSignalSpy writes(&f.history.settings, &Settings::changed);
    f.build();
    f.show("search");
    QCOMPARE(f.find<QSlider>("SearchDebounceSlider")->value(), position);
    QVERIFY(writes.isEmpty());
    // Showing the interval left the store as it was, not snapped to the position's value.
    QVERIFY(f.history.settings.get(SettingsKeys::searchDebounceInterval) == stored);
    // The default stored nowhere reads as the third position too.
    QCOMPARE(SearchSettingsView::debouncePosition(Settings(f.history.backend, f.history.bridge)
                                                       .registeredDefault("searchDebounceInterval")
                                                       .toDouble()),
             2);
}

void TestSettingBindings::volumeFollowsSounds()
{
    Fixture f;
    // Shows as 30 on the slider, which starts enabled since sounds are on.
    f.history.settings.set(SettingsKeys::soundVolume, 0.3f);
    f.build();
    f.show("general");
    auto *sounds = f.find<QCheckBox>("soundEffectsEnabled");
    QSlider *volume = f.find<QSlider>("SoundVolumeSlider");
    QVERIFY(volume->isEnabled());
    QCOMPARE(volume->value(), 30);

    QTest::mouseClick(sounds, Qt::LeftButton, {}, QPoint(6, sounds->height() / 2));
    QCOMPARE(f.history.settings.get(SettingsKeys::soundEffectsEnabled), false);
    QVERIFY(!volume->isEnabled());
    // Created after the toggle's own write, so only the disabled slider's attempts are counted.
    QSignalSpy writes(&f.history.settings, &Settings::changed);
    // Neither a click near the right end nor the End key moves a disabled slider or writes the
    // volume.
    QTest::mouseClick(volume, Qt::LeftButton, {}, QPoint(volume->width() - 2, volume->height() / 2));
    QTest::keyClick(volume, Qt::Key_End);
    QVERIFY(writes.isEmpty());
    QCOMPARE(f.history.settings.get(SettingsKeys::soundVolume), 0.3f);

    // Turning sounds back on re-enables the slider at its old position with the stored volume
    // untouched.
    QTest::mouseClick(sounds, Qt::LeftButton, {}, QPoint(6, sounds->height() / 2));
    QVERIFY(volume->isEnabled());
    QCOMPARE(volume->value(), 30);
    QCOMPARE(f.history.settings.get(SettingsKeys::soundVolume), 0.3f);
}

// Only the five sizes can be chosen, and each is stored exactly.
void TestSettingBindings::historySizeChoices()
{
    Fixture f;
    f.build();
    f.show("general");
    auto *picker = f.find<QComboBox>("HistorySizePicker");
    QCOMPARE(picker->count(), 5);
    QCOMPARE(picker->currentIndex(), 0);
    picker->setFocus();
    QList<int> stored;
    // Four steps down from item 0 visit items 1 to 4, reading the store after each; item 0's value
    // is not collected.
    for (int i = 1; i < picker->count(); ++i) {
        QTest::keyClick(picker, Qt::Key_Down);
        stored << f.history.settings.get(SettingsKeys::historySize);
    }
    QCOMPARE(stored, (QList<int>{50, 200, 500, 1000}));
    // The last item's text comes from the strings table.
    QCOMPARE(picker->itemText(4), Strings::text("number_1000_string"));
}

void TestSettingBindings::colourSchemePicker_data()
{
    QTest::addColumn<QVariant>("stored"); // invalid: none stored
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("choice");
    QTest::addColumn<QVariant>("written"); // invalid: the key removed
    // Row names give item 0 as the system choice, 1 light and 2 dark; stored 3 is unknown and
    // shows as the system choice.
    QTest::newRow("none, dark") << QVariant() << 0 << 2 << QVariant(2);
    QTest::newRow("light shows light, dark") << QVariant(1) << 1 << 2 << QVariant(2);
    QTest::newRow("dark, back to the system") << QVariant(2) << 2 << 0 << QVariant();
    QTest::newRow("unknown shows the system, light") << QVariant(3) << 0 << 1 << QVariant(1);
}

// Seeded once; only the user's choice writes, and the system choice removes the key.
void TestSettingBindings::colourSchemePicker()
{
    QFETCH(QVariant, stored);
    QFETCH(int, shown);
    QFETCH(int, choice);
    QFETCH(QVariant, written);
    Fixture f;
    // Seeded in the raw backend, as a file would be, before the spy exists.
    if (stored.isValid())
        f.history.backend.setValue("selectedColorScheme", stored);
    QSignalSpy writes(&f.history.settings, &Settings::changed);
    f.build();
    f.show("appearance");
    auto *picker = f.find<QComboBox>("ColorSchemePicker");
    QCOMPARE(picker->currentIndex(), shown);
    QVERIFY(writes.isEmpty());

    picker->setFocus();
    // Steps down or up until the choice is reached; from 0 to 2 this passes item 1, and only the
    // backend's final value is compared.
    while (picker->currentIndex() != choice)
        QTest::keyClick(picker, choice > picker->currentIndex() ? Qt::Key_Down : Qt::Key_Up);
    // An absent key becomes an invalid QVariant, matching the rows where the system choice removes
    // the key.
    QCOMPARE(f.history.backend.value("selectedColorScheme").value_or(QVariant()), written);

    // Nothing else writes the key; were it written, the picker would keep its own choice.
    f.history.settings.set(SettingsKeys::selectedColorScheme, std::optional<ColorScheme>(ColorScheme::light));
    // The choice stays shown even after light is written through the store.
    QCOMPARE(picker->currentIndex(), choice);
}

// Creates the application object and runs every private slot in turn.
QTEST_MAIN(TestSettingBindings)
#include "tst_settingbindings.moc"
