/*
 * Fills a detail popup with a backup's mode, parallel number, sizes, progress and the channels
 * waiting to retry. Callers push values in through setters; the popup fetches nothing itself. Each
 * bar is worked out from the total stored last, so a total must be set before its backup size. A
 * second progress section can be shown, which widens the popup.
 */
#include "running/PlanDetailWidget.h"

#include "ui_PlanDetailWidget.h"

#include <widgets/ConnectReport.h>
#include <widgets/NameElide.h>

#include <QLabel>

#include <QColor>
#include <QMargins>

namespace {

constexpr int kHeight = 320;
constexpr int kNarrowWidth = 350;
constexpr int kWideWidth = 430;

// Whole percent of part against total; 0 when there is no total.
int percentOf(int part, int total)
{
    return total == 0 ? 0 : static_cast<int>(static_cast<double>(part) / total * 100);
}

QString megabytes(int mb)
{
    return QString::number(mb) + QStringLiteral("MB");
}

} // namespace

PlanDetailWidget::PlanDetailWidget(QWidget* parent)
    : velui::ShadowEffectWidget(parent, QColor(0, 0, 0, 30), QMargins(0, 0, 0, 0), 5.0, 2.0)
    , m_ui(new Ui::PlanDetailWidget)
{
    m_ui->setupUi(this);
    // Under the number of cards: the channels that wait to retry.
    m_retryTitleLabel = new QLabel(tr("Waiting to retry"), this);
    m_retryTitleLabel->setObjectName(QStringLiteral("m_retryTitleLabel"));
    m_retryLabel = new QLabel(this);
    m_retryLabel->setObjectName(QStringLiteral("m_retryLabel"));
    m_retryLabel->setStyleSheet(QStringLiteral("color: #E6A23C;"));
    m_retryLabel->setMinimumWidth(1);
    // With the text's own width ignored and a minimum of 1, a long list of names cannot widen the
    // popup.
    m_retryLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_ui->gridLayout->addWidget(m_retryTitleLabel, 1, 0);
    m_ui->gridLayout->addWidget(m_retryLabel, 1, 1, 1, 2);
    // Must come after the retry labels are made, because reset hides them through
    // setRetryChannels.
    reset();
    initConnection();
}

PlanDetailWidget::~PlanDetailWidget()
{
    delete m_ui;
}

void PlanDetailWidget::initConnection()
{
    // Closing only hides the popup, so its values are still there when it is shown again.
    HARBROOK_CHECK_CONNECT(connect(m_ui->m_closeBtn, SIGNAL(clicked()), this, SLOT(hide())));
}

// Any other mode leaves the text as it was.
void PlanDetailWidget::setMode(int mode)
{
    if (mode == 0)
        m_ui->m_backupModeLabel->setText(tr("Plan Backup"));
    else if (mode == 1)
        m_ui->m_backupModeLabel->setText(tr("Immediate Backup"));
}

void PlanDetailWidget::setParallelNum(int number)
{
    m_ui->m_parallelNumLabel->setText(QString::number(number));
}

// Does not move the bar; that happens at the next setBackupSize. With a total of 200, a size of 50
// then gives 25 percent.
void PlanDetailWidget::setTotalSize(int mb)
{
    m_totalSize = mb;
    m_ui->m_totalSizeLabel->setText(QLatin1Char('/') + megabytes(mb));
}

void PlanDetailWidget::setBackupSize(int mb)
{
    m_backupSize = mb;
    m_ui->m_backupSizeLabel->setText(megabytes(mb));
    m_ui->m_progressBar->setValue(percentOf(mb, m_totalSize));
}

void PlanDetailWidget::setPastTotalSize(int mb)
{
    m_pastTotalSize = mb;
    m_ui->m_pastTotalSizeLabel->setText(QLatin1Char('/') + megabytes(mb));
}

void PlanDetailWidget::setPastBackupSize(int mb)
{
    m_pastBackupSize = mb;
    m_ui->m_pastBackupSizeLabel->setText(megabytes(mb));
    m_ui->m_pastProgressBar->setValue(percentOf(mb, m_pastTotalSize));
}

void PlanDetailWidget::setPastVisible(bool shown)
{
    m_ui->m_pastProgressWidget->setVisible(shown);
    // The size is fixed, so it has to change along with the section's visibility.
    setFixedSize(shown ? kWideWidth : kNarrowWidth, kHeight);
}

// An empty list hides the title as well as the names. The tooltip holds the full list, whatever
// the label has room for.
void PlanDetailWidget::setRetryChannels(const QStringList& channels)
{
    const bool waiting = !channels.isEmpty();
    m_retryTitleLabel->setVisible(waiting);
    m_retryLabel->setVisible(waiting);
    const QString names = channels.join(QStringLiteral(", "));
    NameElide::show(m_retryLabel, names);
    m_retryLabel->setToolTip(names);
}

// Clears the bars, the second section and the retry row; the mode, the number, the size texts and
// the stored totals keep their values until set again.
void PlanDetailWidget::reset()
{
    m_ui->m_progressBar->setRange(0.0, 100.0);
    m_ui->m_progressBar->setValue(0);
    m_ui->m_pastProgressBar->setRange(0.0, 100.0);
    m_ui->m_pastProgressBar->setValue(0);
    m_ui->m_pastProgressWidget->hide();
    setRetryChannels(QStringList());
    setFixedSize(kNarrowWidth, kHeight);
}
