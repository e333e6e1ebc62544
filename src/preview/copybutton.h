#pragma once

#include <QAbstractButton>

// The copy button of a recognised-content row: the "doc.on.doc" symbol in the
// secondary text colour, darker under the pointer, with the copy help text.
// It takes no focus: the preview window never holds the keyboard.
class CopyButton : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int symbolSize = 14;
    static constexpr int buttonSize = 18;

    explicit CopyButton(QWidget *parent = nullptr);

    QSize sizeHint() const override { return {buttonSize, buttonSize}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};
