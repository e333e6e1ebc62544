#include "platform/qt/messageboxalertpresenter.h"

#include <QMessageBox>
#include <QPushButton>

MessageBoxAlertPresenter::MessageBoxAlertPresenter(QWidget *parent)
    : m_parent(parent)
{
}

int MessageBoxAlertPresenter::runModal(const AlertSpec &alert)
{
    // On the heap and watched: a parent deleted while the alert runs takes the
    // box with it, and a box on the stack would then be deleted twice.
    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Warning, QString(), alert.messageText,
                                                QMessageBox::NoButton, m_parent);
    box->setInformativeText(alert.informativeText);

    // One role for all keeps them in the order given instead of a platform's accept/reject layout.
    QList<QAbstractButton *> buttons;
    for (const QString &text : alert.buttons)
        buttons.append(box->addButton(text, QMessageBox::ActionRole));
    if (buttons.isEmpty())
        buttons.append(box->addButton(QMessageBox::Ok));
    // The cancel button is the safe answer: Return, Escape and closing the window all give it.
    const int cancelAt = int(qMin<qsizetype>(cancelIndex(alert), buttons.size() - 1));
    QAbstractButton *cancel = buttons.at(cancelAt);
    box->setDefaultButton(qobject_cast<QPushButton *>(cancel));
    box->setEscapeButton(cancel);

    box->exec();
    if (!box)
        return firstButtonResponse + cancelAt;
    // exec()'s return value is not the index of a custom button; ask which one was clicked.
    const qsizetype index = buttons.indexOf(box->clickedButton());
    delete box;
    return firstButtonResponse + int(index >= 0 ? index : cancelAt);
}
