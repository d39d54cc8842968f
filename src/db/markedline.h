#pragma once
// The range of mark-type codes (column GOOD_MARKTYPE) the program knows. The check and the
// register need it below the marking subsystem, whose table (marking/marktypes.h) names the codes.

// 0: not marked. Codes above LastKnownMarkType are beyond what the program knows at all.
inline constexpr int FirstMarkedLineType = 4;
inline constexpr int LastKnownMarkType = 50;

// A mark type code a marked line may carry on its way to the register: 4 to 50.
inline bool isMarkedLineType(int markType)
{
    return markType >= FirstMarkedLineType && markType <= LastKnownMarkType;
}
