#pragma once

#include <QProxyStyle>

class QScrollBar;

// A slim scroll bar for the floating windows: no arrows and no track, a rounded
// handle in the text colour at low opacity that darkens under the pointer.
// Geometry and hit testing follow the drawn handle.
class SlimScrollBarStyle : public QProxyStyle
{
    Q_OBJECT
public:
    static constexpr int extent = 10;
    static constexpr int handleWidth = 6;
    static constexpr int minimumHandleLength = 32;

    SlimScrollBarStyle();

    // Gives one scroll bar this style (owned by the scroll bar).
    static void apply(QScrollBar *bar);

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl subControl,
                         const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
};
