// Coefficients of the recursive Gaussian filter of Young and van Vliet,
// shared by both sharpeners: y[i] = B x[i] + b1 y[i-1] + b2 y[i-2] +
// b3 y[i-3], run forward and then backward over a line.
#pragma once

struct GaussianCoefficients {
  double B, b0, b1, b2, b3;
};

// For sigma; with single set, every value (q included) is kept in single
// precision as soon as it is computed, as the fixed-point form needs.
GaussianCoefficients f_gaussian_coefficients(double sigma, bool single);
