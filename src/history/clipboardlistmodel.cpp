/*
 * Turns the list view model's filtered search results into rows for a list view and keeps them
 * current. The constructor copies the results and the selected id, then follows the view model's
 * result, selection and Option-key signals, the settings and the colour loader. takeResults
 * chooses between doing nothing, removing one row and a full reset; takeSelection repaints only
 * the rows that gained or lost the selection. data() builds each row's identifiers through
 * rowInput, which reads the cached row settings and may ask the loader for a colour.
 */
#include "history/clipboardlistmodel.h"

#include "core/settings.h"
#include "preview/snipwise/snipwisemanager.h"

#include <algorithm>

namespace {

// Rows count as the same when they hold the same view model and the same highlighted ranges, so a
// changed highlight alone makes takeResults redo the rows.
bool sameResult(const ClipboardSearchResult &a, const ClipboardSearchResult &b)
{
    return a.item == b.item && a.matches == b.matches;
}

} // namespace

ClipboardListModel::ClipboardListModel(ClipboardViewModel &viewModel, Settings &settings, QObject *parent)
    : QAbstractListModel(parent), m_viewModel(viewModel), m_settings(settings)
{
    readSettings();
    m_results = m_viewModel.filteredItems();
    if (const ClipboardItemViewModelPtr selected = m_viewModel.selectedItem())
        m_selectedId = selected->id();

    connect(&m_viewModel, &ClipboardViewModel::filteredItemsChanged, this, &ClipboardListModel::takeResults);
    connect(&m_viewModel, &ClipboardViewModel::selectedItemChanged, this, &ClipboardListModel::takeSelection);
    connect(&m_viewModel, &ClipboardViewModel::isOptionPressedChanged, this, [this] { repaintAll(); });
    connect(&m_settings, &Settings::changed, this, [this](const QString &key) {
        // Only these keys change how rows look or paste; any other key returns early and repaints
        // nothing.
        static const QStringList rowKeys{
            SettingsKeys::showSourceAppIcon.key(),         SettingsKeys::showKeyboardShortcuts.key(),
            SettingsKeys::showContentTypeIndicators.key(), SettingsKeys::showColorIndicator.key(),
            SettingsKeys::alwaysPasteWithoutFormatting.key(), SettingsKeys::truncationMode.key()};
        if (!rowKeys.contains(key))
            return;
        readSettings();
        // Announced before the repaint, so listeners can drop stale cached drawings before rows
        // are drawn again; the empty role list repaints every role.
        emit appearanceChanged();
        repaintAll();
    });
    connect(&m_imageColors, &ImageColorLoader::colorReady, this, [this](const QUuid &id) {
        // The entry may have left the rows while its colour was made; rowOf then gives -1 and
        // nothing is repainted.
        if (const int row = rowOf(id); row >= 0)
            emit dataChanged(index(row), index(row), {IdentifiersRole});
    });
}

int ClipboardListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_results.size());
}

QVariant ClipboardListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_results.size())
        return {};
    const ClipboardSearchResult &result = m_results.at(index.row());
    switch (role) {
    case IdRole:
        return result.item->id();
    case SelectedRole:
        return isSelected(index.row());
    case MatchesRole: {
        QStringList ranges;
        for (const ClosedRange &range : result.matches)
            ranges << QStringLiteral("%1...%2").arg(range.lowerBound).arg(range.upperBound);
        return ranges;
    }
    case IdentifiersRole:
        // rowInput may queue a colour request with the loader, so it is reached through a
        // non-const this.
        return ClipboardItemLayout::identifiersOf(const_cast<ClipboardListModel *>(this)->rowInput(index.row()));
    case Qt::AccessibleTextRole:
        return result.item->text();
    default:
        return {};
    }
}

QHash<int, QByteArray> ClipboardListModel::roleNames() const
{
    return {{IdRole, "id"}, {SelectedRole, "selected"}, {MatchesRole, "matches"}, {IdentifiersRole, "identifiers"}};
}

bool ClipboardListModel::isSelected(int row) const
{
    // A null selected id means no selection, so every row answers false.
    return !m_selectedId.isNull() && m_results.at(row).item->id() == m_selectedId;
}

int ClipboardListModel::rowOf(const QUuid &id) const
{
    if (id.isNull())
        return -1;
    for (qsizetype row = 0; row < m_results.size(); ++row) {
        if (m_results.at(row).item->id() == id)
            return int(row);
    }
    return -1;
}

ClipboardItemLayout::Input ClipboardListModel::rowInput(int row)
{
    const ClipboardItemViewModelPtr &item = m_results.at(row).item;
    ClipboardItemLayout::Input input;
    input.index = row;
    input.selected = isSelected(row);
    input.optionPressed = m_viewModel.isOptionPressed();
    input.hasSourceApp = item->item()->sourceAppBundleURL().has_value();
    input.isImage = item->isImage();
    if (input.isImage) {
        // A colour already made, even a made "none", is used; otherwise the loader is asked, and
        // its colorReady later repaints this row's identifiers.
        if (const std::optional<std::optional<QColor>> known = item->knownImageColor())
            input.imageColor = *known;
        else
            m_imageColors.request(item);
    }
    input.isFileURL = item->isFileURL();
    // The recognisers run on the first call for an entry, so only rows actually drawn pay for
    // them.
    input.hasSnipwiseResults = !item->snipwiseResults().empty();
    if (const ColorResult *color = SnipwiseManager::find<ColorResult>(item->snipwiseResults()))
        input.colorIndicator = color->color.toQColor();
    input.settings = m_rowSettings;
    return input;
}

void ClipboardListModel::takeResults()
{
    ClipboardSearchResults results = m_viewModel.filteredItems();
    // The same rows again (a refresh after a trim that left them as they were): nothing to redo.
    if (results.size() == m_results.size()
        && std::equal(results.cbegin(), results.cend(), m_results.cbegin(), sameResult)) {
        // Still takes the new copy, with no signal, since equal results hold the same view models.
        m_results = std::move(results);
        return;
    }
    // One entry gone with the rest unchanged (a deletion, a replaced entry): that row alone.
    if (results.size() + 1 == m_results.size()) {
        // Example: old rows A,B,C and new A,C make gone stop at 1; C then matches old row 2, so
        // row 1 alone is removed. Old A,B and new A give gone 1 with nothing left to check,
        // removing the last row.
        qsizetype gone = 0;
        while (gone < results.size() && sameResult(results.at(gone), m_results.at(gone)))
            ++gone;
        bool rest = true;
        for (qsizetype i = gone; rest && i < results.size(); ++i)
            rest = sameResult(results.at(i), m_results.at(i + 1));
        if (rest) {
            // The copy is swapped between begin and end, so views see the old count until the
            // removal is announced.
            beginRemoveRows({}, int(gone), int(gone));
            m_results = std::move(results);
            endRemoveRows();
            return;
        }
    }
    // Anything else, including a single insertion, resets the rows.
    beginResetModel();
    m_results = std::move(results);
    endResetModel();
}

void ClipboardListModel::takeSelection()
{
    const ClipboardItemViewModelPtr selected = m_viewModel.selectedItem();
    const QUuid previous = m_selectedId;
    const QUuid current = selected ? selected->id() : QUuid();
    if (previous == current)
        return;
    // Stored before the repaint so isSelected already answers for the new selection; a null id
    // finds no row and repaints nothing.
    m_selectedId = current;
    for (const QUuid &id : {previous, current}) {
        if (const int row = rowOf(id); row >= 0)
            emit dataChanged(index(row), index(row), {SelectedRole, IdentifiersRole});
    }
    // Emitted after both rows are repainted; the view scrolls to `current` from it.
    emit selectionChanged(previous, current);
}

void ClipboardListModel::readSettings()
{
    m_rowSettings.showSourceAppIcon = m_settings.get(SettingsKeys::showSourceAppIcon);
    m_rowSettings.showKeyboardShortcuts = m_settings.get(SettingsKeys::showKeyboardShortcuts);
    m_rowSettings.showContentTypeIndicators = m_settings.get(SettingsKeys::showContentTypeIndicators);
    m_rowSettings.showColorIndicator = m_settings.get(SettingsKeys::showColorIndicator);
    m_rowSettings.alwaysPasteWithoutFormatting = m_settings.get(SettingsKeys::alwaysPasteWithoutFormatting);
    m_truncationMode = m_settings.get(SettingsKeys::truncationMode);
}

void ClipboardListModel::repaintAll(const QList<int> &roles)
{
    // With no rows there is no valid index range to announce.
    if (!m_results.isEmpty())
        emit dataChanged(index(0), index(int(m_results.size()) - 1), roles);
}
