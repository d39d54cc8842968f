#pragma once
// The checksum that the local marking service requires, obtained from the companion library.
#include <QString>

struct CompanionChecksum {
    enum class State { Ok, LibraryMissing, ExportMissing, Empty };

    State state = State::LibraryMissing;
    QString checksum;

    bool ok() const { return state == State::Ok; }
    // Red status text and its hint when there is no checksum; empty when there is one.
    QString statusText() const;
    QString statusHint() const;

    // Loads <libDir>/tirelprm.so by its absolute path only (never by a search order, so no
    // other library of that name can stand in for it) and asks it for the checksum.
    static CompanionChecksum obtain(const QString &libDir, const QString &productVersion);
    static QString defaultLibDir();
    // "1.2.3.45" -> 12345
    static int versionNumber(const QString &productVersion);
};
