/*
 * A check box whose layout geometryFor computes for a given width: the indicator at the left, the
 * text after the indicator width and label spacing, wrapped in the width that remains.
 * heightForWidth, paintEvent and hitButton all use geometryFor, so the reported height, the drawn
 * text and the clickable area agree. Right-to-left layouts are mirrored with visualRect at paint
 * and hit time.
 */
#include "settings/wrappingcheckbox.h"

#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>
#include <climits>

namespace {

// The same flags measure and draw the text, so the measured height matches what is painted.
constexpr int textFlags = Qt::AlignLeading | Qt::AlignTop | Qt::TextWordWrap;
// Narrower than this a text would wrap after every word.
constexpr int minimumTextWidth = 120;

} // namespace

WrappingCheckBox::WrappingCheckBox(const QString &text, QWidget *parent)
    : QCheckBox(text, parent)
{
    // The height is fixed for a given width and comes from heightForWidth, which the
    // height-for-width flag makes layouts ask for.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed, QSizePolicy::CheckBox);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int WrappingCheckBox::textOffset() const
{
    return style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this)
           + style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, this);
}

WrappingCheckBox::Geometry WrappingCheckBox::geometryFor(int width) const
{
    const int indicatorWidth = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
    const int indicatorHeight = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
    const int lineHeight = fontMetrics().height();
    // The first line and the box share one row, as tall as a plain check box and
    // centred on each other; further lines add their height below.
    const int rowHeight = std::max(indicatorHeight, lineHeight);
    const int plainHeight = QCheckBox::sizeHint().height();
    // Centres the row within a plain check box's height; e.g. plain height 22 and a row of 18 give
    // a top of 2.
    const int top = std::max(0, plainHeight - rowHeight) / 2;
    // At least one pixel, so a very narrow width still yields a measurable rectangle.
    const int textWidth = std::max(1, width - textOffset());
    const QRect textBounds = text().isEmpty()
                                 ? QRect(0, 0, 0, lineHeight)
                                 : fontMetrics().boundingRect(QRect(0, 0, textWidth, INT_MAX), textFlags, text());
    Geometry geometry;
    geometry.indicator = QRect(0, top + (rowHeight - indicatorHeight) / 2, indicatorWidth, indicatorHeight);
    geometry.text = QRect(textOffset(), top + (rowHeight - lineHeight) / 2, textBounds.width(), textBounds.height());
    // Lines beyond the first add their height; e.g. a line of 16 and three lines measuring 48 add
    // 32 to the plain height.
    geometry.height = std::max(plainHeight, rowHeight) + std::max(0, textBounds.height() - lineHeight);
    return geometry;
}

QSize WrappingCheckBox::sizeHint() const
{
    // On one line when there is room for it; the layout narrows it and asks heightForWidth.
    const int oneLine = textOffset() + fontMetrics().horizontalAdvance(text()) + 1;
    return QSize(oneLine, heightForWidth(oneLine));
}

QSize WrappingCheckBox::minimumSizeHint() const
{
    // Short texts need no more than their own width; longer ones may narrow to 120 pixels of text.
    const int width = textOffset() + std::min(minimumTextWidth, fontMetrics().horizontalAdvance(text()) + 1);
    return QSize(width, heightForWidth(width));
}

int WrappingCheckBox::heightForWidth(int width) const
{
    return geometryFor(width).height;
}

void WrappingCheckBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const Geometry geometry = geometryFor(width());

    QStyleOptionButton indicator = option;
    indicator.rect = QStyle::visualRect(layoutDirection(), rect(), geometry.indicator);
    painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, indicator);

    const QRect textRect = QStyle::visualRect(layoutDirection(), rect(), geometry.text);
    painter.drawItemText(textRect, textFlags, option.palette, isEnabled(), text(), QPalette::WindowText);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // The focus frame surrounds the text, 2 pixels wider and 1 pixel taller on each side.
        focus.rect = textRect.adjusted(-2, -1, 2, 1);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

bool WrappingCheckBox::hitButton(const QPoint &pos) const
{
    const Geometry geometry = geometryFor(width());
    // Only the indicator and text rectangles toggle the box, not empty space beside the text.
    return QStyle::visualRect(layoutDirection(), rect(), geometry.indicator.united(geometry.text)).contains(pos);
}
