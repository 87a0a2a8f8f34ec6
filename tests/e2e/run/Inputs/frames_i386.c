/* The frames of protected regions for the i386 run tests, the least that
   generated try statements need: a stack of frames, each with the
   registers its set-jump saved, and exceptions that are numbers: a stack of
   them, as a handler may raise and end another while one is pending.  The
   routines follow the default convention of helper.inc (see helper_i386.c).

   A raise resumes the innermost frame at the return of its set-jump with
   eax = 1; the frame stays pushed until the code at its handler pops it.
   Without a frame the program ends with 217 after writing the exception's
   number. */

#define REGISTER_CONVENTION(n) __attribute__((regparm(n), stdcall))

typedef struct {
  unsigned ebx, esi, edi, ebp, esp, eip;
} frame_context;

enum { max_frames = 64 };

static frame_context contexts[max_frames];
static int depth;
static int pending[max_frames];
static int pending_count;
/* The context the next set-jump fills: the one of the innermost frame. */
frame_context* frames_next_context;

REGISTER_CONVENTION(1) void exit_with(int code);
REGISTER_CONVENTION(0) void print_int(long long v);
REGISTER_CONVENTION(1) __attribute__((noreturn)) void frames_resume(frame_context* context);

__asm__(".globl kzr_setjmp\n"
        ".type kzr_setjmp,@function\n"
        "kzr_setjmp:\n"
        "\tmovl frames_next_context,%ecx\n"
        "\tmovl %ebx,0(%ecx)\n"
        "\tmovl %esi,4(%ecx)\n"
        "\tmovl %edi,8(%ecx)\n"
        "\tmovl %ebp,12(%ecx)\n"
        "\tleal 4(%esp),%edx\n"
        "\tmovl %edx,16(%ecx)\n"
        "\tmovl (%esp),%edx\n"
        "\tmovl %edx,20(%ecx)\n"
        "\txorl %eax,%eax\n"
        "\tret\n"
        ".size kzr_setjmp,.-kzr_setjmp\n"
        ".globl frames_resume\n"
        ".type frames_resume,@function\n"
        "frames_resume:\n"
        "\tmovl %eax,%ecx\n"
        "\tmovl 0(%ecx),%ebx\n"
        "\tmovl 4(%ecx),%esi\n"
        "\tmovl 8(%ecx),%edi\n"
        "\tmovl 12(%ecx),%ebp\n"
        "\tmovl 16(%ecx),%esp\n"
        "\tmovl $1,%eax\n"
        "\tjmp *20(%ecx)\n"
        ".size frames_resume,.-frames_resume\n");

static __attribute__((noreturn)) void frames_unwind(void) {
  if (depth == 0) {
    print_int(pending_count > 0 ? pending[pending_count - 1] : 0);
    exit_with(217);
  }
  frames_resume(&contexts[depth - 1]);
}

REGISTER_CONVENTION(3) void* kzr_pushexceptaddr(int kind, void* buffer, void* address) {
  (void)kind;
  (void)address;
  if (depth == max_frames) exit_with(250);
  frames_next_context = &contexts[depth++];
  return buffer;
}

REGISTER_CONVENTION(0) void kzr_popaddrstack(void) {
  if (depth == 0) exit_with(251);
  --depth;
}

REGISTER_CONVENTION(0) void kzr_reraise(void) { frames_unwind(); }
/* An exception raised in a handler takes the place of the handled one. */
REGISTER_CONVENTION(0) void kzr_raise_nested(void) {
  if (pending_count >= 2) {
    pending[pending_count - 2] = pending[pending_count - 1];
    --pending_count;
  }
  frames_unwind();
}
REGISTER_CONVENTION(0) void kzr_doneexception(void) {
  if (pending_count == 0) exit_with(252);
  --pending_count;
}

/* What the programs call: raise the exception `code` (not 0), read the
   pending one, and count the frames still pushed. */
REGISTER_CONVENTION(1) void raise_code(int code) {
  if (pending_count == max_frames) exit_with(253);
  pending[pending_count++] = code;
  frames_unwind();
}
REGISTER_CONVENTION(0) int pending_code(void) { return pending_count > 0 ? pending[pending_count - 1] : 0; }
REGISTER_CONVENTION(0) int frame_depth(void) { return depth; }
