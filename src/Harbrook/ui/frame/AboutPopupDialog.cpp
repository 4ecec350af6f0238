/*
 * Shows the product name and a version text that ends in the compile date as a number. The
 * constructor sets the texts first, then widens the popup to fit them, and places the close button
 * last, because its position depends on the final width. The button belongs to no layout, so
 * resizeEvent() repeats the placement.
 */
#include "AboutPopupDialog.h"

#include "ui_AboutPopupDialog.h"

#include <widgets/ConnectReport.h>

#include <QFile>
#include <QPixmap>
#include <QPushButton>
#include <QStringList>

namespace {

QString readStyleSheet(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

AboutPopupDialog::AboutPopupDialog(QWidget* parent)
    : velui::ShadowEffectDialog(parent, QColor(0, 0, 0, 50), QMargins(16, 16, 16, 16), 20.0, 2.0)
    , m_ui(new Ui::AboutPopupDialog)
{
    m_ui->setupUi(this);
    // A frameless window has no close control from the system, so the popup brings its own button.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);

    m_ui->iconLabel->setPixmap(QPixmap(QStringLiteral(":/Tapestra/Harbrook/Images/Harbrook/96.png")));
    m_ui->nameLabel->setText(tr("Harbrook"));
    m_ui->versionLabel->setText(tr("v3.0.1.1 build") + QString::number(buildDate()));
    // Wider than 356 pixels where the name or the version needs it in the
    // font at hand, so that the build date shows whole.
    if (sizeHint().width() > width())
        setFixedWidth(sizeHint().width());

    m_closeButton = new QPushButton(this);
    m_closeButton->setFixedSize(24, 24);
    m_closeButton->setObjectName(QStringLiteral("AboutPopupDialog_CloseButton"));
    // The button is 24 pixels wide, so this leaves 24 pixels to its right: at width 356 it starts
    // at 308 and ends at 332.
    m_closeButton->move(width() - 48, 24);
    HARBROOK_CHECK_CONNECT(connect(m_closeButton, SIGNAL(clicked()), this, SLOT(onClose())));

    const QString sheet = readStyleSheet(QStringLiteral(":/Quayhold/Qss/Quayhold/BackupPlan.qss"));
    if (!sheet.isNull())
        setStyleSheet(sheet);
}

AboutPopupDialog::~AboutPopupDialog()
{
    delete m_ui;
}

QString AboutPopupDialog::version() const
{
    return m_ui->versionLabel->text();
}

void AboutPopupDialog::setName(const QString& name)
{
    m_ui->nameLabel->setText(name);
}

// Replaces the whole text, build number included; version() then returns the new one.
void AboutPopupDialog::setVersion(const QString& version)
{
    m_ui->versionLabel->setText(version);
}

unsigned AboutPopupDialog::buildDate()
{
    // __DATE__ is the day on which this source file was compiled.
    return buildDate(QStringLiteral(__DATE__));
}

unsigned AboutPopupDialog::buildDate(const QString& dateText)
{
    static const QStringList months = {
        QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"), QStringLiteral("Apr"),
        QStringLiteral("May"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Aug"),
        QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};

    // The parts sit at fixed positions: in "Mar  5 2019" these are "Mar", " 5" trimmed to "5", and
    // "2019".
    QString month = dateText.mid(0, 3);
    const QString day = dateText.mid(4, 2).trimmed();
    const QString year = dateText.mid(7, 4);

    const int index = months.indexOf(month);
    // "Mar" has index 2 and becomes "03". An unknown name keeps its letters, which makes the
    // conversion below fail and the result 0.
    if (index >= 0)
        month = QStringLiteral("%1").arg(index + 1, 2, 10, QLatin1Char('0'));
    const QString dayText = QStringLiteral("%1").arg(day.toUInt(), 2, 10, QLatin1Char('0'));

    bool ok = false;
    // Joined as text, "2019", "03" and "05" read as 20190305, so later dates give larger numbers.
    const unsigned value = (year + month + dayText).toUInt(&ok, 10);
    return ok ? value : 0;
}

void AboutPopupDialog::resizeEvent(QResizeEvent* event)
{
    // The pointer is null until the constructor has made the button, and a resize may come before
    // that.
    if (m_closeButton)
        m_closeButton->move(width() - 48, 24);
    QWidget::resizeEvent(event);
}

void AboutPopupDialog::onClose()
{
    // The object must survive closing: AboutDialog keeps the pointer, opens the popup again and
    // deletes it itself.
    close();
}
