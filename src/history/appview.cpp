/*
 * Builds the history window's content: a backdrop that holds the search row above the list and
 * fills the widget with no margins, plus the Ctrl+P shortcut bound to the preview toggle. Each
 * show activates the window and focuses the search field.
 */
#include "history/appview.h"

#include "history/clipboardview.h"
#include "history/previewtoggling.h"
#include "history/searchbarview.h"
#include "ui/colorschememodifier.h"
#include "ui/visualeffectview.h"

#include <QLineEdit>
#include <QShortcut>
#include <QVBoxLayout>

AppView::AppView(const Collaborators &collaborators, QWidget *parent)
    : QWidget(parent)
    , m_backdrop(new VisualEffectView(VisualEffectView::underWindowBackground, VisualEffectView::behindWindow))
    , m_searchBar(new SearchBarView(collaborators.searchViewModel, collaborators.settings,
                                    collaborators.previewToggling))
    , m_clipboardView(new ClipboardView(collaborators.clipboardViewModel, collaborators.settings,
                                        collaborators.imageCache))
{
    setObjectName(QStringLiteral("AppView"));

    // One backdrop behind the search row and the list; they paint none of their own.
    auto *content = new QVBoxLayout(m_backdrop);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    content->addWidget(m_searchBar);
    content->addWidget(m_clipboardView, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_backdrop);

    // It is owned through its Qt parent and lives as long as this view, so no pointer to it is
    // kept.
    new ColorSchemeModifier(collaborators.settings, this);

    // The window's own shortcut: it works while the search field has the caret.
    auto *toggle = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
    toggle->setContext(Qt::WindowShortcut);
    // The lambda keeps a reference to this collaborator, so the preview toggle object must outlive
    // the view and its shortcut.
    PreviewToggling &previewToggling = collaborators.previewToggling;
    connect(toggle, &QShortcut::activated, this, [&previewToggling] { previewToggling.togglePreviewWindow(); });
}

QLineEdit *AppView::searchField() const
{
    return m_searchBar->field();
}

void AppView::showEvent(QShowEvent *event)
{
    // The base handler runs first, so focusing happens after the widget has been marked shown.
    QWidget::showEvent(event);
    appear();
}

void AppView::appear()
{
    activateWindow();
    m_searchBar->field()->setFocus(Qt::OtherFocusReason);
}
