/*
 * Lays out the preview head as one row. An optional app icon comes first. Next is a column of app
 * name and subtitle, which takes the spare width. Last is a right-aligned column of age and paste
 * count. Each text is an ElidedLabel made by line(). The divider is no widget: paintEvent draws it
 * along the bottom edge, in the room the layout's bottom margin leaves.
 */
#include "preview/previewheaderview.h"

#include "history/clipboarditemviewmodel.h"
#include "preview/elidedlabel.h"
#include "ui/appicon.h"
#include "ui/palettes.h"
#include "vocabulary/strings.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Makes one text row: an object name for lookup, the text itself as its accessible name, a font in
// pixels, and the placeholder colour role for secondary rows.
ElidedLabel *line(const QString &text, const QString &name, int pixelSize, bool secondary)
{
    auto *label = new ElidedLabel(text);
    label->setObjectName(name);
    label->setAccessibleName(text);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    if (secondary)
        label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QVBoxLayout *column()
{
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    return layout;
}

} // namespace

PreviewHeaderView::PreviewHeaderView(const ClipboardItemViewModel &viewModel, const QString &age,
                                     ImageCache &imageCache, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PreviewHeaderView"));
    auto *layout = new QHBoxLayout(this);
    // The bottom margin is dividerOffset + 1: 10 pixels of space, then the 1-pixel row at height()
    // − 1 where paintEvent draws the divider.
    layout->setContentsMargins(padding, padding, padding, dividerOffset + 1);
    layout->setSpacing(8);

    if (const std::optional<QUrl> &bundle = viewModel.item()->sourceAppBundleURL()) {
        // A local-file URL gives its file-system path; any other URL gives only its path part.
        const QString path = bundle->isLocalFile() ? bundle->toLocalFile() : bundle->path();
        m_icon = new AppIcon(path, viewModel.sourceAppName(), imageCache);
        m_icon->setObjectName(QStringLiteral("PreviewAppIcon"));
        layout->addWidget(m_icon, 0, Qt::AlignVCenter);
    }

    QVBoxLayout *leading = column();
    // Skipped for a missing or empty name, so the subtitle then stands alone in the left column.
    if (const std::optional<QString> name = viewModel.sourceAppName(); name && !name->isEmpty()) {
        m_name = line(*name, QStringLiteral("PreviewAppName"), 14, false);
        leading->addWidget(m_name);
    }
    m_subtitle = line(viewModel.subtitle(), QStringLiteral("PreviewSubtitle"), 11, true);
    leading->addWidget(m_subtitle);
    layout->addLayout(leading, 1);

    QVBoxLayout *trailing = column();
    m_age = line(age, QStringLiteral("PreviewAge"), 13, false);
    m_age->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    trailing->addWidget(m_age, 0, Qt::AlignRight);
    m_pasteCount = line(Strings::count("Pasted %lld times", viewModel.item()->timesPasted()),
                        QStringLiteral("PreviewPasteCount"), 11, true);
    m_pasteCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    trailing->addWidget(m_pasteCount, 0, Qt::AlignRight);
    layout->addLayout(trailing);
}

void PreviewHeaderView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor divider = Palettes::secondaryText(palette());
    // The divider is the secondary text colour at a quarter of its opacity, inset by `padding`
    // from both sides.
    divider.setAlphaF(divider.alphaF() * 0.25f);
    painter.fillRect(QRect(padding, height() - 1, width() - 2 * padding, 1), divider);
}
