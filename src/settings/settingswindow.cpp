/*
 * Builds a window of checkable toolbar actions, one per pane in an exclusive group, over a
 * vertical layout holding every pane's content with only the selected one shown. selectPane
 * records the index and checks the action, but content is swapped only in showSelectedPane, which
 * runs at once for a visible window and otherwise from placeWindow when prepareToShow readies a
 * hidden one. The fixed-size layout makes the window take the shown pane's size. The frame is
 * written to the backend on each hide and read back in placeWindow, and symbols are repainted on
 * palette changes.
 */
#include "settings/settingswindow.h"

#include "platform/settingsbackend.h"
#include "ui/symbols.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeySequence>
#include <QScreen>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int pageMargin = 20;

QWidget *spacer()
{
    auto *widget = new QWidget;
    widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return widget;
}

} // namespace

SettingsWindow::SettingsWindow(const QList<SettingsPane> &panes, SettingsBackend *frameStore, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_frameStore(frameStore)
    , m_toolBar(new QToolBar(this))
    , m_actions(new QActionGroup(this))
    , m_pages(new QVBoxLayout)
{
    setObjectName(QStringLiteral("SettingsWindow"));
    auto *layout = new QVBoxLayout(this);
    // The window takes the size of the pane shown; hidden panes take no room.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_toolBar->setObjectName(QStringLiteral("SettingsToolbar"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setIconSize(QSize(symbolSize, symbolSize));
    m_toolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    // With a single pane the toolbar, and the line under it, is hidden, leaving only the content.
    m_toolBar->setVisible(panes.size() > 1);
    // Flat items; the selected one on a soft tile that reads on light and dark windows alike.
    m_toolBar->setStyleSheet(QStringLiteral(
        "QToolBar { border: none; spacing: 2px; padding: 4px 8px; }"
        "QToolButton { border: none; border-radius: 6px; padding: 4px 8px; }"
        "QToolButton:hover:!checked { background-color: rgba(127, 127, 127, 0.12); }"
        "QToolButton:checked { background-color: rgba(127, 127, 127, 0.24); }"));
    layout->addWidget(m_toolBar);
    auto *toolBarLine = new QFrame(this);
    toolBarLine->setFrameShape(QFrame::HLine);
    toolBarLine->setFrameShadow(QFrame::Plain);
    toolBarLine->setForegroundRole(QPalette::Mid);
    // isVisibleTo rather than isVisible: the window is not shown yet, so isVisible would be false
    // even for a toolbar that will appear.
    toolBarLine->setVisible(m_toolBar->isVisibleTo(this));
    layout->addWidget(toolBarLine);

    m_pages->setContentsMargins(pageMargin, pageMargin - 4, pageMargin, pageMargin);
    layout->addLayout(m_pages);

    m_actions->setExclusive(true);
    // Spacers on both sides of the actions centre the items in the toolbar.
    m_toolBar->addWidget(spacer());
    for (const SettingsPane &pane : panes) {
        QAction *action = m_toolBar->addAction(pane.title);
        action->setObjectName(pane.identifier);
        action->setCheckable(true);
        m_actions->addAction(action);
        // The pane identifier names both the action and its tool button, and the button carries
        // the symbol description as its accessible name.
        if (QWidget *button = m_toolBar->widgetForAction(action)) {
            button->setObjectName(pane.identifier);
            button->setAccessibleName(pane.symbolDescription);
        }
        connect(action, &QAction::triggered, this, [this, id = pane.identifier] { selectPane(id); });

        // The window takes over each content view; all start hidden and showSelectedPane shows the
        // chosen one.
        pane.content->setParent(this);
        pane.content->hide();
        m_pages->addWidget(pane.content, 0, Qt::AlignLeading | Qt::AlignTop);
        m_panes.append({pane, action});
    }
    m_toolBar->addWidget(spacer());
    paintSymbols();

    // Ctrl+W closes (hides) the window, as in every other settings window.
    auto *close = new QShortcut(QKeySequence::Close, this);
    connect(close, &QShortcut::activated, this, &QWidget::close);

    // Selects the first pane; with the window still hidden this only checks its action and sets
    // the title.
    if (!m_panes.isEmpty())
        selectPane(m_panes.first().pane.identifier);
}

SettingsWindow::~SettingsWindow() = default;

int SettingsWindow::indexOf(const QString &identifier) const
{
    for (qsizetype i = 0; i < m_panes.size(); ++i) {
        if (m_panes.at(i).pane.identifier == identifier)
            return int(i);
    }
    return -1;
}

void SettingsWindow::selectPane(const QString &identifier)
{
    // An unknown identifier gives -1, raised to 0, so the first pane is selected; with no panes, 0
    // fails the size check and nothing changes.
    const int index = std::max(indexOf(identifier), 0);
    if (index >= m_panes.size())
        return;
    m_selected = index;
    const Page &page = m_panes.at(index);
    page.action->setChecked(true);
    setWindowTitle(page.pane.title);
    // A hidden window shows its pane when it is placed for showing: laying out
    // panes nobody sees would only slow down the start.
    if (isVisible())
        showSelectedPane();
}

// Hides every other pane before showing the selected one, so the fixed-size layout measures just
// that pane.
void SettingsWindow::showSelectedPane()
{
    for (qsizetype i = 0; i < m_panes.size(); ++i) {
        if (i != m_selected)
            m_panes.at(i).pane.content->hide();
    }
    if (m_selected >= 0)
        m_panes.at(m_selected).pane.content->show();
    // The size follows at once, not on a later turn of the event loop.
    layout()->activate();
}

QString SettingsWindow::selectedPane() const
{
    // Empty only when there are no panes, since the constructor otherwise selects the first.
    return m_selected >= 0 ? m_panes.at(m_selected).pane.identifier : QString();
}

QStringList SettingsWindow::paneIdentifiers() const
{
    QStringList identifiers;
    for (const Page &page : m_panes)
        identifiers << page.pane.identifier;
    return identifiers;
}

QWidget *SettingsWindow::paneContent(const QString &identifier) const
{
    const int index = indexOf(identifier);
    return index >= 0 ? m_panes.at(index).pane.content : nullptr;
}

// Placing runs only for a hidden window, so reopening a visible one neither moves it nor re-reads
// the saved frame.
void SettingsWindow::prepareToShow(const std::optional<QString> &paneIdentifier)
{
    if (paneIdentifier)
        selectPane(*paneIdentifier);
    if (!isVisible())
        placeWindow();
}

void SettingsWindow::showPane(const std::optional<QString> &paneIdentifier)
{
    prepareToShow(paneIdentifier);
    show();
    raise();
    activateWindow();
}

void SettingsWindow::placeWindow()
{
    // Shows the pane first so the frame has its final size before it is restored or centred.
    showSelectedPane();
    const std::optional<QVariant> saved = m_frameStore ? m_frameStore->value(frameKey) : std::nullopt;
    // A frame left on a screen that is gone comes back onto one. Only the place is
    // taken: the size is the pane's, whatever pane the frame was saved on.
    if (saved && restoreGeometry(saved->toByteArray())) {
        layout()->activate();
        return;
    }
    // Falls back to the primary screen; with no screen at all the window stays where Qt puts it.
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Centres the whole frame, title bar included, in the part of the screen not taken by panels.
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

// Saves the frame on every hide, a close included, since closing only hides this window.
void SettingsWindow::hideEvent(QHideEvent *event)
{
    if (m_frameStore)
        m_frameStore->setValue(frameKey, saveGeometry());
    QWidget::hideEvent(event);
}

void SettingsWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Runs after the base handler and redraws the tinted symbols in the new palette's colours.
    if (event->type() == QEvent::PaletteChange)
        paintSymbols();
}

void SettingsWindow::paintSymbols()
{
    const QPalette palette = m_toolBar->palette();
    const QSize size(symbolSize, symbolSize);
    for (const Page &page : std::as_const(m_panes)) {
        const QString name = page.pane.symbolName;
        // The selected pane's symbol in the accent colour, the others in the text colour.
        QIcon icon;
        // Each symbol is tinted at 1x and 2x; a null pixmap stops the loop, and if none was added
        // the icon stays null so the theme icon named fallbackIconName is used.
        for (const qreal scale : {1.0, 2.0}) {
            const QPixmap off = Symbols::tinted(name, size, scale, palette.color(QPalette::ButtonText));
            if (off.isNull())
                break;
            icon.addPixmap(off, QIcon::Normal, QIcon::Off);
            icon.addPixmap(Symbols::tinted(name, size, scale, palette.color(QPalette::Highlight)), QIcon::Normal,
                           QIcon::On);
        }
        page.action->setIcon(icon.isNull() ? QIcon::fromTheme(page.pane.fallbackIconName) : icon);
    }
}
