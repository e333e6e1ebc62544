#include "platform/qt/messageboxalertpresenter.h"

#include <QMessageBox>
#include <QPushButton>

MessageBoxAlertPresenter::MessageBoxAlertPresenter(QWidget *parent)
    : m_parent(parent)
{
}

int MessageBoxAlertPresenter::runModal(const AlertSpec &alert)
{
    QMessageBox box(QMessageBox::Warning, QString(), alert.messageText, QMessageBox::NoButton, m_parent);
    box.setInformativeText(alert.informativeText);

    // One role for all keeps them in the order given instead of a platform's accept/reject layout.
    QList<QAbstractButton *> buttons;
    for (const QString &text : alert.buttons)
        buttons.append(box.addButton(text, QMessageBox::ActionRole));
    if (buttons.isEmpty())
        buttons.append(box.addButton(QMessageBox::Ok));
    // The cancel button is the safe answer: Return, Escape and closing the window all give it.
    QAbstractButton *cancel = buttons.at(qMin<qsizetype>(cancelIndex(alert), buttons.size() - 1));
    box.setDefaultButton(qobject_cast<QPushButton *>(cancel));
    box.setEscapeButton(cancel);

    box.exec();
    // exec()'s return value is not the index of a custom button; ask which one was clicked.
    const qsizetype index = buttons.indexOf(box.clickedButton());
    return firstButtonResponse + int(index >= 0 ? index : buttons.indexOf(cancel));
}
