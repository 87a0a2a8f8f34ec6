/* Mandelbrot set: the points of a 600 x 600 grid that stay bounded for 50
   iterations, counted, with a checksum of their positions. */
#include <stdio.h>

enum { size = 600, iterations = 50 };

int main(void) {
  int inside = 0;
  long long checksum = 0;
  for (int y = 0; y < size; ++y) {
    double ci = 2.0 * y / size - 1.0;
    for (int x = 0; x < size; ++x) {
      double cr = 2.0 * x / size - 1.5;
      double zr = 0.0, zi = 0.0, tr = 0.0, ti = 0.0;
      int escaped = 0;
      int i = 0;
      while (i < iterations && !escaped) {
        zi = 2.0 * zr * zi + ci;
        zr = tr - ti + cr;
        tr = zr * zr;
        ti = zi * zi;
        escaped = tr + ti > 4.0;
        i = i + 1;
      }
      if (!escaped) {
        inside = inside + 1;
        checksum = checksum + x * 7 + y;
      }
    }
  }
  printf("%d %lld\n", inside, checksum);
  return 0;
}
