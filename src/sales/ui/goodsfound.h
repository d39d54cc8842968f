#pragma once
// The choice among several goods found for one scanned barcode (mode 10) or one weight barcode
// (mode 11). "ОК" hands the current good to the adder; the window closes only when the adder
// accepts it.
#include "sales/goodsadder.h"

#include <QDialog>

class QStandardItemModel;
class QTableView;
class QPushButton;

class TfmGoodsFound : public QDialog {
    Q_OBJECT
public:
    TfmGoodsFound(ChoiceMode mode, const QList<FoundGood> &rows, GoodsAdder *adder, QWidget *parent = nullptr);

    int currentIndex() const;
    void setCurrentIndex(int row);
    // "ОК": the current good to the adder; closes with OK when it was taken.
    void takeCurrent();
    // The good taken, -1 before.
    int takenIndex() const { return m_taken; }

    // Shows the window modally over the rows; the index taken or nullopt.
    static std::optional<int> choose(ChoiceMode mode, const QList<FoundGood> &rows, GoodsAdder *adder, QWidget *parent);

    // "Весовой": "да" or "нет".
    static QString weighedText(const QString &goodW);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    ChoiceMode m_mode;
    QList<FoundGood> m_rows;
    GoodsAdder *m_adder;
    QTableView *m_grid;
    QStandardItemModel *m_model;
    QPushButton *m_ok;
    int m_taken = -1;
};
