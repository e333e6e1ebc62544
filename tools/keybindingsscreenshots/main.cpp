// Draws the Ignore pane, the Key Bindings pane (at rest and recording, with a
// refused chord) and the application picker, in the light and the dark palette,
// into PNG files of a folder. Runs the real program code on an X11 display
// (scripts/screenshots-keybindings gives it one), over a private settings file
// and a private set of installed applications.
//
//     keybindings-screenshots <output folder>

#include "core/settings.h"
#include "core/systemappbridge.h"
#include "platform/qt/messageboxalertpresenter.h"
#include "platform/qt/qsettingsbackend.h"
#include "platform/qt/qtshortcutkeyreader.h"
#include "platform/x11/x11hotkeyregistrar.h"
#include "platform/x11/x11workspace.h"
#include "platform/xdg/apppickerdialog.h"
#include "platform/xdg/desktopentryindex.h"
#include "settings/ignoreappsview.h"
#include "settings/ignoreappsviewmodel.h"
#include "settings/ignoreview.h"
#include "settings/keybindingsview.h"
#include "settings/shortcutrecorder.h"
#include "ui/imagecache.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QIcon>
#include <QKeyEvent>
#include <QListView>
#include <QPalette>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

#include <cstdio>

namespace {

// One example application: its desktop-entry id, its display name and its icon name.
struct App
{
    const char *id;
    const char *name;
    const char *icon;
};

// What a desktop has installed, more or less.
constexpr App installed[] = {
    {"org.gnome.seahorse.Application", "Passwords and Keys", "dialog-password"},
    {"org.keepassxc.KeePassXC", "KeePassXC", "dialog-password"},
    {"org.gnome.TextEditor", "Text Editor", "accessories-text-editor"},
    {"org.gnome.Calculator", "Calculator", "accessories-calculator"},
    {"org.gnome.Terminal", "Terminal", "utilities-terminal"},
    {"org.gnome.Nautilus", "Files", "system-file-manager"},
    {"firefox-esr", "Firefox ESR", "web-browser"},
    {"org.gnome.Characters", "Characters", "accessories-character-map"},
    {"org.gnome.Dictionary", "Dictionary", "accessories-dictionary"},
    {"org.gnome.Screenshot", "Screenshot", "applets-screenshooter"},
};

// Writes one desktop entry per installed app, with a failed write being fatal. It then points
// XDG_DATA_HOME at a home folder it never creates and XDG_DATA_DIRS at the share folder, so only
// these entries are found. main calls it before building DesktopEntryIndex.
QString writeApplications(const QString &root)
{
    const QString folder = root + QStringLiteral("/share/applications");
    QDir().mkpath(folder);
    for (const App &app : installed) {
        QFile file(folder + u'/' + QLatin1String(app.id) + QStringLiteral(".desktop"));
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(file.fileName()));
        file.write(QByteArray("[Desktop Entry]\nType=Application\nName=") + app.name + "\nIcon=" + app.icon
                   + "\nExec=true\n");
    }
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/home")));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(root + QStringLiteral("/share")));
    return folder;
}

// Lets layouts, paints and the window manager settle.
void settle(int ms = 300)
{
    // Runs the event loop for the full time in slices of up to 20 ms, even when nothing is
    // pending.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Renders the widget itself through grab() after 300 ms of settling; an unwritable file stops the
// program.
void save(QWidget *widget, const QString &path)
{
    settle();
    if (!widget->grab().save(path))
        qFatal("cannot write %s", qPrintable(path));
    std::printf("wrote %s\n", qPrintable(path));
}

// A hand-built dark palette. Roles not set here keep QPalette's defaults.
QPalette darkPalette()
{
    QPalette p;
    const QColor window(0x2b, 0x2b, 0x2d), base(0x1e, 0x1e, 0x20), text(0xe8, 0xe8, 0xea);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(0x26, 0x26, 0x29));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3d));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, QColor(0x2f, 0x6f, 0xd6));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::PlaceholderText, QColor(0xe8, 0xe8, 0xea, 0x90));
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Light, QColor(0x50, 0x50, 0x54));
    p.setColor(QPalette::Midlight, QColor(0x44, 0x44, 0x48));
    p.setColor(QPalette::Mid, QColor(0x4c, 0x4c, 0x50));
    p.setColor(QPalette::Dark, QColor(0x18, 0x18, 0x1a));
    p.setColor(QPalette::Shadow, Qt::black);
    // Disabled text in the three text roles is the normal text colour at alpha 0x60.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(0xe8, 0xe8, 0xea, 0x60));
    return p;
}

// A pane as the settings window's page holds it, with the page's margins.
std::unique_ptr<QWidget> page(QWidget *pane)
{
    auto page = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(page.get());
    // Margins are 20 left, 16 top, 20 right and 20 bottom. The trailing stretch keeps the pane at
    // the top. The layout reparents the pane into the page, so deleting the page deletes the pane.
    layout->setContentsMargins(20, 16, 20, 20);
    layout->addWidget(pane);
    layout->addStretch(1);
    return page;
}

// A chord typed into a focused widget, as xcb delivers it: the key's X key code.
void typeInto(QWidget *widget, int key, Qt::KeyboardModifiers modifiers, quint32 scan)
{
    // Press and release go straight to the widget with the given native scan code, a native
    // virtual key of 0 and native modifiers of 0.
    QKeyEvent press(QEvent::KeyPress, key, modifiers, scan, 0, 0);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, scan, 0, 0);
    QCoreApplication::sendEvent(widget, &release);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: keybindings-screenshots <output folder>\n");
        return 2;
    }
    // The folder is made absolute before it is created, and later paths are built from it.
    const QString output = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(output);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The private XDG_DATA_DIRS below hides the system's icon themes.
    QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << QStringLiteral("/usr/share/icons"));
    QIcon::setThemeName(QStringLiteral("Adwaita"));
    // Short, so the rows show the entries' paths whole.
    QTemporaryDir temp(QDir::tempPath() + QStringLiteral("/apps-XXXXXX"));
    const QString applications = writeApplications(temp.path());
    // Gives an app's desktop-entry URL; main stores it FullyEncoded in the ignored-apps list.
    const auto urlOf = [&](const char *id) {
        return QUrl::fromLocalFile(applications + u'/' + QLatin1String(id) + QStringLiteral(".desktop"));
    };
    DesktopEntryIndex entries;

    // A settings file in the temporary folder, so the shots start from and change only these
    // settings.
    QSettingsBackend backend(temp.filePath(QStringLiteral("settings.ini")));
    X11Workspace workspace(entries);
    ImageCache icons(workspace);
    SystemAppBridge bridge(workspace);
    Settings settings(backend, bridge);
    X11HotKeyRegistrar hotKeys(backend);
    QtShortcutKeyReader keys;
    MessageBoxAlertPresenter alerts;
    AppPickerDialog picker(entries);

    QStringList ignored;
    // Four apps are marked as ignored before the Ignore pane is built.
    for (const char *id : {"org.gnome.seahorse.Application", "org.keepassxc.KeePassXC", "org.gnome.Terminal",
                           "org.gnome.TextEditor"})
        ignored << urlOf(id).toString(QUrl::FullyEncoded);
    settings.setStoredStrings(SettingsKeys::ignoredApps, ignored);
    settings.set(SettingsKeys::quickPaste, true);
    hotKeys.setShortcut(QStringLiteral("quickPaste3"), HotKeyRegistrar::Shortcut{0x60, 0}); // F5

    // The light pass makes all five pictures. The dark pass stops after the two pane shots.
    for (const bool dark : {false, true}) {
        // The light pass uses the Fusion style's standard palette rather than a hand-built one.
        QApplication::setPalette(dark ? darkPalette() : QApplication::style()->standardPalette());
        const QString suffix = dark ? QStringLiteral("-dark") : QString();

        // The raw pointer is owned by ignorePage through the layout, and is destroyed with it at
        // the end of the iteration.
        auto *ignore = new IgnoreView(settings, bridge, picker, icons);
        std::unique_ptr<QWidget> ignorePage = page(ignore);
        ignorePage->show();
        // Selects the entry at index 2 of the view model's apps before the shot.
        ignore->viewModel().setSelectedApp(ignore->viewModel().apps().at(2));
        save(ignorePage.get(), output + QStringLiteral("/ignore-pane%1.png").arg(suffix));
        ignorePage->hide();

        auto *view = new KeyBindingsView(settings, hotKeys, keys, alerts);
        KeyBindingsView &bindings = *view;
        std::unique_ptr<QWidget> bindingsPage = page(view);
        bindingsPage->show();
        bindingsPage->activateWindow();
        save(bindingsPage.get(), output + QStringLiteral("/keybindings-pane%1.png").arg(suffix));

        if (dark)
            continue;
        // Recording, with Super held; then a chord another name has.
        ShortcutRecorder *second = bindings.recorder(QStringLiteral("quickPaste2"));
        second->startRecording();
        // Scan code 55 goes with the V key. The header note calls the recorded chord refused.
        typeInto(second, Qt::Key_V, Qt::MetaModifier | Qt::ShiftModifier, 55); // activate's Super+Shift+V
        // The first recorder then gets only a Super press with no release, so it is caught
        // mid-chord in the picture.
        ShortcutRecorder *first = bindings.recorder(QStringLiteral("quickPaste1"));
        first->startRecording();
        QKeyEvent super(QEvent::KeyPress, Qt::Key_Super_L, Qt::NoModifier, 133, 0, 0);
        QCoreApplication::sendEvent(first, &super);
        save(bindingsPage.get(), output + QStringLiteral("/keybindings-pane-recording.png"));
        // Recording is cancelled after the shot, before the page is hidden.
        first->cancelRecording();
        bindingsPage->hide();

        // The picker is refreshed from the entry index, then row 2 is made current before its
        // shot.
        picker.refresh();
        picker.show();
        picker.list()->setCurrentIndex(picker.list()->model()->index(2, 0));
        save(&picker, output + QStringLiteral("/app-picker.png"));
        picker.hide();
    }
    // Failures along the way end the program through qFatal, so reaching here means every file was
    // written.
    return 0;
}
