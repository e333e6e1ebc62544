#pragma once

#include "platform/apppicker.h"

#include <QDialog>
#include <optional>

class AppPickerModel;
class DesktopEntryIndex;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListView;
class QSortFilterProxyModel;

// The application picker on Linux: the installed desktop entries that menus show
// (not NoDisplay), with their icons, sorted by name, narrowed by a filter on the
// name. One application is chosen with OK, a double click or Return; Escape and
// Cancel choose none. The entries come from the index once per pick (it reads the
// folders again only after they changed) and again when it reports a change while
// the list is open, never per keystroke.
class AppPickerDialog : public QDialog, public AppPicker
{
    Q_OBJECT
public:
    explicit AppPickerDialog(DesktopEntryIndex &entries, QWidget *parent = nullptr);
    ~AppPickerDialog() override;

    // refresh(), then runs modally; the chosen URL when accepted.
    std::optional<QUrl> pick() override;

    // The steps of pick(), for tests (which open() the dialog and accept() or
    // reject() it) and the benchmark.
    void refresh();
    std::optional<QUrl> chosenUrl() const;

    QLineEdit *filterField() const { return m_filter; }
    QListView *list() const { return m_list; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void entriesChanged();
    void filterChanged(const QString &text);
    void selectFirstIfNone();
    void updateState();

    DesktopEntryIndex &m_entries;
    AppPickerModel *m_model;
    QSortFilterProxyModel *m_filtered;
    QLineEdit *m_filter;
    QListView *m_list;
    QLabel *m_noMatch;
    QDialogButtonBox *m_buttons;
};
