// Screenshots of the history window for docs/, made on a real X server (scripts/screenshots
// runs this under a private Xvfb): believable content, on a plain desktop background,
// grabbed from the screen as the server shows it (the rounded corners as the mask cuts them).
//
//   history_screenshots <output folder>   (history-window*.png)

#include "support/historywindowrig.h"

#include "platform/x11/x11compositorprobe.h"
#include "ui/palettes.h"
#include "ui/visualeffectview.h"
#include "history/clipboardlistmodel.h"
#include "history/clipboardview.h"
#include "vocabulary/diagnostics.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

// A desktop background behind the window: a soft diagonal gradient.
class Wallpaper : public QWidget
{
public:
    explicit Wallpaper(bool dark)
        : m_dark(dark)
    {
        setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint);
    }

protected:
    // The gradient runs corner to corner across the widget's whole rect, with the darker pair used
    // for the dark shot.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        if (m_dark) {
            gradient.setColorAt(0, QColor(0x1E, 0x2A, 0x44));
            gradient.setColorAt(1, QColor(0x3B, 0x1F, 0x3F));
        } else {
            gradient.setColorAt(0, QColor(0x9C, 0xC8, 0xF2));
            gradient.setColorAt(1, QColor(0xF4, 0xC6, 0xD8));
        }
        painter.fillRect(rect(), gradient);
    }

private:
    bool m_dark;
};

struct App
{
    QString id;
    QString name;
    QString icon;
};

// fill reads the installed URLs by position, so urls[0] is Terminal, urls[1] the browser and so
// on. Reordering this array changes which app each stored entry is credited to.
const App apps[] = {
    {QStringLiteral("org.example.Terminal"), QStringLiteral("Terminal"), QStringLiteral("utilities-terminal")},
    {QStringLiteral("org.example.Browser"), QStringLiteral("Web Browser"), QStringLiteral("web-browser")},
    {QStringLiteral("org.example.TextEditor"), QStringLiteral("Text Editor"), QStringLiteral("accessories-text-editor")},
    {QStringLiteral("org.example.Files"), QStringLiteral("Files"), QStringLiteral("system-file-manager")},
    {QStringLiteral("org.example.Graphics"), QStringLiteral("Image Viewer"), QStringLiteral("applications-graphics")},
    {QStringLiteral("org.example.Office"), QStringLiteral("Office"), QStringLiteral("applications-office")},
};

// Desktop entries of the example applications in a data folder of their own.
QUrl installApp(const QString &dataHome, const App &app)
{
    // The entry goes under dataHome/applications; main points XDG_DATA_HOME at that same temporary
    // folder.
    const QString path = dataHome + QStringLiteral("/applications/") + app.id + QStringLiteral(".desktop");
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // If the file cannot be opened, nothing is written, but the URL is still returned.
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=true\nIcon=%2\n")
                       .arg(app.name, app.icon)
                       .toUtf8());
    }
    return QUrl::fromLocalFile(path);
}

// A vertical sky gradient with a sun disc whose radius is 18% of the height, centred at 60% across
// and 62% down. For 1280 by 800 that is centre (768, 496) and radius 144.
QImage sunset(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(0xF9, 0x8B, 0x4C));
    sky.setColorAt(1, QColor(0xB9, 0x3A, 0x6B));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(0xFF, 0xD1, 0x66));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(width * 0.6, height * 0.62), height * 0.18, height * 0.18);
    return image;
}

// Ten entries of the kinds people copy, newest last.
void fill(HistoryFixture::WindowRig &rig, const QString &dataHome)
{
    QList<QUrl> urls;
    for (const App &app : apps)
        urls << installApp(dataHome, app);
    const QUrl terminal = urls[0], browser = urls[1], editor = urls[2], files = urls[3], graphics = urls[4],
               office = urls[5];
    // The store calls run oldest first, so the git command is the newest entry.
    rig.storeText(QStringLiteral("Quarterly figures are in the shared folder; the summary is on page 3 and the "
                                 "charts follow on page 7.\nLet me know if anything is missing."),
                  office);
    rig.storeText(QStringLiteral("{\"name\": \"quobble\", \"version\": \"0.1.0\", \"license\": \"GPL-3.0\"}"),
                  editor);
    rig.storeFile(QStringLiteral("/home/alex/Documents/Quarterly report.pdf"), files);
    rig.storeText(QStringLiteral("2024-03-01T09:30:00Z"), editor);
    rig.storeText(QStringLiteral("ssh deploy@build-03.internal -p 2222"), terminal);
    // The image is stored as PNG bytes through the rig's png helper.
    rig.storeImage(HistoryFixture::WindowRig::png(sunset(1280, 800)), graphics);
    rig.storeText(QStringLiteral("#3D7BF4"), editor);
    rig.storeText(QStringLiteral("https://www.debian.org/releases/bookworm/amd64/release-notes/"), browser);
    rig.storeText(QStringLiteral("Café crème, s'il vous plaît ☕"), browser);
    rig.storeText(QStringLiteral("git rebase --onto main feature/history-window"), terminal);
}

bool grab(QWidget &window, const QString &file)
{
    // A 48-pixel margin on every side puts the wallpaper around the window, and its rounded
    // corners, into the picture.
    const QRect area = window.frameGeometry().adjusted(-48, -48, 48, 48);
    // Wait for the first paint to reach the screen: the window's centre shows its backdrop.
    QTest::qWait(0);
    QImage shot;
    const QColor backdrop = window.palette().color(QPalette::Window);
    // Polls the screen until a probe pixel matches the palette's Window colour. The probe sits 20
    // px left of and 12 px above the window's bottom-right corner, shifted by the 48 px margin. It
    // gives up after 10 s.
    const bool painted = QTest::qWaitFor([&] {
        shot = window.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
        return QColor(shot.pixel(48 + window.width() - 20, 48 + window.height() - 12)) == backdrop;
    }, 10000);
    // A timeout only warns; the last grab is still saved.
    if (!painted)
        std::fprintf(stderr, "screenshots: %s may be unfinished\n", qPrintable(file));
    // A failed save makes history stop and return 1.
    return shot.save(file);
}

int history(const QString &out, const QString &dataHome)
{
    QIcon::setThemeName(QStringLiteral("Adwaita"));
    // Each row gives the output file, the colour scheme, a search term (empty means no search),
    // how many times to move the selection down, and whether to store entries.
    const struct
    {
        const char *file;
        std::optional<ColorScheme> scheme;
        const char *term;
        int selected;
        bool entries;
    } shots[] = {{"history-window.png", ColorScheme::light, "", 1, true},
                 {"history-window-dark.png", ColorScheme::dark, "re", 0, true},
                 {"history-window-empty.png", ColorScheme::light, "", 0, false}};
    for (const auto &shot : shots) {
        // A new rig per shot; the empty shot skips fill and so stores nothing.
        HistoryFixture::WindowRig rig;
        if (shot.entries)
            fill(rig, dataHome);
        rig.settings.set(SettingsKeys::selectedColorScheme, shot.scheme);
        rig.build();
        // The wallpaper's gradient follows the shot's scheme and covers the whole primary screen.
        Wallpaper wallpaper(shot.scheme == ColorScheme::dark);
        wallpaper.setGeometry(QGuiApplication::primaryScreen()->geometry());
        wallpaper.show();
        (void)QTest::qWaitForWindowExposed(&wallpaper);

        AppView &view = *rig.view;
        // Frameless and on top, so the wallpaper stays behind it.
        view.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        VisualEffectView::prepareWindow(&view, X11CompositorProbe());
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The window is centred from AppView's default size, not from its current geometry.
        view.move(screen.center() - QPoint(AppView::defaultWidth / 2, AppView::defaultHeight / 2));
        // A window that does not become active only brings a warning; the shot is still taken.
        if (!rig.show())
            std::fprintf(stderr, "screenshots: the history window did not become active\n");
        // *shot.term is the term's first character, so an empty term skips the search; the dark
        // shot searches "re".
        if (*shot.term)
            rig.search(QString::fromLatin1(shot.term));
        // The light shot moves the selection down once; the other two keep the default selection.
        for (int i = 0; i < shot.selected; ++i)
            rig.model->selectNextItem();
        // Image colours are made off the main thread; the shot waits for them.
        rig.view->clipboardView()->model()->imageColors().waitForIdle(10000);
        QTest::qWait(50);
        // The first shot that fails to save ends the run with 1, and the later shots are not made.
        if (!grab(view, out + u'/' + QLatin1String(shot.file)))
            return 1;
        std::printf("wrote %s/%s\n", qPrintable(out), shot.file);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The program's diagnostics are not what this tool reports.
    diagnostics::setSink([](const QString &) {});
    // The folder lives until main returns and holds the desktop entries that fill writes.
    QTemporaryDir data;
    // Before the application: the example applications are the only ones it knows.
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(Palettes::light());
    const QStringList arguments = app.arguments().mid(1);
    // Exactly one argument, the output folder; anything else exits with 2.
    if (arguments.size() != 1) {
        std::fprintf(stderr, "usage: history_screenshots <output folder>\n");
        return 2;
    }
    const QString out = arguments.at(0);
    QDir().mkpath(out);
    return history(out, data.path());
}
