#pragma once
// Goods read along the name index come in name order; goods of one name are then put in order
// of price compared as text padded with zeros, which is what "ORDER BY GOOD_NAME, PRICE_NORM"
// gives, without the database sorting the whole list before its first row. Names that differ
// only by trailing blanks are one name, as the database compares them.
#include <QList>
#include <QString>
#include <algorithm>

template <typename Row>
class NameOrderedRows {
public:
    // Takes the next row of the cursor; the rows whose place is settled go to `ready`.
    void add(Row row, const QString &name, const QString &priceNorm, QList<Row> &ready)
    {
        QString key = trimmedRight(name);
        if (!m_held.isEmpty() && key != m_name)
            flush(ready);
        m_name = std::move(key);
        m_held.append({std::move(row), priceNorm});
    }
    // The cursor has ended: the rows held go to `ready`.
    void flush(QList<Row> &ready)
    {
        std::stable_sort(m_held.begin(), m_held.end(),
                         [](const Held &a, const Held &b) { return a.priceNorm < b.priceNorm; });
        for (Held &h : m_held)
            ready.append(std::move(h.row));
        m_held.clear();
    }
    bool holdsRows() const { return !m_held.isEmpty(); }
    void clear()
    {
        m_held.clear();
        m_name.clear();
    }

private:
    static QString trimmedRight(const QString &s)
    {
        qsizetype end = s.size();
        while (end > 0 && s.at(end - 1) == u' ')
            --end;
        return s.left(end);
    }
    struct Held {
        Row row;
        QString priceNorm;
    };
    QList<Held> m_held;
    QString m_name;
};
