#pragma once
// The settings the check-editing commands read at the moment they need them, so that a change
// made in the settings dialog counts at once. Tests give their own values.
#include <QSqlDatabase>
#include <QString>

#include <functional>

struct EditOptions {
    std::function<QString()> maxDiscountText;  // "[MaxDiscount]" of options.sys
    std::function<bool()> usnWithVat;          // USNWithNDS: simplified systems pay VAT
    std::function<QString()> optionsEmail;     // "[Email]" of options.sys, the seller's address

    // Reads the settings table of the database and options.sys beside the program.
    static EditOptions fromSettings(QSqlDatabase db);
    // Fixed values (tests, or a caller that has already read them).
    static EditOptions fixed(const QString &maxDiscount, bool usnWithVat, const QString &email = {});
};
