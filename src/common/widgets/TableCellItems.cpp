/*
 * Wraps one designer form per cell and hands out the control inside it, so that table code can
 * work with the control directly. The control is a child of its wrapper, so the returned pointer
 * is good only while the wrapper lives.
 */
#include "TableCellItems.h"

#include "ui_CheckBoxItem.h"
#include "ui_ComboBoxItem.h"

CheckBoxItem::CheckBoxItem(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::CheckBoxItem)
{
    m_ui->setupUi(this);
}

CheckBoxItem::~CheckBoxItem()
{
    delete m_ui;
}

velui::CheckBox* CheckBoxItem::checkBox() const
{
    return m_ui->checkBox;
}

void CheckBoxItem::setText(const QString& text)
{
    m_ui->checkBox->setText(text);
}

ComboBoxItem::ComboBoxItem(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::ComboBoxItem)
{
    m_ui->setupUi(this);
}

ComboBoxItem::~ComboBoxItem()
{
    delete m_ui;
}

velui::ComboBox* ComboBoxItem::comboBox() const
{
    return m_ui->comboBox;
}
