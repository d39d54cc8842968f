#pragma once
// Adding goods to the check under composition: by a scanned or typed barcode, by a weight
// barcode, by id, and the good taken in the name search or in a choice window. Lookups, checks
// and messages live here; the windows only hand codes in and show the choice windows this
// class asks for. A test drives it over a real database without any window.
#include "sales/goodslookup.h"

#include <functional>

class CurrentCheck;
class Prompt;

// Which choice window is asked for several matches.
enum class ChoiceMode { Barcode = 10, Weight = 11 };

enum class AddOutcome {
    Ignored,    // nothing to do (too short, empty)
    Added,      // a line was written or grew
    Refused,    // a check refused the good; the message was shown
    NotFound,   // nothing matched; the message was shown
    BadInput,   // the typed code is not an integer; the message was shown
    CardLogin,  // the code was a user card and that user is now logged in
    Cancelled,  // the choice window was closed without a choice
    Marked,     // a marked good, and no marked-goods handler to take it
};

class GoodsAdder {
public:
    // Shows the choice window over the rows and returns the index of the good taken, or nullopt
    // when it was closed. The window calls acceptChoice() for the good the cashier takes and
    // stays open while that refuses.
    using Chooser = std::function<std::optional<int>(ChoiceMode, const QList<FoundGood> &)>;
    // Logs in the user whose card this is; false when no user has it.
    using CardLogin = std::function<bool(const QString &code)>;
    // A marked good that passed the checks (TGoodInfo of the check is filled), with the scanned
    // text (empty from the code button, the name search and the choice windows). Without a
    // handler the good is only reported as Marked.
    using MarkedHandler = std::function<AddOutcome(const FoundGood &, const QString &scannedCode)>;

    GoodsAdder(Prompt &prompt, CurrentCheck *check, QSqlDatabase db);

    void setChooser(Chooser chooser) { m_chooser = std::move(chooser); }
    void setCardLogin(CardLogin login) { m_cardLogin = std::move(login); }
    void setMarkedHandler(MarkedHandler handler) { m_markedHandler = std::move(handler); }
    // Empties the screen's entry line and raw buffers where a refusal calls for it.
    void setInputClearer(std::function<void()> clear) { m_clearInput = std::move(clear); }

    // The button "ШК" or a scan; locked: the workplace is locked and the code is a user card.
    AddOutcome addByBarcode(const QString &code, bool locked = false);
    // The button "КОД": the entry line's text.
    AddOutcome addByCode(const QString &typed);
    // The name search took a good (the search window stays open whatever the outcome).
    AddOutcome addFromNameSearch(const FoundGood &good);
    // The choice window took a good. Barcode mode: the good is checked and added; weight mode:
    // only checked (the caller adds the weight). True when the window may close with OK.
    bool acceptChoice(ChoiceMode mode, const FoundGood &good);

    CurrentCheck *check() const { return m_check; }

private:
    AddOutcome addWeighed(const QString &code);
    AddOutcome addSingleFound(const FoundGood &good, const QString &code, const QString &gtin);
    AddOutcome addFoundById(const FoundGood &good, const QString &idText);
    bool acceptBarcodeChoice(const FoundGood &good);
    bool acceptWeightChoice(const FoundGood &good);
    bool weightChecksPass(const FoundGood &good);
    void fillGoodInfo(const FoundGood &good, const QString &code, const QString &gtin);
    bool taxIsInteger(const FoundGood &good) const;
    std::optional<AddOutcome> markedByOperation(const FoundGood &good, const QString &code);
    AddOutcome addUnmarked(const FoundGood &good, bool priceConflictTest);
    AddOutcome addWeight(const FoundGood &good, int grams);
    void finishChange();
    bool lookupFailed(const GoodsLookup &lookup);
    AddOutcome refuse(const QString &text);
    enum class SignCheck { Prepayment, FullPayment, UnknownSign, Foreign, BadUnit };
    // Each way in words the refusals of the sign check in its own way.
    struct SignTexts {
        QString unknownSign;
        QString foreign;
        QString badUnit;
    };
    SignCheck checkSign(const FoundGood &good) const;
    AddOutcome refuseSign(SignCheck sign, const SignTexts &texts);

    Prompt &m_prompt;
    CurrentCheck *m_check;
    GoodsLookup m_lookup;
    Chooser m_chooser;
    CardLogin m_cardLogin;
    MarkedHandler m_markedHandler;
    bool m_inMarkedHandler = false;
    std::function<void()> m_clearInput;
};
