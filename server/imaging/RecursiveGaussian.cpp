// Coefficients of the recursive Gaussian (see RecursiveGaussian.h).
#include "server/imaging/RecursiveGaussian.h"

#include <cmath>

GaussianCoefficients f_gaussian_coefficients(double sigma, bool single) {
  auto keep = [single](double v) {
    return single ? static_cast<double>(static_cast<float>(v)) : v;
  };
  // Under 2.5 the square root's argument stays above 0.32, so the root is real; the linear form
  // takes over before that argument could turn negative, near 3.72.
  const double q = keep(sigma >= 2.5 ? 0.98711 * sigma - 0.96330
                                     : 3.97156 - 4.14554 * std::sqrt(1 - 0.26891 * sigma));
  GaussianCoefficients c;
  c.b0 = keep(1.57825 + 2.44413 * q + 1.4281 * q * q + 0.422205 * q * q * q);
  c.b1 = keep((2.44413 * q + 2.85619 * q * q + 1.26661 * q * q * q) / c.b0);
  c.b2 = keep(-(1.4281 * q * q + 1.26661 * q * q * q) / c.b0);
  c.b3 = keep(0.422205 * q * q * q / c.b0);
  // The four weights sum to 1, so a constant line keeps its value.
  c.B = keep(1 - (c.b1 + c.b2 + c.b3));
  return c;
}
