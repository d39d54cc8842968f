#pragma once
// "РАСЧЕТ" on the sales screen: settlement, the payment dialog, the check-information window
// and the reset of the sale after a printed check; and the menu command that writes printed
// checks still waiting for their database record.
class TfmReg;

void wireSettlement(TfmReg &window);
