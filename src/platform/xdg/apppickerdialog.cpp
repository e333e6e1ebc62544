#include "platform/xdg/apppickerdialog.h"

#include "platform/xdg/apppickermodel.h"
#include "platform/xdg/desktopentryindex.h"
#include "vocabulary/strings.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QVBoxLayout>

AppPickerDialog::AppPickerDialog(DesktopEntryIndex &entries, QWidget *parent)
    : QDialog(parent)
    , m_entries(entries)
    , m_model(new AppPickerModel(this))
    , m_filtered(new QSortFilterProxyModel(this))
    , m_filter(new QLineEdit)
    , m_list(new QListView)
    , m_noMatch(new QLabel)
    , m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel))
{
    setObjectName(QStringLiteral("AppPickerDialog"));
    setWindowTitle(Strings::text("app_picker_title"));
    resize(440, 520);

    m_filtered->setSourceModel(m_model);
    m_filtered->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_filtered->setFilterRole(Qt::DisplayRole);

    m_filter->setObjectName(QStringLiteral("AppPickerFilter"));
    m_filter->setAccessibleName(Strings::text("app_picker_filter_placeholder"));
    m_filter->setPlaceholderText(Strings::text("app_picker_filter_placeholder"));
    m_filter->setClearButtonEnabled(true);
    m_filter->installEventFilter(this);

    m_list->setObjectName(QStringLiteral("AppPickerList"));
    m_list->setAccessibleName(Strings::text("app_picker_title"));
    m_list->setModel(m_filtered);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setUniformItemSizes(true);
    m_list->setIconSize(QSize(32, 32));
    m_list->setSpacing(0);
    m_list->setTextElideMode(Qt::ElideRight);

    m_noMatch->setObjectName(QStringLiteral("AppPickerNoMatch"));
    m_noMatch->setText(Strings::text("app_picker_no_match"));
    m_noMatch->setAlignment(Qt::AlignCenter);
    m_noMatch->setForegroundRole(QPalette::PlaceholderText);
    m_noMatch->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_buttons->button(QDialogButtonBox::Ok)->setText(Strings::text("app_picker_choose_button"));
    m_buttons->button(QDialogButtonBox::Cancel)->setText(Strings::text("cancel_string"));
    for (QAbstractButton *button : m_buttons->buttons())
        button->setIcon(QIcon());

    // The placeholder lies over the empty list, in the same cell.
    auto *listArea = new QGridLayout;
    listArea->addWidget(m_list, 0, 0);
    listArea->addWidget(m_noMatch, 0, 0);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);
    layout->addWidget(m_filter);
    layout->addLayout(listArea, 1);
    layout->addSpacing(4);
    layout->addWidget(m_buttons);

    connect(m_filter, &QLineEdit::textChanged, this, &AppPickerDialog::filterChanged);
    connect(m_list, &QListView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            accept();
    });
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, &AppPickerDialog::updateState);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(&m_entries, &DesktopEntryIndex::changed, this, &AppPickerDialog::entriesChanged);
    updateState();
}

AppPickerDialog::~AppPickerDialog() = default;

std::optional<QUrl> AppPickerDialog::pick()
{
    refresh();
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return chosenUrl();
}

void AppPickerDialog::refresh()
{
    m_model->setEntries(m_entries.all());
    m_filter->clear();
    filterChanged(QString());
    m_list->scrollToTop();
    m_filter->setFocus();
}

// Applications installed or removed while the list is open show at once; the
// filter and the chosen application stay.
void AppPickerDialog::entriesChanged()
{
    if (!isVisible())
        return;
    const std::optional<QUrl> chosen = chosenUrl();
    m_model->setEntries(m_entries.all());
    if (chosen) {
        const QModelIndexList rows = m_filtered->match(m_filtered->index(0, 0), AppPickerModel::urlRole, *chosen, 1,
                                                       Qt::MatchExactly);
        if (!rows.isEmpty())
            m_list->setCurrentIndex(rows.first());
    }
    selectFirstIfNone();
    updateState();
}

std::optional<QUrl> AppPickerDialog::chosenUrl() const
{
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid() || !m_list->selectionModel()->isSelected(current))
        return std::nullopt;
    return current.data(AppPickerModel::urlRole).toUrl();
}

void AppPickerDialog::filterChanged(const QString &text)
{
    m_filtered->setFilterFixedString(text.trimmed());
    selectFirstIfNone();
    updateState();
}

// After the filter narrowed the list the choice is always a visible row.
void AppPickerDialog::selectFirstIfNone()
{
    if (m_list->currentIndex().isValid() || m_filtered->rowCount() == 0)
        return;
    m_list->setCurrentIndex(m_filtered->index(0, 0));
}

void AppPickerDialog::updateState()
{
    m_noMatch->setVisible(m_filtered->rowCount() == 0 && !m_filter->text().isEmpty());
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(chosenUrl().has_value());
}

// Up, Down and the page keys typed in the filter move through the list.
bool AppPickerDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_filter && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            QKeyEvent forwarded(key->type(), key->key(), key->modifiers(), key->text());
            QCoreApplication::sendEvent(m_list, &forwarded);
            return true;
        }
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}
