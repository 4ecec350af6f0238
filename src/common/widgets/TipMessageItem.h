#pragma once
// The red hint line with a warning icon that input forms show under a field.
// Its room stays reserved while it is hidden.

#include <QFrame>

namespace Ui {
class TipMessageItem;
}

class TipMessageItem : public QFrame {
    Q_OBJECT
public:
    explicit TipMessageItem(QWidget* parent = nullptr);
    ~TipMessageItem() override;

    void setText(const QString& text);
    QString text() const;

    static const char* const kIconPath;

private:
    Ui::TipMessageItem* m_ui;
};
