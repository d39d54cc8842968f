#pragma once
// Named settings in the OPTIONS table, and the installer's read-only file options.sys.
#include "db/codetables.h"

#include <QSqlDatabase>
#include <QString>

namespace SettingKey {
inline constexpr const char *TaxSystem = "TaxSystem";
inline constexpr const char *USNWithNDS = "USNWithNDS";
inline constexpr const char *OperDefault = "OperDefault";
inline constexpr const char *PayTypeDefault = "PayTypeDefault";
inline constexpr const char *MaxDiscount = "MaxDiscount";
inline constexpr const char *TimeZone = "TimeZone";
inline constexpr const char *Email = "Email";
inline constexpr const char *AllowMode = "AllowMode";
inline constexpr const char *URL_Tspiot = "URL_Tspiot";
inline constexpr const char *APICheck = "APICheck";
// Seconds the check of one code in the local marking service may take in all (default 15).
inline constexpr const char *TspiotTimeout = "TspiotTimeout";
// Optional certificate files (PEM or DER) trusted alone for a self-signed local service or module.
inline constexpr const char *TspiotCertificate = "TspiotCertificate";
inline constexpr const char *LMCertificate = "LMCertificate";
inline constexpr const char *ScaleProtocol = "ScaleProtocol";
inline constexpr const char *ScalePort = "ScalePort";
inline constexpr const char *ScaleBaudRate = "ScaleBaudRate";
inline constexpr const char *ScaleTimeout = "ScaleTimeout";
// The scale's access password, four digits; sealed like the other secrets (default "0030").
inline constexpr const char *ScalePassword = "ScalePassword";
inline constexpr const char *LMHost = "LMHost";
inline constexpr const char *LMToken = "LMToken";
inline constexpr const char *LMProfile = "LMProfile";
inline constexpr const char *LMPassword = "LMPassword";
inline constexpr const char *ListClear = "ListClear";
inline constexpr const char *PosDeleteType = "PosDeleteType";
} // namespace SettingKey

class SettingsStore {
public:
    explicit SettingsStore(QSqlDatabase db);

    // Trimmed value of the key (looked up regardless of letter case); empty when missing.
    QString read(const QString &key) const;
    // Stores the value as given; an empty (after trimming) value removes the setting.
    // False when the database refused; the stored value then stays as it was.
    bool write(const QString &key, const QString &value) const;

    // Typed readers with the defaults every caller relies on.
    CodeTables::TaxSystem taxSystem() const;         // 1, 2, 4, 16 or 32; none when not set or invalid
    bool usnWithNds() const;    // default false
    CodeTables::OperationType operDefault() const;   // anything but an operation reads as a sale
    int payTypeDefault() const; // 0 cash, 1 electronic, 2 prepayment; -1 none
    int timeZone() const;       // default 0
    bool allowModeOn() const;   // permissive mode: on unless "AllowMode" is non-zero
    int scaleTimeout() const;   // 25..255; anything else reads as 25
    int scaleBaudRate() const;  // one of the offered rates; 0 when not set
    int scaleProtocol() const;  // 0 when not set
    int tspiotTimeout() const;  // seconds, 1..300; anything else reads as 15

    static bool isValidTaxSystem(int code);

private:
    int readInt(const QString &key, int fallback) const;
    QSqlDatabase m_db;
};

class OptionsFile {
public:
    enum Mode { Whole = 0, FirstItem = 1, SecondItem = 2 };

    // The file beside the program, whatever the current folder is.
    OptionsFile();
    explicit OptionsFile(const QString &path);

    QString read(const QString &key, Mode mode = Whole, QChar delimiter = QLatin1Char(';')) const;
    QString path() const { return m_path; }

    // The discount limit in whole percent, or -1 when there is none.
    int maxDiscount() const;

private:
    QString m_path;
};

// The sales screen's label of the permissive mode.
inline QString permissiveModeText(bool on)
{
    return on ? QStringLiteral("Разрешительный режим ВКЛ") : QStringLiteral("Разрешительный режим ОТКЛ");
}
