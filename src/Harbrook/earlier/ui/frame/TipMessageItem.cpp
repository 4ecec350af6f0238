/*
 * Puts a message into the form's label; showing and hiding the line is left to its user.
 */
#include "TipMessageItem.h"

#include "ui_TipMessageItem.h"

TipMessageItem::TipMessageItem(QWidget* parent)
    : QFrame(parent)
    , m_ui(new Ui::TipMessageItem)
{
    m_ui->setupUi(this);
}

TipMessageItem::~TipMessageItem()
{
    delete m_ui;
}

void TipMessageItem::setText(const QString& text)
{
    m_ui->textLabel->setText(text);
}
