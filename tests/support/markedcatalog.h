#pragma once
// Marked goods of the tests of marked sales, with real-looking codes of their units: a tobacco
// pack and carton, a dairy good weighed by its code, a pack sold in parts (10 parts), water,
// and a veterinary drug.
#include <QSqlDatabase>
#include <QString>

namespace MarkedCatalog {

enum GoodId { Pack = 9001, Carton = 9002, Kefir = 9003, Antiseptic = 9004, Water = 9005, Vet = 9006 };

// GTIN of the tobacco pack (also what the pack's barcode reads).
extern const QString packGtin;
// 29 characters: GTIN, serial, maximum retail price "AB,8" (123.00), check code.
extern const QString pack;
extern const QString pack2;
extern const QString packOtherPrice;  // price "AB,9" (123.01)
extern const QString carton;          // 41 characters, a carton of 10 packs
extern const QString kefirWeighed;    // weight 0.750 kg in the code
extern const QString kefirUnweighed;
extern const QString antiseptic;
extern const QString waterEan;        // the water's barcode
extern const QString water;
extern const QString water2;
extern const QString vet;

// Writes the goods (100 of each in stock) and their barcodes; the error when one failed.
QString add(QSqlDatabase db);

} // namespace MarkedCatalog
