/* Fannkuch-redux for 10 elements: every permutation in the order of the
   counting method, the flips of pancakes until the first is 1, the checksum
   of the flips (signed by the permutation's parity) and the most flips. */
#include <stdio.h>

enum { n = 10 };

int main(void) {
  int perm[n], perm1[n], count[n];
  for (int i = 0; i < n; ++i) perm1[i] = i;
  int r = n, max_flips = 0, checksum = 0, permutation_count = 0, done = 0;
  while (!done) {
    while (r != 1) {
      count[r - 1] = r;
      r = r - 1;
    }
    for (int i = 0; i < n; ++i) perm[i] = perm1[i];
    int flips = 0;
    int k = perm[0];
    while (k != 0) {
      int i = 0, j = k;
      while (i < j) {
        int t = perm[i];
        perm[i] = perm[j];
        perm[j] = t;
        i = i + 1;
        j = j - 1;
      }
      flips = flips + 1;
      k = perm[0];
    }
    if (flips > max_flips) max_flips = flips;
    if (permutation_count % 2 == 0) checksum = checksum + flips; else checksum = checksum - flips;
    permutation_count = permutation_count + 1;
    for (;;) {
      if (r == n) {
        done = 1;
        break;
      }
      int first = perm1[0];
      for (int i = 0; i < r; ++i) perm1[i] = perm1[i + 1];
      perm1[r] = first;
      count[r] = count[r] - 1;
      if (count[r] > 0) break;
      r = r + 1;
    }
  }
  printf("%d %d\n", checksum, max_flips);
  return 0;
}
