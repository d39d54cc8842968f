#pragma once
// The list of mark types this release supports (menu "Типы маркировки"), marking those for which
// the permissive-mode check in the local marking service is not switched on.
#include <QDialog>

class QListWidget;

class TfmMarkingType : public QDialog {
    Q_OBJECT
public:
    explicit TfmMarkingType(QWidget *parent = nullptr);

    QListWidget *list() const { return m_list; }

private:
    QListWidget *m_list = nullptr;
};
