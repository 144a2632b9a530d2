/* The plain way to write a sweep: the same plans, one printf per row.
 * Usage: baseline_printf_sweep FROM TO */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  if (argc != 3) {
    return 2;
  }
  const int64_t from = atol(argv[1]), to = atol(argv[2]);
  const int64_t ftwbase = (int64_t)10644691 * 4294967296 / 80000000;
  printf("desired_hz,ndiv,ftw,ddsout_hz,pllout_hz,error_hz\n");
  for (int64_t desired = from; desired <= to; ++desired) {
    const int64_t ftwscaled = desired * 4294967296 / 80000000 * 23;
    const int32_t ndiv = (int32_t)(ftwscaled / ftwbase);
    const int64_t ftw = ftwscaled / ndiv;
    const double ddsout = (double)80000000 * (double)ftw / 4294967296.0;
    const double pllout = (ddsout * (double)ndiv) * 0.043478260869565216;
    printf("%lld,%d,%lld,%.6f,%.6f,%.6f\n", (long long)desired, (int)ndiv, (long long)ftw, ddsout,
           pllout, pllout - (double)desired);
  }
  return fflush(stdout) != 0;
}
