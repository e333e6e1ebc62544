#pragma once

#include <QWidget>

class CompositorProbe;

// The backdrop of the floating windows: the window colour, rounded. Under a
// compositor it is translucent (the window's alpha channel shows the desktop
// through it) with antialiased corners; without one it is opaque and the window
// is cut to the rounded shape by a mask (aliased: with no compositor, the
// corners' alpha would show black).
//
// The material and blending mode (21, under-window background; 0, behind the
// window) are carried as given; the look is the one described above for both.
// Children are laid out inside it and paint no background of their own.
class VisualEffectView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int underWindowBackground = 21;
    static constexpr int behindWindow = 0;
    static constexpr qreal cornerRadius = 15;
    // The share of the window colour under a compositor.
    static constexpr qreal translucentAlpha = 0.9;

    explicit VisualEffectView(int material = underWindowBackground, int blendingMode = behindWindow,
                              QWidget *parent = nullptr);

    int material() const { return m_material; }
    int blendingMode() const { return m_blendingMode; }
    // Sets both again, as on every update of the view.
    void updateEffect(int material, int blendingMode);

    // Whether its window was readied for translucency before it first showed.
    bool isTranslucent() const;

    // Readies a top-level window for a backdrop: translucent when a compositor
    // runs. Must run before the window's native window exists (its first show),
    // because translucency is chosen when the native window is made.
    static void prepareWindow(QWidget *window, const CompositorProbe &probe);

    // The rounded outline of a rectangle, as this view draws and masks it.
    static QPainterPath outline(const QRectF &rect);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void updateMask();

    int m_material;
    int m_blendingMode;
};
