#pragma once

#include <QCheckBox>

// A check box whose text wraps onto as many lines as the width it is given needs,
// instead of being cut, with the box level with the first line.
class WrappingCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit WrappingCheckBox(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    struct Geometry
    {
        QRect indicator;
        QRect text;
        int height;
    };
    Geometry geometryFor(int width) const;
    int textOffset() const;
};
