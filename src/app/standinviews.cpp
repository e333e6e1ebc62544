#include "app/standinviews.h"

#include "history/clipboardviewmodel.h"
#include "history/searchviewmodel.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace StandInViews {

QWidget *history(ClipboardViewModel &model, SearchViewModel &search)
{
    auto *view = new QWidget;
    auto *layout = new QVBoxLayout(view);
    auto *field = new QLineEdit;
    field->setObjectName(QStringLiteral("searchField"));
    auto *list = new QListWidget;
    list->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(field);
    layout->addWidget(list, 1);
    QObject::connect(field, &QLineEdit::textEdited, &search, &SearchViewModel::setSearchTerm);
    QObject::connect(&search, &SearchViewModel::searchTermChanged, field, [field](const QString &term) {
        if (field->text() != term)
            field->setText(term);
    });
    const auto fill = [&model, list] {
        list->clear();
        for (const ClipboardSearchResult &result : model.filteredItems()) {
            list->addItem(result.item->text().section(u'\n', 0, 0).left(200));
            if (result.item == model.selectedItem())
                list->setCurrentRow(list->count() - 1);
        }
    };
    QObject::connect(&model, &ClipboardViewModel::filteredItemsChanged, list, fill);
    QObject::connect(&model, &ClipboardViewModel::selectedItemChanged, list, fill);
    fill();
    view->setFocusProxy(field);
    return view;
}

QWidget *page(const QString &text, const QList<std::pair<QString, std::function<void()>>> &buttons)
{
    auto *view = new QWidget;
    auto *layout = new QVBoxLayout(view);
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    layout->addWidget(label, 1);
    for (const auto &[title, action] : buttons) {
        auto *button = new QPushButton(title);
        QObject::connect(button, &QPushButton::clicked, button, action);
        layout->addWidget(button);
    }
    return view;
}

} // namespace StandInViews
