/*
 * Builds a page with a word-wrapped label that takes the spare height, then one button for each
 * pair, in the given order.
 */
#include "app/standinviews.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace StandInViews {

QWidget *page(const QString &text, const QList<std::pair<QString, std::function<void()>>> &buttons)
{
    auto *view = new QWidget;
    auto *layout = new QVBoxLayout(view);
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    layout->addWidget(label, 1);
    for (const auto &[title, action] : buttons) {
        auto *button = new QPushButton(title);
        // The button is the context object, so its action runs only while that button exists.
        QObject::connect(button, &QPushButton::clicked, button, action);
        layout->addWidget(button);
    }
    return view;
}

} // namespace StandInViews
