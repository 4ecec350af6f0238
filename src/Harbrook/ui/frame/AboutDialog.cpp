/*
 * Runs the drop-down whose buttons open the manual, the version popup and the licence folder, or
 * ask for an update check by signal. Both file actions build a path from the program folder, check
 * it on disk and hand it to openUrl(), which uses the replaceable opener shared by all boxes, or
 * else the desktop. The version popup is created once in initUi(), reused at each opening and
 * deleted with the box, so versionText() can read it at any time after construction.
 */
#include "AboutDialog.h"

#include "AboutPopupDialog.h"
#include "ui_AboutDialog.h"

#include <core/velui_core.h>
#include <framework/ToolApplicationHull.h>
#include <velui_dialogs.h>
#include <widgets/ConnectReport.h>

#include <QDesktopServices>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>

namespace {

const QString kIconFolder = QStringLiteral(":/Tapestra/Harbrook/Images/Harbrook/icon/");
const QString kTipIcon = QStringLiteral(":/Tapestra/Harbrook/Images/Harbrook/icon/tip.png");

// A function-local static is created at first use, so setUrlOpener() can be called before any box
// exists.
AboutDialog::UrlOpener& urlOpener()
{
    static AboutDialog::UrlOpener opener;
    return opener;
}

bool openUrl(const QUrl& url)
{
    const AboutDialog::UrlOpener& opener = urlOpener();
    // An empty std::function tests as false, which is how setting an empty opener brings the
    // desktop back.
    return opener ? opener(url) : QDesktopServices::openUrl(url);
}

// The program folder without its trailing "/".
QString programFolder()
{
    QString dir = velui::GetTargetPath();
    // Removes repeated slashes as well: "/opt/app//" becomes "/opt/app". The size test leaves a
    // lone "/" standing.
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return dir;
}

// A null string tells the caller that the file could not be opened; initUi() then leaves the style
// as it is.
QString readStyleSheet(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

AboutDialog::AboutDialog(QWidget* parent)
    : velui::Widget(parent)
    , m_ui(new Ui::AboutDialog)
{
    m_ui->setupUi(this);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    initUi();
    initConnection();
    // The box filters its own events, so eventFilter() also sees its loss of activation.
    installEventFilter(this);
}

AboutDialog::~AboutDialog()
{
    // The popup has no parent; it goes with the box.
    delete m_aboutPopupDialog;
    delete m_ui;
}

void AboutDialog::setUrlOpener(UrlOpener opener)
{
    urlOpener() = std::move(opener);
}

void AboutDialog::initUi()
{
    setObjectName(QStringLiteral("About_Dialog"));

    m_ui->iconLabel->setPixmap(QPixmap(kIconFolder + QStringLiteral("ic_help.png")));
    m_ui->userManualBtn->setText(tr("User Manual(F1)"));
    // "About" is information, not an alarm: the information mark of the title bar.
    m_ui->aboutIconLabel->setPixmap(QPixmap(kIconFolder + QStringLiteral("ic_tip.png")));
    m_ui->aboutBtn->setText(tr("About"));
    m_ui->sourceIconLabel->setPixmap(QPixmap(kIconFolder + QStringLiteral("ic_source.png")));
    m_ui->sourceBtn->setText(tr("Open Source License"));
    m_ui->checkUpdateBtn->setText(tr("Check Update"));

    for (QPushButton* button : {m_ui->checkUpdateBtn, m_ui->userManualBtn, m_ui->aboutBtn, m_ui->sourceBtn})
        button->setCursor(Qt::PointingHandCursor);

    const QString sheet = readStyleSheet(QStringLiteral(":/Quayhold/Qss/Quayhold/BackupPlan.qss"));
    if (!sheet.isNull())
        setStyleSheet(sheet);

    // Without a parent the popup inherits no style sheet from this box and loads the sheet itself.
    // It also means that Qt will not delete it, so the destructor does.
    m_aboutPopupDialog = new AboutPopupDialog(nullptr);

    if (vel::ToolApplicationHull::instance()->versionType() != 0)
        m_ui->checkUpdateBtn->hide();
}

void AboutDialog::initConnection()
{
    HARBROOK_CHECK_CONNECT(connect(m_ui->userManualBtn, SIGNAL(clicked()), this, SLOT(onUserManual())));
    HARBROOK_CHECK_CONNECT(connect(m_ui->aboutBtn, SIGNAL(clicked()), this, SLOT(onAbout())));
    HARBROOK_CHECK_CONNECT(connect(m_ui->sourceBtn, SIGNAL(clicked()), this, SLOT(onSourceLicense())));
    HARBROOK_CHECK_CONNECT(connect(m_ui->checkUpdateBtn, SIGNAL(clicked()), this, SIGNAL(signalCheckUpdate())));
}

// Reads the popup's label, so a text given to its setVersion() shows up here as well.
QString AboutDialog::versionText() const
{
    return m_aboutPopupDialog->version();
}

bool AboutDialog::onUserManual()
{
    // The file name goes through tr(), so a translation can name a manual of its own. It must
    // still end in lower-case "pdf": the suffix comparison below is case-sensitive and refuses
    // "help.PDF".
    const QString path = programFolder() + tr("/help.pdf");
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile() || info.suffix() != QLatin1String("pdf")) {
        // The warning gets the box's parent rather than the box, which hides as soon as it loses
        // the activation.
        velui::TipDialogWithButtom::showWarnMessageInfo(kTipIcon, tr("No user manual found."), parentWidget());
        return false;
    }
    if (!openUrl(QUrl::fromLocalFile(path))) {
        velui::TipDialogWithButtom::showWarnMessageInfo(kTipIcon, tr("Open User's Manual fail."), parentWidget());
        return false;
    }
    return true;
}

void AboutDialog::onAbout()
{
    // exec() returns when the popup is closed. If the popup takes the activation, eventFilter()
    // hides this box meanwhile.
    m_aboutPopupDialog->exec();
}

void AboutDialog::onSourceLicense()
{
    const QString path = programFolder() + QStringLiteral("/Open Source Software Licenses");
    // A folder that is not there is a failure, whatever the desktop answers.
    if (!QFileInfo(path).isDir() || !openUrl(QUrl::fromLocalFile(path))) {
        velui::TipDialogWithButtom::showWarnMessageInfo(
            kTipIcon, tr("Open Source Software Licenses file directory failed."), parentWidget());
    }
}

// The box is hidden, not closed or deleted, so its owner can show it again. The event is passed on
// to the base class in either case.
bool AboutDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::WindowDeactivate)
        hide();
    return velui::Widget::eventFilter(watched, event);
}
