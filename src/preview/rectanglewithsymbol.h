#pragma once

#include "preview/roundedrectangle.h"

#include <QString>
#include <QWidget>

// The frame of a recognised-content panel: a rounded outline in the accent
// colour whose top edge opens in the middle for a symbol drawn in the text
// colour. The symbol's upper half stands above the top edge, inside the widget,
// so nothing clips it. Children are laid out inside the outline.
class RectangleWithSymbol : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal lineWidth = 2;
    static constexpr qreal cornerRadius = 15;
    static constexpr int symbolSize = 20;
    // The symbol and a margin on each side of it: 27 for a symbol of 20.
    static constexpr qreal topGapWidth = symbolSize + (symbolSize * 0.35 > 4 ? symbolSize * 0.35 : 4);
    // The widget's space above the top edge, for the symbol's upper half.
    static constexpr int symbolOverhang = symbolSize / 2;

    explicit RectangleWithSymbol(const QString &symbolName, QWidget *parent = nullptr);

    QString symbolName() const { return m_symbolName; }
    // Where the outline's stroke runs: inset by half the line width, its top edge
    // through the symbol's centre.
    QRectF outlineRect() const;
    QRectF symbolRect() const;
    RoundedRectangle shape() const { return {cornerRadius, topGapWidth}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbolName;
};
