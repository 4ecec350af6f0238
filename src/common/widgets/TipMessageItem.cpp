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
    // does not move the fields below it under the pointer.
    QSizePolicy policy = sizePolicy();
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
