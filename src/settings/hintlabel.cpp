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
    setForegroundRole(QPalette::PlaceholderText);
    followTextColour();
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
    else if (event->type() == QEvent::PaletteChange)
        followTextColour();
}

void HintLabel::followTextColour()
{
    // The secondary colour is the text colour at half strength, whatever the palette
    // says of its placeholder colour: a palette whose text was set alone keeps the
    // placeholder colour of another scheme.
    QPalette own;
    bool changed = false;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        QColor colour = palette().color(group, QPalette::WindowText);
        colour.setAlphaF(colour.alphaF() * 0.5f);
        own.setColor(group, QPalette::PlaceholderText, colour);
        changed = changed || palette().color(group, QPalette::PlaceholderText) != colour;
    }
    if (changed)
        setPalette(own);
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
