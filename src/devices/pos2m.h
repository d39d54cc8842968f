#pragma once
// The frames of the scale protocol "POS2-M": the request for the current weight and its answer.
//
// The host sends ENQ (0x05); a scale ready for a command answers 0x15. The request is STX,
// the length of what follows before the check byte (5), the command 0x3A and the scale's
// four-digit access password in ASCII, then the check byte: the XOR of every byte after STX.
// The answer the host reads is 15 bytes: the scale's acknowledgement, STX, the length (11),
// the command 0x3A, an error code, two bytes of state flags (low byte first), the weight in
// grams as a signed 32-bit number (low byte first), two bytes of tare, a reserved byte, and
// the check byte over bytes 2 to 13.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace Pos2m {

constexpr char Enquiry = 0x05;
constexpr char Ready = 0x15;
constexpr char Stx = 0x02;
constexpr char WeightCommand = 0x3A;
constexpr int AnswerSize = 15;
// The password the scales leave the factory with.
inline constexpr const char *FactoryPassword = "0030";

// State flags of the answer.
constexpr quint16 FlagStable = 0x0001;
constexpr quint16 FlagSettled = 0x0010;
constexpr quint16 FlagOverload = 0x0040;

// XOR of the bytes.
quint8 checkByte(QByteArrayView bytes);
// A password the request can carry: exactly four ASCII digits.
bool isValidPassword(const QString &password);
// The 8-byte weight request with this password (four ASCII digits).
QByteArray weightRequest(const QByteArray &password);

// What a weight answer says.
struct WeightAnswer {
    enum class Verdict {
        Valid,
        BadFrame,    // wrong command byte or check byte
        DeviceError, // the scale refused the command (errorCode)
    };
    Verdict verdict = Verdict::BadFrame;
    int errorCode = 0;
    quint16 flags = 0;
    qint32 grams = 0;

    bool isStable() const { return flags & (FlagStable | FlagSettled); }
    bool isOverloaded() const { return flags & FlagOverload; }
};

// Reads a full answer of AnswerSize bytes.
WeightAnswer parseAnswer(QByteArrayView answer);
// A scale that refuses the command answers with a shorter frame (command and error code only).
// True when the bytes received so far are such a complete, well-formed refusal; its code is set.
bool isShortRefusal(QByteArrayView received, int *errorCode);

} // namespace Pos2m
