#pragma once
// Names and values understood by the register driver layer (FiscalDriver and every driver
// library behind it). The values are this system's own; only the names follow the driver's
// LIBFPTR_ naming so calling code reads like the driver's documentation.
//
// Named parameters start at 65536, above every FFD tag number, so that setParam can take either
// a named parameter or a tag number without the two ever meaning the same thing.

// Named parameters (inputs and outputs of the driver's methods).
#define TIREL_FPTR_PARAMS(X)                                                   \
    X(LIBFPTR_PARAM_DATA_TYPE, 65536)                                          \
    X(LIBFPTR_PARAM_FN_DATA_TYPE, 65537)                                       \
    X(LIBFPTR_PARAM_SERIAL_NUMBER, 65538)                                      \
    X(LIBFPTR_PARAM_MODEL_NAME, 65539)                                         \
    X(LIBFPTR_PARAM_DATE_TIME, 65540)                                          \
    X(LIBFPTR_PARAM_SHIFT_STATE, 65541)                                        \
    X(LIBFPTR_PARAM_SHIFT_NUMBER, 65542)                                       \
    X(LIBFPTR_PARAM_RECEIPT_NUMBER, 65543)                                     \
    X(LIBFPTR_PARAM_DOCUMENT_NUMBER, 65544)                                    \
    X(LIBFPTR_PARAM_FISCAL_SIGN, 65545)                                        \
    X(LIBFPTR_PARAM_RECEIPT_TYPE, 65546)                                       \
    X(LIBFPTR_PARAM_RECEIPT_SUM, 65547)                                        \
    X(LIBFPTR_PARAM_CASH_SUM, 65548)                                           \
    X(LIBFPTR_PARAM_COMMODITY_NAME, 65549)                                     \
    X(LIBFPTR_PARAM_PRICE, 65550)                                              \
    X(LIBFPTR_PARAM_QUANTITY, 65551)                                           \
    X(LIBFPTR_PARAM_MEASUREMENT_UNIT, 65552)                                   \
    X(LIBFPTR_PARAM_TAX_TYPE, 65553)                                           \
    X(LIBFPTR_PARAM_PRODUCT_CODE, 65554)                                       \
    X(LIBFPTR_PARAM_PAYMENT_TYPE, 65555)                                       \
    X(LIBFPTR_PARAM_PAYMENT_SUM, 65556)                                        \
    X(LIBFPTR_PARAM_SUM, 65557)                                                \
    X(LIBFPTR_PARAM_CHANGE, 65558)                                             \
    X(LIBFPTR_PARAM_REPORT_TYPE, 65559)                                        \
    X(LIBFPTR_PARAM_DOCUMENT_CLOSED, 65560)                                    \
    X(LIBFPTR_PARAM_TAG_VALUE, 65561)                                          \
    X(LIBFPTR_PARAM_MARKING_CODE, 65570)                                       \
    X(LIBFPTR_PARAM_MARKING_CODE_TYPE, 65571)                                  \
    X(LIBFPTR_PARAM_MARKING_CODE_STATUS, 65572)                                \
    X(LIBFPTR_PARAM_MARKING_PROCESSING_MODE, 65573)                            \
    X(LIBFPTR_PARAM_MARKING_FRACTIONAL_QUANTITY, 65574)                        \
    X(LIBFPTR_PARAM_MARKING_WAIT_FOR_VALIDATION_RESULT, 65575)                 \
    X(LIBFPTR_PARAM_MARKING_CODE_VALIDATION_RESULT, 65576)                     \
    X(LIBFPTR_PARAM_MARKING_CODE_OFFLINE_VALIDATION_ERROR, 65577)              \
    X(LIBFPTR_PARAM_MARKING_CODE_VALIDATION_READY, 65578)                      \
    X(LIBFPTR_PARAM_MARKING_CODE_ONLINE_VALIDATION_ERROR, 65579)               \
    X(LIBFPTR_PARAM_MARKING_CODE_ONLINE_VALIDATION_ERROR_DESCRIPTION, 65580)   \
    X(LIBFPTR_PARAM_MARKING_CODE_ONLINE_VALIDATION_RESULT, 65581)

// Values of the named parameters above.
#define TIREL_FPTR_VALUES(X)                                                   \
    /* LIBFPTR_PARAM_DATA_TYPE / LIBFPTR_PARAM_FN_DATA_TYPE */                 \
    X(LIBFPTR_DT_STATUS, 1)                                                    \
    X(LIBFPTR_FNDT_LAST_DOCUMENT, 1)                                           \
    /* LIBFPTR_PARAM_SHIFT_STATE */                                            \
    X(LIBFPTR_SS_CLOSED, 0)                                                    \
    X(LIBFPTR_SS_OPENED, 1)                                                    \
    X(LIBFPTR_SS_EXPIRED, 2)                                                   \
    /* LIBFPTR_PARAM_RECEIPT_TYPE */                                           \
    X(LIBFPTR_RT_CLOSED, 0)                                                    \
    X(LIBFPTR_RT_SELL, 1)                                                      \
    X(LIBFPTR_RT_SELL_RETURN, 2)                                               \
    X(LIBFPTR_RT_BUY, 3)                                                       \
    X(LIBFPTR_RT_BUY_RETURN, 4)                                                \
    /* LIBFPTR_PARAM_REPORT_TYPE */                                            \
    X(LIBFPTR_RT_X, 20)                                                        \
    X(LIBFPTR_RT_CLOSE_SHIFT, 21)                                              \
    /* LIBFPTR_PARAM_TAX_TYPE */                                               \
    X(LIBFPTR_TAX_VAT20, 31)                                                   \
    X(LIBFPTR_TAX_VAT10, 32)                                                   \
    X(LIBFPTR_TAX_VAT120, 33)                                                  \
    X(LIBFPTR_TAX_VAT110, 34)                                                  \
    X(LIBFPTR_TAX_VAT0, 35)                                                    \
    X(LIBFPTR_TAX_NO, 36)                                                      \
    X(LIBFPTR_TAX_VAT5, 37)                                                    \
    X(LIBFPTR_TAX_VAT7, 38)                                                    \
    X(LIBFPTR_TAX_VAT105, 39)                                                  \
    X(LIBFPTR_TAX_VAT107, 40)                                                  \
    X(LIBFPTR_TAX_VAT22, 41)                                                   \
    X(LIBFPTR_TAX_VAT122, 42)                                                  \
    /* tag 1055: the FFD bit of each tax system */                             \
    X(LIBFPTR_TT_OSN, 1)                                                       \
    X(LIBFPTR_TT_USN_INCOME, 2)                                                \
    X(LIBFPTR_TT_USN_INCOME_OUTCOME, 4)                                        \
    X(LIBFPTR_TT_ESN, 16)                                                      \
    X(LIBFPTR_TT_PATENT, 32)                                                   \
    /* LIBFPTR_PARAM_PAYMENT_TYPE */                                           \
    X(LIBFPTR_PT_CASH, 0)                                                      \
    X(LIBFPTR_PT_ELECTRONICALLY, 1)                                            \
    X(LIBFPTR_PT_PREPAID, 2)                                                   \
    /* tag 1011 */                                                             \
    X(LIBFPTR_TIME_ZONE_DEVICE, 0)                                             \
    X(LIBFPTR_TIME_ZONE_1, 1)                                                  \
    X(LIBFPTR_TIME_ZONE_2, 2)                                                  \
    X(LIBFPTR_TIME_ZONE_3, 3)                                                  \
    X(LIBFPTR_TIME_ZONE_4, 4)                                                  \
    X(LIBFPTR_TIME_ZONE_5, 5)                                                  \
    X(LIBFPTR_TIME_ZONE_6, 6)                                                  \
    X(LIBFPTR_TIME_ZONE_7, 7)                                                  \
    X(LIBFPTR_TIME_ZONE_8, 8)                                                  \
    X(LIBFPTR_TIME_ZONE_9, 9)                                                  \
    X(LIBFPTR_TIME_ZONE_10, 10)                                                \
    X(LIBFPTR_TIME_ZONE_11, 11)                                                \
    /* LIBFPTR_PARAM_MARKING_CODE_TYPE */                                      \
    X(LIBFPTR_MCT12_AUTO, 0)                                                   \
    /* LIBFPTR_PARAM_MARKING_CODE_OFFLINE_VALIDATION_ERROR */                  \
    X(LIBFPTR_CER_OK, 0)                                                       \
    X(LIBFPTR_CER_NO_KEYS, 2)

// Error codes (errorCode); the descriptions come from the driver library.
#define TIREL_FPTR_ERRORS(X)                                                   \
    X(LIBFPTR_OK, 0)                                                           \
    X(LIBFPTR_ERROR_CONNECTION_DISABLED, 1)                                    \
    X(LIBFPTR_ERROR_NO_CONNECTION, 2)                                          \
    X(LIBFPTR_ERROR_NOT_SUPPORTED, 3)                                          \
    X(LIBFPTR_ERROR_INVALID_PARAM, 4)                                          \
    X(LIBFPTR_ERROR_NO_REQUIRED_PARAM, 5)                                      \
    X(LIBFPTR_ERROR_DRIVER_NOT_LOADED, 6)                                      \
    X(LIBFPTR_ERROR_NO_PAPER, 7)                                               \
    X(LIBFPTR_ERROR_DENIED_IN_CLOSED_SHIFT, 10)                                \
    X(LIBFPTR_ERROR_SHIFT_EXPIRED, 11)                                         \
    X(LIBFPTR_ERROR_DENIED_IN_OPENED_SHIFT, 12)                                \
    X(LIBFPTR_ERROR_DENIED_IN_OPENED_RECEIPT, 13)                              \
    X(LIBFPTR_ERROR_DENIED_IN_CLOSED_RECEIPT, 14)                              \
    X(LIBFPTR_ERROR_EMPTY_RECEIPT, 15)                                         \
    X(LIBFPTR_ERROR_RECEIPT_NOT_PAID, 16)                                      \
    X(LIBFPTR_ERROR_NON_CASH_EXCEEDS_TOTAL, 17)                                \
    X(LIBFPTR_ERROR_NOT_ENOUGH_CASH, 18)                                       \
    X(LIBFPTR_ERROR_PAYMENT_STARTED, 19)                                       \
    X(LIBFPTR_ERROR_INVALID_TAX, 20)                                           \
    X(LIBFPTR_ERROR_INVALID_PRICE, 21)                                         \
    X(LIBFPTR_ERROR_INVALID_QUANTITY, 22)                                      \
    X(LIBFPTR_ERROR_INVALID_SUM, 23)                                           \
    X(LIBFPTR_ERROR_INVALID_PAYMENT_TYPE, 24)                                  \
    X(LIBFPTR_ERROR_INVALID_RECEIPT_TYPE, 25)                                  \
    X(LIBFPTR_ERROR_INVALID_REPORT_TYPE, 26)                                   \
    X(LIBFPTR_ERROR_MARKING_VALIDATION_IN_PROGRESS, 401)                       \
    X(LIBFPTR_ERROR_MARKING_VALIDATION_NOT_STARTED, 402)                       \
    X(LIBFPTR_ERROR_MARKING_VALIDATION_NOT_READY, 403)

#define TIREL_FPTR_DECLARE(name, value) name = value,
enum FptrParam : int { TIREL_FPTR_PARAMS(TIREL_FPTR_DECLARE) };
enum FptrValue : int { TIREL_FPTR_VALUES(TIREL_FPTR_DECLARE) };
enum FptrError : int { TIREL_FPTR_ERRORS(TIREL_FPTR_DECLARE) };
#undef TIREL_FPTR_DECLARE

// Lowest named-parameter id; anything below is an FFD tag number.
inline constexpr int FptrFirstNamedParam = 65536;
