#pragma once

#include <QTextEdit>

class QPainter;

// An entry's text, shown as typed: plain text only (never markup), selectable,
// wrapped inside a fixed width (a word of thousands of characters breaks
// anywhere rather than widening the view), as tall as the text, with no scroll
// bars of its own (the wheel scrolls whatever holds it). Copying a selection
// publishes plain text alone. Optionally the last lines fade out: the text is
// opaque to 99 % of its height, fades to 99.5 % and is invisible below.
class SelectableTextView : public QTextEdit
{
    Q_OBJECT
public:
    static constexpr qreal fadeStart = 0.99;
    static constexpr qreal fadeEnd = 0.995;
    static constexpr int textPixelSize = 14;

    // The width is fixed first, so that the text is laid out once.
    SelectableTextView(const QString &text, int width, bool faded, QWidget *parent = nullptr);

    bool isFaded() const { return m_faded; }

protected:
    QMimeData *createMimeDataFromSelection() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    void drawText(QPainter &painter, const QRect &clip) const;
    void paintFadingBand(const QRect &band);

    bool m_faded;
};
