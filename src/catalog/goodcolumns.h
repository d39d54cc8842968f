#pragma once
// The columns of GOODS that the catalog reads for a good, in one order, and the reader of a
// row in that order: the good list and the single-good read share them.
#include "catalog/goodsstore.h"

class Statement;

namespace GoodColumns {

// "SELECT GOOD_ID, GOOD_NAME, ... , PRICE_NORM" (13 columns and the price as zero-padded text).
QString select();
// The 13 columns alone ("GOOD_ID, GOOD_NAME, ..."), for a read that needs no PRICE_NORM.
QString columns();
constexpr int Count = 14;
// A row read in that order (the country name is left to the caller).
GoodRecord read(const Statement &st);
// The zero-padded price text of the row (column 13).
QString priceNorm(const Statement &st);

} // namespace GoodColumns
