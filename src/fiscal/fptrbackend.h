#pragma once
// The boundary between FiscalDriver and a register driver library loaded at run time.
//
// A driver library exports one C function named FptrFactoryName with the FptrFactory signature.
// It returns a new backend, or nullptr when it was built for another interface version.
// FiscalDriver owns the object and deletes it through the virtual destructor, so the library's
// own code frees it. Both sides are built with the same compiler and the same Qt.
#include <QString>
#include <QVariant>

class FptrBackend
{
public:
    virtual ~FptrBackend() = default;

    // An input for the next method: a named parameter (LIBFPTR_PARAM_...) or an FFD tag number.
    // Inputs are consumed by the next method call, whatever its outcome.
    virtual void setParam(int param, const QVariant &value) = 0;
    // Runs a method by its lower-case name and returns its error code (0 = success).
    virtual int call(const QByteArray &method) = 0;
    virtual int errorCode() const = 0;
    virtual QString errorDescription() const = 0;
    // An output of the last method; invalid when that method gave none of that id.
    virtual QVariant param(int param) const = 0;
    virtual QString version() const = 0;

    // The library's own settings (where it keeps its state, its faults, ...).
    virtual void setSetting(const QString &key, const QVariant &value) = 0;
    virtual QVariant setting(const QString &key) const = 0;
};

inline constexpr int FptrInterfaceVersion = 1;
inline constexpr const char FptrFactoryName[] = "tirelFptrCreate";
using FptrFactory = FptrBackend *(*)(int interfaceVersion);
