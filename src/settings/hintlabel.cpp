#include "settings/hintlabel.h"

#include "platform/workspace.h"

#include <QEvent>
#include <QGuiApplication>
#include <QUrl>

#include <algorithm>

HintLabel::HintLabel(const QString &text, Format format, QWidget *parent)
    : QLabel(parent)
{
    // The default format guesses: "<b>x</b> &lt;" would show as rich text.
    setTextFormat(format == Format::markdown ? Qt::MarkdownText : Qt::PlainText);
    setText(text);
    setWordWrap(true);
    setAlignment(Qt::AlignLeading | Qt::AlignTop);
    // The secondary text colour is derived from the text colour by the palette,
    // so it follows every palette change.
    setForegroundRole(QPalette::PlaceholderText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    if (format == Format::markdown) {
        setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        setOpenExternalLinks(false);
    }
    applyFont();
}

HintLabel::HintLabel(const QString &markdown, Workspace &workspace, QWidget *parent)
    : HintLabel(markdown, Format::markdown, parent)
{
    connect(this, &QLabel::linkActivated, this, [&workspace](const QString &link) { workspace.openUrl(QUrl(link)); });
}

qreal HintLabel::pointSizeFor(qreal bodyPointSize)
{
    // Two sizes below the body, as secondary texts are, but never too small to read.
    return std::max(bodyPointSize * 11.0 / 13.0, std::min(bodyPointSize, 8.0));
}

void HintLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::ApplicationFontChange)
        applyFont();
}

void HintLabel::applyFont()
{
    // Only the size is set here; family and the rest still come from the window.
    const qreal body = QGuiApplication::font().pointSizeF();
    if (body <= 0)
        return;
    QFont small;
    small.setPointSizeF(pointSizeFor(body));
    setFont(small);
}
