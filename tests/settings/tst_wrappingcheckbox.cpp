#include "settings/wrappingcheckbox.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

class TestWrappingCheckBox : public QObject
{
    Q_OBJECT

private slots:
    void wrapsInsteadOfCutting();
};

// Narrower than its text, the box grows down instead of cutting the text, and a
// click on any of its lines toggles it.
void TestWrappingCheckBox::wrapsInsteadOfCutting()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *box = new WrappingCheckBox("Open the preview by itself for colors, dates and JSON, and for images too");
    auto *plain = new QCheckBox("One line");
    layout->addWidget(box);
    layout->addWidget(plain);
    window.setFixedWidth(180);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const int line = box->fontMetrics().height();
    QVERIFY2(box->height() >= 3 * line, qPrintable(QString::number(box->height())));
    QCOMPARE(box->height(), box->heightForWidth(box->width()));
    QVERIFY(box->width() <= 180);
    // A text that fits keeps the height of a plain check box.
    WrappingCheckBox shortBox("One line");
    QCOMPARE(shortBox.heightForWidth(300), plain->sizeHint().height());

    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() - line / 2));
    QVERIFY(box->isChecked());
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, line / 2));
    QVERIFY(!box->isChecked());
}

QTEST_MAIN(TestWrappingCheckBox)
#include "tst_wrappingcheckbox.moc"
