#pragma once
// A good's barcode as the bars of a real symbol, encoded by the zint library: EAN-13 for 13
// digits and EAN-8 for 8 digits with a right check digit, Code 128 for anything else it can
// carry. The bars are given in modules (the narrowest bar is 1 wide), quiet zones included, so
// a window or a printer can draw them at any size.
#include <QList>
#include <QString>

struct BarcodeSymbol {
    enum class Kind { None, Ean13, Ean8, Code128 };
    struct Bar {
        double x = 0;     // left edge, in modules from the symbol's left edge
        double width = 0; // in modules
    };

    Kind kind = Kind::None;
    QString text;        // what the symbol carries (with its check digit), printed below it
    double width = 0;    // the whole symbol, quiet zones included, in modules
    QList<Bar> bars;

    bool isEmpty() const { return bars.isEmpty(); }

    // The symbol of a barcode; empty (Kind::None) for an empty text or one no symbology takes.
    static BarcodeSymbol encode(const QString &code);
};
