#pragma once
// Cell widgets of a table row: one check box, or one combo box.

#include <QWidget>

namespace Ui {
class CheckBoxItem;
class ComboBoxItem;
}

namespace velui {
class CheckBox;
class ComboBox;
}

class CheckBoxItem : public QWidget {
    Q_OBJECT
public:
    explicit CheckBoxItem(QWidget* parent = nullptr);
    ~CheckBoxItem() override;

    velui::CheckBox* checkBox() const;
    void setText(const QString& text);

private:
    Ui::CheckBoxItem* m_ui;
};

class ComboBoxItem : public QWidget {
    Q_OBJECT
public:
    explicit ComboBoxItem(QWidget* parent = nullptr);
    ~ComboBoxItem() override;

    velui::ComboBox* comboBox() const;

private:
    Ui::ComboBoxItem* m_ui;
};
