#include "onboarding/pagelabels.h"

#include <QHBoxLayout>
#include <QLabel>

namespace PageLabels {
namespace {

QLabel *wrapping(const QString &text, Qt::TextFormat format, Qt::Alignment alignment)
{
    auto *label = new QLabel(text);
    label->setTextFormat(format);
    label->setWordWrap(true);
    label->setAlignment(alignment | Qt::AlignTop);
    return label;
}

} // namespace

QLabel *verbatim(const QString &text, Qt::Alignment alignment)
{
    return wrapping(text, Qt::PlainText, alignment);
}

QLabel *formatted(const QString &text, Qt::Alignment alignment)
{
    return wrapping(text, Qt::MarkdownText, alignment);
}

QLabel *title(const QString &text, int pixelSize)
{
    QLabel *label = verbatim(text);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(true);
    label->setFont(font);
    return label;
}

QWidget *column(QLabel *label, int width)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    label->setMaximumWidth(width);
    // The label takes all it may; the two stretches share the rest.
    layout->addStretch(1);
    layout->addWidget(label, 1000);
    layout->addStretch(1);
    return row;
}

} // namespace PageLabels
