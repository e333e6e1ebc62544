#pragma once

#include "core/settings.h"
#include "history/clipboarditemlayout.h"
#include "history/clipboardviewmodel.h"
#include "history/imagecolorloader.h"

#include <QAbstractListModel>
#include <QUuid>


// The rows of the history list: the list view model's search results, in order.
//
// It keeps its own copy of the results (a shared copy, no entry is copied): a
// delivery resets the rows, an entry leaving the list removes its row alone. The
// selected entry is the list view model's; a change repaints the two rows
// concerned and never resets anything. The row settings are read when written and
// repaint every row. data() only hands out what is stored.
class ClipboardListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1, // the entry view model's id (QUuid)
        SelectedRole,              // bool
        MatchesRole,               // the highlighted span: a list of "lower...upper"
        IdentifiersRole,           // the identifiers of the parts the row shows (QStringList)
    };

    ClipboardListModel(ClipboardViewModel &viewModel, Settings &settings, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    const ClipboardSearchResult &resultAt(int row) const { return m_results.at(row); }
    bool isSelected(int row) const;
    // -1 when no row shows that entry.
    int rowOf(const QUuid &id) const;
    QUuid selectedId() const { return m_selectedId; }

    // What row `row` shows; asks for an image's colour the first time it is needed.
    ClipboardItemLayout::Input rowInput(int row);
    const ClipboardItemLayout::Settings &rowSettings() const { return m_rowSettings; }
    TruncationMode truncationMode() const { return m_truncationMode; }

    ImageColorLoader &imageColors() { return m_imageColors; }

signals:
    // The selected entry changed from `previous` to `current` (null ids: none).
    void selectionChanged(const QUuid &previous, const QUuid &current);
    // The row settings or the truncation mode changed: cached row drawings are stale.
    void appearanceChanged();

private:
    void takeResults();
    void takeSelection();
    void readSettings();
    void repaintAll(const QList<int> &roles = {});

    ClipboardViewModel &m_viewModel;
    Settings &m_settings;
    ClipboardSearchResults m_results;
    QUuid m_selectedId;
    ClipboardItemLayout::Settings m_rowSettings;
    TruncationMode m_truncationMode = TruncationMode::middle;
    ImageColorLoader m_imageColors;
};
