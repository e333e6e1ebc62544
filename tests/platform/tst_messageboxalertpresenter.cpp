/*
 * Checks that the Qt message-box alert presenter shows an alert's texts and buttons as given, and
 * turns each way of dismissing the box into a numeric answer. A hook registered with
 * whenAlertShown receives the live QMessageBox while runModal is still blocked. It records what
 * the box shows, then clicks a button, presses a key or closes it, and runModal's return value is
 * compared afterwards. A second case deletes the owning window from inside that hook.
 */
#include "platform/qt/messageboxalertpresenter.h"
#include "support/modalalert.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Sorts the buttons by on-screen x position, because the box's own list order need not match what
// the user sees. Comparing the result with alert.buttons checks the left-to-right layout.
QList<QAbstractButton *> buttonsLeftToRight(QMessageBox *box)
{
    QList<QAbstractButton *> buttons = box->buttons();
    std::sort(buttons.begin(), buttons.end(), [](QAbstractButton *a, QAbstractButton *b) {
        return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    return buttons;
}

} // namespace

class TestMessageBoxAlertPresenter : public QObject
{
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
    void parentGoneWhileShown();
};

void TestMessageBoxAlertPresenter::answers_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("cancelButton");
    QTest::addColumn<int>("response");
    // The expected answer is 1000 plus the index of the chosen button, so clicking button 1 gives
    // 1001. With no named cancel button (-1), escape, close and return all answer as the last
    // button, 1002.
    QTest::newRow("first button") << "click 0" << -1 << 1000;
    QTest::newRow("middle button") << "click 1" << -1 << 1001;
    QTest::newRow("last button") << "click 2" << -1 << 1002;
    QTest::newRow("escape") << "escape" << -1 << 1002;
    QTest::newRow("window closed") << "close" << -1 << 1002;
    QTest::newRow("return") << "return" << -1 << 1002;
    // An alert whose safe answer is its first button ("Not Now", then "Open").
    QTest::newRow("escape, named cancel") << "escape" << 0 << 1000;
    QTest::newRow("window closed, named cancel") << "close" << 0 << 1000;
    QTest::newRow("return, named cancel") << "return" << 0 << 1000;
    // With cancel named as 0, clicking button 2 still gives 1002: a named cancel changes only the
    // answer for dismissals that pick no button.
    QTest::newRow("last button, named cancel") << "click 2" << 0 << 1002;
}

void TestMessageBoxAlertPresenter::answers()
{
    QFETCH(QString, action);
    QFETCH(int, cancelButton);
    QFETCH(int, response);

    const AlertSpec alert{QStringLiteral("Title"), QStringLiteral("Details ERR-001"),
                          {QStringLiteral("Email Support"), QStringLiteral("Later"), QStringLiteral("Cancel")},
                          cancelButton};
    QStringList shownTexts;
    QStringList shownOrder;
    whenAlertShown([&](QMessageBox *box) {
        shownTexts = {box->text(), box->informativeText()};
        for (QAbstractButton *button : buttonsLeftToRight(box))
            shownOrder.append(button->text());
        if (action.startsWith(QLatin1String("click ")))
            box->buttons().at(action.mid(6).toInt())->click();
        else if (action == QLatin1String("escape"))
            QTest::keyClick(box, Qt::Key_Escape);
        else if (action == QLatin1String("return"))
            QTest::keyClick(box, Qt::Key_Return);
        else
            box->close();
    });

    MessageBoxAlertPresenter presenter;
    QCOMPARE(presenter.runModal(alert), response);
    QCOMPARE(shownTexts, (QStringList{alert.messageText, alert.informativeText}));
    QCOMPARE(shownOrder, alert.buttons);
}

// The window the alert belongs to is destroyed while the alert is up (the
// program quits, say): the alert goes with it and answers as its cancel button.
void TestMessageBoxAlertPresenter::parentGoneWhileShown()
{
    auto *window = new QWidget;
    // QPointer clears itself when the box is destroyed, so isNull afterwards shows the box did not
    // outlive its parent window.
    QPointer<QMessageBox> shown;
    whenAlertShown([&](QMessageBox *box) {
        shown = box;
        // The parent is deleted while runModal is still inside the box. The expected 1000 is the
        // answer of cancel button 0.
        delete window;
    });

    MessageBoxAlertPresenter presenter(window);
    const AlertSpec alert{QStringLiteral("Title"), QString(), {QStringLiteral("Not Now"), QStringLiteral("Open")}, 0};
    QCOMPARE(presenter.runModal(alert), 1000);
    QVERIFY(shown.isNull());
}

QTEST_MAIN(TestMessageBoxAlertPresenter)
#include "tst_messageboxalertpresenter.moc"
