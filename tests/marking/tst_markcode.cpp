/*
 * Checks the marking-code parser and the mark-type lookup tables through Qt Test data-driven
 * slots: each *_data slot builds named rows, and its partner slot fetches one row, calls the
 * function under test once and compares every column. Test codes are built from shared pieces (one
 * GTIN, a GS1 head of "01", GTIN and "21", serials, check fields and signatures), so each piece
 * has a known length. A broken variant is made by overwriting a few characters in place, which
 * keeps the length unchanged. Parsing is checked on the parts parseMarkCodeParts returns and on
 * what ParseMarkCode writes into a TGoodInfo. The type tables are compared as whole ordered lists,
 * not by membership.
 */
#include "marking/markcode.h"
#include "marking/marktypes.h"

#include <QtTest>

namespace {

// Expected full codes are written with '|' where the group separator stands.
QString gs(const QString &text) { return QString(text).replace(u'|', GroupSeparator); }

// The one GTIN every test code carries; layouts checks parts->gtin against it for each accepted
// row.
const QString gtin = QStringLiteral("04606203098187");
// 18 characters long, so in every GS1 code built below the serial starts at position 19.
const QString gs1Head = QStringLiteral("01") + gtin + QStringLiteral("21");
// Price characters: 12300 kopecks = 1*80^2 + 73*80 + 60 -> "AB,8"
const QString pack29 = gtin + QStringLiteral("7Ar,Ua-") + QStringLiteral("AB,8") + QStringLiteral("mXJ4");
// Same 29 characters as pack29, but the four price characters are all 'A', which decode to zero.
const QString pack29Zero = gtin + QStringLiteral("7Ar,Ua-") + QStringLiteral("AAAA") + QStringLiteral("mXJ4");
// 41 characters: head 18, serial 7 at 19–25, "8005" at 26–29, six price digits at 30–35 ("012345"
// reads as 123.45), "93" at 36–37 and a four-character check at 38–41. The replacedAt positions
// below rely on this layout.
const QString carton = gs1Head + QStringLiteral("5d=Rt8K") + QStringLiteral("8005012345") + QStringLiteral("93dGv5");
// Same layout as carton, with the price digits all zero.
const QString cartonZero = gs1Head + QStringLiteral("5d=Rt8K") + QStringLiteral("8005000000") + QStringLiteral("93dGv5");
const QString sig44 = QStringLiteral("MEQCIBtNsR0d7pXJ1Z8AyZkhOmfVeGDQq/HU5bwLNT0x");  // 44
// 88 characters made of two 44-character pieces, for the layout that needs the longer signature.
const QString sig88 = sig44 + QStringLiteral("AiBBgPNP4+RBq6ve82Kdc0ODn2kDsyBCZtY2UX9oKp8T");
// 30 characters: head, 6-character serial, "93" and a four-character check. The number in each
// name is the code's length.
const QString milk30 = gs1Head + QStringLiteral("5Mg1'K") + QStringLiteral("93") + QStringLiteral("hJ9b");
// Differs from milk30 only by a seventh serial character, so every later field sits one position
// further on.
const QString beer31 = gs1Head + QStringLiteral("5Mg1'Ka") + QStringLiteral("93") + QStringLiteral("hJ9b");
const QString milk32 = gs1Head + QStringLiteral("5Mg1'Kab") + QStringLiteral("93") + QStringLiteral("hJ9b");
// 76 characters: serial 6, then "91" with four characters, then "92" with the 44-character
// signature.
const QString caviar76 = gs1Head + QStringLiteral("Q2x!7p") + QStringLiteral("91") + QStringLiteral("EE07") + QStringLiteral("92") + sig44;
// 40 characters: milk30 followed by "3103" and six digits; "000750" reads back as weight 0.750.
const QString milkWeight40 = gs1Head + QStringLiteral("5Mg1'K") + QStringLiteral("93hJ9b") + QStringLiteral("3103000750");
const QString milkWeight42 = gs1Head + QStringLiteral("5Mg1'Kab") + QStringLiteral("93hJ9b") + QStringLiteral("3103001250");
// 37 characters with a 13-character serial made mostly of punctuation, which must pass unchanged
// into serial, ident code and full code.
const QString water37 = gs1Head + QStringLiteral("bN5w\"%&'*+-./") + QStringLiteral("93") + QStringLiteral("Zx8Q");
const QString perfume83 = gs1Head + QStringLiteral("bN5w8kP0aQz1r") + QStringLiteral("91") + QStringLiteral("EE06") + QStringLiteral("92") + sig44;
// 127 characters: perfume83 with sig88 in place of sig44. One more character gives the refused
// "shoes, 128" row.
const QString shoes127 = gs1Head + QStringLiteral("bN5w8kP0aQz1r") + QStringLiteral("91") + QStringLiteral("EE06") + QStringLiteral("92") + sig88;
// 41 characters: beer31 followed by "335Y" and six digits.
const QString beerVolume = beer31 + QStringLiteral("335Y") + QStringLiteral("000500");

// Overwrites with.size() characters starting at a 1-based position, so the length never changes;
// e.g. replacedAt(carton, 26, "8006") turns the "8005" at positions 26–29 into "8006".
QString replacedAt(QString text, int position, const QString &with)
{
    return text.replace(position - 1, with.size(), with);
}

} // namespace

// Q_OBJECT lets QtTest find the private slots as test functions; the moc include at the end
// supplies the meta-object code.
class TestMarkCode : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a mark type, a raw code and the expected parts. An empty layout means
    // parseMarkCodeParts must refuse the code, and the other columns of such a row are never read.
    void layouts_data()
    {
        QTest::addColumn<int>("markType");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("layout"); // empty: refused
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("identCode");
        QTest::addColumn<QString>("fullCode");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("weight");
        // 1 for a priced 29-character pack, 10 for a priced carton and 0 in every other row.
        QTest::addColumn<int>("packCount");

        // --- 29 characters: price in base 80 ---
        QTest::newRow("pack, price") << 4 << pack29 << "dmf_29_Price" << "7Ar,Ua-" << pack29.left(21) << pack29
                                     << "123.00" << "" << 1;
        // Type 4 refuses a zero price in both the 29-character and the carton form. Types 12 and
        // 16 accept it with their NULLPRICE layouts and report no price.
        QTest::newRow("pack, zero price, tobacco") << 4 << pack29Zero << "" << "" << "" << "" << "" << "" << 0;
        QTest::newRow("pack, zero price, alt. tobacco") << 12 << pack29Zero << "dmf_29_NULLPRICE" << "7Ar,Ua-"
                                                        << pack29Zero.left(21) << pack29Zero << "" << "" << 0;
        QTest::newRow("pack, zero price, nicotine") << 16 << pack29Zero << "dmf_29_NULLPRICE" << "7Ar,Ua-"
                                                    << pack29Zero.left(21) << pack29Zero << "" << "" << 0;
        // The reverse case: type 16 refuses a nonzero price.
        QTest::newRow("pack, price, nicotine") << 16 << pack29 << "" << "" << "" << "" << "" << "" << 0;
        // This layout needs exactly 29 characters, so 28 and 30 are both refused.
        QTest::newRow("pack, 28 characters") << 4 << pack29.left(28) << "" << "" << "" << "" << "" << "" << 0;
        QTest::newRow("pack, 30 characters") << 4 << pack29 + u'1' << "" << "" << "" << "" << "" << "" << 0;
        // Position 24 is the third price character. '~' has no value in the base-80 alphabet (see
        // decodeMrpCode), so the whole code is refused.
        QTest::newRow("pack, price sign outside the alphabet") << 4 << replacedAt(pack29, 24, QStringLiteral("~"))
                                                               << "" << "" << "" << "" << "" << "" << 0;
        // Position 22 is the first price character.
        QTest::newRow("pack, blank in the price, nicotine") << 16 << replacedAt(pack29Zero, 22, QStringLiteral(" "))
                                                            << "" << "" << "" << "" << "" << "" << 0;
        // '?' is the top digit of each place: 80^4 − 1 = 40959999 kopecks, shown as 409599.99.
        QTest::newRow("pack, largest price") << 4 << replacedAt(pack29, 22, QStringLiteral("????")) << "dmf_29_Price"
                                             << "7Ar,Ua-" << pack29.left(21) << replacedAt(pack29, 22, QStringLiteral("????"))
                                             << "409599.99" << "" << 1;

        // --- tobacco cartons: "8005" price in kopecks ---
        QTest::newRow("carton, price") << 4 << carton << "dmfGS1_ser7Sep8005_6PriceSep93_4_N" << "5d=Rt8K"
                                       << gs1Head + "5d=Rt8K" << gs(gs1Head + "5d=Rt8K|8005012345|93dGv5") << "123.45"
                                       << "" << 10;
        // Characters after the check field are kept: the full code gains one more separator and
        // "XYZ", while ident code and price stay the same.
        QTest::newRow("carton with a tail") << 4 << carton + "XYZ" << "dmfGS1_ser7Sep8005_6PriceSep93_4_N" << "5d=Rt8K"
                                            << gs1Head + "5d=Rt8K" << gs(gs1Head + "5d=Rt8K|8005012345|93dGv5|XYZ")
                                            << "123.45" << "" << 10;
        QTest::newRow("carton, zero price, tobacco") << 4 << cartonZero << "" << "" << "" << "" << "" << "" << 0;
        QTest::newRow("carton, zero price, nicotine") << 16 << cartonZero << "dmfGS1_ser7Sep8005_6NULLPriceSep93_4_N"
                                                      << "5d=Rt8K" << gs1Head + "5d=Rt8K"
                                                      << gs(gs1Head + "5d=Rt8K|8005000000|93dGv5") << "" << "" << 0;
        QTest::newRow("carton, price, nicotine") << 16 << carton << "" << "" << "" << "" << "" << "" << 0;
        // One character short of the 41 this layout needs.
        QTest::newRow("carton, 40 characters") << 4 << carton.left(40) << "" << "" << "" << "" << "" << "" << 0;
        // Each of these rows breaks one fixed field by its position: 26 is "8005", 36 is "93", 1
        // is "01" and 17 is "21". A single mismatch refuses the code.
        QTest::newRow("carton, no 8005") << 4 << replacedAt(carton, 26, QStringLiteral("8006")) << "" << "" << ""
                                         << "" << "" << "" << 0;
        QTest::newRow("carton, no 93") << 4 << replacedAt(carton, 36, QStringLiteral("94")) << "" << "" << "" << ""
                                       << "" << "" << 0;
        QTest::newRow("carton, no 01") << 4 << replacedAt(carton, 1, QStringLiteral("02")) << "" << "" << "" << ""
                                       << "" << "" << 0;
        QTest::newRow("carton, no 21") << 4 << replacedAt(carton, 17, QStringLiteral("22")) << "" << "" << "" << ""
                                       << "" << "" << 0;
        // Position 30 starts the six price digits. A blank makes them non-numeric and the code is
        // refused, unlike the non-numeric weight row further down.
        QTest::newRow("carton, price not a number") << 4 << replacedAt(carton, 30, QStringLiteral("01 345")) << ""
                                                    << "" << "" << "" << "" << "" << 0;
        // "-00001" is refused rather than read as a price, even under type 16.
        QTest::newRow("carton, negative price") << 16 << replacedAt(cartonZero, 30, QStringLiteral("-00001")) << ""
                                                << "" << "" << "" << "" << "" << 0;

        // --- "93" check code after a serial of 6, 7, 8 or 13 ---
        QTest::newRow("dairy, serial 6") << 13 << milk30 << "dmfGS1_ser6Sep93_4" << "5Mg1'K" << gs1Head + "5Mg1'K"
                                         << gs(gs1Head + "5Mg1'K|93hJ9b") << "" << "" << 0;
        QTest::newRow("dairy, serial 8") << 13 << milk32 << "dmfGS1_ser8Sep93_4" << "5Mg1'Kab" << gs1Head + "5Mg1'Kab"
                                         << gs(gs1Head + "5Mg1'Kab|93hJ9b") << "" << "" << 0;
        QTest::newRow("beer, serial 7") << 17 << beer31 << "dmfGS1_ser7Sep93_4" << "5Mg1'Ka" << gs1Head + "5Mg1'Ka"
                                        << gs(gs1Head + "5Mg1'Ka|93hJ9b") << "" << "" << 0;
        QTest::newRow("beer with a volume field") << 17 << beerVolume << "" << "" << "" << "" << "" << "" << 0;
        // Type 12 falls back to its second layout when the code is not 29 characters long.
        QTest::newRow("alt. tobacco, serial 7") << 12 << beer31 << "dmfGS1_ser7Sep93_4" << "5Mg1'Ka"
                                                << gs1Head + "5Mg1'Ka" << gs(gs1Head + "5Mg1'Ka|93hJ9b") << "" << "" << 0;
        QTest::newRow("water, serial 13") << 15 << water37 << "dmfGS1_ser13Sep93_4" << "bN5w\"%&'*+-./"
                                          << gs1Head + "bN5w\"%&'*+-./" << gs(gs1Head + "bN5w\"%&'*+-./|93Zx8Q") << ""
                                          << "" << 0;
        // Type 15 tries serial 13 first and serial 6 second; this row reaches the second layout.
        QTest::newRow("water, serial 6") << 15 << milk30 << "dmfGS1_ser6Sep93_4" << "5Mg1'K" << gs1Head + "5Mg1'K"
                                         << gs(gs1Head + "5Mg1'K|93hJ9b") << "" << "" << 0;
        // Type 13 has only serial-6 and serial-8 layouts, so a code with a 7-character serial is
        // refused.
        QTest::newRow("dairy, 31 characters") << 13 << beer31 << "" << "" << "" << "" << "" << "" << 0;
        // Position 25 is where "93" follows a 6-character serial.
        QTest::newRow("dairy, no 93") << 13 << replacedAt(milk30, 25, QStringLiteral("39")) << "" << "" << "" << ""
                                      << "" << "" << 0;
        // Position 32 is where "93" follows a 13-character serial.
        QTest::newRow("water, no 93") << 15 << replacedAt(water37, 32, QStringLiteral("92")) << "" << "" << "" << ""
                                      << "" << "" << 0;

        // --- weight "3103" ---
        QTest::newRow("dairy by weight, serial 6") << 13 << milkWeight40 << "dmfGS1_ser6Sep93_4Sep3103_6" << "5Mg1'K"
                                                   << gs1Head + "5Mg1'K" << gs(gs1Head + "5Mg1'K|93hJ9b|3103000750")
                                                   << "" << "0.750" << 0;
        QTest::newRow("dairy by weight, serial 8") << 13 << milkWeight42 << "dmfGS1_ser8Sep93_4Sep3103_6" << "5Mg1'Kab"
                                                   << gs1Head + "5Mg1'Kab" << gs(gs1Head + "5Mg1'Kab|93hJ9b|3103001250")
                                                   << "" << "1.250" << 0;
        // A non-numeric weight does not refuse the code: the layout is accepted, the full code
        // keeps "00x750", and the weight reads 0.000.
        QTest::newRow("dairy, weight not a number") << 13 << replacedAt(milkWeight40, 35, QStringLiteral("00x750"))
                                                    << "dmfGS1_ser6Sep93_4Sep3103_6" << "5Mg1'K" << gs1Head + "5Mg1'K"
                                                    << gs(gs1Head + "5Mg1'K|93hJ9b|310300x750") << "" << "0.000" << 0;
        // Position 31 is the "3103" field after "93hJ9b"; "3102" is refused.
        QTest::newRow("dairy, no 3103") << 13 << replacedAt(milkWeight40, 31, QStringLiteral("3102")) << "" << ""
                                        << "" << "" << "" << "" << 0;

        // --- "91" key and "92" signature ---
        QTest::newRow("caviar, serial 6") << 26 << caviar76 << "dmfGS1_ser6Sep91_4Sep92_44" << "Q2x!7p"
                                          << gs1Head + "Q2x!7p" << gs(gs1Head + "Q2x!7p|91EE07|92" + sig44) << ""
                                          << "" << 0;
        // One character short of 76, so the 44-character signature is incomplete and the code is
        // refused.
        QTest::newRow("caviar, 75 characters") << 26 << caviar76.left(75) << "" << "" << "" << "" << "" << "" << 0;
        QTest::newRow("perfume, serial 13") << 9 << perfume83 << "dmfGS1_ser13Sep91_4Sep92_44" << "bN5w8kP0aQz1r"
                                            << gs1Head + "bN5w8kP0aQz1r"
                                            << gs(gs1Head + "bN5w8kP0aQz1r|91EE06|92" + sig44) << "" << "" << 0;
        // A signature longer than 44 characters is accepted, and the extra characters go into the
        // full code.
        QTest::newRow("perfume, longer signature") << 9 << perfume83 + "AB" << "dmfGS1_ser13Sep91_4Sep92_44"
                                                   << "bN5w8kP0aQz1r" << gs1Head + "bN5w8kP0aQz1r"
                                                   << gs(gs1Head + "bN5w8kP0aQz1r|91EE06|92" + sig44 + "AB") << "" << ""
                                                   << 0;
        QTest::newRow("perfume, 82 characters") << 9 << perfume83.left(82) << "" << "" << "" << "" << "" << "" << 0;
        // Position 38 is the "92" field after a 13-character serial and "91EE06".
        QTest::newRow("perfume, no 92") << 9 << replacedAt(perfume83, 38, QStringLiteral("93")) << "" << "" << ""
                                        << "" << "" << "" << 0;
        // Type 5 uses only the 88-character signature layout, and 127 characters is accepted.
        QTest::newRow("shoes, 127") << 5 << shoes127 << "dmfGS1_ser13Sep91_4Sep92_88" << "bN5w8kP0aQz1r"
                                    << gs1Head + "bN5w8kP0aQz1r" << gs(gs1Head + "bN5w8kP0aQz1r|91EE06|92" + sig88)
                                    << "" << "" << 0;
        QTest::newRow("shoes, 128") << 5 << shoes127 + u'A' << "" << "" << "" << "" << "" << "" << 0;
        // A code with only a 44-character signature does not fit type 5's single layout.
        QTest::newRow("shoes, short signature") << 5 << perfume83 << "" << "" << "" << "" << "" << "" << 0;

        // --- mark types without layouts; a separator typed into the code ---
        for (int markType : {0, 1, 6, 7, 8, 18, 21, 31, 37, 99})
            QTest::addRow("type %d refuses", markType) << markType << milk30 << "" << "" << "" << "" << "" << "" << 0;
        // 269 = 256 + 13 parses exactly like type 13. MarkTypes::isPermissive does not do this: in
        // permissiveSetAndLists, 269 is not permissive.
        QTest::newRow("low byte of the type") << 256 + 13 << milk30 << "dmfGS1_ser6Sep93_4" << "5Mg1'K"
                                              << gs1Head + "5Mg1'K" << gs(gs1Head + "5Mg1'K|93hJ9b") << "" << "" << 0;
        // Position 17 lies inside the 7-character serial (positions 15–21) of the 29-character
        // pack. A group separator there refuses the code.
        QTest::newRow("separator inside the serial") << 12 << replacedAt(pack29Zero, 17, gs("|")) << "" << "" << ""
                                                     << "" << "" << "" << 0;
    }

    // Besides the columns, each accepted code must pass two round trips: IdentCodeOf on the built
    // full code gives the ident code back, and removing every separator from the full code gives
    // the input back.
    void layouts()
    {
        QFETCH(int, markType);
        QFETCH(QString, code);
        QFETCH(QString, layout);
        QFETCH(QString, serial);
        QFETCH(QString, identCode);
        QFETCH(QString, fullCode);
        QFETCH(QString, price);
        QFETCH(QString, weight);
        QFETCH(int, packCount);

        const auto parts = parseMarkCodeParts(code, markType);
        QCOMPARE(parts.has_value(), !layout.isEmpty());
        // Refused rows end here, so their remaining columns are placeholders.
        if (!parts)
            return;
        QCOMPARE(dmFormatName(parts->layout), layout);
        QCOMPARE(parts->gtin, gtin);
        QCOMPARE(parts->serial, serial);
        QCOMPARE(parts->identCode, identCode);
        QCOMPARE(parts->fullCode, fullCode);
        QCOMPARE(IdentCodeOf(parts->fullCode), identCode);
        QCOMPARE(QString(parts->fullCode).remove(GroupSeparator), code);
        // An absent price or weight compares as an empty string, which is how the rows write
        // "none".
        QCOMPARE(parts->price ? parts->price->toText() : QString(), price);
        QCOMPARE(parts->weight ? parts->weight->toText() : QString(), weight);
        QCOMPARE(parts->packCount, packCount);
    }

    // For every code from -1 to 40, gives the layouts MarkTypes::formats must return; any code
    // missing from the table expects an empty list.
    void layoutOrderOfEveryMarkType_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("formats");
        const QStringList none;
        const QStringList gs13_44_93 = {"dmfGS1_ser13Sep91_4Sep92_44", "dmfGS1_ser13Sep93_4"};
        const QStringList gs6_44_93 = {"dmfGS1_ser6Sep91_4Sep92_44", "dmfGS1_ser6Sep93_4"};
        // Order inside each list matters, because whole QStringLists are compared.
        const QMap<int, QStringList> table = {
            {4, {"dmf_29_Price", "dmfGS1_ser7Sep8005_6PriceSep93_4_N"}},
            {5, {"dmfGS1_ser13Sep91_4Sep92_88"}},
            {9, {"dmfGS1_ser13Sep91_4Sep92_44"}},
            {10, {"dmfGS1_ser13Sep91_4Sep92_44"}},
            {11, {"dmfGS1_ser13Sep91_4Sep92_44"}},
            {12, {"dmf_29_NULLPRICE", "dmfGS1_ser7Sep93_4"}},
            {13, {"dmfGS1_ser6Sep93_4", "dmfGS1_ser8Sep93_4", "dmfGS1_ser6Sep93_4Sep3103_6",
                  "dmfGS1_ser8Sep93_4Sep3103_6"}},
            {15, {"dmfGS1_ser13Sep93_4", "dmfGS1_ser6Sep93_4"}},
            {16, {"dmf_29_NULLPRICE", "dmfGS1_ser7Sep8005_6NULLPriceSep93_4_N"}},
            {17, {"dmfGS1_ser7Sep93_4", "dmfGS1_ser7Sep93_4Sep335Y_6"}},
            {19, gs13_44_93},
            {20, gs13_44_93},
            {23, {"dmfGS1_ser13Sep93_4"}},
            {25, {"dmfGS1_ser7Sep93_4"}},
            {26, gs6_44_93},
            {27, {"dmfGS1_ser13Sep91_4Sep92_44"}},
            {28, {"dmfGS1_ser13Sep91_4Sep92_44"}},
            {29, gs6_44_93},
            {30, gs13_44_93},
            {32, gs6_44_93},
            {33, gs13_44_93},
            {34, gs13_44_93},
            {35, gs6_44_93},
            {36, {"dmfGS1_ser13Sep91_4Sep92_44", "dmfGS1_ser6Sep93_4"}},
        };
        // The range starts at -1 and ends past the highest listed code, so the values just outside
        // the known types are checked too.
        for (int code = -1; code <= 40; ++code)
            QTest::addRow("%d", code) << code << table.value(code, none);
    }

    void layoutOrderOfEveryMarkType()
    {
        QFETCH(int, code);
        QFETCH(QStringList, formats);
        QStringList names;
        // Layouts are compared through dmFormatName, so a failing comparison prints readable
        // names.
        for (TDMFormats f : MarkTypes::formats(code))
            names << dmFormatName(f);
        QCOMPARE(names, formats);
    }

    // What the good being added holds after a parse: the parser's fields on success; after a
    // failure the cleared three, and everything else as it was.
    void goodInfoAfterSuccessAndFailure()
    {
        // Each field gets a distinct non-default value, so any field the parser changes shows up.
        TGoodInfo before;
        before.ID = 7;
        before.MarkType = 4;
        before.GTIN = QStringLiteral("old gtin");
        before.IdentCode = QStringLiteral("old ident");
        before.Serial = QStringLiteral("old serial");
        before.barcodeDMFull = QStringLiteral("old full");
        before.CurrentPrice = QStringLiteral("99.00");
        before.MaxPrice = QStringLiteral("98.00");
        before.CurrentPriceF = Money::fromUnits(9900);
        before.MaxPriceF = Money::fromUnits(9800);
        before.Weight = Quantity::fromUnits(1500);
        before.PackCount = 3;
        before.Name = QStringLiteral("Сигареты");

        TGoodInfo failed = before;
        // A zero-price carton under type 4 is refused (as in "carton, zero price, tobacco") and
        // returns -1.
        QCOMPARE(ParseMarkCode(cartonZero, 4, failed), -1);
        TGoodInfo expectedFailed = before;
        expectedFailed.Serial.clear();
        expectedFailed.barcodeDMFull.clear();
        expectedFailed.Weight = Quantity();
        // A failure clears only Serial, barcodeDMFull and Weight; the checks that follow confirm
        // the other fields keep their old values.
        QVERIFY(failed.Serial.isEmpty() && failed.barcodeDMFull.isEmpty() && failed.Weight.isZero());
        QCOMPARE(failed.GTIN, before.GTIN);
        QCOMPARE(failed.IdentCode, before.IdentCode);
        QCOMPARE(failed.CurrentPrice, before.CurrentPrice);
        QCOMPARE(failed.MaxPrice, before.MaxPrice);
        QCOMPARE(failed.CurrentPriceF, before.CurrentPriceF);
        QCOMPARE(failed.PackCount, 3);
        QCOMPARE(failed.Name, before.Name);

        TGoodInfo carton4 = before;
        // Starts from a different layout, so the check below proves that the out-parameter was
        // written.
        TDMFormats layout = dmf_29_NULLPRICE;
        QCOMPARE(ParseMarkCode(carton, 4, carton4, &layout), 0);
        QCOMPARE(layout, dmfGS1_ser7Sep8005_6PriceSep93_4_N);
        QCOMPARE(carton4.GTIN, gtin);
        QCOMPARE(carton4.Serial, QStringLiteral("5d=Rt8K"));
        QCOMPARE(carton4.IdentCode, gs1Head + "5d=Rt8K");
        QCOMPARE(carton4.barcodeDMFull, gs(gs1Head + "5d=Rt8K|8005012345|93dGv5"));
        // MaxPrice and CurrentPrice both take the code's price, and CurrentPriceF holds it as
        // 12345 units.
        QCOMPARE(carton4.MaxPrice, QStringLiteral("123.45"));
        QCOMPARE(carton4.CurrentPrice, QStringLiteral("123.45"));
        QCOMPARE(carton4.CurrentPriceF, Money::fromUnits(12345));
        // 10 matches the carton's packCount in the layouts rows.
        QCOMPARE(carton4.PackCount, 10);
        // The old weight of 1500 is replaced by zero, because a carton has no weight field.
        QVERIFY(carton4.Weight.isZero());
        QCOMPARE(carton4.ID, 7);

        // Nicotine carton without a price: prices and pack count stay.
        TGoodInfo nicotine = before;
        nicotine.MarkType = 16;
        // Succeeds with 0 even though the code carries no price, and the old prices are left in
        // place.
        QCOMPARE(ParseMarkCode(cartonZero, 16, nicotine), 0);
        QCOMPARE(nicotine.CurrentPrice, before.CurrentPrice);
        QCOMPARE(nicotine.PackCount, 3);

        // A weight code sets the weight; the price of the catalog stays.
        TGoodInfo milk = before;
        milk.MarkType = 13;
        QCOMPARE(ParseMarkCode(milkWeight40, 13, milk), 0);
        // "000750" becomes 750 units, the same value layouts prints as "0.750".
        QCOMPARE(milk.Weight, Quantity::fromUnits(750));
        QCOMPARE(milk.CurrentPrice, before.CurrentPrice);
        QCOMPARE(milk.PackCount, 3);

        // The pack count follows the good's own mark type.
        TGoodInfo otherType = before;
        otherType.MarkType = 12;
        // Parsed as type 4, whose parts give packCount 1, yet the good keeps 3 because its own
        // MarkType is 12. The price is still taken.
        QCOMPARE(ParseMarkCode(pack29, 4, otherType), 0);
        QCOMPARE(otherType.PackCount, 3);
        QCOMPARE(otherType.MaxPrice, QStringLiteral("123.00"));
    }

    void decodeMrpCode_data()
    {
        QTest::addColumn<QString>("text");
        // -1 works as the marker here because a real result is never negative; "AAAA" shows that 0
        // is a real value.
        QTest::addColumn<qint64>("value"); // -1: no value
        QTest::newRow("zero") << "AAAA" << qint64(0);
        QTest::newRow("one") << "AAAB" << qint64(1);
        QTest::newRow("123.00") << "AB,8" << qint64(12300);
        // '?' is the digit 79, so the largest value is 80^4 − 1 = 40959999.
        QTest::newRow("largest") << "????" << qint64(80 * 80 * 80 * 80 - 1);
        QTest::newRow("double quote is 63") << "AAA\"" << qint64(63);
        // Only exactly four characters decode; three or five give no value.
        QTest::newRow("three characters") << "AAA" << qint64(-1);
        QTest::newRow("five characters") << "AAAAA" << qint64(-1);
        QTest::newRow("outside the alphabet") << "AA~A" << qint64(-1);
        // The third character is the Cyrillic letter that looks like 'A', not the Latin one, so it
        // lies outside the alphabet.
        QTest::newRow("Cyrillic") << "AAАA" << qint64(-1);
    }

    void decodeMrpCode()
    {
        QFETCH(QString, text);
        QFETCH(qint64, value);
        // value_or(-1) turns an empty optional into the -1 the rows use.
        QCOMPARE(DecodeMrpCode(text).value_or(-1), value);
    }

    // As the rows show, a 29-character code gives its first 21 characters. A longer code gives the
    // part before its first group separator, or the whole text if it has none.
    void identCodeOf_data()
    {
        QTest::addColumn<QString>("full");
        QTest::addColumn<QString>("ident");
        QTest::newRow("29 characters") << pack29 << pack29.left(21);
        // 28 characters is not the 29-character form and has no separator, so it comes back whole.
        QTest::newRow("28 characters whole") << pack29.left(28) << pack29.left(28);
        QTest::newRow("longer, up to the separator") << gs(gs1Head + "5Mg1'K|93hJ9b") << gs1Head + "5Mg1'K";
        QTest::newRow("longer without separator") << carton << carton;
        QTest::newRow("empty") << "" << "";
    }

    void identCodeOf()
    {
        QFETCH(QString, full);
        QFETCH(QString, ident);
        QCOMPARE(IdentCodeOf(full), ident);
    }

    // The check holds two units: the 29-character pack and a GS1 code that contains a separator.
    void codeInCheck()
    {
        QList<CheckMarkCode> units(2);
        units[0].fullCode = pack29;
        units[1].fullCode = gs(gs1Head + "5Mg1'K|93hJ9b");
        // A unit is found by the ident code of its full code: the pack's first 21 characters, or
        // the GS1 part before the separator.
        QVERIFY(IsCodeInCheck(pack29.left(21), units));
        QVERIFY(IsCodeInCheck(gs1Head + "5Mg1'K", units));
        // Matching is case-sensitive.
        QVERIFY(!IsCodeInCheck(pack29.left(21).toLower(), units));
        // The complete 29-character code does not match, because only ident codes are compared.
        QVERIFY(!IsCodeInCheck(pack29, units));
        // An empty code is not found even against a single default-constructed unit.
        QVERIFY(!IsCodeInCheck(QString(), QList<CheckMarkCode>(1)));
    }

    // Each character typed on the Cyrillic map gives the Latin character listed at the same index,
    // with case kept: 'Й'→'Q', 'ц'→'w', '"'→'@', '№'→'#'. Digits and the signs common to both maps
    // come back unchanged.
    void latinLayout()
    {
        const QString typed = QStringLiteral("ЙцуКЕНгшщзХЪфывАПРолджЭЯчсмиТЬБЮЁё\";:?,.№0189!%()*+-=_");
        QString got;
        for (QChar c : typed)
            got += ToLatinLayout(c);
        QCOMPARE(got, QStringLiteral("QweRTYuiop{}asdFGHjkl;\"ZxcvbNM<>~`@$^&?/#0189!%()*+-=_"));
        // Latin letters, signs that exist only on the Latin map, other scripts, space and tab all
        // give QChar(0), meaning no mapping.
        for (QChar c : QStringLiteral("aZ/\\|[]{}<>~`@#$^&'ΩあЇ \t"))
            QCOMPARE(ToLatinLayout(c), QChar(0));
    }

    // Text keys match regardless of case: "нет" and "НЕТ" both give 0. A number is accepted only
    // when its type has a key, so "19" gives 19 while "7" and "14" give -1. Empty text and "0"
    // give 0, and unknown text gives -1.
    void markTypeFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("code");
        QTest::newRow("бад") << "бад" << 19;
        QTest::newRow("19") << "19" << 19;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("нет") << "нет" << 0;
        QTest::newRow("НЕТ") << "НЕТ" << 0;
        QTest::newRow("0") << "0" << 0;
        QTest::newRow("таба") << "таба" << 4;
        QTest::newRow("Одеж") << "Одеж" << 11;
        QTest::newRow("р/ма") << "р/ма" << 30;
        QTest::newRow("мотм") << "мотм" << 34;
        QTest::newRow("б/хи") << "б/хи" << 35;
        QTest::newRow("no key") << "хлеб" << -1;
        QTest::newRow("7 has no key") << "7" << -1;
        QTest::newRow("14 is no type") << "14" << -1;
    }

    void markTypeFromText()
    {
        QFETCH(QString, text);
        QFETCH(int, code);
        QCOMPARE(MarkTypeFromText(text), code);
    }

    // Five name functions are checked for each code. Unknown codes get "unknown" from displayName
    // and empty text from the others. Codes 7 and 8 have only a short name and a caption, and code
    // 0 has a list and display name but nothing else.
    void names_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("listName");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("shortName");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("title");
        QTest::newRow("0") << 0 << "немаркированный товар" << "немаркированный товар" << "" << "" << "";
        QTest::newRow("4") << 4 << "табачная продукция" << "табачная продукция" << "табак" << "[M] Табачная продукция"
                           << "Табачная продукция";
        QTest::newRow("7") << 7 << "" << "unknown" << "иной" << "[M]" << "";
        QTest::newRow("8") << 8 << "" << "unknown" << "фототовары" << "[M] Фототовары" << "";
        QTest::newRow("12") << 12 << "альтерн. табачная промышленность" << "альтерн. табачная промышленность"
                            << "альтерн.табак" << "[M] Альтернативная табачная продукция"
                            << "Альтернативная табачная продукция";
        QTest::newRow("19") << 19 << "БАД" << "БАД" << "БАД" << "[M] Биологически активная добавка"
                            << "Биологически активные добавки";
        QTest::newRow("26") << 26 << "морепродукты (икра)" << "морепродукты (икра)" << "икра"
                            << "[M] Морепродукты (икра)" << "Морепродукты (икра)";
        QTest::newRow("29") << 29 << "корм для животных" << "корм для животных" << "корм для животных"
                            << "[M] Корм для животных" << "Корма для животных";
        QTest::newRow("32") << 32 << "консервы" << "консервы" << "консервы" << "[M] Консервы"
                            << "Консервированные продукты";
        QTest::newRow("14") << 14 << "" << "unknown" << "" << "" << "";
        QTest::newRow("36") << 36 << "игрушки" << "игрушки" << "игрушки" << "[M] Игрушки" << "Игрушки";
        QTest::newRow("50") << 50 << "" << "unknown" << "" << "" << "";
        QTest::newRow("99") << 99 << "" << "unknown" << "" << "" << "";
        QTest::newRow("-1") << -1 << "" << "unknown" << "" << "" << "";
    }

    void names()
    {
        QFETCH(int, code);
        QFETCH(QString, listName);
        QFETCH(QString, display);
        QFETCH(QString, shortName);
        QFETCH(QString, caption);
        QFETCH(QString, title);
        QCOMPARE(MarkTypes::listName(code), listName);
        QCOMPARE(MarkTypes::displayName(code), display);
        QCOMPARE(MarkTypes::shortName(code), shortName);
        QCOMPARE(MarkTypes::caption(code), caption);
        QCOMPARE(MarkTypes::title(code), title);
    }

    void permissiveSetAndLists()
    {
        // Exactly these 20 codes are permissive across -5..299, so values such as 269 do not count
        // as 13 here.
        const QList<int> permissive = {4, 5, 9, 10, 11, 12, 13, 15, 16, 17, 19, 20, 23, 25, 26, 27, 28, 29, 30, 34};
        for (int code = -5; code < 300; ++code)
            QCOMPARE(MarkTypes::isPermissive(code), permissive.contains(code));

        QList<int> cardCodes;
        QStringList cardTexts;
        // cardList yields (text, code) pairs, which are unpacked by a structured binding.
        for (const auto &[text, code] : MarkTypes::cardList()) {
            cardCodes << code;
            cardTexts << text;
        }
        // 26 entries in display order, with code 0 both first and last; the last entry's text is
        // empty.
        QCOMPARE(cardCodes, (QList<int>{0, 4, 12, 15, 23, 16, 5, 11, 10, 9, 13, 17, 25, 20, 19, 28, 27, 26, 29, 30, 32,
                                        34, 35, 33, 36, 0}));
        // Index 2 is code 12, and its card text differs from listName(12), which reads
        // "…промышленность".
        QCOMPARE(cardTexts.at(2), QStringLiteral("альтерн. табачная продукция"));
        // Index 17 is code 26, which is shown by its short name.
        QCOMPARE(cardTexts.at(17), QStringLiteral("икра"));
        QCOMPARE(cardTexts.last(), QString());

        // 24 titles, each prefixed with "* " or two spaces. The first is title(12) with the
        // two-space prefix.
        const QStringList supported = MarkTypes::supportedList();
        QCOMPARE(supported.size(), 24);
        QCOMPARE(supported.first(), QStringLiteral("  Альтернативная табачная продукция"));
        QVERIFY(supported.contains(QStringLiteral("* Бакалейные товары")));
        QVERIFY(supported.contains(QStringLiteral("* Консервированные продукты")));
        QVERIFY(supported.contains(QStringLiteral("  Шины")));
        QCOMPARE(supported.last(), QStringLiteral("  Шины"));
    }
};

// Builds a QCoreApplication-based main, so no GUI is needed to run the tests.
QTEST_GUILESS_MAIN(TestMarkCode)
#include "tst_markcode.moc"
