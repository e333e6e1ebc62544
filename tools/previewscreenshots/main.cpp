// Draws the preview window for one entry of each kind (colour, date, JSON, image,
// long text) and saves each as docs/preview-<kind>.png, in the light scheme and
// for the colour entry in the dark one too. The entries live in an in-memory
// history; their source application is a desktop entry written for the occasion.
//
//     quobble-preview-screenshots <folder>

#include "support/historyfixture.h"
#include "support/previewfixture.h"
#include "support/temporaryxdgdata.h"

#include "platform/memory/memorycompositorprobe.h"
#include "platform/memory/scriptedalertpresenter.h"
#include "preview/previewcontentview.h"
#include "preview/previewimageview.h"
#include "preview/previewview.h"
#include "preview/previewwindow.h"
#include "preview/windowvisibility.h"
#include "ui/imagecache.h"
#include "ui/visualeffectview.h"
#include "vocabulary/diagnostics.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>

#include <cstdio>

namespace {

// Fixed clock for the view and for every entry's copy time: add dates each entry a number of
// minutes before it, so ages read the same on every run.
const QDateTime now(QDate(2024, 3, 1), QTime(12, 0), QTimeZone::utc());

// Icon for the Notes desktop entry. main writes it to a temporary file and puts that path on the
// entry's Icon line.
const char editorIcon[] = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">
<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#5e9cf0"/><stop offset="1" stop-color="#2a6ad0"/></linearGradient></defs>
<rect x="4" y="4" width="56" height="56" rx="13" fill="url(#g)"/>
<rect x="16" y="14" width="32" height="38" rx="4" fill="#ffffff"/>
<rect x="21" y="22" width="22" height="3" rx="1.5" fill="#9bb7e0"/>
<rect x="21" y="29" width="22" height="3" rx="1.5" fill="#9bb7e0"/>
<rect x="21" y="36" width="15" height="3" rx="1.5" fill="#9bb7e0"/>
</svg>)svg";

// Draws a 1600×1000 picture: a gradient sky, a disc of radius 150 and a hill outline. Returns it
// encoded as PNG bytes, the form stored under the png pasteboard type.
QByteArray landscape()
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
    QPainterPath hills;
    hills.moveTo(0, 760);
    hills.cubicTo(300, 600, 600, 820, 900, 700);
    hills.cubicTo(1200, 590, 1400, 720, 1600, 650);
    hills.lineTo(1600, 1000);
    hills.lineTo(0, 1000);
    painter.setBrush(QColor(0x3A, 0x24, 0x55));
    painter.drawPath(hills);
    // Painting on the image is ended before save reads it for encoding.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Repeats the three paragraphs, each followed by a blank line, until the text reaches at least
// 26000 characters. The result ends on a whole paragraph.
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

// The window's rounded shape, as a compositor would show it, on a transparent background.
QImage rounded(const QImage &window)
{
    QImage shaped(window.size(), QImage::Format_ARGB32_Premultiplied);
    shaped.setDevicePixelRatio(window.devicePixelRatio());
    shaped.fill(Qt::transparent);
    QPainter painter(&shaped);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF size = window.deviceIndependentSize();
    painter.setClipPath(VisualEffectView::outline(QRectF(QPointF(0, 0), size)));
    painter.drawImage(QPointF(0, 0), window);
    return shaped;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    diagnostics::setSink([](const QString &) {});
    // Only argv[1] is used and extra arguments are ignored; without it the usage line is printed
    // and the exit status is 2.
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(folder.path());

    // A temporary XDG data folder holding the icon file and the Notes desktop entry that every
    // stored item names as its source.
    TemporaryXdgData xdg;
    const QString icon = TemporaryXdgData::writeFile(xdg.path(QStringLiteral("editor.svg")), editorIcon);
    const QString desktopFile = TemporaryXdgData::writeFile(
        xdg.homeApplications() + QStringLiteral("/org.example.Notes.desktop"),
        "[Desktop Entry]\nType=Application\nName=Notes\nExec=notes\nIcon=" + icon.toUtf8() + "\n");
    const QUrl source = QUrl::fromLocalFile(desktopFile);

    // The same locale feeds the detectors and the view, so what is detected as a date and how it
    // is shown agree.
    const DateDetector::LocaleSource locale = PreviewFixture::fixedLocale("en_GB", "Europe/Berlin");
    HistoryFixture::Fixture history(PreviewFixture::allDetectors(locale));
    // Builds an item with the Notes entry as source, copied minutesAgo before now, sets its paste
    // count and inserts it into the store.
    const auto add = [&](const ItemData &data, int minutesAgo, qint64 pasted) {
        auto item = std::make_shared<ClipboardItem>(data, std::nullopt, source, now.addSecs(-60 * minutesAgo));
        item->setTimesPasted(pasted);
        history.store->insert(item);
    };
    const auto text = [](const QString &value) { return ItemData{{PasteboardType::string, value.toUtf8()}}; };
    struct Shot
    {
        const char *name;
        int index; // in the list, newest first
        bool dark;
        bool scrolledToEnd;
    };
    // Inserted oldest first: 26 h, 5 h, 42 min, 7 min and 1 min ago. Newest first, that makes the
    // colour index 0, date 1, JSON 2, image 3 and long text 4, as the shots list uses.
    add(text(longText()), 60 * 26, 1);
    add({{PasteboardType::png, landscape()}}, 60 * 5, 0);
    add(text(QStringLiteral(R"({"name": "Quobble", "version": "1.4.2", "features": ["history", "search", "snipwise"], "settings": {"historySize": 200, "pasteToApp": true}})")),
        42, 3);
    add(text(QStringLiteral("2023-11-14T22:13:20Z")), 7, 2);
    add(text(QStringLiteral("#FF7A3D")), 1, 5);
    const QList<Shot> shots{{"colour", 0, false, false}, {"colour-dark", 0, true, false}, {"date", 1, false, false},
                            {"json", 2, false, false},   {"image", 3, false, false},      {"long-text", 4, false, true}};

    history.build();
    // Waits until the model has its first results, so items() holds the inserted entries before
    // any is selected.
    PreviewFixture::waitForFirstResults(*history.model);
    PreviewFixture::BoardClipboard clipboard;
    ScriptedAlertPresenter alerts;
    PreviewFixture::WindowRoles roles;
    WindowVisibility visibility;
    ImageCache imageCache(history.workspace);
    PreviewWindow window;
    VisualEffectView::prepareWindow(&window, MemoryCompositorProbe(false));
    auto *view = new PreviewView({*history.model, visibility, history.notifications, history.settings, imageCache,
                                  clipboard, alerts, roles, roles, locale,
                                  [] { return now; }});
    window.setContentView(view);
    QObject::connect(&window, &ObservableWindow::visibilityChanged, &visibility, &WindowVisibility::setVisible);
    QWidget stand;
    stand.setGeometry(40, 40, 600, 445);
    // Calls QWidget::show directly, bypassing PreviewWindow's own show. The window is then sized
    // to the content width and 445 pixels high.
    window.QWidget::show();
    window.resize(PreviewWindow::contentWidth, 445);

    int failures = 0;
    for (const Shot &shot : shots) {
        // The scheme is set for every shot, so the light shots that follow the dark colour shot
        // switch back.
        history.settings.set(SettingsKeys::selectedColorScheme,
                             std::optional<ColorScheme>(shot.dark ? ColorScheme::dark : ColorScheme::light));
        // shot.index must be below the five inserted items.
        history.model->setSelectedItem(history.model->items().at(shot.index));
        QCoreApplication::processEvents();
        // An image is decoded off the main thread.
        if (PreviewImageView *image = view->content() ? view->content()->imageView() : nullptr) {
            while (image->isLoading())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        if (shot.scrolledToEnd) {
            QScrollBar *bar = view->scrollArea()->verticalScrollBar();
            bar->setValue(bar->maximum());
        }
        // A last pass of events, so the scroll position and scheme change are applied before the
        // grab.
        QCoreApplication::processEvents();
        // window.grab renders the widget itself, not the screen, so no window manager or wallpaper
        // is involved; rounded then cuts the corners.
        const QImage image = rounded(window.grab().toImage());
        const QString path = folder.filePath(QStringLiteral("preview-%1.png").arg(QLatin1String(shot.name)));
        // A failed save is counted and the loop goes on; the exit status is 1 if any save failed.
        if (image.save(path)) {
            std::printf("%s\n", qPrintable(path));
        } else {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
