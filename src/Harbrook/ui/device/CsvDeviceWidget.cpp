#include "CsvDeviceWidget.h"

#include "DeviceFeedback.h"
#include "DeviceFormSupport.h"
#include "SingleIPWidget.h"
#include "ui_CsvDeviceWidget.h"

#include <velui_dialogs.h>
#include <velui_inputs.h>
#include <widgets/ConnectReport.h>
#include <widgets/FileDialogFolder.h>

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSaveFile>
#include <QScopedPointer>
#include <QTextStream>

namespace {

// Longest path the form accepts, and the first length the template refuses.
const int kMaxPathLength = 260;
const int kMaxTemplatePathLength = 219;
// Parts of the header line.
const int kHeaderParts = 6;
// Longest header line read: far more than six column names need.
const qint64 kMaxHeaderBytes = 4096;

} // namespace

CsvDeviceWidget::CsvDeviceWidget(QWidget *parent)
    : QWidget(parent)
    , m_ui(new Ui::CsvDeviceWidget)
{
    m_ui->setupUi(this);
    m_controller = new CSVController(this);
    m_ui->pathComboBox->SetFileMode(velui::PathComboBox::ExistingFile);
    m_ui->pathComboBox->SetFilter(QStringLiteral("*.csv"));
    m_ui->errorFrame->hide();
    // The message may take two lines: the line grows to its text.
    QSizePolicy grows = m_ui->errorFrame->sizePolicy();
    grows.setVerticalPolicy(QSizePolicy::Preferred);
    m_ui->errorFrame->setSizePolicy(grows);
    // The message spans the form's columns but starts under the path field.
    m_ui->errorFrame->setContentsMargins(m_ui->label_2->maximumWidth() + m_ui->gridLayout->horizontalSpacing(), 0, 0, 0);
    m_ui->pathComboBox->installEventFilter(this);
    if (QLineEdit *edit = m_ui->pathComboBox->lineEdit()) {
        edit->installEventFilter(this);
        HARBROOK_CHECK_CONNECT(connect(edit, SIGNAL(returnPressed()), this, SIGNAL(signalEnterHited())));
    }
    HARBROOK_CHECK_CONNECT(connect(m_ui->exportButton, SIGNAL(clicked()), this, SLOT(onExpoetTemplate())));
}

CsvDeviceWidget::~CsvDeviceWidget()
{
    delete m_ui;
}

bool CsvDeviceWidget::fail(const QString &message)
{
    m_ui->errorFrame->setText(message);
    // As high as the message's lines at the line's width.
    if (m_ui->errorFrame->width() > 0)
        m_ui->errorFrame->setMinimumHeight(qMax(20, m_ui->errorFrame->heightForWidth(m_ui->errorFrame->width())));
    m_ui->errorFrame->show();
    m_ui->pathComboBox->setErrorState(true);
    m_ui->hintLabel->clear();
    return false;
}

bool CsvDeviceWidget::validate()
{
    const QString path = m_ui->pathComboBox->currentText();
    if (path.isEmpty())
        return fail(tr("The file path cannot be empty."));
    if (path.size() > kMaxPathLength)
        return fail(tr("The file path is too long."));
    if (!QFileInfo(path).isFile())
        return fail(tr("The file path is incorrect."));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(tr("Failed to open the file."));
    // readLine returns at most one byte less than it is given.
    const QByteArray line = file.readLine(kMaxHeaderBytes + 2);
    if (line.size() > kMaxHeaderBytes)
        return fail(tr("Incorrect file content."));
    QString first = QString::fromUtf8(line);
    while (first.endsWith(QLatin1Char('\n')) || first.endsWith(QLatin1Char('\r')))
        first.chop(1);
    if (first.split(QLatin1Char(','), Qt::KeepEmptyParts).size() != kHeaderParts)
        return fail(tr("Incorrect file content."));
    return true;
}

QString CsvDeviceWidget::templateHeader()
{
    return tr("DeviceName,Ip,Port,Admin,Password,FlowControl(KB/S)");
}

QString CsvDeviceWidget::rowError(const CSVController::SourceRow &row)
{
    using namespace DeviceFormSupport;
    // The columns in file order, each with what the address form's field
    // takes as it is typed into, what OK checks in it, and the form in which
    // the device keeps it. A missing flow control is an empty one (no limit).
    QScopedPointer<QValidator> name(nameValidator(nullptr));
    QScopedPointer<QValidator> user(userNameValidator(nullptr));
    QScopedPointer<QValidator> password(passwordValidator(nullptr));
    QScopedPointer<QValidator> flow(flowValidator(nullptr));
    const struct {
        QValidator *validator;
        int maxLength;
        QString refused; // when the field would not take the text
        QString (*check)(const QString &);
        bool latin1;
    } columns[] = {
        {name.data(), -1,
         tr("The device name may have at most %1 characters, none of them a control character.").arg(kNameLength),
         SingleIPWidget::nameError, false},
        {nullptr, -1, QString(), SingleIPWidget::addressError, false},
        {nullptr, -1, QString(), portError, false},
        {user.data(), kUserNameLength,
         tr("The user name may have at most %1 characters, none of them \" / * : < > ? \\ or |.")
             .arg(kUserNameLength),
         userNameError, true},
        {password.data(), -1,
         tr("The password may have at most %1 characters, none of them a control character.").arg(kPasswordLength),
         passwordError, true},
        {flow.data(), -1, tr("Flow control ranges [32~99999]; leave it empty for no limit."), flowControlError, false},
    };
    const int kFlowColumn = 5;
    const QStringList names = templateHeader().split(QLatin1Char(','));
    for (int column = 0; column < static_cast<int>(sizeof(columns) / sizeof(columns[0])); ++column) {
        const auto &c = columns[column];
        // The flow control is read trimmed; blanks alone are no limit.
        const QString text = column == kFlowColumn ? row.fields.value(column).trimmed() : row.fields.value(column);
        QString message = c.check(text);
        if (message.isEmpty() && !takes(c.validator, text, c.maxLength))
            message = c.refused;
        // The device keeps its user name and password as Latin-1 text: any
        // other character would be stored as '?', and the login would fail.
        if (message.isEmpty() && c.latin1)
            message = latin1Error(text);
        if (!message.isEmpty())
            return tr("Row %1, column %2 (%3): %4").arg(row.line).arg(column + 1).arg(names.value(column), message);
    }
    return QString();
}

bool CsvDeviceWidget::collectDevices(QVector<ADD_DEVICE_INFO> &out)
{
    QVector<ADD_DEVICE_INFO> read;
    QVector<CSVController::SourceRow> rows;
    if (!m_controller->importFile(read, m_ui->pathComboBox->currentText(), &rows))
        return fail(m_controller->errorText());
    // All rows or none: one that the address form would not take refuses the
    // file, so no part of it is added as if it were the whole.
    for (int i = 0; i < read.size(); ++i) {
        const QString message = rowError(rows[i]);
        if (!message.isEmpty())
            return fail(message);
        // The address as the form reads it.
        read[i].DeviceIP = read[i].DeviceIP.trimmed();
    }
    out = read;
    m_devices = read;
    return true;
}

void CsvDeviceWidget::clearErrors()
{
    m_ui->errorFrame->hide();
    m_ui->pathComboBox->setErrorState(false);
}

void CsvDeviceWidget::clear()
{
    m_ui->pathComboBox->setEditText(QString());
}

bool CsvDeviceWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn
        && (watched == m_ui->pathComboBox || watched == m_ui->pathComboBox->lineEdit())) {
        m_ui->hintLabel->clear();
        if (m_ui->errorFrame->isVisible())
            m_ui->errorFrame->hide();
        m_ui->pathComboBox->setErrorState(false);
    }
    return QWidget::eventFilter(watched, event);
}

void CsvDeviceWidget::onExpoetTemplate()
{
    const QString proposed = QDir(FileDialogFolder::start()).filePath(tr("Template"));
    QString path =
        velui::FileDialog::getSaveFileName(this, tr("Expoet Template"), proposed, QStringLiteral("*.csv"));
    if (path.isEmpty())
        return;
    FileDialogFolder::rememberFile(path);
    if (!path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        path += QStringLiteral(".csv");
    if (path.size() >= kMaxTemplatePathLength) {
        DeviceFeedback::showTip("error.png", tr("Export failed:The file path is too long."), this);
        return;
    }
    if (QFile::exists(path)) {
        if (velui::TipDialogWithButtom::showMessageInfo(DeviceFeedback::icon("confrim.png"),
                                                        tr("The file name has been used; replace it?"), this)
            != 1)
            return;
    }
    // Written beside the target and put in its place only when complete: a
    // failed write leaves no cut-off file, and the file replaced stays until then.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        DeviceFeedback::showTip("error.png", tr("Export failed."), this);
        return;
    }
    QTextStream stream(&file);
    stream << templateHeader() << "\n";
    stream << tr("DeviceName,192.168.1.64,8000,admin,pluvo86203,1000") << "\n";
    stream << Qt::endl;
    // Without a commit the file goes away with the object.
    if (stream.status() != QTextStream::Ok || !file.commit()) {
        DeviceFeedback::showTip("error.png", tr("Export failed."), this);
        return;
    }
    DeviceFeedback::showTip("success.png", tr("Export successful."), this);
}
