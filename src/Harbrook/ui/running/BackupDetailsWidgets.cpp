/*
 * Sets up three widgets that only carry a designer form, and a ring progress bar with fixed
 * display settings.
 */
#include "running/BackupDetailsWidgets.h"

#include "ui_BackupDetailsWidget.h"
#include "ui_NowDetailWidget.h"
#include "ui_SingleDetailWidget.h"

NowDetailWidget::NowDetailWidget(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::NowDetailWidget)
{
    m_ui->setupUi(this);
}

// Frees the form object, which Qt does not own; the widgets it points to are children of this
// widget and go with it.
NowDetailWidget::~NowDetailWidget()
{
    delete m_ui;
}

SingleDetailWidget::SingleDetailWidget(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::SingleDetailWidget)
{
    m_ui->setupUi(this);
}

SingleDetailWidget::~SingleDetailWidget()
{
    delete m_ui;
}

BackupDetailsWidget::BackupDetailsWidget(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::BackupDetailsWidget)
{
    m_ui->setupUi(this);
}

BackupDetailsWidget::~BackupDetailsWidget()
{
    delete m_ui;
}

BackupRoundProgressBar::BackupRoundProgressBar(QWidget* parent)
    : QRoundProgressBar(parent)
{
    init();
}

// Leaves the bar's value unset, so a caller supplies it.
void BackupRoundProgressBar::init()
{
    setBarStyle(StyleDonut);
    setOutlinePenWidth(50);
    setDataPenWidth(8);
    setDecimals(0);
    setRange(0, 100);
}
