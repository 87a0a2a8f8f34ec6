/* Thread variables found at run time: the single-thread value while no
   relocation handler is installed, the handler's copy once one is. */
#include "harness.h"

struct threadvar {
  uint32_t index;
  int64_t value;
};

struct threadvar qx_tv = {3, 41};
void *KZR_THREADVAR_RELOCATE = 0;

static int64_t copies[5] = {0, 0, 0, 99, 0};
static uint32_t asked = 0xFFFFFFFFu;

static void *relocate(uint32_t index) {
  asked = index;
  return &copies[index];
}

int64_t qx_tv_read(void);
int64_t qx_tv_read_small(void);

int harness_main(void) {
  if (qx_tv_read() != 41) return 1;
  if (qx_tv_read_small() != 41) return 2;
  if (asked != 0xFFFFFFFFu) return 3;
  KZR_THREADVAR_RELOCATE = (void *)relocate;
  if (qx_tv_read() != 99) return 4;
  if (asked != 3) return 5;
  asked = 0;
  if (qx_tv_read_small() != 99) return 6;
  if (asked != 3) return 7;
  return 0;
}
