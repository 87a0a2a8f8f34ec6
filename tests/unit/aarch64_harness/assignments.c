/* Booleans from comparisons, a character into a short string, a 3-byte
   record copied to offset 3, floats copied into the other size, and the
   elements of an array of const. */
#include "harness.h"

/* harness_main calls each qx_ routine on known input and returns a distinct nonzero code at the
   first result that differs, so the exit code names the failed check. The codes do not follow
   source order: 14 and 15 come before 9. varrec gives an array element as 16 bytes, two 32-bit
   words and then an 8-byte union. */
typedef struct {
  int32_t vtype;
  int32_t pad;
  union {
    int32_t vinteger;
    void* vpointer;
    uint8_t* vstring;
  } v;
} varrec;

uint8_t qx_less_boolean(int64_t a, int64_t b);
int32_t qx_less_longbool(int64_t a, int64_t b);
void qx_less_into(int64_t a, int64_t b, uint8_t* boolean, int32_t* longbool);
void qx_char_into_string(uint8_t* s);
void qx_copy3(uint8_t* src, uint8_t* dst);
void qx_single_to_double(float* src, double* dst);
void qx_double_to_single(double* src, float* dst);
void qx_varargs(uint8_t* out);

int harness_main(void) {
  if (qx_less_boolean(1, 2) != 1) return 1;
  if (qx_less_boolean(2, 1) != 0) return 2;
  if (qx_less_longbool(-5, 3) != -1) return 3;
  if (qx_less_longbool(3, -5) != 0) return 4;

  /* Neither start value is a valid result, so a routine that leaves one of the variables unwritten
     fails. */
  uint8_t boolean = 0xAA;
  int32_t longbool = 0x55;
  qx_less_into(-1, 0, &boolean, &longbool);
  if (boolean != 1 || longbool != -1) return 5;
  qx_less_into(7, 7, &boolean, &longbool);
  if (boolean != 0 || longbool != 0) return 6;

  uint8_t s[11];
  for (int i = 0; i < 11; ++i) s[i] = 0xAA;
  qx_char_into_string(s);
  /* Length 1, then the character; the 0xAA left in s[2] shows that nothing longer was stored. */
  if (s[0] != 1 || s[1] != 'Q' || s[2] != 0xAA) return 7;

  uint8_t src[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  uint8_t dst[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  qx_copy3(src, dst);
  /* Bytes 1, 2, 3 land at offsets 3 to 5, and the zeros on both sides catch a wider copy. */
  if (dst[2] != 0 || dst[3] != 1 || dst[4] != 2 || dst[5] != 3 || dst[6] != 0) return 8;

  float single = 1.5f;
  double wide = 0;
  qx_single_to_double(&single, &wide);
  if (wide != 1.5) return 14;
  wide = -2.25;
  qx_double_to_single(&wide, &single);
  if (single != -2.25f) return 15;

  union {
    varrec r[5];
    uint8_t b[80];
  } out;
  /* The string sits at byte 64, just past the four 16-byte elements that are checked. */
  out.b[64] = 2;
  out.b[65] = 'h';
  out.b[66] = 'i';
  qx_varargs(out.b);
  if (out.r[0].vtype != 0 || out.r[0].v.vinteger != -42) return 9;
  if (out.r[1].vtype != 2 || out.r[1].v.vinteger != 'A') return 10;
  if (out.r[2].vtype != 5 || out.r[2].v.vpointer != out.b) return 11;
  if (out.r[3].vtype != 4 || out.r[3].v.vstring != out.b + 64) return 12;
  if (out.r[3].v.vstring[0] != 2 || out.r[3].v.vstring[1] != 'h') return 13;
  return 0;
}
