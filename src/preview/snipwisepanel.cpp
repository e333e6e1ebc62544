/*
 * Builds the frame shared by the recognised-content panels: a three-column grid of label, optional
 * value and copy button. Rows are appended in call order and kept in m_rows, so the accessors
 * reach them by index. Value rows copy their fixed text, while action rows hand their button back
 * to the subclass to connect. A copy writes one pasteboard item holding the program's marker and
 * the UTF-8 text.
 */
#include "preview/snipwisepanel.h"

#include "core/clipboardmanaging.h"
#include "platform/pasteboard.h"
#include "preview/copybutton.h"
#include "vocabulary/pasteboardtype.h"
#include "vocabulary/strings.h"

#include <QGridLayout>
#include <QLabel>

namespace {

// Makes a parentless label at the given pixel size; the grid reparents it when addRow adds it, and
// the plain-text format keeps markup in clipboard text from being rendered.
QLabel *plainLabel(const QString &text, int pixelSize)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    return label;
}

} // namespace

SnipwisePanel::SnipwisePanel(ClipboardManaging &clipboard, QWidget *parent)
    : RectangleWithSymbol(QStringLiteral("wand.and.stars"), parent), m_clipboard(clipboard), m_grid(new QGridLayout(this))
{
    setToolTip(Strings::text("preview_snipwise_tooltip"));
    const int inset = int(lineWidth);
    // The top margin makes room for the symbol's overhang, while the other three sides add the
    // frame's line width, truncated to whole pixels, to the padding.
    m_grid->setContentsMargins(padding + inset, symbolOverhang + padding, padding + inset, padding + inset);
    m_grid->setHorizontalSpacing(labelSpacing);
    m_grid->setVerticalSpacing(rowSpacing);
    // Only the value column stretches, so labels and buttons keep their natural widths.
    m_grid->setColumnStretch(1, 1);
}

void SnipwisePanel::copyValue(ClipboardManaging &clipboard, const QString &text)
{
    // One write is one change: no clearing first, which would publish an empty
    // clipboard of its own.
    clipboard.pasteboard().writeItem(
        {{PasteboardType::ownMarker, QByteArray("")}, {PasteboardType::string, text.toUtf8()}});
}

void SnipwisePanel::addValueRow(const char *labelKey, const QString &value)
{
    QLabel *label = plainLabel(Strings::text(labelKey), labelPixelSize);
    // The placeholder role is the palettes' secondary text, and follows a change of scheme.
    label->setForegroundRole(QPalette::PlaceholderText);
    QLabel *valueLabel = plainLabel(value, valuePixelSize);
    // The smaller label sits on the value's first baseline.
    label->setContentsMargins(0, valueLabel->fontMetrics().ascent() - label->fontMetrics().ascent(), 0, 0);
    valueLabel->setWordWrap(true);
    CopyButton *button = addRow(labelKey, label, valueLabel);
    connect(button, &CopyButton::clicked, this, [this, value] { copyValue(m_clipboard, value); });
}

CopyButton *SnipwisePanel::addActionRow(const char *labelKey)
{
    return addRow(labelKey, plainLabel(Strings::text(labelKey), valuePixelSize), nullptr);
}

CopyButton *SnipwisePanel::addRow(const char *labelKey, QLabel *label, QLabel *value)
{
    // The row index is the count before appending, so the grid row and the m_rows index stay
    // equal.
    const int row = int(m_rows.size());
    auto *button = new CopyButton;
    button->setObjectName(QStringLiteral("copy_") + QString::fromLatin1(labelKey));
    button->setAccessibleName(Strings::text("preview_copy_button") + QStringLiteral(": ") + label->text());
    m_grid->addWidget(label, row, 0, Qt::AlignTop | Qt::AlignLeft);
    if (value)
        m_grid->addWidget(value, row, 1, Qt::AlignTop);
    m_grid->addWidget(button, row, 2, Qt::AlignTop | Qt::AlignRight);
    m_rows.append({label, value, button});
    return button;
}
