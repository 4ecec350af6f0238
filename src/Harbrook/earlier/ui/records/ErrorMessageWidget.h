#pragma once
// The earlier error panel along the bottom edge of the main window: a narrow
// bar with the toggle that opens and closes the list, the number of errors
// listed and a summary row that nothing fills; below it "Clear", a filter
// field and the table of errors by device address, port and camera
// (ErrorModel). The main window places the
// panel and slides it when the toggle asks (signalPopupErrWidget); nothing in
// the earlier build feeds onError or onOstrandError, so the list stays empty
// there. Filtering looks at every column, the hidden "address port" one too.

#include <velui_widget.h>

#include <QString>

class CMutilColumnFilterProxyModel;
class ErrorModel;
class ErrorView;

namespace velui {
class TreeViewWithLeftPixmapDelegate;
}

namespace Ui {
class ErrorMessageWidget;
}

class ErrorMessageWidget : public velui::ShadowEffectWidget {
    Q_OBJECT
public:
    // Never used by the earlier build.
    enum SpreadSection { SectionBar = 0, SectionList = 1 };
    Q_ENUM(SpreadSection)

    explicit ErrorMessageWidget(QWidget* parent = nullptr);
    ~ErrorMessageWidget() override;

    bool isSpread() const { return m_spread; }
    ErrorModel* model() const { return m_model; }
    CMutilColumnFilterProxyModel* proxy() const { return m_proxy; }
    ErrorView* view() const;

signals:
    void signalSpreadChanged();
    void signalStickChanged(ErrorMessageWidget::SpreadSection section);
    // The toggle was switched on (open the list) or off (close it).
    void signalPopupErrWidget(bool flag);

public slots:
    void onSpread();
    void onOstrandError(QString ip, int port, int type, int channelNumber, int error);
    void onError(QString ip, int port, int mainType, int subType, int channelNumber, int error);
    void onClearBtnClicked();
    void onSignalSpread();
    // Narrows the list to the text (for example "address port"); an empty
    // text does nothing.
    void onFilter(QString ipAndPort);
    void onFilterTextChanged(QString text);
    // Addresses sort by their full form, the other columns by their text.
    void onSortTable(int index);
    void onPopErrorWidget(bool flag);

private:
    void initConnection();

    Ui::ErrorMessageWidget* m_ui;
    ErrorModel* m_model = nullptr;
    bool m_spread = false;
    CMutilColumnFilterProxyModel* m_proxy = nullptr;
    velui::TreeViewWithLeftPixmapDelegate* m_delegate = nullptr;
};
