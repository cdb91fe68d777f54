#pragma once

#include <QtGlobal>

// Half-to-even rounding of the exact binary value of a double at a count of decimals, so the same inputs
// always print the same targets and percentages. NaN, infinities, zeros and magnitudes of 2^52 or more come
// back unchanged.
//
// For 0 to 22 decimals the rounded whole number q and the power of ten p are each converted to the nearest
// double and divided. Counts above 22 answer the double nearest to the exactly rounded decimal value (the
// value itself once it has no more decimals than asked for); negative counts are taken as 0.
double pyRound(double x, int decimals = 0);

// pyRound with 0 decimals as a whole number. NaN gives 0; values beyond the 64-bit range give its ends.
qint64 pyInt(double x);
