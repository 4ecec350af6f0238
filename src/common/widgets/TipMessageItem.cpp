#include "TipMessageItem.h"

#include "ui_TipMessageItem.h"

#include <QPixmap>

const char* const TipMessageItem::kIconPath =
    ":/Tapestra/Harbrook/Images/Harbrook/icon/ic_exception.png";

TipMessageItem::TipMessageItem(QWidget* parent)
    : QFrame(parent)
    , m_ui(new Ui::TipMessageItem)
{
    m_ui->setupUi(this);
    m_ui->iconLabel->setPixmap(QPixmap(QString::fromLatin1(kIconPath)));
    // The line keeps its room while hidden, so that a message appearing
    // does not move the fields below it under the pointer; it takes the
    // height of its text, no more.
    QSizePolicy policy = sizePolicy();
    policy.setVerticalPolicy(QSizePolicy::Maximum);
    // A message that wraps takes the lines it needs at the width it gets.
    policy.setHeightForWidth(true);
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);
}

TipMessageItem::~TipMessageItem()
{
    delete m_ui;
}

void TipMessageItem::setText(const QString& text)
{
    m_ui->textLabel->setText(text);
}

QString TipMessageItem::text() const
{
    return m_ui->textLabel->text();
}
