/* What every harness program shares: fixed-size integers without the C
   library, and the end of the process. */
#ifndef QXC_HARNESS_H
#define QXC_HARNESS_H

typedef signed char int8_t;
typedef unsigned char uint8_t;
typedef short int16_t;
typedef unsigned short uint16_t;
typedef int int32_t;
typedef unsigned int uint32_t;
typedef long int64_t;
typedef unsigned long uint64_t;

/* Ends the process at once with the code. */
void harness_exit(int code) __attribute__((noreturn));

/* The code with which the range-check failure ends the process. */
#define HARNESS_RANGE_ERROR 200

/* Each harness returns 0 when every routine agrees with C, else the number
   of the first check that failed. */
int harness_main(void);

#endif
