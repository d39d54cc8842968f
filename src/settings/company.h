#pragma once
// The one row of organisation data (COMPANY_INFO): read for the company window and written
// through COMPANY_EDIT_PROC, together with the registration number and telephone, in one
// transaction.
#include <QSqlDatabase>
#include <QString>

struct CompanyInfo {
    QString name;           // COMPANY_NAME
    QString fullName;       // COMPANY_FULLNAME
    QString inn;            // COMPANY_INN
    QString bossPost;       // BOSS_POST
    QString bossFio;        // BOSS_FIO
    QString salesPointInfo; // SALESPOINT_INFO, printed on price tags
    QString ogrn;           // COMPANY_OGRN
    QString phone;          // COMPANY_PHONE

    bool operator==(const CompanyInfo &) const = default;

    // The widths of the columns, which the window's fields keep to.
    static constexpr int NameLength = 150, FullNameLength = 250, InnLength = 12, BossPostLength = 100,
                         BossFioLength = 100, SalesPointInfoLength = 250, OgrnLength = 15, PhoneLength = 40;
};

namespace CompanyTexts {
inline const QString WriteFailed = QStringLiteral("Сбой БД при записи информации     ");
}

class CompanyStore {
public:
    explicit CompanyStore(QSqlDatabase db) : m_db(db) {}

    // The first row; empty fields when there is none.
    CompanyInfo load() const;
    // Writes the trimmed fields, all or nothing. Empty on success, else the message to show.
    QString save(const CompanyInfo &info) const;

private:
    QSqlDatabase m_db;
};
