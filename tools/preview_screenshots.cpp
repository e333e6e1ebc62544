// Screenshots of the preview window for docs/ (scripts/screenshots preview runs
// this under a private Xvfb): the history window with an entry of each kind
// selected (colour, date, JSON, image, long text), the preview slid in beside
// it, on a plain desktop background, grabbed from the screen as the server
// shows them.
//
//   preview_screenshots <output folder>   (preview-*.png)

#include "support/historywindowrig.h"
#include "support/previewfixture.h"

#include "history/clipboardlistmodel.h"
#include "history/clipboardview.h"
#include "platform/memory/scriptedalertpresenter.h"
#include "platform/x11/x11compositorprobe.h"
#include "preview/previewcontentview.h"
#include "preview/previewimageview.h"
#include "preview/previewview.h"
#include "preview/previewwindow.h"
#include "preview/windowvisibility.h"
#include "ui/palettes.h"
#include "ui/visualeffectview.h"
#include "vocabulary/diagnostics.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

// Fixed clock: 09:00 UTC plus 3 × 3600 + 600 seconds, which is 12:10 UTC on a fixed day. The
// PreviewView's clock function returns it, so any time the preview shows relative to "now" is the
// same on every run.
const QDateTime now = QDateTime(QDate(2024, 3, 1), QTime(9, 0), QTimeZone::utc()).addSecs(3 * 3600 + 600);

// A desktop background behind the windows: a soft diagonal gradient.
class Wallpaper : public QWidget
{
public:
    // dark picks the darker pair of gradient colours; shoot passes true for the dark colour
    // scheme, so the backdrop matches the windows drawn over it.
    explicit Wallpaper(bool dark) : m_dark(dark)
    {
        // Frameless and kept at the bottom, so it covers the screen like a desktop and never hides
        // the history and preview windows above it.
        setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The gradient runs from the widget's top-left to its bottom-right corner, so the colour
        // shifts diagonally across the whole screen.
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, m_dark ? QColor(0x1E, 0x2A, 0x44) : QColor(0x9C, 0xC8, 0xF2));
        gradient.setColorAt(1, m_dark ? QColor(0x3B, 0x1F, 0x3F) : QColor(0xF4, 0xC6, 0xD8));
        painter.fillRect(rect(), gradient);
    }

private:
    bool m_dark;
};

// The window manager as the preview sees it: the preview slides in beside the history window.
class Windows : public PreviewOpening, public SettingsWindowOpening
{
public:
    // Holds references only: history and preview must outlive this object. shoot declares it after
    // both, so it is destroyed before them.
    Windows(QWidget &history, PreviewWindow &preview) : m_history(history), m_preview(preview) {}
    // The preview asks whether the app window is shown; here that is the history window's own
    // visibility.
    bool isAppWindowVisible() const override { return m_history.isVisible(); }
    // Opens the preview beside the history window with the same 6 that shoot adds between the two
    // widths when it centres the pair.
    void showPreviewWindow() override { m_preview.show(&m_history, 6); }
    // The settings window is not part of these pictures, so the request is ignored.
    void showSettingsWindow(bool) override {}

private:
    QWidget &m_history;
    PreviewWindow &m_preview;
};

// Writes a minimal desktop entry at dataHome/applications/<id>.desktop and returns its file URL,
// which fill passes as the source of stored entries. If the file cannot be opened nothing is
// written, but the URL is still returned.
QUrl installApp(const QString &dataHome, const QString &id, const QString &name, const QString &icon)
{
    const QString path = dataHome + QStringLiteral("/applications/") + id + QStringLiteral(".desktop");
    // Creates the applications folder on the first call; later calls find it already there.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=true\nIcon=%2\n").arg(name, icon).toUtf8());
    return QUrl::fromLocalFile(path);
}

// A 1600×1000 picture drawn in code: a vertical three-stop gradient sky, a disc of radius 150
// centred at (1100, 420), and a dark hill outline. It gives the image entry content without
// reading a file.
QImage landscape()
{
    QImage image(1600, 1000, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 1000);
    sky.setColorAt(0, QColor(0xFF, 0xB3, 0x6B));
    sky.setColorAt(0.55, QColor(0xF2, 0x6D, 0x6D));
    sky.setColorAt(1, QColor(0x5B, 0x3A, 0x7A));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xFF, 0xE8, 0xA3));
    painter.drawEllipse(QPointF(1100, 420), 150, 150);
    // Two cubic curves run from x 0 to x 1600; the path then goes down to the bottom corners and
    // back, so the filled region is everything below the hill line.
    QPainterPath hills;
    hills.moveTo(0, 760);
    hills.cubicTo(300, 600, 600, 820, 900, 700);
    hills.cubicTo(1200, 590, 1400, 720, 1600, 650);
    hills.lineTo(1600, 1000);
    hills.lineTo(0, 1000);
    painter.setBrush(QColor(0x3A, 0x24, 0x55));
    painter.drawPath(hills);
    return image;
}

// Appends the three paragraphs in turn, each followed by a blank line, until the text holds at
// least 26000 characters. The length is checked before each append, so the text ends on a whole
// paragraph and overshoots by less than one.
QString longText()
{
    const QStringList paragraphs{
        QStringLiteral("Minutes of the planning meeting. We went through the open points of the release and agreed "
                       "on the order of the remaining work."),
        QStringLiteral("The preview shows an entry in full: its source, its size, when it was copied and how often "
                       "it was pasted, and below that the content itself."),
        QStringLiteral("Long texts are cut so that the preview stays quick; the rest is one click away in the "
                       "settings."),
    };
    QString text;
    for (int i = 0; text.size() < 26000; ++i)
        text += paragraphs.at(i % paragraphs.size()) + QStringLiteral("\n\n");
    return text;
}

// One picture: a file name under the output folder, the colour scheme, a row of the filtered list,
// and whether the preview is scrolled to its bottom before the grab.
struct Shot
{
    const char *file;
    ColorScheme scheme;
    int entry; // in the list, newest first
    bool scrolledToEnd;
};

// Entries of the kinds the preview shows, and a few others around them, newest last.
void fill(HistoryFixture::WindowRig &rig, const QString &dataHome)
{
    const QUrl office = installApp(dataHome, "org.example.Office", "Office", "applications-office");
    const QUrl graphics = installApp(dataHome, "org.example.Graphics", "Image Viewer", "applications-graphics");
    const QUrl editor = installApp(dataHome, "org.example.TextEditor", "Text Editor", "accessories-text-editor");
    const QUrl terminal = installApp(dataHome, "org.example.Terminal", "Terminal", "utilities-terminal");
    const QUrl browser = installApp(dataHome, "org.example.Browser", "Web Browser", "web-browser");
    // Stored first, so it is the oldest. With seven entries stored and the list newest first, the
    // order is: colour 0, URL 1, date 2, ssh 3, JSON 4, image 5, long text 6. The shots table in
    // main uses these indices.
    rig.storeText(longText(), office)->setTimesPasted(1);
    rig.storeImage(HistoryFixture::WindowRig::png(landscape()), graphics);
    // Two adjacent raw literals that the compiler joins into one line of JSON.
    rig.storeText(QStringLiteral(R"({"name": "quobble", "version": "1.4.2", "features": ["history", "search", )"
                                 R"("snipwise"], "settings": {"historySize": 200, "pasteToApp": true}})"),
                  editor)
        ->setTimesPasted(3);
    rig.storeText(QStringLiteral("ssh deploy@build-03.internal -p 2222"), terminal);
    rig.storeText(QStringLiteral("2023-11-14T22:13:20Z"), terminal)->setTimesPasted(2);
    rig.storeText(QStringLiteral("https://www.debian.org/releases/bookworm/amd64/release-notes/"), browser);
    rig.storeText(QStringLiteral("#FF7A3D"), editor)->setTimesPasted(5);
}

// Grabs the screen area around both windows and saves it to file. The area is widened by 48 pixels
// on each side, so a strip of wallpaper frames the pair. The return value only says whether the
// save succeeded.
bool grab(const QRect &windows, const QColor &backdrop, QWidget &preview, const QString &file)
{
    const QRect area = windows.adjusted(-48, -48, 48, 48);
    // Lets already-posted events run once before polling starts.
    QTest::qWait(0);
    QImage shot;
    // Wait for the paint to reach the screen: the preview's bottom edge shows its backdrop.
    const QPoint probe = preview.geometry().bottomLeft() - area.topLeft() + QPoint(preview.width() / 2, -6);
    // Grabs the screen afresh on each check, for up to 10 seconds, until the probe pixel equals
    // the backdrop colour. The last grab stays in shot either way.
    const bool painted = QTest::qWaitFor([&] {
        shot = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
        return QColor(shot.pixel(probe)) == backdrop;
    }, 10000);
    // A timeout only warns; the last grab is still saved.
    if (!painted)
        std::fprintf(stderr, "screenshots: %s may be unfinished\n", qPrintable(file));
    return shot.save(file);
}

// Builds a fresh scene for one shot: a rig filled with history in the requested scheme, a
// full-screen wallpaper, the history window centred with the preview beside it. It then selects
// the entry, settles the animation and asynchronous loads, and grabs the screen. Returns 1 when
// the file cannot be written and 0 otherwise. All objects are local, so successive shots share
// only dataHome.
int shoot(const QString &out, const QString &dataHome, const Shot &shot)
{
    HistoryFixture::WindowRig rig;
    fill(rig, dataHome);
    // The scheme is set before build, so the windows are created in it.
    rig.settings.set(SettingsKeys::selectedColorScheme, std::optional<ColorScheme>(shot.scheme));
    rig.build();
    Wallpaper wallpaper(shot.scheme == ColorScheme::dark);
    wallpaper.setGeometry(QGuiApplication::primaryScreen()->geometry());
    wallpaper.show();
    (void)QTest::qWaitForWindowExposed(&wallpaper);

    AppView &history = *rig.view;
    // Frameless and on top, so no decoration shows in the picture and the window stays above the
    // wallpaper.
    history.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    const X11CompositorProbe probe;
    VisualEffectView::prepareWindow(&history, probe);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The width of history, the gap and the preview together. Moving the history window left by
    // half of it, and up by half its default height, centres the pair on the screen.
    const int pairWidth = AppView::defaultWidth + 6 + PreviewWindow::contentWidth;
    history.move(screen.center() - QPoint(pairWidth / 2, AppView::defaultHeight / 2));

    PreviewWindow preview;
    VisualEffectView::prepareWindow(&preview, probe);
    WindowVisibility visibility;
    // Keeps the WindowVisibility object in step with the preview window's visibility.
    QObject::connect(&preview, &ObservableWindow::visibilityChanged, &visibility, &WindowVisibility::setVisible);
    Windows windows(history, preview);
    PreviewFixture::BoardClipboard clipboard;
    ScriptedAlertPresenter alerts;
    // The fixed locale and the lambda returning now make dates and ages identical on every run.
    // windows is passed twice, once for each interface it implements.
    auto *view = new PreviewView({*rig.model, visibility, rig.notifications, rig.settings, rig.imageCache, clipboard,
                                  alerts, windows, windows, PreviewFixture::fixedLocale("en_GB", "Europe/Berlin"),
                                  [] { return now; }});
    preview.setContentView(view);

    // A window that did not become active only warns; the picture is still taken.
    if (!rig.show())
        std::fprintf(stderr, "screenshots: the history window did not become active\n");
    // shot.entry indexes the filtered list newest first, so it must be below the seven entries
    // fill stores.
    rig.model->setSelectedItem(rig.model->filteredItems().at(shot.entry).item);
    preview.show(&history, 6);
    // Jumping the slide-in animation to its end puts the preview in its final place at once,
    // instead of grabbing it mid-slide.
    preview.animation()->setCurrentTime(preview.animation()->totalDuration());
    QCoreApplication::processEvents();
    // An image entry loads asynchronously, so this blocks on the event queue until loading ends.
    // The picture then shows the image rather than its loading state. Entries without an image
    // view skip the wait.
    if (PreviewImageView *image = view->content() ? view->content()->imageView() : nullptr) {
        while (image->isLoading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // Only the long-text shot sets this; moving the bar to its maximum shows the end of the text.
    if (shot.scrolledToEnd) {
        QScrollBar *bar = view->scrollArea()->verticalScrollBar();
        bar->setValue(bar->maximum());
    }
    // Image colours of the rows are made off the main thread too.
    rig.view->clipboardView()->model()->imageColors().waitForIdle(10000);
    // A short wait so the last repaints are posted before the grab.
    QTest::qWait(50);
    // The union covers both frames whatever their relative position, and grab widens it further.
    const QRect both = history.frameGeometry().united(preview.frameGeometry());
    const QString file = out + u'/' + QLatin1String(shot.file);
    // The backdrop given to grab is the preview view's window colour, which the probe pixel must
    // show before the grab counts as painted.
    if (!grab(both, view->palette().color(QPalette::Window), preview, file))
        return 1;
    std::printf("wrote %s\n", qPrintable(file));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Diagnostics are dropped, so only the written file names and warnings reach the console.
    diagnostics::setSink([](const QString &) {});
    QTemporaryDir data;
    // Before the application: the example applications are the only ones it knows.
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    QApplication app(argc, argv);
    // Style, palette and icon theme are fixed, so the pictures do not depend on the desktop that
    // runs the tool.
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(Palettes::light());
    QIcon::setThemeName(QStringLiteral("Adwaita"));
    const QStringList arguments = app.arguments().mid(1);
    // Exactly one argument is accepted; anything else prints the usage line and exits with 2.
    if (arguments.size() != 1) {
        std::fprintf(stderr, "usage: preview_screenshots <output folder>\n");
        return 2;
    }
    const QString out = arguments.at(0);
    QDir().mkpath(out);
    // Entry indices follow fill's order, newest first: 0 colour, 2 date, 4 JSON, 5 image, 6 long
    // text.
    const Shot shots[] = {
        {"preview-colour.png", ColorScheme::light, 0, false}, {"preview-colour-dark.png", ColorScheme::dark, 0, false},
        {"preview-date.png", ColorScheme::light, 2, false},   {"preview-json.png", ColorScheme::light, 4, false},
        {"preview-image.png", ColorScheme::light, 5, false},  {"preview-long-text.png", ColorScheme::light, 6, true},
    };
    // Stops at the first failing shot and returns its status, so later files are not written.
    for (const Shot &shot : shots) {
        if (const int status = shoot(out, data.path(), shot))
            return status;
    }
    return 0;
}
