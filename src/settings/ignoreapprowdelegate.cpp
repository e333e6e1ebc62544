/*
 * Draws each row of the ignored-applications list by hand: the style paints only the background,
 * alternation and selection, then the delegate places the cached application icon and two text
 * lines beside it. The name comes from the display role and the path from pathRole, and the icon
 * is looked up by the local file of urlRole. sizeHint and paint share pathFont, so the height a
 * row asks for matches the two lines paint draws.
 */
#include "settings/ignoreapprowdelegate.h"

#include "settings/ignoreappsviewmodel.h"
#include "ui/appicon.h"
#include "ui/imagecache.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace {

constexpr int padding = 8;
constexpr int iconGap = 6;

} // namespace

IgnoreAppRowDelegate::IgnoreAppRowDelegate(ImageCache &icons, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_icons(icons)
{
}

// The path font is the row font scaled by 10/13, so a 13-point body gives a 10-point path; family
// and style stay those of the row.
QFont IgnoreAppRowDelegate::pathFont(const QFont &base)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * 10.0 / 13.0);
    return font;
}

QSize IgnoreAppRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The height is one name line plus one path line plus padding, and never below
    // minimumRowHeight: lines of 16 and 13 pixels give 37, raised to 40. A width of 0 leaves the
    // width to the view.
    const int text = QFontMetrics(option.font).height() + QFontMetrics(pathFont(option.font)).height();
    return {0, std::max(minimumRowHeight, text + padding)};
}

void IgnoreAppRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Background, alternation and selection as the style draws them, without text or icon.
    QStyleOptionViewItem background = option;
    // Text, icon and decoration are cleared so the style draws none of them under the ones drawn
    // by hand below.
    initStyleOption(&background, index);
    background.text.clear();
    background.icon = QIcon();
    background.features &= ~QStyleOptionViewItem::HasDecoration;
    const QWidget *widget = option.widget;
    // Without a widget the application style stands in, so rows still paint.
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    const QRect row = option.rect.adjusted(padding, 0, -padding, 0);
    // The icon sits at the padded left edge, centred vertically in the row.
    const QRect iconRect(row.left(), row.top() + (row.height() - iconSize) / 2, iconSize, iconSize);
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    // A disabled view takes the Disabled colour group, so its rows dim with it.
    const QPalette::ColorGroup group = option.state.testFlag(QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    AppIcon::paint(*painter, iconRect, m_icons.icon(index.data(IgnoreAppsViewModel::urlRole).toUrl().toLocalFile()));

    const QFont small = pathFont(option.font);
    const QFontMetrics nameMetrics(option.font);
    const QFontMetrics pathMetrics(small);
    const int textLeft = iconRect.right() + 1 + iconGap;
    // Clamped at 0 so a row narrower than the icon elides to nothing instead of getting a negative
    // width.
    const int textWidth = std::max(0, row.right() - textLeft);
    // The two lines are centred together as one block in the row, not one by one.
    const int top = row.top() + (row.height() - nameMetrics.height() - pathMetrics.height()) / 2;

    const QColor primary = option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    QColor secondary = primary;
    // The secondary colour is the primary one at a fixed 0.6 alpha, so it follows selection and
    // enabled state.
    secondary.setAlphaF(0.6f);

    // Font and pen are saved so the changes below do not reach later painting with the same
    // painter.
    painter->save();
    painter->setFont(option.font);
    painter->setPen(primary);
    // The name is elided at its end, while the path below is elided in the middle so both its
    // start and its file name stay visible.
    painter->drawText(QRect(textLeft, top, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textWidth));
    painter->setFont(small);
    painter->setPen(secondary);
    painter->drawText(QRect(textLeft, top + nameMetrics.height(), textWidth, pathMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      pathMetrics.elidedText(index.data(IgnoreAppsViewModel::pathRole).toString(), Qt::ElideMiddle, textWidth));
    painter->restore();
}
