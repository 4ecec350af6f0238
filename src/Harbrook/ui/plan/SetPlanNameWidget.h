#pragma once
// The popup in which a plan's name is typed: a new plan's name (plan slot
// -2) or a new name for an existing plan (its slot). OK trims the text and
// refuses an empty or invalid name in the popup's tip line; otherwise it asks
// the page whether the name is taken (signalNewName). The page's answer comes
// back as onNameRepeat (tip "Nick name is repeat.") or onNameValid, which
// accepts the name (signalNewNameOk) and hides the popup. Losing activation
// hides it without a result.

#include <velui_widget.h>

#include <QString>

namespace Ui {
class SetPlanNameWidget;
}

class QLineEdit;
class TipMessageItem;

class SetPlanNameWidget : public velui::ShadowEffectWidget {
    Q_OBJECT
public:
    explicit SetPlanNameWidget(QWidget* parent = nullptr);
    ~SetPlanNameWidget() override;

    // Stores the name, puts it into the field and hides the error.
    void setPlanName(const QString& name);
    void setPlanId(int planId);
    int planId() const { return m_planId; }
    // The name accepted last.
    QString planName() const { return m_name; }

    QLineEdit* lineEdit() const;
    TipMessageItem* errorFrame() const;
    bool isErrorShown() const;

    // The characters a plan name never holds, as the field's refused pattern.
    static QString refusedPattern();

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void signalNewName(QString name, int planId);
    void signalNewNameOk();

public slots:
    void onClickOKBtn();
    void onClickClearBtn();
    void onNameRepeat();
    void onNameValid();

private:
    void initUi();
    void initConnection();
    void fitSize();
    void showError(const QString& text, bool withIcon);
    void hideError();

    Ui::SetPlanNameWidget* m_ui;
    QString m_name;
    int m_planId = -2;
};
