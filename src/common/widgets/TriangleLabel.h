#pragma once
// A label that paints a red corner triangle with a short text in it (the
// label's own text is not shown).

#include <QLabel>

class TriangleLabel : public QLabel {
    Q_OBJECT
public:
    explicit TriangleLabel(QWidget* parent = nullptr);

    // Replaces the corner text (not the label's own text).
    void setText(const QString& text);
    QString cornerText() const { return m_cornerText; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_cornerText;
};
