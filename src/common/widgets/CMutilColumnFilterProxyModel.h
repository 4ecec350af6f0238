#pragma once
// A sort-filter proxy that keeps a row when any of its columns contains a
// match of one expression.

#include <QRegExp>
#include <QSortFilterProxyModel>

class CMutilColumnFilterProxyModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit CMutilColumnFilterProxyModel(QObject* parent = nullptr);

    // Replaces the expression; the owner makes the proxy filter again.
    void setFilterExp(const QRegExp& expression);
    QRegExp filterExp() const { return m_filterExp; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QRegExp m_filterExp;
};
