/*
 * Shows the history as a list of rows, or an empty-state view when the history holds no entries,
 * switched in a stacked layout. The list view draws the list model's rows through the item
 * delegate; a click selects an entry and a double click selects and pastes it, both through the
 * list view model and only for entries still in its history. Selection changes from the model
 * scroll the selected row into view, and after any change in the rows the next paint of the
 * viewport announces the row count through resultsPainted.
 */
#include "history/clipboardview.h"

#include "core/settings.h"
#include "history/clipboardemptystateview.h"
#include "history/clipboarditemdelegate.h"
#include "history/clipboardlistmodel.h"
#include "ui/slimscrollbarstyle.h"

#include <QEvent>
#include <QListView>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

ClipboardView::ClipboardView(ClipboardViewModel &viewModel, Settings &settings, ImageCache &imageCache,
                             QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_settings(settings)
    , m_stack(new QStackedLayout)
    , m_emptyState(new ClipboardEmptyStateView)
    , m_list(new QListView)
    , m_model(new ClipboardListModel(viewModel, settings, this))
    , m_delegate(new ClipboardItemDelegate(*m_model, imageCache, this))
{
    setObjectName(QStringLiteral("ClipboardView"));
    m_list->setObjectName(QStringLiteral("ClipboardList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    // Every row has the same height, so the view need not ask the delegate for each row's size.
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    // The list view keeps no selection of its own; the selected entry lives in the list view model
    // and is drawn from SelectedRole.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A click must not take the caret from the search field (typed letters would go to the list).
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A wheel or arrow step moves half a row, as the list scrolls by pixel.
    m_list->verticalScrollBar()->setSingleStep(ClipboardItemLayout::rowHeight / 2);
    SlimScrollBarStyle::apply(m_list->verticalScrollBar());
    // The window's backdrop shows through the list.
    m_list->setAutoFillBackground(false);
    m_list->viewport()->setAutoFillBackground(false);
    QPalette transparent = m_list->viewport()->palette();
    transparent.setColor(QPalette::Base, Qt::transparent);
    m_list->viewport()->setPalette(transparent);
    m_list->setPalette(transparent);

    // Rows sit a little in from the window's edges; the scroll bar keeps near the right one.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 6, 4, 8);
    outer->addLayout(m_stack);
    m_stack->addWidget(m_emptyState);
    m_stack->addWidget(m_list);

    connect(m_list, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        // The entry is read from the list model's own copy of the results at the moment of the
        // click.
        if (index.isValid())
            selectItem(m_model->resultAt(index.row()).item);
    });
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            pasteItem(m_model->resultAt(index.row()).item);
    });
    connect(m_model, &ClipboardListModel::selectionChanged, this, &ClipboardView::scrollToSelection);
    // The rows shown changed: the next paint of the list shows the new ones.
    const auto rowsChanged = [this] { m_rowsChanged = true; };
    connect(m_model, &QAbstractItemModel::modelReset, this, rowsChanged);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, rowsChanged);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, rowsChanged);
    m_list->viewport()->installEventFilter(this);
    // Checked once the list view model is done: it drops an entry from the results
    // before it drops it from the history.
    connect(&m_viewModel, &ClipboardViewModel::filteredItemsChanged, this, &ClipboardView::updateEmptyState,
            Qt::QueuedConnection);
    connect(&m_viewModel, &ClipboardViewModel::selectedItemChanged, this, &ClipboardView::updateEmptyState,
            Qt::QueuedConnection);
    connect(&m_settings, &Settings::changed, this, [this](const QString &key) {
        if (key == SettingsKeys::showScrollbar.key())
            applyScrollbarSetting();
    });
    applyScrollbarSetting();
    updateEmptyState();
}

ClipboardView::~ClipboardView() = default;

bool ClipboardView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && m_rowsChanged && watched == m_list->viewport()) {
        // Cleared before announcing, so several row changes before one paint give a single
        // announcement.
        m_rowsChanged = false;
        // Announced once this paint and the flush of the frame are done.
        QMetaObject::invokeMethod(
            this, [this, rows = m_model->rowCount()] { emit resultsPainted(rows); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

bool ClipboardView::isListed(const ClipboardItemViewModelPtr &item) const
{
    if (!item)
        return false;
    // Matched by id against the whole history, so a view model that has left it is neither
    // selected nor pasted.
    const QList<ClipboardItemViewModelPtr> &items = m_viewModel.items();
    return std::any_of(items.cbegin(), items.cend(),
                       [&item](const ClipboardItemViewModelPtr &listed) { return listed->id() == item->id(); });
}

void ClipboardView::selectItem(const ClipboardItemViewModelPtr &item)
{
    if (isListed(item))
        m_viewModel.setSelectedItem(item);
}

void ClipboardView::pasteItem(const ClipboardItemViewModelPtr &item)
{
    if (!isListed(item))
        return;
    // Selected first, then pasted with the Option state at the moment of the double click.
    m_viewModel.setSelectedItem(item);
    item->paste(m_viewModel.isOptionPressed());
}

void ClipboardView::scrollToSelection(const QUuid &previous, const QUuid &current)
{
    // No selection, or one that did not move, needs no scrolling.
    if (current.isNull() || previous == current)
        return;
    const int row = m_model->rowOf(current);
    // EnsureVisible scrolls only as far as needed; an entry not among the rows is not scrolled to.
    if (row >= 0)
        m_list->scrollTo(m_model->index(row), QAbstractItemView::EnsureVisible);
}

void ClipboardView::updateEmptyState()
{
    // Follows the whole history rather than the search results, so a search that matches nothing
    // still shows the list, with no rows.
    m_stack->setCurrentWidget(m_viewModel.items().isEmpty() ? static_cast<QWidget *>(m_emptyState)
                                                            : static_cast<QWidget *>(m_list));
}

void ClipboardView::applyScrollbarSetting()
{
    // With the setting off the bar stays hidden; as needed shows it only when the rows overflow.
    m_list->setVerticalScrollBarPolicy(m_settings.get(SettingsKeys::showScrollbar) ? Qt::ScrollBarAsNeeded
                                                                                    : Qt::ScrollBarAlwaysOff);
}
