#pragma once
// What the main window learns when it is first shown after a login: the checksum for the
// marking service, the permitted mark types, the permissive-mode indicator, the tax system and
// operation type of the check header, and the result of the schema upgrade. Plain values, so
// the window only displays them; the register connection is made by the fiscal module.
#include "db/codetables.h"
#include "marking/companionchecksum.h"

#include <QSqlDatabase>
#include <QString>
#include <bitset>

class SettingsStore;

// How a status label of the sales screen is coloured: not yet read, fine, or calling for attention.
enum class StatusTone { Unset, Fine, Attention };

struct ShowState {
    QString productCode = QStringLiteral("Тирел-А");
    QString productVersion;
    int productFixed1 = 1;
    int productFixed2 = 32;
    CompanionChecksum checksum;

    // Mark types listed for the permissive-mode check (codes below 256).
    std::bitset<256> permittedMarkTypes;
    std::bitset<256> usedMarkTypes;
    bool markTypesListed = false;

    bool permissiveModeOn = true;
    QString permissiveText;
    StatusTone permissiveTone = StatusTone::Unset;

    QString urlTspiot;
    QString email;

    CodeTables::TaxSystem taxSystem = CodeTables::NoTaxSystem; // also for an invalid setting
    QString taxSystemText;
    StatusTone taxSystemTone = StatusTone::Unset;

    CodeTables::OperationType operationType = CodeTables::Sale;
    QString operationText;
    bool returnFieldVisible = false;
    QString returnFieldHint;

    CodeTables::PaymentMethod paymentMethod = CodeTables::FullPayment;
    int documentType = 3;  // cash check
    bool upgradeSucceeded = true;
};

namespace ShowSequence {

// Steps that need neither a login nor the database: product identity and the checksum.
ShowState identity(const QString &productVersion, const QString &libDir);
// The tax system of the check header and its label, from the settings `TaxSystem` and
// `USNWithNDS`: at start-up and again for every new sale.
void readTaxSystem(ShowState &state, SettingsStore &settings);
// The permissive-mode indicator's text and tone for the mode.
void setPermissiveMode(ShowState &state, bool on);
// The database steps after a normal login: mark types, settings of the header, the upgrade.
// A service login runs none of them.
void readDatabase(ShowState &state, QSqlDatabase db);

} // namespace ShowSequence
