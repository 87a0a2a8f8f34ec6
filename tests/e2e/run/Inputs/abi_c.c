/* The C side of the calling-convention run test (abi_c.pas), built by the
   target's C compiler: routines the program calls, which print what
   arrived, and c_calls_pascal, which calls the program's routines and
   prints what came back.  Values are printed through the helper object's
   print_int, reals as thousandths. */

typedef struct { float x, y; } F2;
typedef struct { float a, b, c; } F3;
typedef struct { double a, b; } D2;
/* An integer next to a real: a calling convention may pass the two fields in different kinds of
   registers. */
typedef struct { long a; double b; } Mixed;
typedef struct { unsigned char a, b, c; } B3;
typedef struct { int a, b, c; } I3;
typedef struct { long a, b, c; } L3;

void print_int(long v);
void print_part(long v);
void print_char(char c);

/* The cast cuts towards zero, so 1.75 prints as 1750 and anything below a thousandth as 0. */
static long thousandths(double d) { return (long)(d * 1000); }
static void line_end(void) { print_char('\n'); }

long c_nine(long a, long b, long c, long d, long e, long f, long g, long h, long i) {
  print_part(a); print_part(b); print_part(c); print_part(d); print_part(e);
  print_part(f); print_part(g); print_part(h); print_part(i); line_end();
  /* Joins the first and the last argument: a = 1 and i = 9 give 91. */
  return a + 10 * i;
}

F2 c_f2(F2 s, long after) {
  print_part(thousandths(s.x)); print_part(thousandths(s.y)); print_part(after); line_end();
  /* The fields come back crosswise and doubled, so {1.5, 2.5} returns {5, 3} and an unchanged or
     swapped result can be told apart. */
  F2 r = {s.y * 2, s.x * 2};
  return r;
}

F3 c_f3(F3 s, long after) {
  print_part(thousandths(s.a)); print_part(thousandths(s.b)); print_part(thousandths(s.c)); print_part(after);
  line_end();
  F3 r = {s.c, s.b, s.a};
  return r;
}

D2 c_d2(D2 s, double t) {
  print_part(thousandths(s.a)); print_part(thousandths(s.b)); print_part(thousandths(t)); line_end();
  /* Both fields depend on t, so a misplaced scalar after the struct also spoils the returned
     value. */
  D2 r = {s.a + t, s.b - t};
  return r;
}

Mixed c_mixed(Mixed m, long after) {
  print_part(m.a); print_part(thousandths(m.b)); print_part(after); line_end();
  Mixed r = {m.a + 1, m.b * 2};
  return r;
}

long c_small(B3 b, I3 i, long after) {
  print_part(b.a); print_part(b.b); print_part(b.c);
  print_part(i.a); print_part(i.b); print_part(i.c); print_part(after); line_end();
  /* The bytes are promoted to int before adding: 200 + 100 + 50 gives 350 and does not wrap at
     256. */
  return b.a + b.b + b.c + i.a + i.b + i.c;
}

L3 c_l3(L3 s, long after) {
  print_part(s.a); print_part(s.b); print_part(s.c); print_part(after); line_end();
  /* With {100, 200, 300} and after = 5 this returns {300, 200, 105}. */
  L3 r = {s.c, s.b, s.a + after};
  return r;
}

double c_reals(double a, float b, long i, double c, float d) {
  print_part(thousandths(a)); print_part(thousandths(b)); print_part(i); print_part(thousandths(c));
  print_part(thousandths(d)); line_end();
  /* The float and the integer are converted to double, so the sum is formed in double. */
  return a + b + c + d + i;
}

/* Fourteen doubles: the last one in the save area. */
double c_fourteen(double a1, double a2, double a3, double a4, double a5, double a6, double a7, double a8,
                  double a9, double a10, double a11, double a12, double a13, double a14) {
  /* Only the first and the last two are printed; the returned sum covers the ones between. */
  print_part(thousandths(a1)); print_part(thousandths(a13)); print_part(thousandths(a14)); line_end();
  return a1 + a2 + a3 + a4 + a5 + a6 + a7 + a8 + a9 + a10 + a11 + a12 + a13 + a14;
}

/* A variable argument list described by the characters of `kinds`: 'i'
   an integer, 'd' a double. */
double c_vmix(const char* kinds, ...) {
  __builtin_va_list ap;
  __builtin_va_start(ap, kinds);
  double total = 0;
  /* The string is the only record of how many arguments follow and of their types, so it has to
     match the call exactly. "id" with 7 and 1.5 prints 7 and 1500 and returns 8.5. */
  for (const char* k = kinds; *k != 0; ++k) {
    if (*k == 'i') {
      /* The caller has to pass a full long here; reading an int argument as long is undefined. */
      long v = __builtin_va_arg(ap, long);
      print_part(v);
      total += v;
    } else {
      /* Any character other than 'i' lands here. A float argument arrives as a double through the
         default promotions. */
      double v = __builtin_va_arg(ap, double);
      print_part(thousandths(v));
      total += v;
    }
  }
  __builtin_va_end(ap);
  line_end();
  return total;
}

/* The program's routines, called from here. */
long pas_nine(long a, long b, long c, long d, long e, long f, long g, long h, long i);
F3 pas_f3(F3 s, long after);
D2 pas_d2(D2 s, double t);
L3 pas_l3(L3 s, long after);
Mixed pas_mixed(Mixed m, long after);
double pas_fourteen(double a1, double a2, double a3, double a4, double a5, double a6, double a7, double a8,
                    double a9, double a10, double a11, double a12, double a13, double a14);

/* Prints each result before making the next call, so the order of these blocks is the order of the
   output. The real inputs are exact in binary, which keeps their thousandths exact: 10.25 is 10250
   and 0.125 is 125. */
void c_calls_pascal(void) {
  print_int(pas_nine(1, 2, 3, 4, 5, 6, 7, 8, 9));
  F3 f = {1.5f, 2.5f, 3.5f};
  F3 fr = pas_f3(f, 77);
  print_part(thousandths(fr.a)); print_part(thousandths(fr.b)); print_part(thousandths(fr.c)); line_end();
  D2 d = {10.25, 20.5};
  D2 dr = pas_d2(d, 0.125);
  print_part(thousandths(dr.a)); print_part(thousandths(dr.b)); line_end();
  L3 l = {100, 200, 300};
  L3 lr = pas_l3(l, 5);
  print_part(lr.a); print_part(lr.b); print_part(lr.c); line_end();
  Mixed m = {-7, 1.75};
  Mixed mr = pas_mixed(m, 9);
  print_part(mr.a); print_part(thousandths(mr.b)); line_end();
  /* The prototype above converts the integer literals to double; the last argument alone has a
     fraction. */
  print_int(thousandths(pas_fourteen(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14.5)));
}
