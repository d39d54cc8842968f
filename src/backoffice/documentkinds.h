#pragma once
// The four kinds of stock documents and the states of a document. A kind is known by its index
// (0 inventory, 1 receipt, 2 overplus, 3 write-off) in the windows and by its DOC_TYPE (50..53)
// in the database; the table below gives each kind its titles and the headings of its two
// quantity columns.
#include <QString>
#include <QtGlobal>

#include <optional>

enum class DocKind { Inventory = 0, Receipt = 1, Overplus = 2, WriteOff = 3 };

struct DocKindInfo {
    DocKind kind;
    int docType;            // DOC_TYPE
    QString menuTitle;      // the main menu's entry
    QString listCaption;    // caption of the list of documents of this kind
    QString radioTitle;     // the kind in the list's radio group
    QString caption;        // caption of the document window
    QString column5;        // heading of G_PRICE
    QString column6;        // heading of G_DECLAR_NUMBER; empty when the column is hidden
};

namespace DocKinds {

constexpr int Count = 4;
const DocKindInfo &info(DocKind kind);
inline const DocKindInfo &info(int index) { return info(DocKind(qBound(0, index, Count - 1))); }
inline int indexOf(DocKind kind) { return int(kind); }
// The kind of a DOC_TYPE; nothing for a type that is not a stock document.
std::optional<DocKind> fromDocType(int docType);

// The column a kind counts: the counted quantity (G_DECLAR_NUMBER) of an inventory, the
// quantity (G_PRICE) of the others.
inline bool countsSecondColumn(DocKind kind) { return kind == DocKind::Inventory; }

} // namespace DocKinds

// The state of a document as DOC_STATUS_PROC gives it (1 saved, 2 posted) and as the window
// shows it.
enum class DocState { Unknown = -1, New = 0, Saved = 1, Posted = 2 };

namespace DocStates {
// "неизвестен", "новый", "сохранен", "проведен".
QString name(DocState state);
inline DocState fromCode(int code)
{
    return code >= -1 && code <= 2 ? DocState(code) : DocState::Unknown;
}
} // namespace DocStates

// The number of a document as every window shows it: zero-padded to 6 digits.
QString documentNumberText(int number);
