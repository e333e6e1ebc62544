#pragma once

#include "history/clipboardviewmodel.h"

#include <QUuid>
#include <QWidget>

class ClipboardEmptyStateView;
class ClipboardItemDelegate;
class ClipboardListModel;
class ImageCache;
class QListView;
class QStackedLayout;
class Settings;

// The history list: one painted row per search result, or the empty state while
// the history holds nothing (a search that finds nothing shows an empty list).
// A click selects a row, a double click pastes its entry; a new selection is
// scrolled into view. Keys are the list view model's business, not this view's:
// the list never takes the keyboard focus.
class ClipboardView : public QWidget
{
    Q_OBJECT
public:
    ClipboardView(ClipboardViewModel &viewModel, Settings &settings, ImageCache &imageCache,
                  QWidget *parent = nullptr);
    ~ClipboardView() override;

    QListView *list() const { return m_list; }
    ClipboardListModel *model() const { return m_model; }
    ClipboardItemDelegate *delegate() const { return m_delegate; }
    ClipboardEmptyStateView *emptyState() const { return m_emptyState; }

    // Selects the entry when it is still in the history; a row drawn for an entry
    // deleted or trimmed meanwhile selects nothing.
    void selectItem(const ClipboardItemViewModelPtr &item);
    // Pastes a row's entry (a double click): selected first, pasted only while it is in the history.
    void pasteItem(const ClipboardItemViewModelPtr &item);
    // Brings the newly selected entry's row into view, scrolling as little as
    // needed; nothing when the selection is the same entry or none.
    void scrollToSelection(const QUuid &previous, const QUuid &current);

signals:
    // The list has been painted (and the frame handed on) for the first time since
    // its rows changed; `rows` is how many it showed. Results equal to those shown
    // change no row and are not announced again.
    void resultsPainted(int rows);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isListed(const ClipboardItemViewModelPtr &item) const;
    void updateEmptyState();
    void applyScrollbarSetting();

    ClipboardViewModel &m_viewModel;
    Settings &m_settings;
    QStackedLayout *m_stack;
    ClipboardEmptyStateView *m_emptyState;
    QListView *m_list;
    ClipboardListModel *m_model;
    ClipboardItemDelegate *m_delegate;
    bool m_rowsChanged = false;
};
