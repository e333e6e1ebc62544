#include "settings/settingscontainer.h"

#include "settings/hintlabel.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>

namespace {

constexpr int sectionPadding = 6;
constexpr int columnSpacing = 12;
constexpr int titleColumnShare = 28; // per cent of the content width
constexpr char spacingProperty[] = "settingsSpacingBefore";

} // namespace

SettingsContainer::SettingsContainer(int contentWidth, QWidget *parent)
    : QWidget(parent)
    , m_contentWidth(contentWidth)
    , m_grid(new QGridLayout(this))
{
    setFixedWidth(contentWidth);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(columnSpacing);
    m_grid->setVerticalSpacing(0);
    m_grid->setColumnStretch(1, 1);
    // The form stands near the middle of the window rather than against its left edge.
    m_grid->setColumnMinimumWidth(0, contentWidth * titleColumnShare / 100);
}

void SettingsContainer::addSection(const SettingsSection &section)
{
    const int row = m_grid->rowCount();
    // The rows sit in a widget of their own: a layout would hand a row's maximum
    // width (a slider's, say) to the whole column.
    auto *rowsWidget = new QWidget(this);
    auto *rows = new QVBoxLayout(rowsWidget);
    rows->setContentsMargins(0, sectionPadding, 0, sectionPadding);
    rows->setSpacing(0);
    for (QWidget *widget : section.rows) {
        if (rows->count() > 0) {
            const QVariant spacing = widget->property(spacingProperty);
            rows->addSpacing(spacing.isValid() ? spacing.toInt()
                                               : qobject_cast<HintLabel *>(widget) ? hintSpacing : rowSpacing);
        }
        rows->addWidget(widget);
    }
    m_grid->addWidget(rowsWidget, row, 1);

    if (!section.title.isEmpty()) {
        auto *title = new QLabel(section.title, this);
        title->setTextFormat(Qt::PlainText);
        title->setAlignment(Qt::AlignRight | Qt::AlignTop);
        // The titles keep their width; the rows wrap to what is left.
        title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        m_grid->addWidget(title, row, 0, Qt::AlignRight | Qt::AlignTop);
        m_titles.append({title, section.rows.value(0)});
    }
    if (section.bottomDivider) {
        auto *divider = new QFrame(this);
        divider->setFrameShape(QFrame::HLine);
        divider->setFrameShadow(QFrame::Sunken);
        m_grid->addWidget(divider, row + 1, 0, 1, 2);
    }
}

QString SettingsContainer::accessibleTitle(const QString &title)
{
    return title.endsWith(u':') ? title.chopped(1) : title;
}

void SettingsContainer::setSpacingBefore(QWidget *row, int spacing)
{
    row->setProperty(spacingProperty, spacing);
}

bool SettingsContainer::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Polish:
    case QEvent::StyleChange:
    case QEvent::FontChange:
        alignTitles();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void SettingsContainer::alignTitles()
{
    for (const Title &title : std::as_const(m_titles)) {
        int offset = 0;
        // A control of one line draws its text centred in its height; a text of
        // several lines (a hint, a label) starts at its top like the title.
        if (title.firstRow && !qobject_cast<QLabel *>(title.firstRow)) {
            const int rowHeight = title.firstRow->sizeHint().height();
            offset = std::max(0, (rowHeight - title.label->fontMetrics().height()) / 2);
        }
        title.label->setContentsMargins(0, sectionPadding + offset, 0, 0);
    }
}
