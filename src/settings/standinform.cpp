/*
 * Builds a two-column grid form: each addSection call puts a right-aligned title label in column 0
 * and a vertical stack of rows in column 1 at the next grid row, optionally followed by a divider
 * spanning both columns. m_row counts the grid rows used, so sections appear in call order. The
 * static helpers make pieces for those rows: a smaller wrapping hint, a check box bound both ways
 * to a Boolean setting, and a bundled SVG symbol tinted to the palette.
 */
#include "settings/standinform.h"

#include "vocabulary/resourcenames.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace {

constexpr int titleGap = 12; // between the title column and the rows
// Vertical gap between grid rows, so between sections and around dividers.
constexpr int sectionSpacing = 16;
// Gap between the rows inside one section.
constexpr int rowSpacing = 6;

} // namespace

StandInForm::StandInForm(int contentWidth, QWidget *parent)
    : QWidget(parent)
    , m_grid(new QGridLayout(this))
{
    setFixedWidth(contentWidth);
    m_grid->setContentsMargins(20, 20, 20, 20);
    m_grid->setHorizontalSpacing(0);
    m_grid->setVerticalSpacing(sectionSpacing);
    // The rows column takes all spare width; the title column is as wide as its widest title.
    m_grid->setColumnStretch(1, 1);
    // A far row takes the spare height, keeping the sections at the top while fewer than 1000 grid
    // rows are used.
    m_grid->setRowStretch(1000, 1);
}

void StandInForm::addSection(const QString &title, const QList<QWidget *> &rows, bool bottomDivider)
{
    auto *rowsLayout = new QVBoxLayout;
    rowsLayout->setSpacing(rowSpacing);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    // Buttons keep their own width; texts and lists take the row's.
    for (QWidget *row : rows)
        rowsLayout->addWidget(row, 0, qobject_cast<QAbstractButton *>(row) ? Qt::AlignLeft : Qt::Alignment());

    // Centred on the first row's height, the title shares that row's text line.
    // The gap after a title belongs to the title, so a pane without titles has none.
    auto *titleLabel = new QLabel(title);
    titleLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (!title.isEmpty())
        titleLabel->setContentsMargins(0, 0, titleGap, 0);
    // With the first row's height and vertical centring, the title sits on that row's line; with
    // no rows it keeps its natural height.
    if (!rows.isEmpty())
        titleLabel->setFixedHeight(rows.first()->sizeHint().height());
    // Top alignment keeps the title at the first row however tall the section grows.
    m_grid->addWidget(titleLabel, m_row, 0, Qt::AlignRight | Qt::AlignTop);
    m_grid->addLayout(rowsLayout, m_row, 1);
    ++m_row;

    if (bottomDivider) {
        auto *divider = new QFrame;
        divider->setFrameShape(QFrame::HLine);
        divider->setFrameShadow(QFrame::Plain);
        divider->setForegroundRole(QPalette::Mid);
        // The divider takes a grid row of its own, so it gets sectionSpacing above and below.
        m_grid->addWidget(divider, m_row++, 0, 1, 2);
    }
}

QLabel *StandInForm::hint(const QString &text, int maxWidth)
{
    auto *label = new QLabel(text);
    // Plain text shows any markup in the hint literally.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    QFont font = label->font();
    // Scaled by 11/13; e.g. a 13-point font becomes 11 points.
    font.setPointSizeF(font.pointSizeF() * 11.0 / 13.0);
    label->setFont(font);
    label->setContentsMargins(0, 0, 8, 0);
    if (maxWidth > 0)
        label->setMaximumWidth(maxWidth);
    return label;
}

QCheckBox *StandInForm::settingCheckBox(Settings &settings, const SettingKey<bool> &key, const QString &label)
{
    auto *box = new QCheckBox(label);
    box->setChecked(settings.get(key));
    // The comparison ends the round trip: a setChecked from the handler below emits toggled with a
    // value the setting already has.
    QObject::connect(box, &QCheckBox::toggled, &settings, [&settings, key](bool on) {
        if (settings.get(key) != on)
            settings.set(key, on);
    });
    // With the box as receiver the connection goes away with the box; only a change of this key
    // refreshes it.
    QObject::connect(&settings, &Settings::changed, box, [box, &settings, key](const QString &changed) {
        if (changed == key.key())
            box->setChecked(settings.get(key));
    });
    return box;
}

QIcon StandInForm::symbol(QLatin1StringView name, const QPalette &palette, int size)
{
    const QString path = ResourceNames::symbolPath(name);
    // A missing or unreadable symbol gives a null icon.
    if (!QFile::exists(path))
        return {};
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    QIcon icon;
    const auto draw = [&](QIcon::Mode mode, QPalette::ColorGroup group) {
        for (const int scale : {1, 2}) {
            // Drawn at one and two device pixels per pixel; e.g. size 16 gives 16 and 32 pixel
            // maps, both 16 logical pixels after setDevicePixelRatio.
            QPixmap pixmap(size * scale, size * scale);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            renderer.render(&painter);
            // SourceIn keeps the symbol's alpha and replaces its colour with the fill.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(pixmap.rect(), palette.color(group, QPalette::ButtonText));
            painter.end();
            pixmap.setDevicePixelRatio(scale);
            icon.addPixmap(pixmap, mode);
        }
    };
    draw(QIcon::Normal, QPalette::Active);
    // The Disabled mode takes the disabled group's button text colour.
    draw(QIcon::Disabled, QPalette::Disabled);
    return icon;
}
