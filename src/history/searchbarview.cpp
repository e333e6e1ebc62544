/*
 * Builds the history window's search row: an icon, a frameless line edit and the preview button in
 * one horizontal layout. The field and the view model's search term are kept equal by two
 * connections, each of which writes only when the values differ. The icon follows the incognito
 * setting at construction and on every show, and paintEvent draws a hairline along the bottom
 * edge.
 */
#include "history/searchbarview.h"

#include "core/settings.h"
#include "history/previewtoggling.h"
#include "history/searchviewmodel.h"
#include "ui/iconbutton.h"
#include "ui/symbolview.h"
#include "vocabulary/resourcenames.h"
#include "vocabulary/strings.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>

namespace {

const QString incognitoIcon = QString(ResourceNames::IncognitoIcon);

} // namespace

SearchBarView::SearchBarView(SearchViewModel &viewModel, Settings &settings, PreviewToggling &previewToggling,
                             QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_settings(settings)
    , m_icon(new SymbolView(QString(ResourceNames::Symbol::magnifyingGlass), iconSize, QPalette::PlaceholderText))
    , m_field(new QLineEdit)
    , m_previewButton(new IconButton(QString(ResourceNames::Symbol::sidebarRight), std::nullopt))
{
    setObjectName(QStringLiteral("SearchBarView"));

    m_field->setObjectName(QStringLiteral("SearchTextField"));
    m_field->setAccessibleName(QStringLiteral("SearchTextField"));
    m_field->setAccessibleDescription(Strings::text("search_bar_text_field"));
    m_field->setPlaceholderText(Strings::text("search_bar_text_field"));
    m_field->setFrame(false);
    // The left text margin is 4 pixels smaller than the others, which brings the text closer to
    // the icon.
    m_field->setTextMargins(fieldPadding - 4, fieldPadding, fieldPadding, fieldPadding);
    QFont font = m_field->font();
    font.setPixelSize(fieldPixelSize);
    font.setWeight(QFont::Light);
    m_field->setFont(font);
    // Only the field's background: the window's palette still decides every other colour.
    QPalette transparent = m_field->palette();
    transparent.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(transparent);

    m_previewButton->setObjectName(QStringLiteral("TogglePreviewButton"));
    m_previewButton->setAccessibleName(QStringLiteral("TogglePreviewButton"));
    m_previewButton->setToolTip(Strings::text("toggle_preview_pane_button_help"));
    m_previewButton->setAccessibleDescription(Strings::text("toggle_preview_pane_button_help"));
    m_previewButton->setSymbolSize(iconSize);
    // Clicking the button takes no keyboard focus.
    m_previewButton->setFocusPolicy(Qt::NoFocus);
    // previewToggling is captured by reference, so it must outlive this view.
    connect(m_previewButton, &QAbstractButton::clicked, this, [&previewToggling] {
        previewToggling.togglePreviewWindow();
    });

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 0, 14, 0);
    layout->setSpacing(0);
    layout->addWidget(m_icon, 0, Qt::AlignVCenter);
    layout->addWidget(m_field, 1);
    layout->addWidget(m_previewButton, 0, Qt::AlignVCenter);

    // Both ways, each only on a real difference: the window manager's clear reaches
    // the field, and the field's own edit does not come back to it.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_viewModel.searchTerm() != text)
            m_viewModel.setSearchTerm(text);
    });
    connect(&m_viewModel, &SearchViewModel::searchTermChanged, this, [this](const QString &term) {
        if (m_field->text() != term)
            m_field->setText(term);
    });
    // When setText changes the text, its textChanged reaches the handler above, which finds the
    // term already equal and sends nothing back.
    m_field->setText(m_viewModel.searchTerm());
    refreshSearchIcon();
}

void SearchBarView::refreshSearchIcon()
{
    if (m_settings.get(SettingsKeys::isIncognitoMode))
        m_icon->setImage(incognitoIcon);
    else
        m_icon->setSymbol(QString(ResourceNames::Symbol::magnifyingGlass));
}

void SearchBarView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The icon is checked again on every show, since incognito mode may have changed while the row
    // was hidden.
    refreshSearchIcon();
}

void SearchBarView::paintEvent(QPaintEvent *)
{
    // A hairline under the row parts it from the list.
    QPainter painter(this);
    QColor line = palette().color(QPalette::WindowText);
    // Text colour at 10% opacity keeps the hairline faint in whatever palette is active.
    line.setAlphaF(0.1f);
    // The hairline is one pixel tall, on the widget's last pixel row, across its full width.
    painter.fillRect(QRect(0, height() - 1, width(), 1), line);
}
