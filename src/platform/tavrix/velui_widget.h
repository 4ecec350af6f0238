#pragma once
// Base widgets of the GUI toolkit: a widget that paints its style sheet, and
// widgets and dialogs with a drop shadow painted in their margins.

#include <QColor>
#include <QDialog>
#include <QMargins>
#include <QWidget>

namespace velui {

// A QWidget that paints its style-sheet background (plain QWidget subclasses
// do not).
class Widget : public QWidget {
    Q_OBJECT
public:
    explicit Widget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A widget whose content lies inside the given margins; the shadow is painted
// in the margins. blur is the width of the soft edge in pixels, offset moves
// the shadow down by that many pixels. A top-level one is frameless and
// translucent so that only the shadow and the content are seen.
class ShadowEffectWidget : public QWidget {
    Q_OBJECT
public:
    ShadowEffectWidget(QWidget* parent, const QColor& color, const QMargins& margins,
                       qreal blur, qreal offset);

    QColor shadowColor() const { return m_color; }
    QMargins shadowMargins() const { return m_margins; }
    qreal shadowBlur() const { return m_blur; }
    qreal shadowOffset() const { return m_offset; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    QMargins m_margins;
    qreal m_blur;
    qreal m_offset;
};

// The dialog form of ShadowEffectWidget. Its exec goes through the test hook
// (velui_testing.h).
class ShadowEffectDialog : public QDialog {
    Q_OBJECT
public:
    ShadowEffectDialog(QWidget* parent, const QColor& color, const QMargins& margins,
                       qreal blur, qreal offset);

    QColor shadowColor() const { return m_color; }
    QMargins shadowMargins() const { return m_margins; }

public slots:
    int exec() override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    QMargins m_margins;
    qreal m_blur;
    qreal m_offset;
};

namespace detail {
// Paints the shadow into the margins of rect and the style-sheet background of
// the widget into the content rectangle.
void paintShadowFrame(QWidget* widget, const QColor& color, const QMargins& margins,
                      qreal blur, qreal offset);
} // namespace detail

} // namespace velui
