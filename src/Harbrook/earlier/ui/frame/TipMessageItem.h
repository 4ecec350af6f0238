#pragma once
// A red tip line under a field. The earlier form shows no icon: its icon
// label stays empty.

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

private:
    Ui::TipMessageItem* m_ui;
};
