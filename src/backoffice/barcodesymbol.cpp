#include "backoffice/barcodesymbol.h"

#include <zint.h>

#include <memory>

namespace {

struct SymbolDeleter {
    void operator()(zint_symbol *symbol) const { ZBarcode_Delete(symbol); }
};

bool allDigits(const QString &code)
{
    for (const QChar c : code) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return !code.isEmpty();
}

// The GS1 check digit of the digits before it: weights 3 and 1 from the right.
QChar eanCheckDigit(const QString &digits)
{
    int sum = 0;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const int d = digits.at(digits.size() - 1 - i).unicode() - u'0';
        sum += i % 2 == 0 ? 3 * d : d;
    }
    return QChar(u'0' + (10 - sum % 10) % 10);
}

BarcodeSymbol tryEncode(int symbology, BarcodeSymbol::Kind kind, const QByteArray &data)
{
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol)
        return {};
    symbol->symbology = symbology;
    symbol->show_hrt = 0;
    symbol->output_options |= BARCODE_QUIET_ZONES;
    symbol->input_mode = DATA_MODE;
    if (ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char *>(data.constData()), int(data.size())) >= ZINT_ERROR
        || ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR || !symbol->vector)
        return {};
    BarcodeSymbol result;
    result.kind = kind;
    result.text = QString::fromLatin1(reinterpret_cast<const char *>(symbol->text));
    if (result.text.isEmpty())
        result.text = QString::fromLatin1(data);
    // Every symbol of these kinds has a bar one module wide: the narrowest bar is the unit.
    double unit = 0;
    for (const zint_vector_rect *r = symbol->vector->rectangles; r; r = r->next) {
        if (r->colour == -1 && r->width > 0 && (unit == 0 || r->width < unit))
            unit = r->width;
    }
    if (unit <= 0)
        return {};
    result.width = symbol->vector->width / unit;
    for (const zint_vector_rect *r = symbol->vector->rectangles; r; r = r->next) {
        if (r->colour == -1) // the bars; the background is not drawn
            result.bars.append({r->x / unit, r->width / unit});
    }
    return result;
}

} // namespace

BarcodeSymbol BarcodeSymbol::encode(const QString &code)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        return {};
    const QByteArray data = trimmed.toLatin1();
    if (allDigits(trimmed) && trimmed.size() == 13) {
        // Given all 13 digits the library checks the last one and refuses a wrong one.
        BarcodeSymbol ean = tryEncode(BARCODE_EANX, Kind::Ean13, data);
        if (!ean.isEmpty())
            return ean;
    }
    if (allDigits(trimmed) && trimmed.size() == 8 && eanCheckDigit(trimmed.left(7)) == trimmed.at(7)) {
        // Eight digits would be taken for a short EAN-13: the library is given seven and adds
        // the check digit itself.
        BarcodeSymbol ean = tryEncode(BARCODE_EANX, Kind::Ean8, data.left(7));
        if (!ean.isEmpty())
            return ean;
    }
    // Code 128 carries any ASCII text; other characters have no place in it.
    for (const QChar c : trimmed) {
        if (c.unicode() < 32 || c.unicode() > 126)
            return {};
    }
    return tryEncode(BARCODE_CODE128, Kind::Code128, data);
}
