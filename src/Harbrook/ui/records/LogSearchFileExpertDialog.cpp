/*
 * Builds a fixed-size dialog around one path field, which the caller reads with filePath() after
 * exec() has returned Accepted.
 */
#include "LogSearchFileExpertDialog.h"

#include <velui_inputs.h>
#include <widgets/ConnectReport.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

FileExpertDialog::FileExpertDialog(QWidget *parent)
    : velui::BaseDialog(false, false, false, false, true, true, true, parent)
{
    setTitle(tr("Backup Log"));
    getConfirmButtom()->setText(tr("Backup"));
    SetFixedSize(300, 180);

    auto *content = new QWidget(this);
    auto *layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new QLabel(tr("File Path:"), content));
    m_pathBox = new velui::PathComboBox(content);
    m_pathBox->setFixedWidth(265);
    m_pathBox->setToolTip(tr("Select Log Backup File"));
    m_pathBox->SetFilter(QStringLiteral("XML(*.xml)"));
    m_pathBox->SetFileMode(velui::PathComboBox::AnyFile);
    layout->addWidget(m_pathBox);
    setCenterWidget(content, 12);

    // OK goes through onAccepted; Cancel and the close button reject.
    getConfirmButtom()->disconnect(this);
    // The disconnect just before drops any earlier connection from the button to this dialog, so
    // that a click reaches this slot alone.
    HARBROOK_CHECK_CONNECT(connect(getConfirmButtom(), SIGNAL(clicked()), this, SLOT(onAccepted())));
}

QString FileExpertDialog::filePath() const
{
    // The text is neither checked nor completed here; it can be empty, and the caller has to
    // handle that.
    return m_pathBox->currentText();
}

void FileExpertDialog::onAccepted()
{
    accept();
}
