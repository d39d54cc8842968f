#pragma once
// "ВЕС": the weight on the scale becomes the quantity of the check's current line.
//
// Only an active line of a weighed good (or a free-price line) takes a weight, and only while
// the scale is connected; otherwise nothing happens and nothing is sent. A marked good's line
// is refused: its quantity is the sum of its codes' weights. A reading that fails drops the
// connection; a weight that is not usable (negative, zero, beyond the scale's limit, not yet
// settled) is refused. In every one of these cases the line keeps its quantity and the
// outcome carries the message for the cashier.
#include "db/prompt.h"
#include "devices/scaleconnection.h"
#include "db/checktypes.h"

class CurrentCheck;

namespace WeightTexts {
inline const QString MarkedLine = QStringLiteral(
    " Количество маркированного товара     \r\n определяется его кодами маркировки.     \r\n"
    " Вес с весов в эту позицию не записывается.     ");
inline const QString ReadingFailed = QStringLiteral(
    " Нет связи с весами, вес не получен.     \r\n Весы отключены, количество в позиции не изменено.     ");
QString deviceError(int code);
inline const QString Negative = QStringLiteral(
    " Весы показывают отрицательный вес.     \r\n Количество в позиции не изменено.     ");
inline const QString Zero = QStringLiteral(
    " На весах нет товара (вес 0).     \r\n Количество в позиции не изменено.     ");
inline const QString Overload = QStringLiteral(
    " Вес больше предела взвешивания весов.     \r\n Количество в позиции не изменено.     ");
inline const QString Unstable = QStringLiteral(
    " Вес на весах еще не успокоился.     \r\n Дождитесь успокоения и нажмите \"ВЕС\" снова.     ");
} // namespace WeightTexts

struct WeightOutcome {
    enum class Result {
        Ignored,  // not a line that takes a weight, or no scale connected: nothing sent
        Applied,  // the weight is the line's quantity now
        Refused,  // the line or the weight was refused; the scale stays connected
        Failed,   // the reading failed; the scale is disconnected
    };
    Result result = Result::Ignored;
    Message message;        // for the cashier; empty when there is nothing to say
    Quantity weight;        // the weight read (Applied, and the weight refusals)
    CheckRefusals refusals; // of the recalculation after the weight was applied
};

WeightOutcome applyScaleWeight(CurrentCheck &check, ScaleConnection &scale);
