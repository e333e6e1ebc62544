#pragma once

#include <QAbstractButton>

// A button drawn as a link: its text in the accent colour, underlined
// under the pointer. The text is plain.
class LinkButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit LinkButton(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
