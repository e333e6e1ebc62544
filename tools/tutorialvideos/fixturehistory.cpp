#include "fixturehistory.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

FixtureHistory::Targets text(const QString &plain)
{
    return {{QStringLiteral("text/plain"), plain.toUtf8()}};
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
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xff, 0xf1, 0xb8));
    painter.drawEllipse(QPointF(340, 120), 44, 44);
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
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

namespace FixtureHistory {

QList<Targets> entries()
{
    const QString report = QStringLiteral("Quarterly report, draft 3, due Friday");
    const QByteArray reportHtml = QByteArrayLiteral(
        "<meta charset=\"utf-8\"><b>Quarterly report</b>, <i>draft 3</i>, due "
        "<span style=\"color:#c01c28\"><b>Friday</b></span>");
    const QString json = QStringLiteral(
        "{\n  \"name\": \"Quobble\",\n  \"version\": \"1.0\",\n  \"tags\": [\"clipboard\", \"history\"],\n"
        "  \"pinned\": false\n}");
    return {
        text(QStringLiteral("42 Harbour Street, Port Ellen")),
        text(QStringLiteral("git log --oneline -5")),
        text(QStringLiteral("Meeting notes: agree on the release date")),
        text(QStringLiteral("https://example.org/docs/getting-started")),
        {{QStringLiteral("image/png"), landscape()}},
        text(json),
        text(QStringLiteral("#3584E4")),
        {{QStringLiteral("text/html"), reportHtml}, {QStringLiteral("text/plain"), report.toUtf8()}},
        text(QStringLiteral("Thanks for the quick reply! See you on Friday.")),
        text(QStringLiteral("Meet at the north entrance at 10:30")),
    };
}

} // namespace FixtureHistory
