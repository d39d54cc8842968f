#pragma once
// The windows of marked goods in the check: the serial-number dialog ("Отсканируйте
// DataMatrix"), the removal window ("Изменить количество" of a marked line), and
// ScreenMarkedChecks, which gives the marked-goods engine the
// sales screen's windows and the two code checks. The rules are in sales/markedgoods.h.
#include "sales/markedgoods.h"
#include "marking/tspiotcheck.h"
#include "ui/scanbuffer.h"

#include <QDialog>

class CurrentCheck;
class DriverSlot;
class KeyboardLayout;
class QLabel;
class QPushButton;

// Keys of a dialog that reads a scanner: every character is collected (in the Latin layout) and
// restarts a 100 ms timer; Enter while it runs ends the code.
class ScanReader : public QObject {
    Q_OBJECT
public:
    ScanReader(QDialog &dialog, KeyboardLayout *layout);
    ScanBuffer &buffer() { return m_buffer; }
    // Keys are dropped meanwhile (a code being checked; the wait after an Enter).
    void setDropping(bool dropping) { m_dropping = dropping; }

signals:
    void codeEntered(const QString &code);
    void escapePressed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QDialog &m_dialog;
    KeyboardLayout *m_layout;
    ScanBuffer m_buffer;
    bool m_dropping = false;
};

// "Отсканируйте DataMatrix": shown for one good; each code goes to the engine; the dialog closes
// with OK once a unit was added and stays open after any refusal.
class TfmQuerySerialNumber : public QDialog {
    Q_OBJECT
public:
    TfmQuerySerialNumber(MarkedGoods &goods, int markType, const QString &caption, const QString &name,
                         KeyboardLayout *layout, QWidget *parent = nullptr);

    ScanReader &reader() { return *m_reader; }
    // The code as the scanner's Enter hands it over (tests call it directly).
    void takeCode(const QString &code);

    QLabel *lblMarkType = nullptr;
    QLabel *lblGoodName = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    MarkedGoods &m_goods;
    ScanReader *m_reader;
};

// "Изменить количество" of a marked line: the unit whose code is scanned leaves the check.
// Closes with 10 when the last unit took the line with it.
class TfmCountInputMarkGood : public QDialog {
    Q_OBJECT
public:
    static constexpr int LineDeleted = 10;

    TfmCountInputMarkGood(MarkedGoods &goods, const MarkedGoods::Removal &removal, KeyboardLayout *layout,
                          QWidget *parent = nullptr);
    ScanReader &reader() { return *m_reader; }
    // The collected text when the typing pause ends it (tests call it directly).
    void takeCode(const QString &code);
    int count() const { return m_removal.count; }

    QLabel *lblCount = nullptr;

private:
    MarkedGoods &m_goods;
    MarkedGoods::Removal m_removal;
    ScanReader *m_reader;
};

// The engine's windows and checks on the sales screen.
class ScreenMarkedChecks : public MarkedUnitChecks {
public:
    struct Context {
        QWidget *parent = nullptr;
        Prompt *prompt = nullptr;
        CurrentCheck *check = nullptr;
        QSqlDatabase db;
        DriverSlot *driver = nullptr;
        std::function<KeyboardLayout *()> layout;
        std::function<TspiotClient()> tspiotClient;
        std::function<void(const QString &text, const QString &hint)> showEmergency;
    };
    explicit ScreenMarkedChecks(Context context) : m_context(std::move(context)) {}

    bool askSerialNumber(MarkedGoods &goods, int markType, const QString &caption, const QString &name) override;
    bool askFraction(CodeTables::OperationType operation, const QString &caption, TGoodInfo &good, PendingFraction &pending) override;
    std::optional<Quantity> askWeight(const QString &caption) override;
    TspiotVerdict checkTspiot(TGoodInfo &good) override;
    FiscalStorageOutcome checkFiscalStorage(const FiscalStorageUnit &unit) override;
    std::optional<QString> askRecipe() override;
    void showEmergencyMode(int result) override;

private:
    Context m_context;
};
