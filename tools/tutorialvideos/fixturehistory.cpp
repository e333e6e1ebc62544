/*
 * Builds the fixture data the recordings rely on: five made-up applications with their desktop
 * entries and painted icons, and the clipboard entries stored in the history. Each Entry pairs the
 * window class of the application it is copied in with one or more MIME targets and their bytes;
 * text() makes the plain-text ones, landscape() supplies the bytes of the single image entry, and
 * one entry offers HTML together with plain text. installApps writes, for each application, an
 * icon file and a desktop entry that names its window class in StartupWMClass, tying that class to
 * a name and an icon.
 */
#include "fixturehistory.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

using FixtureHistory::Entry;

// Built from notesClass, the same constant the editor uses as its application name, so entries
// copied in Notes carry the class of the editor's window.
const QString notes = QString::fromLatin1(FixtureHistory::notesClass);
const QString mail = QStringLiteral("FixtureMail");
const QString terminal = QStringLiteral("FixtureTerminal");
const QString browser = QStringLiteral("FixtureBrowser");
const QString photos = QStringLiteral("FixturePhotos");

Entry text(const QString &wmClass, const QString &plain)
{
    // A single text/plain target holding the text as UTF-8.
    return {wmClass, {{QStringLiteral("text/plain"), plain.toUtf8()}}};
}

// A rounded square in the application's colour with its glyph, as a 64 px PNG.
QImage icon(const FixtureHistory::App &app)
{
    // Premultiplied ARGB filled with transparency, so the corners outside the rounded square stay
    // transparent.
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, 64);
    const QColor colour = QColor::fromRgb(app.colour);
    // The gradient runs top to bottom, from the colour lightened to 125% down to the colour
    // itself.
    fill.setColorAt(0, colour.lighter(125));
    fill.setColorAt(1, colour);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(4, 4, 56, 56), 13, 13);
    QFont font = painter.font();
    // Two-character glyphs such as ">_" get 24 px and single characters 34 px, so each fits the 56
    // px square.
    font.setPixelSize(app.glyph.size() > 1 ? 24 : 34);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(4, 4, 56, 56), Qt::AlignCenter, app.glyph);
    return image;
}

// A small landscape: sky, sun and two hills.
QByteArray landscape()
{
    QImage image(480, 320, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 320);
    sky.setColorAt(0, QColor(0x4a, 0x90, 0xd9));
    sky.setColorAt(1, QColor(0xf6, 0xd3, 0x65));
    // The sky gradient covers the whole image, as Format_RGB32 starts with undefined pixels.
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xff, 0xf1, 0xb8));
    painter.drawEllipse(QPointF(340, 120), 44, 44);
    // Each hill is closed along the bottom edge; the far one is drawn first so the near one covers
    // its lower part.
    QPainterPath far;
    far.moveTo(0, 240);
    far.cubicTo(120, 170, 240, 200, 480, 190);
    far.lineTo(480, 320);
    far.lineTo(0, 320);
    painter.setBrush(QColor(0x5b, 0x8c, 0x5a));
    painter.drawPath(far);
    QPainterPath near;
    near.moveTo(0, 280);
    near.cubicTo(160, 230, 300, 300, 480, 260);
    near.lineTo(480, 320);
    near.lineTo(0, 320);
    painter.setBrush(QColor(0x2f, 0x5d, 0x3a));
    painter.drawPath(near);
    // Painting is ended before the image is encoded, so every stroke is in the saved PNG.
    painter.end();
    QByteArray png;
    // The buffer writes straight into `png`, so the encoded bytes are what is returned.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

namespace FixtureHistory {

QList<App> apps()
{
    // `id` names the icon and desktop files, `wmClass` goes to StartupWMClass, and colour and
    // glyph are drawn by icon().
    return {{QStringLiteral("org.example.Notes"), QStringLiteral("Notes"), notes, 0xe5a50a, QStringLiteral("N")},
            {QStringLiteral("org.example.Mail"), QStringLiteral("Mail"), mail, 0x1c71d8, QStringLiteral("@")},
            {QStringLiteral("org.example.Terminal"), QStringLiteral("Terminal"), terminal, 0x3d3846, QStringLiteral(">_")},
            {QStringLiteral("org.example.Browser"), QStringLiteral("Web Browser"), browser, 0x2ec27e, QStringLiteral("W")},
            {QStringLiteral("org.example.Photos"), QStringLiteral("Photos"), photos, 0xc061cb, QStringLiteral("P")}};
}

bool installApps(const QString &dataHome)
{
    const QDir applications(dataHome + QStringLiteral("/applications"));
    const QDir icons(dataHome + QStringLiteral("/fixture-icons"));
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(applications.path()) || !QDir().mkpath(icons.path()))
        return false;
    for (const App &app : apps()) {
        const QString iconPath = icons.filePath(app.id + QStringLiteral(".png"));
        // Any failed write returns false at once; files written for earlier applications stay in
        // place.
        if (!icon(app).save(iconPath))
            return false;
        QFile entry(applications.filePath(app.id + QStringLiteral(".desktop")));
        if (!entry.open(QIODevice::WriteOnly | QIODevice::Text))
            return false;
        // The icon is given as the absolute path just written, so no icon theme lookup is needed.
        entry.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=true\nIcon=%2\n"
                                   "StartupWMClass=%3\n")
                        .arg(app.name, iconPath, app.wmClass)
                        .toUtf8());
    }
    return true;
}

QList<Entry> entries()
{
    const QString report = QStringLiteral("Quarterly report, draft 3, due Friday");
    // The meta charset tag declares UTF-8 for the HTML; the same entry carries `report` as plain
    // text, so it offers both formats.
    const QByteArray reportHtml = QByteArrayLiteral(
        "<meta charset=\"utf-8\"><b>Quarterly report</b>, <i>draft 3</i>, due "
        "<span style=\"color:#c01c28\"><b>Friday</b></span>");
    const QString json = QStringLiteral(
        "{\n  \"name\": \"Quobble\",\n  \"version\": \"1.0\",\n  \"tags\": [\"clipboard\", \"history\"],\n"
        "  \"pinned\": false\n}");
    // Oldest first, so the last entry is row 0 of the history: "Meet at the north entrance" is row
    // 0, the thanks text row 1 (thanksRow), the rich report row 2 (reportRow) and the colour row 3
    // (colourRow); reordering this list moves those rows.
    return {
        text(mail, QStringLiteral("42 Harbour Street, Port Ellen")),
        text(terminal, QStringLiteral("git log --oneline -5")),
        text(notes, QStringLiteral("Meeting notes: agree on the release date")),
        text(browser, QStringLiteral("https://example.org/docs/getting-started")),
        {photos, {{QStringLiteral("image/png"), landscape()}}},
        text(terminal, json),
        text(notes, QStringLiteral("#3584E4")),
        {mail, {{QStringLiteral("text/html"), reportHtml}, {QStringLiteral("text/plain"), report.toUtf8()}}},
        text(mail, QStringLiteral("Thanks for the quick reply! See you on Friday.")),
        text(mail, QStringLiteral("Meet at the north entrance at 10:30")),
    };
}

} // namespace FixtureHistory
