/*
 * Moves the settings between the stored system and mail records and three sliding pages. Loading
 * copies each record into plain parameter values and gives them to the pages. Saving runs the
 * other way through check, getParams, the disk question and one transaction, and only then reaches
 * the mail sender, the signals and the session entry, so none of them works with a value that was
 * not stored. m_currentPage, the page stack and the navigation column must agree: clicks ask the
 * stack first and follow it, while nextPage and previousPage ask canSwitchTo before they move
 * anything.
 */
#include "ConfigMainPage.h"

#include "config/BasicParametersWidget.h"
#include "config/DiskParametersWidget.h"
#include "config/EmailParametersWidget.h"
#include "ui_ConfigMainPage.h"

#include <db/SingleRowTable.h>
#include <mail/EmailSender.h>
#include <settings/settings.h>
#include <utils/utils.h>
#include <core/velui_core.h>
#include <velui.h>
#include <widgets/AnimationGroupWidget.h>
#include <widgets/ConnectReport.h>

#include <openssl/crypto.h>

#include <QButtonGroup>

namespace {

const char kErrorIcon[] = ":/Tapestra/Harbrook/Images/Harbrook/icon/error.png";

// These numbers are page ids in the stack, button ids in both groups and indexes into the arrays
// of onShowConfig, so they must stay 0 to 2 without a gap and in the order of those arrays.
enum PageId { DiskPage = 0, EmailPage = 1, BasicPage = 2 };

// A text field of a settings record as Qt text (local 8-bit).
template <size_t N>
QString recordText(const char (&field)[N])
{
    return velui::ConvertToUnicode(QByteArray::fromStdString(fieldText(field)));
}

// Qt text into a field of a settings record (local 8-bit), cut to fit.
template <size_t N>
void setRecordText(char (&field)[N], const QString& text)
{
    copyTextCut(field, velui::ConvertFromUnicode(text));
}

void showErrorTip(const QString& text, QWidget* parent)
{
    velui::LightTipDialogManager::showLightTipInfo(QString::fromLatin1(kErrorIcon), text, parent);
}

} // namespace

ConfigMainPage::ConfigMainPage(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::ConfigMainPage)
{
    ui->setupUi(this);

    m_pageStack = new AnimationGroupWidget(this, 1);
    m_diskPage = new DiskParametersWidget(m_pageStack);
    m_emailPage = new EmailParametersWidget(m_pageStack);
    m_basicPage = new BasicParametersWidget(m_pageStack);
    m_pageStack->addPage(DiskPage, m_diskPage);
    m_pageStack->addPage(EmailPage, m_emailPage);
    m_pageStack->addPage(BasicPage, m_basicPage);
    ui->m_mainLayout->addWidget(m_pageStack, 0, 0);

    m_textButtons = new QButtonGroup(this);
    m_textButtons->addButton(ui->m_diskBtn, DiskPage);
    m_textButtons->addButton(ui->m_emailBtn, EmailPage);
    m_textButtons->addButton(ui->m_baseBtn, BasicPage);
    m_toolButtons = new QButtonGroup(this);
    // Without this, the setChecked calls in onShowConfig would do nothing.
    for (QToolButton* button : {ui->diskToolButton, ui->emailToolButton, ui->baseToolButton})
        button->setCheckable(true);
    m_toolButtons->addButton(ui->diskToolButton, DiskPage);
    m_toolButtons->addButton(ui->emailToolButton, EmailPage);
    m_toolButtons->addButton(ui->baseToolButton, BasicPage);

    onShowConfig(DiskPage);
    loadConfig();
    initConnection();
}

ConfigMainPage::~ConfigMainPage()
{
    delete ui;
}

void ConfigMainPage::initConnection()
{
    // The page stack decides (a click during a slide is dropped); the
    // navigation column follows the page it shows.
    HARBROOK_CHECK_CONNECT(connect(m_textButtons, SIGNAL(buttonClicked(int)), this, SLOT(onNavigationClicked(int))));
    HARBROOK_CHECK_CONNECT(connect(m_toolButtons, SIGNAL(buttonClicked(int)), this, SLOT(onNavigationClicked(int))));
    HARBROOK_CHECK_CONNECT(connect(m_diskPage, SIGNAL(signalDiskChanged()), this, SIGNAL(signalDiskChanged())));
}

void ConfigMainPage::onNavigationClicked(int id)
{
    // A click has already checked its tool button. If the stack drops the click, showing the
    // stack's current id again moves the mark back to that page.
    m_pageStack->onPageChanged(id);
    onShowConfig(m_pageStack->currentId());
}

void ConfigMainPage::onShowConfig(int id)
{
    m_currentPage = id;
    if (id < DiskPage || id > BasicPage)
        return;

    struct NavButton {
        QPushButton* button;
        const char* name;
    };
    const NavButton buttons[] = {{ui->m_diskBtn, "m_diskBtn"}, {ui->m_emailBtn, "m_emailBtn"}, {ui->m_baseBtn, "m_baseBtn"}};
    for (int page = DiskPage; page <= BasicPage; ++page) {
        const QString name = QString::fromLatin1(buttons[page].name);
        // Style rules can pick the button by its object name: for id 1 the names become
        // m_diskBtn_UnChecked, m_emailBtn_Checked and m_baseBtn_UnChecked. Qt does not restyle on
        // a rename, so the empty sheet set afterwards makes it look the rules up again.
        buttons[page].button->setObjectName(name + (page == id ? QStringLiteral("_Checked") : QStringLiteral("_UnChecked")));
        buttons[page].button->setStyleSheet(QString());
    }
    QToolButton* tools[] = {ui->diskToolButton, ui->emailToolButton, ui->baseToolButton};
    // The group is exclusive, so unchecking its checked button is ignored; the old mark goes when
    // the button of the new page is checked.
    for (int page = DiskPage; page <= BasicPage; ++page)
        tools[page]->setChecked(page == id);

    if (QWidget* first = firstFocusWidget(id))
        first->setFocus();
}

QWidget* ConfigMainPage::firstFocusWidget(int id) const
{
    switch (id) {
    case DiskPage:
        return m_diskPage->firstFocusWidget();
    case EmailPage:
        return m_emailPage->firstFocusWidget();
    case BasicPage:
        return m_basicPage->firstFocusWidget();
    default:
        return nullptr;
    }
}

void ConfigMainPage::showPage(int id)
{
    // The stack drops a change during a slide, so this waits until the slide has ended; otherwise
    // the number and the column would name a page the stack never went to.
    while (m_pageStack->isSliding())
        velui::qWait(10);
    m_currentPage = id;
    onShowConfig(id);
    m_pageStack->onPageChanged(id);
}

void ConfigMainPage::setFocusToCurrentPage()
{
    if (QWidget* first = firstFocusWidget(m_currentPage))
        first->setFocus();
}

void ConfigMainPage::nextPage()
{
    // On page 2 the next number is 3, past BasicPage, so the step ends here instead of wrapping
    // round. A refusal by the stack also returns before m_currentPage and the column change.
    const int next = m_currentPage + 1;
    if (next > BasicPage || !m_pageStack->canSwitchTo(next))
        return;
    m_currentPage = next;
    onShowConfig(next);
    m_pageStack->onPageChanged(next);
}

void ConfigMainPage::previousPage()
{
    const int previous = m_currentPage - 1;
    if (previous < DiskPage || !m_pageStack->canSwitchTo(previous))
        return;
    m_currentPage = previous;
    onShowConfig(previous);
    m_pageStack->onPageChanged(previous);
}

void ConfigMainPage::setOkButton(QWidget* button)
{
    m_okButton = button;
    m_diskPage->setOkButton(button);
    m_emailPage->setOkButton(button);
    m_basicPage->setOkButton(button);
}

void ConfigMainPage::setCancelButton(QWidget* button)
{
    m_cancelButton = button;
    m_diskPage->setCancelButton(button);
    m_emailPage->setCancelButton(button);
    m_basicPage->setCancelButton(button);
}

void ConfigMainPage::loadConfig()
{
    showPage(DiskPage);

    SYSTEM_CONFIG system;
    g_systemConfig->get(&system);
    MAIL_CONFIG mail;
    g_mailConfig->get(&mail);

    EMAIL_PARAMETERS email;
    email.enable = system.IsEnableEmail != 0;
    email.whenStart = system.EmailWhenStartBackup;
    email.whenFinish = system.EmailWhenFinishBackup;
    email.whenException = system.EmailWhenBackupException;
    email.whenDiscardPast = system.EmailWhenDiscardPastRecord;
    email.smtpAddr = recordText(mail.SMTPAddr);
    email.receiverAddress = recordText(mail.MailTo);
    email.senderAddress = recordText(mail.MailFrom);
    email.mailName = recordText(mail.MailName);
    email.mailPassword = recordText(mail.MailPassword);
    email.smtpPort = mail.SMTPPort;
    email.encryptionType = mail.EncryptionType;
    m_emailPage->setParams(email);

    BASIC_PARAMETERS basic;
    basic.autoStart = system.IsAutoRun != 0;
    basic.osUserName = recordText(system.OSUsername);
    basic.osPassword = recordText(system.OSPassword);
    basic.maxReconnect = system.ReconnetNum;
    basic.backupThreadNumber = system.BackupParallelNumber;
    basic.switchToPlanBackup = false;
    m_basicPage->setParams(basic);

    DISK_PARAMETERS disk;
    disk.diskMode = system.DiskMode;
    disk.diskLetters = QString::fromLatin1(fieldText(system.Disk).c_str());
    m_diskPage->setParams(disk);

    // The sender needs the mail password too, so it gets the record before the wipe below.
    Email::EmailSender::instance()->updateSettings(mail);
    // A plain memset of a record about to go out of scope may be optimised away; OPENSSL_cleanse
    // is not.
    OPENSSL_cleanse(&mail, sizeof mail);
    OPENSSL_cleanse(&system, sizeof system);
}

bool ConfigMainPage::check()
{
    // The result can be ignored because this check only hides hints and returns true.
    m_basicPage->check();
    if (!m_diskPage->hasSelectedDisk()) {
        if (m_currentPage != DiskPage) {
            showPage(DiskPage);
            // showPage has only started the slide; the tip waits until it has had time to end.
            velui::qWait(AnimationGroupWidget::kDuration);
        }
        showErrorTip(tr("Select at least one disk."), this);
        return false;
    }
    if (!m_emailPage->check()) {
        showPage(EmailPage);
        // Must follow showPage, which puts the focus on the page's first field and would override
        // this.
        m_emailPage->focusFirstEmptyField();
        return false;
    }
    return true;
}

bool ConfigMainPage::saveConfig()
{
    if (!check())
        return false;

    SYSTEM_CONFIG system;
    MAIL_CONFIG mail;

    const EMAIL_PARAMETERS email = m_emailPage->getParams();
    const BASIC_PARAMETERS basic = m_basicPage->getParams();
    // Taken before getParams, which replaces the kept choice with the new one. With C kept and C
    // and D checked, keptDisks holds "C" and disk "CD"; if the store fails, "C" goes back, so the
    // next save sees a difference and asks again.
    const DISK_PARAMETERS keptDisks = m_diskPage->keptParams();
    const DISK_PARAMETERS disk = m_diskPage->getParams();
    // Declining the question ends the save before any stored record is touched.
    if (!m_diskPage->proceed())
        return false;

    system.IsEnableEmail = email.enable ? 1 : 0;
    system.EmailWhenStartBackup = email.whenStart;
    system.EmailWhenFinishBackup = email.whenFinish;
    system.EmailWhenBackupException = email.whenException;
    system.EmailWhenDiscardPastRecord = email.whenDiscardPast;

    setRecordText(mail.SMTPAddr, email.smtpAddr);
    setRecordText(mail.MailFrom, email.senderAddress);
    setRecordText(mail.MailTo, email.receiverAddress);
    setRecordText(mail.MailName, email.mailName);
    setRecordText(mail.MailPassword, email.mailPassword);
    mail.SMTPPort = static_cast<uint16_t>(email.smtpPort);
    mail.EncryptionType = email.encryptionType;

    system.IsAutoRun = basic.autoStart ? 1 : 0;
    // Compared before the store, while config() still gives the old number.
    const bool paraNumChanged = basic.backupThreadNumber != g_systemConfig->config().BackupParallelNumber;
    system.ReconnetNum = basic.maxReconnect;
    system.BackupParallelNumber = basic.backupThreadNumber;
    setRecordText(system.OSUsername, basic.osUserName.trimmed());
    setRecordText(system.OSPassword, basic.osPassword.trimmed());
    system.DiskMode = disk.diskMode;
    copyTextCut(system.Disk, disk.diskLetters.toLatin1());

    // Both records in one transaction, or neither: a failed store rolls the
    // database back, and memory gets the records held before.
    SYSTEM_CONFIG oldSystem;
    // The rollback covers only the database, so copies of both records are taken before set can
    // change the ones in memory.
    g_systemConfig->get(&oldSystem);
    MAIL_CONFIG oldMail;
    g_mailConfig->get(&oldMail);
    // The system record is tried only after the mail record was accepted; false from either one
    // undoes both.
    const bool stored = single_row::inTransactionOrRollback(
        [&](CSQLite3DB &) { return g_mailConfig->set(mail) && g_systemConfig->set(system); });
    if (!stored) {
        g_mailConfig->restore(oldMail);
        g_systemConfig->restore(oldSystem);
    }
    OPENSSL_cleanse(&oldMail, sizeof oldMail);
    OPENSSL_cleanse(&oldSystem, sizeof oldSystem);
    if (!stored) {
        OPENSSL_cleanse(&mail, sizeof mail);
        // The disks were not stored: the next save asks about them again.
        m_diskPage->keepParams(keptDisks);
        showErrorTip(tr("Save failed."), this);
        return false;
    }
    Email::EmailSender::instance()->updateSettings(mail);
    OPENSSL_cleanse(&mail, sizeof mail);

    // Signalled once the new number is stored; it carries the number itself.
    if (paraNumChanged)
        emit signalParaNumChanged(basic.backupThreadNumber);

    // A failure here is reported after the disk signal, because by now the new settings are stored
    // and listeners must hear of them either way.
    const bool autoStartApplied = m_basicPage->applyAutoStart();
    if (m_diskPage->disksChanged())
        emit signalDiskChanged();
    if (!autoStartApplied) {
        showErrorTip(tr("Auto start could not be set."), this);
        return false;
    }
    return true;
}
