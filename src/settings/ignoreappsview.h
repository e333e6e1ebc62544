#pragma once

#include <QMenu>
#include <QPointer>
#include <QWidget>

class AppPicker;
class IgnoreAppsViewModel;
class ImageCache;
class QListView;
class QToolButton;

// The list editor of the ignored applications: the list, bound to the view
// model's selection, and a bar with "+" (pick and add) and "−" (remove the
// selected entry). Each row's context menu deletes that row's entry, whichever is
// selected: a right-button press never selects, so the menu acts on the row under
// the pointer and the selection stays where it was.
class IgnoreAppsView : public QWidget
{
    Q_OBJECT
public:
    IgnoreAppsView(IgnoreAppsViewModel &viewModel, AppPicker &picker, ImageCache &icons, QWidget *parent = nullptr);

    QListView *list() const { return m_list; }
    QToolButton *addButton() const { return m_add; }
    QToolButton *removeButton() const { return m_remove; }
    // The context menu last opened, while it is up.
    QMenu *contextMenu() const { return m_menu; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showContextMenu(const QPoint &position);
    void selectionChangedInList();
    void showSelection(bool scroll);
    void updateSymbols();

    IgnoreAppsViewModel &m_viewModel;
    AppPicker &m_picker;
    QListView *m_list;
    QToolButton *m_add;
    QToolButton *m_remove;
    QPointer<QMenu> m_menu;
    bool m_rowsChanging = false;
    bool m_selecting = false;
};
