/*
 * Connects the settings pages with the two global settings objects and keeps the step buttons in
 * line with the page stack. On construction the held records are copied into the basic and e-mail
 * pages; on saving, new records are built from those pages, stored together in one transaction,
 * and then the auto-start state is applied. Page changes come from a step button, where the stack
 * moves first and the marks follow, or from the next and previous calls, where the marks are set
 * first. Records with plain-text passwords are wiped as soon as they are no longer needed.
 */
#include "ConfigMainPage.h"

#include "config/BasicParametersWidget.h"
#include "config/DiskParametersWidget.h"
#include "config/EmailParametersWidget.h"
#include "settings/settings.h"
#include "ui_ConfigMainPage.h"

#include <db/CSQLite3DB.h>
#include <utils/utils.h>
#include <core/velui_core.h>
#include <velui.h>
#include <widgets/AnimationGroupWidget.h>
#include <widgets/ConnectReport.h>

#include <openssl/crypto.h>

#include <QButtonGroup>
#include <QPixmap>

#include <cstring>

namespace {

const char kErrorIcon[] = ":/Tapestra/Harbrook/Images/Harbrook/icon/error.png";
const char kStepSelected[] = ":/Tapestra/Harbrook/Images/Harbrook/img/anchorselected.png";
const char kStepNormal[] = ":/Tapestra/Harbrook/Images/Harbrook/img/anchor_nor.png";

// A text field of a settings record as Qt text (local 8-bit, which is UTF-8).
template <size_t N>
QString recordText(const char (&field)[N])
{
    return velui::ConvertToUnicode(QByteArray::fromStdString(fieldText(field)));
}

// Qt text into a field of a settings record in the same encoding, cut to fit
// without splitting a character. The pages trim what they hand over (all but
// the mail password).
template <size_t N>
void setRecordText(char (&field)[N], const QString& text)
{
    QByteArray bytes = velui::ConvertFromUnicode(text);
    copyTextCut(field, bytes);
    // This helper also converts passwords, so the temporary bytes are wiped after the copy.
    OPENSSL_cleanse(bytes.data(), static_cast<size_t>(bytes.size()));
}

// Both records in one transaction, or neither. After a failure the settings
// objects are read back from the database, so they hold what is stored.
bool storeSettings(const MAIL_CONFIG& mail, const SYSTEM_CONFIG& system)
{
    CSQLite3DB* db = CSQLite3DB::instance();
    bool stored = false;
    try {
        if (db->beginTransaction()) {
            // Each set saves in a transaction helper of its own, here nested in the transaction
            // opened above. Mail goes first; if it fails, the system record is not tried and both
            // are rolled back.
            if (g_mailConfig->set(mail) && g_systemConfig->set(system))
                stored = db->commitTransaction();
            else
                db->rollbackTransaction();
        }
    } catch (const CSQlite3Error&) {
        // A refused commit has rolled the transaction back.
        stored = false;
    }
    // A rollback undoes the rows but not the objects. If the mail record is saved and the system
    // record then fails, g_mailConfig already holds the new values while its table has the old row
    // again, so both are loaded anew.
    if (!stored) {
        g_mailConfig->load();
        g_systemConfig->load();
    }
    return stored;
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
    // The step column is as wide as its longest step name needs (175 pixels
    // at least): the names never run past the window's edge.
    ui->widget_2->setMaximumWidth(QWIDGETSIZE_MAX);
    ui->widget_2->setSizePolicy(QSizePolicy::Fixed, ui->widget_2->sizePolicy().verticalPolicy());
    // The order matters: loadConfig fills the pages that initPages creates, and initConnection
    // connects the page stack made there.
    initPages();
    loadConfig();
    initConnection();
}

ConfigMainPage::~ConfigMainPage()
{
    delete ui;
}

void ConfigMainPage::initPages()
{
    m_basicPage = new BasicParametersWidget(this);
    m_diskPage = new DiskParametersWidget(this);
    m_emailPage = new EmailParametersWidget(this);
    m_pageStack = new AnimationGroupWidget(this, 1);
    // The pages are registered under their PageId values, which are also the ids of the step
    // buttons, so a clicked id can go straight to the stack.
    m_pageStack->addPage(BasicPage, m_basicPage);
    m_pageStack->addPage(DiskPage, m_diskPage);
    m_pageStack->addPage(EmailPage, m_emailPage);
    ui->m_mainLayout->addWidget(m_pageStack);
    onShowConfig(BasicPage);
}

// Reads the records held in memory, not the database, so the settings objects must have been
// loaded before this page is built. The disk page receives nothing.
void ConfigMainPage::loadConfig()
{
    SYSTEM_CONFIG system;
    g_systemConfig->get(system);
    MAIL_CONFIG mail;
    g_mailConfig->get(mail);

    EMAIL_PARAMETERS email;
    email.enable = system.IsEnableEmail;
    email.whenStart = system.EmailWhenStartBackup;
    email.whenFinish = system.EmailWhenFinishBackup;
    email.whenException = system.EmailWhenBackupException;
    email.whenDiscardPast = system.EmailWhenDiscardPastRecord;
    email.receiverAddress = recordText(mail.MailTo);
    email.smtpAddr = recordText(mail.SMTPAddr);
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

    // Both local records hold passwords in plain text.
    OPENSSL_cleanse(&mail, sizeof mail);
    OPENSSL_cleanse(&system, sizeof system);
}

void ConfigMainPage::initConnection()
{
    auto* steps = new QButtonGroup(this);
    steps->addButton(ui->m_baseBtn, BasicPage);
    steps->addButton(ui->m_diskBtn, DiskPage);
    steps->addButton(ui->m_emailBtn, EmailPage);
    // The stack decides (it drops a click during a slide); the steps follow
    // the page it shows.
    HARBROOK_CHECK_CONNECT(connect(steps, SIGNAL(buttonClicked(int)), m_pageStack, SLOT(onPageChanged(int))));
    // Connected after the stack on purpose: Qt runs directly connected slots in the order of
    // connection, so the stack has dealt with the click before onStepClicked asks for its current
    // page.
    HARBROOK_CHECK_CONNECT(connect(steps, SIGNAL(buttonClicked(int)), this, SLOT(onStepClicked())));
}

void ConfigMainPage::onStepClicked()
{
    onShowConfig(m_pageStack->currentId());
}

void ConfigMainPage::onShowConfig(int type)
{
    m_currentPage = type;
    if (type < BasicPage || type > EmailPage)
        return;
    struct Step {
        QPushButton* button;
        const char* name;
        QLabel* anchor;
    };
    // Indexed by page number below, so the entries must stay in the order of PageId.
    const Step steps[] = {{ui->m_baseBtn, "m_baseBtn", ui->m_step1Label},
                          {ui->m_diskBtn, "m_diskBtn", ui->m_step2Label},
                          {ui->m_emailBtn, "m_emailBtn", ui->m_step3Label}};
    for (int page = BasicPage; page <= EmailPage; ++page) {
        const bool current = page == type;
        const Step& step = steps[page];
        // The state is part of the object name: for type 1 the names become m_baseBtn_UnChecked,
        // m_diskBtn_Checked and m_emailBtn_UnChecked. Style rules or lookups that use these names
        // depend on the exact suffixes.
        step.button->setObjectName(QString::fromLatin1(step.name)
                                   + (current ? QStringLiteral("_Checked") : QStringLiteral("_UnChecked")));
        // Qt does not match style sheet rules again when an object name changes; setting the style
        // sheet afterwards makes it do so.
        step.button->setStyleSheet(QString());
        step.anchor->setPixmap(QPixmap(QString::fromLatin1(current ? kStepSelected : kStepNormal)));
    }
}

void ConfigMainPage::showPage(int id)
{
    // Stops at both ends instead of wrapping: next on page 2 asks for 3 and previous on page 0
    // asks for -1, and both are ignored. The stack is asked beforehand because the step is marked
    // before the stack moves; otherwise a refused switch would leave the wrong step marked.
    if (id < BasicPage || id > EmailPage || !m_pageStack->canSwitchTo(id))
        return;
    m_currentPage = id;
    onShowConfig(id);
    m_pageStack->onPageChanged(id);
}

void ConfigMainPage::showNextPage()
{
    showPage(m_currentPage + 1);
}

void ConfigMainPage::showPreviousPage()
{
    showPage(m_currentPage - 1);
}

bool ConfigMainPage::saveConfig()
{
    SYSTEM_CONFIG system;
    MAIL_CONFIG mail;
    const EMAIL_PARAMETERS email = m_emailPage->getParams();
    const BASIC_PARAMETERS basic = m_basicPage->getParams();

    system.IsEnableEmail = email.enable ? 1 : 0;
    system.EmailWhenStartBackup = email.whenStart ? 1 : 0;
    system.EmailWhenFinishBackup = email.whenFinish ? 1 : 0;
    system.EmailWhenBackupException = email.whenException ? 1 : 0;
    system.EmailWhenDiscardPastRecord = email.whenDiscardPast ? 1 : 0;
    setRecordText(mail.MailFrom, email.senderAddress);
    setRecordText(mail.MailTo, email.receiverAddress);
    setRecordText(mail.SMTPAddr, email.smtpAddr);
    setRecordText(mail.MailName, email.mailName);
    setRecordText(mail.MailPassword, email.mailPassword);
    // The page delivers 0 to 65535, so the value fits the 16-bit field.
    mail.SMTPPort = static_cast<uint16_t>(email.smtpPort);
    mail.EncryptionType = email.encryptionType;

    system.IsAutoRun = basic.autoStart ? 1 : 0;
    system.ReconnetNum = basic.maxReconnect;
    system.BackupParallelNumber = basic.backupThreadNumber;
    setRecordText(system.OSUsername, basic.osUserName);
    setRecordText(system.OSPassword, basic.osPassword);

    // The earlier window chooses no disks: the stored choice stays.
    SYSTEM_CONFIG held;
    // Takes the disk fields from the held record, because a fresh SYSTEM_CONFIG has them cleared
    // and saving replaces the whole row.
    g_systemConfig->get(held);
    system.DiskMode = held.DiskMode;
    std::memcpy(system.Disk, held.Disk, sizeof system.Disk);
    OPENSSL_cleanse(&held, sizeof held);

    const bool stored = storeSettings(mail, system);
    // Wiped before the result is looked at, so each return below leaves no plain-text password in
    // these records.
    OPENSSL_cleanse(&mail, sizeof mail);
    OPENSSL_cleanse(&system, sizeof system);
    if (!stored) {
        showErrorTip(tr("Save failed."), this);
        return false;
    }
    // Comes after the store, so a failed store changes neither the autostart entry nor the log-on.
    // A false here keeps the window from returning home although the settings are stored; another
    // OK stores them again and retries.
    if (!m_basicPage->applyAutoStart()) {
        showErrorTip(tr("Auto start could not be set."), this);
        return false;
    }
    return true;
}
