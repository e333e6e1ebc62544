/*
 * Ties the ignored-applications list to IgnoreAppsViewModel in both directions: a selection the
 * user makes in the list goes to setSelectedApp, and every selectedAppChanged is copied back into
 * the list's selection model. Two flags stop that loop from feeding itself: m_selecting while the
 * view writes the selection, and m_rowsChanging from the model's rowsAboutToBeRemoved to its
 * rowsRemoved. The "+" button, the "−" button and each row's context menu all edit through the
 * view model. The event filter swallows right-button clicks, so opening a menu never moves the
 * selection.
 */
#include "settings/ignoreappsview.h"

#include "settings/ignoreapprowdelegate.h"
#include "settings/ignoreappsviewmodel.h"
#include "settings/tintedsymbol.h"
#include "vocabulary/resourcenames.h"
#include "vocabulary/strings.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int listHeight = 200;

// The fallback text is shown only when the tinted symbol turns out null; updateSymbols picks
// text-only or icon-only style. The fixed size keeps both buttons the same either way.
QToolButton *barButton(const QString &objectName, const QString &fallbackText, const QString &accessibleName)
{
    auto *button = new QToolButton;
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setText(fallbackText);
    button->setToolTip(accessibleName);
    button->setAccessibleName(accessibleName);
    button->setIconSize(QSize(16, 16));
    button->setFixedSize(28, 24);
    return button;
}

} // namespace

IgnoreAppsView::IgnoreAppsView(IgnoreAppsViewModel &viewModel, AppPicker &picker, ImageCache &icons, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_picker(picker)
    , m_list(new QListView)
    , m_add(barButton(QStringLiteral("IgnoreAppsAddButton"), QStringLiteral("+"), Strings::text("ignore_apps_add")))
    , m_remove(barButton(QStringLiteral("IgnoreAppsRemoveButton"), QString(QChar(0x2212)),
                         Strings::text("ignore_apps_remove")))
{
    setObjectName(QStringLiteral("IgnoreAppsView"));

    // Removing a selected row drops it from the list's selection: that is the
    // view model's to decide, not a choice of the user. Connected before the list
    // sees the model, so this runs before the list's own bookkeeping.
    connect(&m_viewModel, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { m_rowsChanging = true; });
    // A removal can move the model's selection while m_rowsChanging is set, and showSelection
    // skips that update; this call catches the list up once the rows are gone, without scrolling.
    connect(&m_viewModel, &QAbstractItemModel::rowsRemoved, this, [this] {
        m_rowsChanging = false;
        showSelection(false);
    });

    m_list->setObjectName(QStringLiteral("IgnoreAppsList"));
    m_list->setAccessibleName(Strings::text("settings_ignore_apps_title"));
    m_list->setModel(&m_viewModel);
    // The delegate is parented to the list, so it is deleted together with the list.
    m_list->setItemDelegate(new IgnoreAppRowDelegate(icons, m_list));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setAlternatingRowColors(true);
    // Every row has the same height from the delegate, so uniform sizes hold and the list measures
    // one row only.
    m_list->setUniformItemSizes(true);
    m_list->setFixedHeight(listHeight);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // A thin frame in a secondary colour: the plain box uses the foreground role.
    m_list->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_list->setLineWidth(1);
    // A plain box frame draws in the foreground role, so Mid here gives the frame its secondary
    // colour.
    m_list->setForegroundRole(QPalette::Mid);
    // Mouse events reach the viewport, not the list itself, so the filter has to sit on the
    // viewport.
    m_list->viewport()->installEventFilter(this);

    auto *bar = new QHBoxLayout;
    bar->setSpacing(8);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(m_add);
    bar->addWidget(m_remove);
    bar->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_list);
    layout->addLayout(bar);
    updateSymbols();

    connect(m_add, &QToolButton::clicked, this, [this] { m_viewModel.pickAndAddApp(m_picker); });
    // "−" removes the model's selected app, not the row under the pointer; with nothing selected
    // it does nothing.
    connect(m_remove, &QToolButton::clicked, this, [this] {
        if (const std::optional<SystemApp> selected = m_viewModel.selectedApp())
            m_viewModel.removeApp(*selected);
    });
    connect(m_list, &QListView::customContextMenuRequested, this, &IgnoreAppsView::showContextMenu);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &IgnoreAppsView::selectionChangedInList);
    // A selection set by the model, such as the newly added app, is shown and scrolled into view.
    connect(&m_viewModel, &IgnoreAppsViewModel::selectedAppChanged, this, [this] { showSelection(true); });
    // The first sync: the list takes whatever the model already has selected.
    showSelection(false);
}

bool IgnoreAppsView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
            // Press, release and double-click of the right button are eaten so they cannot change
            // the selection. The context-menu request is a different event type, so the menu still
            // opens.
            if (static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
                return true;
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void IgnoreAppsView::changeEvent(QEvent *event)
{
    // The symbols are tinted from the palette, so a palette or style change has to rebuild them.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        updateSymbols();
    QWidget::changeEvent(event);
}

void IgnoreAppsView::showContextMenu(const QPoint &position)
{
    const QModelIndex index = m_list->indexAt(position);
    // A right-click on empty space below the rows opens no menu.
    if (!index.isValid())
        return;
    // The app is copied here and captured by value, so Delete removes this row's entry even if the
    // selection moves while the menu is open.
    const SystemApp app = m_viewModel.apps().at(index.row());
    // Only one menu is up at a time; WA_DeleteOnClose deletes the old one, and the QPointer then
    // reads null.
    if (m_menu)
        m_menu->close();
    m_menu = new QMenu(this);
    m_menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *remove = m_menu->addAction(TintedSymbol::icon(ResourceNames::Symbol::trash, palette()),
                                        Strings::text("delete_string"));
    connect(remove, &QAction::triggered, this, [this, app] { m_viewModel.removeApp(app); });
    // popup does not block; the position arrives in viewport coordinates and is mapped to screen
    // coordinates here.
    m_menu->popup(m_list->viewport()->mapToGlobal(position));
}

void IgnoreAppsView::selectionChangedInList()
{
    // Changes this view makes itself, and those from rows being removed, are not the user's choice
    // and must not reach the model.
    if (m_selecting || m_rowsChanging)
        return;
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    // An empty list selection becomes nullopt, which clears the model's selection.
    m_viewModel.setSelectedApp(rows.isEmpty() ? std::nullopt
                                              : std::optional<SystemApp>(m_viewModel.apps().at(rows.first().row())));
}

void IgnoreAppsView::showSelection(bool scroll)
{
    if (m_rowsChanging)
        return;
    // -1 when the model has no selection, or when its selection is not in the list.
    const int row = m_viewModel.selectedRow();
    m_selecting = true;
    if (row < 0) {
        m_list->selectionModel()->clearSelection();
    } else {
        const QModelIndex index = m_viewModel.index(row, 0);
        // ClearAndSelect moves the current index and the selection together, so keyboard
        // navigation starts from the shown row.
        m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    }
    m_selecting = false;
    if (scroll && row >= 0) {
        // After the list has laid the row out; the default hint scrolls as little as it can.
        QTimer::singleShot(0, m_list, [list = m_list, id = m_viewModel.apps().at(row).id, model = &m_viewModel] {
            for (int r = 0; r < model->rowCount(); ++r) {
                if (model->apps().at(r).id == id)
                    list->scrollTo(model->index(r, 0));
            }
        });
    }
}

void IgnoreAppsView::updateSymbols()
{
    const QIcon plus = TintedSymbol::icon(ResourceNames::Symbol::plus, palette());
    const QIcon minus = TintedSymbol::icon(ResourceNames::Symbol::minus, palette());
    m_add->setIcon(plus);
    m_remove->setIcon(minus);
    // A null icon falls back to the button's "+" or "−" text.
    m_add->setToolButtonStyle(plus.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    m_remove->setToolButtonStyle(minus.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
}
