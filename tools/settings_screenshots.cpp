// Draws each pane of the settings window, as the program shows it, into
// <folder>/settings-<pane>.png (docs/ by default). Runs headless: a grab on the
// offscreen platform is pixel for pixel what the window shows on X11.
//
//   settings_screenshots [folder] [--dark]

#include "platform/apppicker.h"
#include "platform/memory/memoryloginitem.h"
#include "platform/memory/memoryupdater.h"
#include "platform/memory/scriptedalertpresenter.h"
#include "platform/qt/qtshortcutkeyreader.h"
#include "settings/ignoreview.h"
#include "settings/keybindingsview.h"
#include "settings/settingspanes.h"
#include "settings/settingswindow.h"
#include "support/historyfixture.h"
#include "ui/imagecache.h"
#include "vocabulary/diagnostics.h"

#include <QApplication>
#include <QDir>
#include <QStyleFactory>
#include <QTextStream>

#include <cstdio>

namespace {

// The dark palette a desktop in dark mode hands to Fusion.
QPalette darkPalette()
{
    QPalette palette(QColor(0x3c, 0x3c, 0x3c), QColor(0x2d, 0x2d, 0x2d));
    palette.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    palette.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    palette.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    palette.setColor(QPalette::Base, QColor(0x24, 0x24, 0x24));
    palette.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, QColor(0xee, 0xee, 0xee, 0x80));
    return palette;
}

// The pictures show the panes at rest: nothing is picked.
class NoPicker : public AppPicker
{
public:
    std::optional<QUrl> pick() override { return std::nullopt; }
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QStringList arguments = app.arguments().mid(1);
    const bool dark = arguments.contains(QStringLiteral("--dark"));
    QStringList folders = arguments;
    folders.removeAll(QStringLiteral("--dark"));
    const QDir folder(folders.value(0, QStringLiteral("docs")));
    if (!QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder.path()));
        return 1;
    }
    if (dark)
        QApplication::setPalette(darkPalette());
    diagnostics::setSink([](const QString &) {});

    HistoryFixture::Fixture fixture;
    fixture.build();
    // The fixture shortens the search delay for its tests; the pictures show the default.
    fixture.backend.remove(QStringLiteral("searchDebounceInterval"));
    MemoryUpdater updater;
    MemoryLoginItem loginItem;
    ScriptedAlertPresenter alerts;
    NoPicker picker;
    ImageCache icons(fixture.workspace);
    QtShortcutKeyReader keys;
    const auto makeIgnoreView = [&]() -> QWidget * {
        return new IgnoreView(fixture.settings, fixture.bridge, picker, icons);
    };
    const auto makeKeyBindingsView = [&]() -> QWidget * {
        return new KeyBindingsView(fixture.settings, fixture.hotKeys, keys, alerts);
    };
    SettingsWindow window(SettingsPanes::makeAll({{fixture.settings, updater, loginItem, alerts, *fixture.model,
                                                  fixture.notifications, fixture.workspace},
                                                 makeIgnoreView, makeKeyBindingsView}),
                          nullptr);

    QTextStream out(stdout);
    for (const QString &pane : window.paneIdentifiers()) {
        window.showPane(pane);
        QApplication::processEvents();
        const QString path =
            folder.filePath(QStringLiteral("settings-%1%2.png").arg(pane, dark ? QStringLiteral("-dark") : QString()));
        if (!window.grab().save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        out << path << '\n';
    }
    return 0;
}
