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
    result.text = QString::fromLatin1(data);
    // The vector's units are modules times the symbol's scale.
    const double unit = symbol->scale > 0 ? double(symbol->scale) : 1.0;
    result.width = symbol->vector->width / unit;
    for (const zint_vector_rect *r = symbol->vector->rectangles; r; r = r->next) {
        if (r->colour == -1 || r->colour == 7) // foreground (black) bars only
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
    if (allDigits(trimmed) && (trimmed.size() == 13 || trimmed.size() == 8)) {
        // EANX checks the check digit of a full-length code and refuses a wrong one.
        BarcodeSymbol ean = tryEncode(BARCODE_EANX, trimmed.size() == 13 ? Kind::Ean13 : Kind::Ean8, data);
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
