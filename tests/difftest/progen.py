#!/usr/bin/env python3
"""Random programs, each written twice: in Pascal for the compiler under test
and in C (GNU C, for gcc -fwrapv) as the oracle.

A program is made from a seed alone (`generate(seed)`); the same seed always
gives the same two texts.  The programs use integers of every width and
signedness with wrap-around, shifts, div and mod, loops, case, global and
nested routines with value and var parameters, recursion, arrays, records
and pointers, and print their variables as they go, so that the output of the
compiled Pascal program must equal that of the C program byte for byte.

The C text models the integer rules of the compilers' default mode.  With a
native integer of 64 bits (AArch64, PowerPC64): `+`, `-` and `*` compute in
Int64 or QWord; `and`, `or`, `xor` and the comparisons in the type the
operand widening chooses; `div` and `mod` in Int64 or QWord; shifts in 32 or
64 bits, logically, after the left operand went to LongInt or LongWord when
narrower than 32 bits; unary minus in Int64; `not` in the operand's own
type.  With a native integer of 32 bits (i386) the operations of operands
narrower than 64 bits compute in LongInt or LongWord instead: in LongWord
when no operand is signed (and it is no subtraction), in Int64 when a
LongWord meets a signed operand (a constant of at least 0 counts as a
LongWord there), otherwise in LongInt; `div` and `mod` likewise, in the
divisor's type; unary minus in LongInt (in Int64 for a 64-bit operand), so
that `x div -1`, a unary minus, too.  Divisors of 32-bit divisions are never
-1 where the dividend can be the smallest LongInt (that quotient traps).
Every intermediate value in the C text is
cast to the exact C type of its Pascal type.  Divisors are never zero, shift
counts stay below the operation's width, indices within their array's bounds
and expressions have no side effects (a call of a routine with side effects
is a whole statement or right-hand side; functions of their value parameters
alone stand in expressions), so that no result depends on an order of
evaluation either language leaves open.

    python3 progen.py SEED [DIR] [--trace] [--mark-inits] [--native-bits 32]
        writes DIR/prog.pas and DIR/prog.c
"""

import random
import sys
import threading

# The width of the native integer of the compiler the programs are for: 64
# or 32.  Set by `generate` for the time it writes one program.
NATIVE_BITS = 64
_native_bits_lock = threading.Lock()

# ---------------------------------------------------------------------------
# Integer types.


class IntType:
    def __init__(self, name, bits, signed):
        self.name = name
        self.bits = bits
        self.signed = signed
        self.lo = -(1 << (bits - 1)) if signed else 0
        self.hi = (1 << (bits - 1)) - 1 if signed else (1 << bits) - 1
        self.c = ("int%d_t" if signed else "uint%d_t") % bits

    def __repr__(self):
        return self.name

    def fits(self, v):
        return self.lo <= v <= self.hi

    def wrap(self, v):
        v &= (1 << self.bits) - 1
        if self.signed and v > self.hi:
            v -= 1 << self.bits
        return v


S8 = IntType("shortint", 8, True)
U8 = IntType("byte", 8, False)
S16 = IntType("smallint", 16, True)
U16 = IntType("word", 16, False)
S32 = IntType("longint", 32, True)
U32 = IntType("longword", 32, False)
S64 = IntType("int64", 64, True)
U64 = IntType("qword", 64, False)
ALL_TYPES = [S8, U8, S16, U16, S32, U32, S64, U64]
# The order in which the smallest type holding a range is looked for.
RANGE_ORDER = [S8, U8, S16, U16, S32, U32, S64]


def smallest_type(lo, hi):
    for t in RANGE_ORDER:
        if t.lo <= lo and hi <= t.hi:
            return t
    return U64


def common_type(a, b, keep_sign):
    t = smallest_type(min(a.lo, b.lo), max(a.hi, b.hi))
    if keep_sign and a.signed == b.signed and t.signed != a.signed:
        if a.signed:
            t = {U8: S16, U16: S32, U32: S64}.get(t, t)
        else:
            t = {S8: U8, S16: U16, S32: U32, S64: U64}[t]
    return t


def additive_type(a, b, is_sub, left=None, right=None):
    """The operation type of + - * (and of or/xor outside the narrow rule);
    left and right are the operand nodes when their constants count."""
    if a is S64 or b is S64:
        return S64
    if a is U64 or b is U64:
        return U64
    if NATIVE_BITS == 64:
        return S64 if a.signed or b.signed or is_sub else U64
    if a is U32 or b is U32:
        # A constant of at least 0 beside a LongWord becomes a LongWord.
        if left is not None and left.const is not None and left.const >= 0:
            a = U32
        if right is not None and right.const is not None and right.const >= 0:
            b = U32
        return S64 if a.signed or b.signed or is_sub else U32
    return S32 if a.signed or b.signed or is_sub else U32


def compare_type(left, right):
    a, b = left.t, right.t
    if a.bits < 64 and b.bits < 64 and a.signed == b.signed:
        return common_type(a, b, True)
    if a.signed != b.signed:
        if left.const is not None and b.fits(left.const):
            return b
        if right.const is not None and a.fits(right.const):
            return a
    return additive_type(a, b, False, left, right)


def fixed_comparison(op, left, right, t):
    """True or False when a comparison of a variable with a constant has
    one outcome over the whole range of the variable's type (the compiler
    folds it), else None.  The constant is seen as converted to the
    comparison's type t, the variable with the type it had before."""
    if (left.const is None) == (right.const is None):
        return None
    if left.const is not None:
        c, lo, hi = t.wrap(left.const), right.t.lo, right.t.hi
        table = {"<": (c < lo, c >= hi), "<=": (c <= lo, c > hi), ">": (c > hi, c <= lo),
                 ">=": (c >= hi, c < lo), "=": (False, c < lo or c > hi), "<>": (c < lo or c > hi, False)}
    else:
        c, lo, hi = t.wrap(right.const), left.t.lo, left.t.hi
        table = {"<": (hi < c, lo >= c), "<=": (hi <= c, lo > c), ">": (lo > c, hi <= c),
                 ">=": (lo >= c, hi < c), "=": (False, c < lo or c > hi), "<>": (c < lo or c > hi, False)}
    always_true, always_false = table[op]
    if always_true:
        return True
    if always_false:
        return False
    return None


def shift_type(a):
    if a.bits == 64 or a is U32:
        return a
    return S32 if a.signed else U32


# ---------------------------------------------------------------------------
# Expressions as the compiler's type check leaves them: operands converted to
# the operation's type (constants folded to the converted value), operators
# simplified where the compiler simplifies them.  Each node knows its Pascal
# text, its type, and gives the C text of its value in the exact C type of
# its Pascal type.


class Node:
    def __init__(self, kind, t, p, kids=(), op=None, value=None, c=None):
        self.kind = kind  # 'const', 'place', 'call', 'conv', 'bin', 'neg', 'not', 'shift'
        self.t = t
        self.p = p
        self.kids = list(kids)
        self.op = op
        self.value = value
        self.place_c = c
        self.explicit = False  # a conversion written in the source
        self.internal = False  # a conversion the compiler adds as internal
        self.plain = False  # the value of a place as it is
        self.outer = False  # ... of a variable of an enclosing routine

    @property
    def const(self):
        return self.value if self.kind == "const" else None

    @property
    def c(self):
        return c_of(self)


def c_literal(v, t):
    if t is S64 and v == S64.lo:
        return "((int64_t)(-9223372036854775807LL - 1))"
    suffix = "ULL" if v >= 0 and v > S64.hi else "LL"
    return "((%s)%d%s)" % (t.c, v, suffix)


def constant(v, t=None, p=None):
    """An integer literal (a negative one written as a negation), typed as
    the compiler types it: the smallest type that holds the value."""
    if p is None:
        if v == S64.lo:
            p = "(-9223372036854775807 - 1)"
        elif v < 0:
            p = "(%d)" % v
        else:
            p = "%d" % v
    return Node("const", t or smallest_type(v, v), p, value=v)


def place_node(place):
    n = Node("place", place.t, place.p, c=place.c)
    n.plain = True
    n.outer = place.outer
    return n


def convert(n, t, internal=False, explicit=False, p=None):
    """n converted to t; a constant becomes a constant of t."""
    if n.t is t and not explicit:
        return n
    if n.kind == "const":
        k = constant(t.wrap(n.value), t, p or n.p)
        k.explicit = internal or explicit
        return k
    k = Node("conv", t, p or n.p, [n])
    k.internal = internal
    k.explicit = explicit
    return k


def c_of(n):
    t = n.t
    if n.kind == "const":
        return c_literal(n.value, t)
    if n.kind in ("place", "call"):
        return n.place_c
    if n.kind == "conv":
        return c_conversion(n.kids[0], t)
    if n.kind == "neg":
        unsigned = "uint64_t" if t.bits == 64 else "uint32_t"
        return "((%s)(0 - (%s)%s))" % (t.c, unsigned, c_of(n.kids[0]))
    if n.kind == "not":
        return "((%s)~%s)" % (t.c, c_of(n.kids[0]))
    if n.kind == "shift":
        unsigned = "uint64_t" if t.bits == 64 else "uint32_t"
        cop = "<<" if n.op == "shl" else ">>"
        return "((%s)((%s)%s %s (int)%s))" % (t.c, unsigned, c_of(n.kids[0]), cop, c_of(n.kids[1]))
    a, b = c_of(n.kids[0]), c_of(n.kids[1])
    return c_operation(n.op, t, a, b)


def c_operation(op, t, a, b):
    """C text of a and b, both of type t, combined by op in t."""
    if op in ("+", "-", "*"):
        wide = "uint64_t" if t.bits == 64 else "uint32_t"
        return "((%s)((%s)%s %s (%s)%s))" % (t.c, wide, a, op, wide, b)
    if op in ("and", "or", "xor"):
        return "((%s)(%s %s %s))" % (t.c, a, {"and": "&", "or": "|", "xor": "^"}[op], b)
    if t.signed:
        names = {"div": "sdiv64", "mod": "smod64"} if t.bits == 64 else {"div": "sdiv32", "mod": "smod32"}
        return "%s(%s, %s)" % (names[op], a, b)
    return "((%s)(%s %s %s))" % (t.c, a, "/" if op == "div" else "%", b)


def c_conversion(n, t):
    """C text of n converted to t.  The compiler computes a 64-bit + - * and
    or xor converted to 32 bits or less in 32 bits when its operands fit,
    which gives the same low bits; div and mod it never narrows."""
    return "((%s)%s)" % (t.c, c_of(n))


def memory_source(n):
    """The place whose memory n reads as it is (through conversions), if any."""
    while n.kind == "conv":
        n = n.kids[0]
    return n if n.kind == "place" else None


def same_tree(a, b):
    return a.p == b.p


def make_binary(op, left, right):
    """left op right for + - * and or xor, typed and simplified."""
    p = "(%s %s %s)" % (left.p, op, right.p)
    a, b = left.t, right.t
    internal_left = internal_right = False
    if op in ("+", "-", "*"):
        t = additive_type(a, b, op == "-", left, right)
    elif op == "and" or (a.bits < 64 and b.bits < 64 and a.signed == b.signed):
        # An unsigned 32- or 64-bit operand at least as wide as a signed one
        # takes it over (an internal conversion); else the common type.
        if b.bits in (32, 64) and b.bits >= a.bits and not b.signed and a.signed:
            t, internal_left = b, True
        elif a.bits in (32, 64) and a.bits >= b.bits and not a.signed and b.signed:
            t, internal_right = a, True
        else:
            t = common_type(a, b, True)
    else:
        t = additive_type(a, b, False, left, right)
    l = convert(left, t, internal=internal_left)
    r = convert(right, t, internal=internal_right)
    # The compiler's simplifications of a constant operand.
    for constant_side, other, on_left in ((r, l, False), (l, r, True)):
        if constant_side.kind == "const":
            simplified = simplify_constant_operand(op, constant_side.value, other, t, p, on_left)
            if simplified is not None:
                return simplified
    return Node("bin", t, p, [l, r], op=op)


def simplify_constant_operand(op, v, other, t, p, on_left):
    """What the compiler makes of `other op v` (or `v op other` when on_left)
    with the constant v, or None."""
    if v == 0 and (op in ("+", "or", "xor") or (op == "-" and not on_left)):
        return retext(other, p)
    if (v == 0 and op == "-") or (v == -1 and op == "*"):
        # The negation computes in Int64 and goes back to the operation's type.
        return convert(make_negation(other, p), t, internal=True, p=p)
    if v == 0 and op in ("*", "and"):
        return constant(0, t, p)
    if v == 1 and op == "*":
        return retext(other, p)
    return None


def retext(n, p):
    """n standing for the source text p (a simplification's result)."""
    k = Node(n.kind, n.t, p, n.kids, n.op, n.value, n.place_c)
    k.explicit, k.internal, k.plain, k.outer = n.explicit, n.internal, n.plain, n.outer
    return k


def make_negation(n, p=None):
    """-n, computed in the native signed integer, in Int64 for a 64-bit n."""
    t = S64 if NATIVE_BITS == 64 or n.t.bits == 64 else S32
    return Node("neg", t, p or "(-%s)" % n.p, [convert(n, t)])


def make_not(n):
    p = "(not %s)" % n.p
    if n.kind == "not":
        return retext(n.kids[0], p)  # not not x is x
    return Node("not", n.t, p, [n])


def make_cast(n, t):
    return convert(n, t, explicit=True, p="%s(%s)" % (t.name, n.p))


def leaf_fits(n, state):
    if n.t.bits <= 32:
        return True
    if n.explicit or n.internal:
        return False
    if n.kind == "conv":
        return n.kids[0].t.bits <= 32
    if n.kind == "const" and -2147483648 <= n.value <= 4294967295:
        # Computed in 32 signed bits it is -1, and x * -1 a negation.
        state["all_ones"] = state["all_ones"] or n.value == 4294967295
        return True
    return False


def subtree_fits(n, state):
    if leaf_fits(n, state):
        return True
    if n.kind != "bin":
        return False
    if n.op in ("div", "mod"):
        state["division"] = True
        return False
    left = subtree_fits(n.kids[0], state)
    right = subtree_fits(n.kids[1], state)
    if left and right:
        return True
    if n.op == "and" and not state["division"] and (leaf_fits(n.kids[0], state) or leaf_fits(n.kids[1], state)):
        state["bounded"] = True
        return True
    return False


def narrowing_hazard(n, t):
    """Whether the compiler computes n, converted to t, in 32 bits where its
    32-bit forms are known to mix 64-bit registers in: an `and` with a
    narrow operand bounds a wider one, or a constant becomes -1."""
    if t.bits > 32 or n.t.bits != 64 or n.kind != "bin" or n.op in ("div", "mod"):
        return False
    state = {"division": False, "bounded": False, "all_ones": False}
    return subtree_fits(n, state) and (state["bounded"] or state["all_ones"])


def narrowing_barrier(n):
    """n as an expression the compiler does not narrow: -(-n), whose value
    is n's."""
    return make_negation(make_negation(n))


def make_divmod(op, left, right):
    p = "(%s %s %s)" % (left.p, op, right.p)
    # Simplified before the operands are converted.
    if right.const == 1:
        return retext(left, p) if op == "div" else constant(0, left.t, p)
    if right.const == -1 and op == "div":
        return make_negation(left, p)
    a, b = left.t, right.t
    if not b.signed and ((left.const is not None and 0 <= left.const <= b.hi)
                         or (not a.signed and a.bits <= b.bits)):
        a = b
    if not a.signed and ((right.const is not None and 0 <= right.const <= a.hi)
                         or (not b.signed and b.bits <= a.bits)):
        b = a
    l, r = convert(left, a), convert(right, b)
    if a.bits == 64 or b.bits == 64:
        t = U64 if not a.signed and not b.signed else S64
    elif NATIVE_BITS == 64:
        t = S64
    elif (a is U32 and b.signed) or (b is U32 and a.signed):
        t = S64
    else:
        # Operands other than LongInt and LongWord go to LongInt; the
        # divisor's type is the result's.
        t = b if b in (S32, U32) else S32
    return Node("bin", t, p, [convert(l, t), convert(r, t)], op=op)


def make_shift(op, left, count):
    t = shift_type(left.t)
    p = "(%s %s %s)" % (left.p, op, count.p)
    if count.const == 0:
        return retext(convert(left, t), p)  # a shift by 0 is its operand
    return Node("shift", t, p, [convert(left, t), convert(count, S64)], op=op)


def make_comparison(op, left, right):
    """(Pascal text, C text) of the comparison."""
    t = compare_type(left, right)
    p = "(%s %s %s)" % (left.p, op, right.p)
    fixed = fixed_comparison(op, left, right, t)
    if fixed is not None:
        return p, "1" if fixed else "0"
    cop = {"=": "==", "<>": "!="}.get(op, op)
    return p, "(%s %s %s)" % (c_conversion(left, t), cop, c_conversion(right, t))


def conv(e, t):
    """C text of e converted to t as an assignment or a value parameter
    converts it."""
    if e.t is t:
        return e.c
    if e.kind == "const":
        return c_literal(t.wrap(e.value), t)
    return c_conversion(e, t)


# ---------------------------------------------------------------------------
# Places that hold an integer: variables, var parameters, fields, elements,
# the target of a pointer.


class Place:
    def __init__(self, p, c, t, outer=False):
        self.p = p
        self.c = c
        self.t = t
        self.outer = outer  # a plain variable of an enclosing routine


class RecordType:
    def __init__(self, name, fields, array_field):
        self.name = name
        self.fields = fields  # [(name, IntType)]
        self.array_field = array_field  # (name, low, length, IntType) or None


class ArrayType:
    def __init__(self, name, low, length, element):
        self.name = name
        self.low = low
        self.length = length
        self.element = element  # IntType or RecordType


class Var:
    """A variable visible in a routine.  kind: 'int', 'rec', 'arr', 'ptr'
    (to an integer type) or 'recptr' (to a record type)."""

    def __init__(self, name, kind, t, byref=False, assignable=True, owner=None):
        self.name = name
        self.kind = kind
        self.t = t
        self.byref = byref
        self.assignable = assignable
        self.owner = owner  # the routine whose local or parameter it is; None for globals
        self.loop_only = False  # a for-loop variable: readable inside its loop only
        self.initial = None  # the constant of an initialised local
        self.in_loop = False

    @property
    def cacc(self):
        return "(*%s)" % self.name if self.byref else self.name


class Routine:
    def __init__(self, name, parent, depth):
        self.name = name
        self.parent = parent
        self.depth = depth  # 0 for routines at program level
        self.params = []
        self.locals = []
        self.result = None  # IntType of a function
        self.recursive = False
        self.pure = False  # a function of its value parameters alone, callable in expressions
        self.nested = []
        self.cost = 1
        self.p_lines = []
        self.c_lines = []


class Features:
    """What the generator may use.  Each switch turns one construct on; a
    construct the compiler is found to get wrong can be switched off here
    until it is mended, so that the test goes on finding other faults."""

    def __init__(self):
        # A nested routine that reads or writes its outer routine's
        # parameters (not only its locals).
        self.outer_params = True
        # An explicit conversion of a computed value to LongWord.
        self.longword_casts = True
        # A nested routine that assigns a variable of its outer routine, as
        # it is, to a variable in memory, or a plain variable to one of its
        # outer routine's, or passes an outer record or array by value.
        self.outer_copies = True
        # A 64-bit value stored into a LongWord (without it such a value is
        # masked to 32 bits first).
        self.wide_to_longword = True
        # A 64-bit expression converted to 32 bits or less that the compiler
        # narrows through an `and` with a narrow operand that bounds a wider
        # one, or with a constant that becomes -1 in 32 bits (without it the
        # expression is written as -(-(e)), which is not narrowed).
        self.narrowing_hazards = True
        # Locals declared with an initial value (var x: longint = 5), which
        # the routine body does not set.
        self.initialised_locals = True
        # Every assignment prints what it assigned (to find where a wrong
        # value comes from; the program is otherwise the same).
        self.trace = False
        # The statements that give variables their first values end in the
        # comment {init}, which a reducer keeps.
        self.mark_inits = False


class Generator:
    def __init__(self, seed, features=None):
        self.rnd = random.Random(seed)
        self.seed = seed
        self.features = features or Features()
        self.record_types = []
        self.array_types = []
        self.globals = []
        self.routines = []  # program-level routines, in declaration order
        self.counter = 0
        self.routine = None  # the routine being generated (None: main block)
        self.loop_depth = 0
        self.multiplier = 1
        self.checkpoint = 0
        self.in_init = False  # the statements that give variables their first values

    # -- helpers -----------------------------------------------------------

    def chance(self, p):
        return self.rnd.random() < p

    def pick(self, seq):
        return self.rnd.choice(seq)

    def fresh(self, prefix):
        self.counter += 1
        return "%s%d" % (prefix, self.counter)

    def int_type(self):
        # The wide types are picked more often: they hold the values that
        # make the register allocator spill.
        return self.pick(ALL_TYPES + [S64, U64, S32, U32])

    def interesting_value(self, t):
        r = self.rnd.random()
        if r < 0.2:
            return self.pick([0, 1, 2, 3, 7, 10, 100])
        if r < 0.4:
            return self.pick([t.lo, t.hi, t.lo + 1, t.hi - 1, t.hi // 2, t.hi // 2 + 1])
        if r < 0.55:
            v = 1 << self.rnd.randrange(t.bits)
            return t.wrap(self.pick([v, v - 1, -v]))
        if r < 0.7 and t.signed:
            return t.wrap(-self.rnd.randrange(1, 300))
        return t.wrap(self.rnd.getrandbits(t.bits))

    # -- scopes ------------------------------------------------------------

    def visible_vars(self):
        """The variables the code being generated may read."""
        out = [] if self.routine is not None and self.routine.pure else list(self.globals)
        r = self.routine
        first = True
        while r is not None:
            for v in r.locals:
                if v.loop_only and (not first or not v.in_loop):
                    continue
                out.append(v)
            if first or self.features.outer_params:
                out.extend(r.params)
            first = False
            r = r.parent
        return out

    def int_places(self, for_write, depth=1):
        """Integer places, each with a freshly made index where it needs one."""
        places = []
        for v in self.visible_vars():
            if for_write and not v.assignable:
                continue
            if v.kind == "int":
                places.append(Place(v.name, v.cacc, v.t, self.is_outer(v)))
            elif v.kind == "rec":
                places.extend(self.record_places(v.name, v.cacc, v.t, depth, self.is_outer(v)))
            elif v.kind == "arr":
                places.append(("arr", v))
            elif v.kind == "ptr":
                places.append(Place(v.name + "^", "(*%s)" % v.cacc, v.t))
            elif v.kind == "recptr":
                places.extend(self.record_places(v.name + "^", "(*%s)" % v.cacc, v.t, depth, False))
        return places

    def is_outer(self, v):
        return v.owner is not None and v.owner is not self.routine

    def record_places(self, p, c, rt, depth, outer):
        out = [Place("%s.%s" % (p, f), "%s.%s" % (c, f), t, outer) for f, t in rt.fields]
        if rt.array_field is not None:
            out.append(("field_arr", p, c, rt, outer))
        return out

    def realise(self, place, depth):
        """A Place from an entry of int_places (arrays get their index now)."""
        if isinstance(place, Place):
            return place
        if place[0] == "arr":
            v = place[1]
            at = v.t
            ip, ic = self.index(at.low, at.length, depth)
            p = "%s[%s]" % (v.name, ip)
            c = "%s.e[%s]" % (v.cacc, ic)
            outer = self.is_outer(v)
            if isinstance(at.element, RecordType):
                subs = [s for s in self.record_places(p, c, at.element, depth, outer)]
                return self.realise(self.pick(subs), depth)
            return Place(p, c, at.element, outer)
        _, p, c, rt, outer = place
        name, low, length, t = rt.array_field
        ip, ic = self.index(low, length, depth)
        return Place("%s.%s[%s]" % (p, name, ip), "%s.%s[%s]" % (c, name, ic), t, outer)

    def index(self, low, length, depth):
        """Pascal and C text of an index within low .. low + length - 1; the
        C text is the offset from low."""
        if depth <= 0 or self.chance(0.4):
            k = self.rnd.randrange(length)
            return str(low + k), str(k)
        e = self.non_constant(self.expr(depth - 1), depth - 1)
        masked = make_binary("and", e, constant(length - 1))
        if low == 0:
            return masked.p, "(int64_t)%s" % masked.c
        op = "+" if low > 0 else "-"
        return "(%s %s %d)" % (masked.p, op, abs(low)), "(int64_t)%s" % masked.c

    def read_place(self, depth):
        places = self.int_places(False)
        if not places:
            return None
        return self.realise(self.pick(places), depth)

    def write_place(self, depth):
        places = self.int_places(True)
        if not places:
            return None
        return self.realise(self.pick(places), depth)

    # -- expressions -------------------------------------------------------

    def leaf(self, depth):
        if self.chance(0.25):
            return constant(self.interesting_value(self.int_type()))
        if depth > 0 and self.chance(0.08):
            call = self.pure_call()
            if call is not None:
                return call
        return self.variable_leaf(depth)

    def pure_call(self):
        """A call of a function of its value parameters alone, as an operand."""
        candidates = [r for r in self.callable_routines()
                      if r.pure and r is not self.routine and self.multiplier * r.cost <= self.budget]
        if not candidates:
            return None
        target = self.pick(candidates)
        args = self.arguments(target)
        if args is None:
            return None
        self.spent += self.multiplier * target.cost
        pargs, cargs = args
        return Node("call", target.result, "%s(%s)" % (target.name, ", ".join(pargs)),
                    c="%s(%s)" % (target.name, ", ".join(cargs)))

    def variable_leaf(self, depth):
        place = self.read_place(depth)
        if place is None:
            return place_node(Place("g0", "g0", S64))
        return place_node(place)

    def non_constant(self, e, depth):
        return self.variable_leaf(depth) if e.const is not None else e

    def expr(self, depth):
        if depth <= 0 or self.chance(0.25):
            return self.leaf(depth)
        r = self.rnd.random()
        if r < 0.12:
            return self.unary(depth)
        if r < 0.2:
            return self.cast(depth)
        op = self.pick(["+", "-", "*", "and", "or", "xor", "+", "-", "and", "xor", "shl", "shr",
                        "div", "mod", "div", "mod"])
        if op in ("div", "mod"):
            return self.divmod(op, depth)
        if op in ("shl", "shr"):
            return self.shift(op, depth)
        left = self.expr(depth - 1)
        right = self.expr(depth - 1)
        if left.const is not None and right.const is not None:
            right = self.variable_leaf(depth - 1)
        # Equal operands fold differently at the highest level.
        while same_tree(left, right) or self.is_rotation(op, left, right):
            right = self.expr(depth - 1)
            if right.const is not None and left.const is not None:
                right = self.variable_leaf(depth - 1)
        return make_binary(op, left, right)

    def is_rotation(self, op, left, right):
        return (op == "or" and left.kind == "shift" and right.kind == "shift"
                and same_tree(left.kids[0], right.kids[0]))

    def binary(self, op, left, right):
        return make_binary(op, left, right)

    def unary(self, depth):
        e = self.non_constant(self.expr(depth - 1), depth - 1)
        if self.chance(0.5):
            return make_negation(e)
        return make_not(e)

    def cast(self, depth):
        e = self.non_constant(self.expr(depth - 1), depth - 1)
        choices = [t for t in ALL_TYPES if t is not U32 or self.features.longword_casts]
        t = self.pick(choices)
        if not self.features.narrowing_hazards and narrowing_hazard(e, t):
            e = narrowing_barrier(e)
        return make_cast(e, t)

    def nonzero_divisor(self, depth, op):
        r = self.rnd.random()
        if r < 0.45:
            v = self.pick([1, -1, 2, 3, 7, 8, 10, 16, 100, 255, 256, -3, -8, 1000, 65536, 65535,
                           4294967296, 4294967295, -2147483648, 1000000007, 9223372036854775807,
                           18446744073709551615, -9223372036854775807 - 1])
            if v == -1 and op == "mod" and NATIVE_BITS == 32:
                v = -3  # a 32-bit mod by -1 may divide and trap
            return constant(v)
        e = self.non_constant(self.expr(depth - 1), depth - 1)
        # An odd value, or one of 1 .. 16: never zero, in any width; in the
        # 32-bit model never -1 either (bit 1 clear).
        if r < 0.75:
            if NATIVE_BITS == 32:
                e = make_binary("and", e, constant(-4))
            return make_binary("or", e, constant(1))
        return make_binary("+", make_binary("and", e, constant(15)), constant(1))

    def divmod(self, op, depth):
        left = self.expr(depth - 1)
        right = self.nonzero_divisor(depth, op)
        if left.const is not None and right.const is not None:
            left = self.variable_leaf(depth - 1)
        return make_divmod(op, left, right)

    def shift(self, op, depth):
        left = self.non_constant(self.expr(depth - 1), depth - 1)
        width = 64 if shift_type(left.t).bits == 64 else 32
        if self.chance(0.6):
            count = constant(self.rnd.randrange(width))
        else:
            e = self.non_constant(self.expr(depth - 1), depth - 1)
            count = make_binary("and", e, constant(width - 1))
        return make_shift(op, left, count)

    def condition(self, depth):
        r = self.rnd.random()
        if depth > 0 and r < 0.15:
            a = self.condition(depth - 1)
            b = self.condition(depth - 1)
            op = self.pick(["and", "or", "xor"])
            cop = {"and": "&&", "or": "||", "xor": "!="}[op]
            return "(%s %s %s)" % (a[0], op, b[0]), "(%s %s %s)" % (a[1], cop, b[1])
        if depth > 0 and r < 0.22:
            a = self.condition(depth - 1)
            return "(not %s)" % a[0], "(!%s)" % a[1]
        if r < 0.27:
            pointers = [v for v in self.visible_vars() if v.kind in ("ptr", "recptr")]
            pairs = [(a, b) for a in pointers for b in pointers
                     if a is not b and a.kind == b.kind and a.t is b.t]
            if pairs:
                a, b = self.pick(pairs)
                op = self.pick(["=", "<>"])
                return "(%s %s %s)" % (a.name, op, b.name), "(%s %s %s)" % (a.cacc, "==" if op == "=" else "!=",
                                                                           b.cacc)
        left = self.expr(depth)
        right = self.expr(depth)
        if left.const is not None and right.const is not None:
            right = self.variable_leaf(depth)
        while same_tree(left, right):
            right = self.variable_leaf(depth)
        return make_comparison(self.pick(["<", "<=", ">", ">=", "=", "<>"]), left, right)


    # -- statements --------------------------------------------------------

    def emit(self, p, c, indent):
        if self.in_init and self.features.mark_inits and p:
            p += " {init}"
        self.out_p.append("  " * indent + p)
        self.out_c.append("  " * indent + c)

    def narrowed(self, e, t):
        """e as it may be converted to t: masked to 32 bits when a 64-bit
        value goes to a LongWord, behind a barrier when its narrowing is
        known to go wrong, each while switched off."""
        if t is U32 and e.t.bits == 64 and e.const is None and not self.features.wide_to_longword:
            e = self.binary("and", e, constant(0xFFFFFFFF))
        if not self.features.narrowing_hazards and narrowing_hazard(e, t):
            e = narrowing_barrier(e)
        return e

    def assignment(self, indent):
        place = self.write_place(2)
        if place is None:
            return
        if self.chance(0.15):
            v = self.interesting_value(place.t)
            e = constant(v)
        else:
            e = self.expr(self.rnd.randrange(1, 5))
            source = memory_source(e)
            if source is not None and (source.outer or place.outer) and not self.features.outer_copies:
                return
        e = self.narrowed(e, place.t)
        self.emit("%s := %s;" % (place.p, e.p), "%s = %s;" % (place.c, conv(e, place.t)), indent)
        self.trace(place, indent)

    def inc_dec(self, indent):
        place = self.write_place(1)
        if place is None:
            return
        name = self.pick(["inc", "dec"])
        cop = "+" if name == "inc" else "-"
        if self.chance(0.4):
            self.emit("%s(%s);" % (name, place.p),
                      "%s = (%s)((uint64_t)%s %s 1);" % (place.c, place.t.c, place.c, cop), indent)
            return
        e = self.narrowed(self.expr(2), place.t)
        self.emit("%s(%s, %s);" % (name, place.p, e.p),
                  "%s = (%s)((uint64_t)%s %s (uint64_t)%s);" % (place.c, place.t.c, place.c, cop, e.c), indent)
        self.trace(place, indent)

    def trace(self, place, indent):
        # A function called in an expression prints nothing: where its
        # output went would depend on the order of evaluation.
        if self.features.trace and not (self.routine is not None and self.routine.pure):
            self.print_values("t", [place_node(place)], indent)

    def print_values(self, label, exprs, indent):
        """writeln of a label and values, a few to a line."""
        for i in range(0, len(exprs), 6):
            chunk = exprs[i:i + 6]
            self.checkpoint += 1
            tag = "%s.%d" % (label, self.checkpoint)
            p_args = ["'%s'" % tag]
            fmt = tag
            c_args = []
            for e in chunk:
                p_args.append("' '")
                p_args.append(e.p)
                if e.t.signed:
                    fmt += " %lld"
                    c_args.append("(long long)%s" % e.c)
                else:
                    fmt += " %llu"
                    c_args.append("(unsigned long long)%s" % e.c)
            self.emit("writeln(%s);" % ", ".join(p_args),
                      'printf("%s\\n"%s);' % (fmt, "".join(", " + a for a in c_args)), indent)

    def checkpoint_statement(self, indent):
        exprs = []
        for _ in range(self.rnd.randrange(1, 4)):
            place = self.read_place(1)
            if place is not None:
                exprs.append(place_node(place))
        if exprs:
            self.print_values("c", exprs, indent)

    def if_statement(self, depth, indent):
        cp, cc = self.condition(2)
        self.emit("if %s then" % cp, "if (%s)" % cc, indent)
        has_else = self.chance(0.4)
        self.block(depth + 1, indent, last=not has_else)
        if has_else:
            self.emit("else", "else", indent)
            self.block(depth + 1, indent)

    def block(self, depth, indent, count=None, last=True):
        """begin ... end; the semicolon is left out before an else."""
        self.emit("begin", "{", indent)
        n = count if count is not None else self.rnd.randrange(1, 4)
        for _ in range(n):
            self.statement(depth, indent + 1)
        self.emit("end;" if last else "end", "}", indent)

    def loop_var(self):
        free = [v for v in self.routine.locals if v.loop_only and not v.in_loop] if self.routine else []
        return self.pick(free) if free else None

    def for_statement(self, depth, indent):
        v = self.loop_var()
        if v is None:
            return self.assignment(indent)
        lo = self.rnd.randrange(0, 4)
        count = self.rnd.randrange(0, 7)
        if self.chance(0.05):
            lo = self.rnd.randrange(2, 4)
            count = -self.rnd.randrange(1, 3)  # a loop that does not run
        lo_e = constant(lo)
        hi_e = constant(lo + count)
        if self.chance(0.35):
            e = self.expr(1)
            if e.const is None:
                hi_e = self.narrowed(self.binary("and", e, constant(7)), v.t)
                count = 8 - lo
        down = self.chance(0.3)
        first, last = (hi_e, lo_e) if down else (lo_e, hi_e)
        self.emit("for %s := %s %s %s do" % (v.name, first.p, "downto" if down else "to", last.p),
                  "for (int64_t k_%s = %s, e_%s = %s; k_%s %s e_%s; k_%s%s) {"
                  % (v.name, conv(first, v.t), v.name, conv(last, v.t), v.name, ">=" if down else "<=",
                     v.name, v.name, "--" if down else "++"), indent)
        self.emit("", "%s = (%s)k_%s;" % (v.name, v.t.c, v.name), indent + 1)
        v.in_loop = True
        self.loop_depth += 1
        saved = self.multiplier
        self.multiplier *= max(1, count + 1)
        self.block(depth + 1, indent, None)
        self.multiplier = saved
        self.loop_depth -= 1
        v.in_loop = False
        self.emit("", "}", indent)

    def while_counter(self):
        free = [v for v in self.routine.locals if v.name.startswith("w") and not v.in_loop] if self.routine else []
        return self.pick(free) if free else None

    def while_statement(self, depth, indent):
        w = self.while_counter()
        if w is None:
            return self.assignment(indent)
        n = self.rnd.randrange(0, 6)
        w.in_loop = True
        self.emit("%s := %d;" % (w.name, n), "%s = %d;" % (w.name, n), indent)
        cp, cc = ("", "")
        if self.chance(0.4):
            cp, cc = self.condition(1)
        saved = self.multiplier
        self.multiplier *= max(1, n)
        self.loop_depth += 1
        if self.chance(0.5):
            self.emit("while (%s > 0)%s do" % (w.name, " and " + cp if cp else ""),
                      "while (%s > 0%s)" % (w.name, " && " + cc if cc else ""), indent)
            self.emit("begin", "{", indent)
            self.emit("%s := %s - 1;" % (w.name, w.name), "%s = %s - 1;" % (w.name, w.name), indent + 1)
            for _ in range(self.rnd.randrange(1, 4)):
                self.statement(depth + 1, indent + 1)
            self.emit("end;", "}", indent)
        else:
            self.emit("repeat", "do {", indent)
            self.emit("%s := %s - 1;" % (w.name, w.name), "%s = %s - 1;" % (w.name, w.name), indent + 1)
            for _ in range(self.rnd.randrange(1, 4)):
                self.statement(depth + 1, indent + 1)
            self.emit("until (%s <= 0)%s;" % (w.name, " or " + cp if cp else ""),
                      "} while (!(%s <= 0%s));" % (w.name, " || " + cc if cc else ""), indent)
        self.loop_depth -= 1
        self.multiplier = saved
        w.in_loop = False

    def case_statement(self, depth, indent):
        if self.chance(0.5):
            sel = self.expr(2)
            if sel.const is not None:
                sel = self.variable_leaf(1)
            sel = self.binary("and", sel, constant(15))
            values = list(range(0, 16))
        else:
            place = self.read_place(1)
            if place is None:
                return
            sel = place_node(place)
            values = sorted({self.interesting_value(sel.t) for _ in range(12)})
        self.rnd.shuffle(values)
        arms = []
        used = set()
        for _ in range(self.rnd.randrange(1, 5)):
            labels = []
            for _ in range(self.rnd.randrange(1, 3)):
                if not values:
                    break
                v = values.pop()
                if v in used:
                    continue
                if self.chance(0.3) and sel.t.fits(v + 3) and not any(v + k in used for k in range(4)):
                    labels.append((v, v + 3))
                    used.update(range(v, v + 4))
                    values = [x for x in values if x not in used]
                else:
                    labels.append((v, v))
                    used.add(v)
            if labels:
                arms.append(labels)
        if not arms:
            return
        tmp = self.fresh("s_")
        self.emit("case %s of" % sel.p, "{ %s %s = %s;" % (sel.t.c, tmp, sel.c), indent)
        for i, labels in enumerate(arms):
            plabels = ", ".join(self.case_label(a) if a == b else "%s..%s" % (self.case_label(a), self.case_label(b))
                                for a, b in labels)
            ctests = " || ".join("%s == %s" % (tmp, c_literal(a, sel.t)) if a == b else
                                 "(%s >= %s && %s <= %s)" % (tmp, c_literal(a, sel.t), tmp, c_literal(b, sel.t))
                                 for a, b in labels)
            self.emit("%s:" % plabels, "%sif (%s)" % ("" if i == 0 else "else ", ctests), indent + 1)
            self.block(depth + 1, indent + 2)
        if self.chance(0.6):
            self.emit("else", "else", indent + 1)
            self.block(depth + 1, indent + 2)
        self.emit("end;", "}", indent)

    def case_label(self, v):
        if v == S64.lo:
            return "-9223372036854775807 - 1"
        return str(v)

    def pointer_statement(self, indent):
        ptrs = [v for v in self.visible_vars() if v.kind in ("ptr", "recptr") and v.assignable]
        if not ptrs:
            return self.assignment(indent)
        p = self.pick(ptrs)
        targets = self.pointer_targets(p)
        if not targets:
            return
        tp, tc = self.pick(targets)
        self.emit("%s := @%s;" % (p.name, tp), "%s = &%s;" % (p.cacc, tc), indent)

    def pointer_targets(self, p):
        """Addressable places of the pointer's target type that live at
        least as long as the pointer."""
        out = []
        if p.owner is None:
            scope = list(self.globals)
        else:
            scope = [] if p.owner.pure else list(self.globals)
            scope += [v for v in p.owner.locals if not v.loop_only]
            if p.owner is self.routine or self.features.outer_params:
                scope += p.owner.params
        for v in scope:
            if not v.assignable:
                continue  # loop counters and variables stay out of reach
            if p.kind == "ptr":
                if v.kind == "int" and v.t is p.t:
                    out.append((v.name, v.cacc))
                elif v.kind == "rec":
                    for f, t in v.t.fields:
                        if t is p.t:
                            out.append(("%s.%s" % (v.name, f), "%s.%s" % (v.cacc, f)))
                elif v.kind == "arr" and v.t.element is p.t:
                    k = self.rnd.randrange(v.t.length)
                    out.append(("%s[%d]" % (v.name, v.t.low + k), "%s.e[%d]" % (v.cacc, k)))
            else:
                if v.kind == "rec" and v.t is p.t:
                    out.append((v.name, v.cacc))
                elif v.kind == "arr" and v.t.element is p.t:
                    k = self.rnd.randrange(v.t.length)
                    out.append(("%s[%d]" % (v.name, v.t.low + k), "%s.e[%d]" % (v.cacc, k)))
        return out

    def record_copy(self, indent):
        """A whole record or array assigned from another of its type."""
        kind = self.pick(["rec", "arr"])
        whole = [v for v in self.visible_vars() if v.kind == kind]
        targets = [v for v in whole if v.assignable]
        if not targets:
            return self.assignment(indent)
        a = self.pick(targets)
        same = [v for v in whole if v.t is a.t and v is not a]
        if not same:
            return self.assignment(indent)
        b = self.pick(same)
        if (self.is_outer(a) or self.is_outer(b)) and not self.features.outer_copies:
            return
        self.emit("%s := %s;" % (a.name, b.name), "%s = %s;" % (a.cacc, b.cacc), indent)
        if self.features.trace and not (self.routine is not None and self.routine.pure):
            self.print_values("t", self.printable(a), indent)

    def callable_routines(self):
        if self.routine is not None and self.routine.pure:
            return [r for r in self.routines if r.pure]
        out = list(self.routines)
        r = self.routine
        while r is not None:
            out.extend(r.nested)
            r = r.parent
        return out

    def call_statement(self, indent):
        candidates = [r for r in self.callable_routines()
                      if self.multiplier * r.cost <= self.budget and r is not self.routine]
        if not candidates:
            return self.assignment(indent)
        target = self.pick(candidates)
        args = self.arguments(target)
        if args is None:
            return self.assignment(indent)
        pargs, cargs = args
        call_p = "%s(%s)" % (target.name, ", ".join(pargs)) if pargs else target.name
        call_c = "%s(%s)" % (target.name, ", ".join(cargs))
        self.spent += self.multiplier * target.cost
        if target.result is None:
            self.emit("%s;" % call_p, "%s;" % call_c, indent)
            return
        self.assign_call(call_p, call_c, target.result, indent)

    def assign_call(self, call_p, call_c, result, indent):
        """A call of a function, its result assigned to a plain variable: the
        call may change what an index or a pointer of a larger place reads."""
        simple = [v for v in self.visible_vars() if v.kind == "int" and v.assignable
                  and (self.features.wide_to_longword or v.t is not U32 or result.bits < 64)]
        if not simple:
            self.emit("%s;" % call_p, "%s;" % call_c, indent)
            return
        v = self.pick(simple)
        self.emit("%s := %s;" % (v.name, call_p), "%s = (%s)%s;" % (v.cacc, v.t.c, call_c), indent)
        self.trace(Place(v.name, v.cacc, v.t), indent)

    def arguments(self, target, depth_arg=None):
        pargs, cargs = [], []
        for i, prm in enumerate(target.params):
            if i == 0 and target.recursive:
                e = depth_arg if depth_arg is not None else constant(self.rnd.randrange(0, 5))
                pargs.append(e.p)
                cargs.append(conv(e, S32))
                continue
            if prm.byref:
                if prm.kind == "int":
                    place = self.write_place(1)
                    if place is None or place.t is not prm.t:
                        cands = [v for v in self.visible_vars()
                                 if v.kind == "int" and v.t is prm.t and v.assignable]
                        if not cands:
                            return None
                        v = self.pick(cands)
                        place = Place(v.name, v.cacc, v.t)
                    pargs.append(place.p)
                    cargs.append("&%s" % place.c)
                else:
                    cands = [v for v in self.visible_vars()
                             if v.kind == prm.kind and v.t is prm.t and v.assignable]
                    if not cands:
                        return None
                    v = self.pick(cands)
                    pargs.append(v.name)
                    cargs.append("&%s" % v.cacc)
            else:
                if prm.kind == "int":
                    e = self.expr(self.rnd.randrange(0, 3))
                    source = memory_source(e)
                    if source is not None and source.outer and not self.features.outer_copies:
                        e = self.binary("+", e, constant(1))
                    e = self.narrowed(e, prm.t)
                    pargs.append(e.p)
                    cargs.append(conv(e, prm.t))
                else:
                    cands = [v for v in self.visible_vars() if v.kind == prm.kind and v.t is prm.t
                             and (self.features.outer_copies or not self.is_outer(v))]
                    if not cands:
                        return None
                    v = self.pick(cands)
                    pargs.append(v.name)
                    cargs.append(v.cacc)
        return pargs, cargs

    def exit_statement(self, indent):
        if self.routine is None or self.routine.result is not None or self.loop_depth > 0:
            return self.assignment(indent)
        cp, cc = self.condition(1)
        self.emit("if %s then exit;" % cp, "if (%s) return;" % cc, indent)

    def break_statement(self, indent):
        if self.loop_depth == 0:
            return self.assignment(indent)
        cp, cc = self.condition(1)
        word = self.pick(["break", "continue"])
        self.emit("if %s then %s;" % (cp, word), "if (%s) %s;" % (cc, word), indent)

    def statement(self, depth, indent):
        if self.spent > self.budget:
            return self.assignment(indent)
        kinds = ["assign"] * 10 + ["incdec"] * 2 + ["call"] * 3 + ["ptr"] + ["reccopy"]
        pure = self.routine is not None and self.routine.pure
        if not pure:
            kinds += ["check"] * 2
        if depth < 3:
            kinds += ["if"] * 3 + ["for"] * 2 + ["while"] * 2 + ["case"] * 2
        if self.loop_depth > 0:
            kinds += ["break"]
        if not pure:
            kinds += ["exit"]
        k = self.pick(kinds)
        self.spent += self.multiplier
        if k == "assign":
            self.assignment(indent)
        elif k == "incdec":
            self.inc_dec(indent)
        elif k == "check":
            self.checkpoint_statement(indent)
        elif k == "call":
            self.call_statement(indent)
        elif k == "ptr":
            self.pointer_statement(indent)
        elif k == "reccopy":
            self.record_copy(indent)
        elif k == "if":
            self.if_statement(depth, indent)
        elif k == "for":
            self.for_statement(depth, indent)
        elif k == "while":
            self.while_statement(depth, indent)
        elif k == "case":
            self.case_statement(depth, indent)
        elif k == "break":
            self.break_statement(indent)
        elif k == "exit":
            self.exit_statement(indent)

    # -- declarations ------------------------------------------------------

    def make_types(self):
        for _ in range(self.rnd.randrange(1, 4)):
            name = self.fresh("trec")
            fields = [(self.fresh("f"), self.int_type()) for _ in range(self.rnd.randrange(1, 6))]
            af = None
            if self.chance(0.5):
                af = (self.fresh("fa"), self.pick([0, 1, -2]), self.pick([2, 4, 8]), self.int_type())
            self.record_types.append(RecordType(name, fields, af))
        for _ in range(self.rnd.randrange(1, 4)):
            name = self.fresh("tarr")
            element = self.pick(self.record_types) if self.chance(0.3) else self.int_type()
            self.array_types.append(ArrayType(name, self.pick([0, 0, 1, -3, 10]), self.pick([4, 8, 16]), element))

    def new_var(self, prefix, owner):
        r = self.rnd.random()
        if r < 0.6:
            return Var(self.fresh(prefix), "int", self.int_type(), owner=owner)
        if r < 0.72:
            return Var(self.fresh(prefix), "rec", self.pick(self.record_types), owner=owner)
        if r < 0.84:
            return Var(self.fresh(prefix), "arr", self.pick(self.array_types), owner=owner)
        if r < 0.94:
            return Var(self.fresh(prefix), "ptr", self.int_type(), owner=owner)
        return Var(self.fresh(prefix), "recptr", self.pick(self.record_types), owner=owner)

    def pascal_type(self, v):
        if v.kind == "int":
            return v.t.name
        if v.kind in ("rec", "arr"):
            return v.t.name
        if v.kind == "ptr":
            return "^" + v.t.name
        return "^" + v.t.name

    def c_decl(self, v, name=None):
        name = name or v.name
        if v.kind == "int":
            return "%s %s" % (v.t.c, name)
        if v.kind in ("rec", "arr"):
            return "%s %s" % (v.t.name, name)
        if v.kind == "ptr":
            return "%s *%s" % (v.t.c, name)
        return "%s *%s" % (v.t.name, name)

    def initialise(self, v, indent):
        """Gives a variable a defined value: integers a constant, records and
        arrays every element, pointers a target."""
        if v.kind == "int":
            k = self.interesting_value(v.t)
            e = constant(k)
            self.emit("%s := %s;" % (v.name, e.p), "%s = %s;" % (v.cacc, conv(e, v.t)), indent)
        elif v.kind == "rec":
            self.initialise_record(v.name, v.cacc, v.t, indent)
        elif v.kind == "arr":
            at = v.t
            for k in range(at.length):
                p = "%s[%d]" % (v.name, at.low + k)
                c = "%s.e[%d]" % (v.cacc, k)
                if isinstance(at.element, RecordType):
                    self.initialise_record(p, c, at.element, indent)
                else:
                    e = constant(self.interesting_value(at.element))
                    self.emit("%s := %s;" % (p, e.p), "%s = %s;" % (c, conv(e, at.element)), indent)
        else:
            targets = self.pointer_targets(v)
            if not targets:
                # Nothing of its type to point at: it points at a variable of its own.
                own = Var(self.fresh("t"), "int" if v.kind == "ptr" else "rec", v.t, owner=v.owner)
                if v.owner is None:
                    self.globals.append(own)
                else:
                    v.owner.locals.append(own)
                self.initialise(own, indent)
                targets = [(own.name, own.cacc)]
            tp, tc = self.pick(targets)
            self.emit("%s := @%s;" % (v.name, tp), "%s = &%s;" % (v.cacc, tc), indent)

    def initialise_record(self, p, c, rt, indent):
        for f, t in rt.fields:
            e = constant(self.interesting_value(t))
            self.emit("%s.%s := %s;" % (p, f, e.p), "%s.%s = %s;" % (c, f, conv(e, t)), indent)
        if rt.array_field is not None:
            name, low, length, t = rt.array_field
            for k in range(length):
                e = constant(self.interesting_value(t))
                self.emit("%s.%s[%d] := %s;" % (p, name, low + k, e.p),
                          "%s.%s[%d] = %s;" % (c, name, k, conv(e, t)), indent)

    def printable(self, v):
        """The integer values a variable holds, as expressions to print."""
        out = []
        if v.kind == "int":
            out.append(self.value_node(v.name, v.cacc, v.t))
        elif v.kind == "rec":
            out.extend(self.record_values(v.name, v.cacc, v.t))
        elif v.kind == "arr":
            at = v.t
            for k in range(at.length):
                p = "%s[%d]" % (v.name, at.low + k)
                c = "%s.e[%d]" % (v.cacc, k)
                if isinstance(at.element, RecordType):
                    out.extend(self.record_values(p, c, at.element))
                else:
                    out.append(self.value_node(p, c, at.element))
        elif v.kind == "ptr":
            out.append(self.value_node(v.name + "^", "(*%s)" % v.cacc, v.t))
        else:
            out.extend(self.record_values(v.name + "^", "(*%s)" % v.cacc, v.t))
        return out

    def value_node(self, p, c, t):
        return place_node(Place(p, c, t))

    def record_values(self, p, c, rt):
        out = [self.value_node("%s.%s" % (p, f), "%s.%s" % (c, f), t) for f, t in rt.fields]
        if rt.array_field is not None:
            name, low, length, t = rt.array_field
            out.extend(self.value_node("%s.%s[%d]" % (p, name, low + k), "%s.%s[%d]" % (c, name, k), t)
                       for k in range(length))
        return out

    # -- routines ----------------------------------------------------------

    def make_routine(self, parent, pure=False):
        depth = 0 if parent is None else parent.depth + 1
        r = Routine(self.fresh("r" if parent is None else "n"), parent, depth)
        r.pure = pure
        if pure or self.chance(0.5):
            r.result = self.int_type()
        r.recursive = parent is None and not pure and self.chance(0.25)
        if r.recursive:
            d = Var("d", "int", S32, owner=r, assignable=False)
            r.params.append(d)
        for _ in range(self.rnd.randrange(1 if pure else 0, 5)):
            k = self.rnd.random()
            byref = not pure and self.chance(0.4)
            if k < 0.75:
                v = Var(self.fresh("a"), "int", self.int_type(), byref=byref, owner=r)
            elif k < 0.9:
                v = Var(self.fresh("a"), "rec", self.pick(self.record_types), byref=byref, owner=r)
            else:
                v = Var(self.fresh("a"), "arr", self.pick(self.array_types), byref=byref, owner=r)
            r.params.append(v)
        # Some routines hold many long-lived wide values, more than there are
        # registers.
        many = self.chance(0.3)
        count = self.rnd.randrange(24, 40) if many else self.rnd.randrange(1, 10)
        for _ in range(count):
            if many and self.chance(0.8):
                r.locals.append(Var(self.fresh("v"), "int", self.pick([S64, U64, S64, S32]), owner=r))
            else:
                r.locals.append(self.new_var("v", r))
        for _ in range(self.rnd.randrange(1, 4)):
            v = Var(self.fresh("i"), "int", self.pick([S32, S32, U8, S16, U16, S64, U32, U64]), owner=r,
                    assignable=False)
            v.loop_only = True
            r.locals.append(v)
        for _ in range(self.rnd.randrange(1, 3)):
            r.locals.append(Var(self.fresh("w"), "int", S32, owner=r, assignable=False))
        return r

    def generate_routine(self, parent, pure=False):
        r = self.make_routine(parent, pure)
        saved = (self.routine, self.out_p, self.out_c, self.loop_depth, self.multiplier, self.spent, self.budget)
        self.routine = r
        self.loop_depth = 0
        self.multiplier = 1
        self.spent = 0
        self.budget = 3000 if parent is None else 800
        # Nested routines come first: they see the locals, which are declared
        # before them.
        if r.depth < 2 and not pure and self.chance(0.45 if r.depth == 0 else 0.2):
            for _ in range(self.rnd.randrange(1, 3)):
                self.generate_routine(r)
                self.routine = r
        self.out_p, self.out_c = [], []
        indent = 1
        self.in_init = True
        for v in r.locals:
            if v.kind == "int" and not v.loop_only:
                if self.features.initialised_locals and self.chance(0.3):
                    v.initial = constant(self.interesting_value(v.t))
                else:
                    self.initialise(v, indent)
        for v in r.locals:
            if v.kind in ("rec", "arr"):
                self.initialise(v, indent)
        for v in r.locals:
            if v.name.startswith("w") or (v.loop_only):
                self.emit("%s := 0;" % v.name, "%s = 0;" % v.name, indent)
        for v in list(r.locals):
            if v.kind in ("ptr", "recptr"):
                self.initialise(v, indent)
        result_var = None
        if r.result is not None:
            result_var = Var(self.fresh("v"), "int", r.result, owner=r)
            r.locals.append(result_var)
            e = constant(self.interesting_value(r.result))
            self.emit("%s := %s;" % (result_var.name, e.p), "%s = %s;" % (result_var.name, conv(e, r.result)),
                      indent)
        self.in_init = False
        if r.recursive:
            self.recursive_step(r, indent)
        for _ in range(self.rnd.randrange(3, 12 if r.depth == 0 else 6)):
            self.statement(0, indent)
        values = []
        for v in r.locals + r.params:
            if not v.loop_only:
                values.extend(self.printable(v))
        self.rnd.shuffle(values)
        if not pure:
            self.print_values(r.name, values[:12], indent)
        if r.result is not None:
            e = self.narrowed(self.expr(2), r.result)
            self.emit("%s := %s;" % (r.name, e.p), "return %s;" % conv(e, r.result), indent)
        body_p, body_c = self.out_p, self.out_c
        r.cost = max(1, self.spent) * (32 if r.recursive else 1)
        (self.routine, self.out_p, self.out_c, self.loop_depth, self.multiplier, self.spent,
         self.budget) = saved
        self.write_routine(r, body_p, body_c)
        if parent is None:
            self.routines.append(r)
        else:
            parent.nested.append(r)
        return r

    def recursive_step(self, r, indent):
        cp = "d > 0"
        self.emit("if %s then" % cp, "if (d > 0)", indent)
        self.emit("begin", "{", indent)
        saved = self.multiplier
        for _ in range(self.rnd.randrange(1, 3)):
            self.statement(1, indent + 1)
        calls = self.rnd.randrange(1, 3)
        for _ in range(calls):
            args = self.arguments(r, make_binary("-", self.value_node("d", "d", S32), constant(1)))
            if args is None:
                break
            pargs, cargs = args
            call_p = "%s(%s)" % (r.name, ", ".join(pargs))
            call_c = "%s(%s)" % (r.name, ", ".join(cargs))
            if r.result is not None:
                self.assign_call(call_p, call_c, r.result, indent + 1)
            else:
                self.emit("%s;" % call_p, "%s;" % call_c, indent + 1)
        self.multiplier = saved
        self.emit("end;", "}", indent)

    def write_routine(self, r, body_p, body_c):
        ind = "  " * r.depth
        params_p = []
        for v in r.params:
            params_p.append("%s%s: %s" % ("var " if v.byref else "", v.name, self.pascal_type(v)))
        head = "function" if r.result is not None else "procedure"
        sig = "%s %s%s%s;" % (head, r.name, "(%s)" % "; ".join(params_p) if params_p else "",
                              ": " + r.result.name if r.result is not None else "")
        lines_p = [ind + sig]
        if r.locals:
            lines_p.append(ind + "var")
            for v in r.locals:
                initial = " = %s" % v.initial.p if v.initial is not None else ""
                lines_p.append(ind + "  %s: %s%s;" % (v.name, self.pascal_type(v), initial))
        for n in r.nested:
            lines_p.extend(n.p_lines)
        lines_p.append(ind + "begin")
        lines_p.extend(ind + line for line in body_p if line.strip())
        lines_p.append(ind + "end;")
        lines_p.append("")
        r.p_lines = lines_p

        params_c = []
        for v in r.params:
            if v.byref:
                params_c.append(self.c_decl(v, "*" + v.name) if v.kind == "int" else "%s *%s" % (v.t.name, v.name))
            else:
                params_c.append(self.c_decl(v))
        ret = r.result.c if r.result is not None else "void"
        lines_c = [ind + "%s %s(%s) {" % (ret, r.name, ", ".join(params_c) if params_c else "void")]
        for v in r.locals:
            initial = " = %s" % conv(v.initial, v.t) if v.initial is not None else ""
            lines_c.append(ind + "  %s%s;" % (self.c_decl(v), initial))
        for n in r.nested:
            lines_c.extend(n.c_lines)
        lines_c.extend(ind + line for line in body_c if line.strip())
        lines_c.append(ind + "}")
        r.c_lines = lines_c

    # -- the program -------------------------------------------------------

    def generate(self):
        self.make_types()
        self.out_p, self.out_c = [], []
        self.spent = 0
        self.budget = 20000
        g0 = Var("g0", "int", S64)
        self.globals.append(g0)
        for _ in range(self.rnd.randrange(4, 14)):
            self.globals.append(self.new_var("g", None))
        # Global pointers point at globals only; they are set before any
        # routine runs.
        self.in_init = True
        for v in list(self.globals):
            if v.kind not in ("ptr", "recptr"):
                self.initialise(v, 1)
        for v in list(self.globals):
            if v.kind in ("ptr", "recptr"):
                self.initialise(v, 1)
        self.in_init = False
        init_p, init_c = self.out_p, self.out_c
        for _ in range(self.rnd.randrange(2, 7)):
            self.generate_routine(None, pure=self.chance(0.3))
        self.routine = None
        self.out_p, self.out_c = list(init_p), list(init_c)
        self.spent = 0
        self.budget = 20000
        self.multiplier = 1
        self.loop_depth = 0
        for _ in range(self.rnd.randrange(6, 16)):
            self.call_statement(1) if self.chance(0.5) else self.statement(0, 1)
        values = []
        for v in self.globals:
            values.extend(self.printable(v))
        self.print_values("end", values, 1)
        return self.pascal_text(), self.c_text()

    def pascal_text(self):
        out = ["// Generated from seed %d." % self.seed, "program prog;", ""]
        out.append("type")
        for rt in self.record_types:
            out.append("  %s = record" % rt.name)
            for f, t in rt.fields:
                out.append("    %s: %s;" % (f, t.name))
            if rt.array_field is not None:
                name, low, length, t = rt.array_field
                out.append("    %s: array[%d..%d] of %s;" % (name, low, low + length - 1, t.name))
            out.append("  end;")
        for at in self.array_types:
            out.append("  %s = array[%d..%d] of %s;" % (at.name, at.low, at.low + at.length - 1, at.element.name))
        out.append("")
        out.append("var")
        for v in self.globals:
            out.append("  %s: %s;" % (v.name, self.pascal_type(v)))
        out.append("")
        for r in self.routines:
            out.extend(r.p_lines)
        out.append("begin")
        out.extend(line for line in self.out_p if line.strip())
        out.append("end.")
        return "\n".join(out) + "\n"

    def c_text(self):
        out = ["/* Generated from seed %d. */" % self.seed, "#include <stdint.h>", "#include <stdio.h>", ""]
        if NATIVE_BITS == 32:
            # gcc -m32 predefines i386, which is also the name of a loop variable.
            out.insert(3, "#undef i386")
        out.append("static int64_t sdiv64(int64_t a, int64_t b) { return b == -1 ? (int64_t)(0 - (uint64_t)a) : a / b; }")
        out.append("static int64_t smod64(int64_t a, int64_t b) { return b == -1 ? 0 : a % b; }")
        if NATIVE_BITS == 32:
            out.append("static int32_t sdiv32(int32_t a, int32_t b) "
                       "{ return b == -1 ? (int32_t)(0 - (uint32_t)a) : a / b; }")
            out.append("static int32_t smod32(int32_t a, int32_t b) { return b == -1 ? 0 : a % b; }")
        for rt in self.record_types:
            fields = " ".join("%s %s;" % (t.c, f) for f, t in rt.fields)
            if rt.array_field is not None:
                name, low, length, t = rt.array_field
                fields += " %s %s[%d];" % (t.c, name, length)
            out.append("typedef struct { %s } %s;" % (fields, rt.name))
        for at in self.array_types:
            el = at.element.name if isinstance(at.element, RecordType) else at.element.c
            out.append("typedef struct { %s e[%d]; } %s;" % (el, at.length, at.name))
        for v in self.globals:
            out.append("static %s;" % self.c_decl(v))
        out.append("")
        for r in self.routines:
            out.extend(r.c_lines)
            out.append("")
        out.append("int main(void) {")
        out.extend(line for line in self.out_c if line.strip())
        out.append("  return 0;")
        out.append("}")
        return "\n".join(out) + "\n"


def generate(seed, features=None, native_bits=64):
    """The Pascal and the C text of the program of the seed, for a compiler
    whose native integer has native_bits (64 or 32) bits."""
    global NATIVE_BITS
    if native_bits not in (32, 64):
        raise ValueError("native_bits is 32 or 64")
    with _native_bits_lock:
        NATIVE_BITS = native_bits
        try:
            return Generator(seed, features).generate()
        finally:
            NATIVE_BITS = 64


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        return 2
    features = Features()
    for option in ("--trace", "--mark-inits"):
        if option in argv:
            argv = [a for a in argv if a != option]
            setattr(features, option[2:].replace("-", "_"), True)
    native_bits = 64
    if "--native-bits" in argv:
        k = argv.index("--native-bits")
        native_bits = int(argv[k + 1])
        argv = argv[:k] + argv[k + 2:]
    seed = int(argv[1])
    pas, c = generate(seed, features, native_bits)
    if len(argv) > 2:
        import os
        os.makedirs(argv[2], exist_ok=True)
        with open(os.path.join(argv[2], "prog.pas"), "w") as f:
            f.write(pas)
        with open(os.path.join(argv[2], "prog.c"), "w") as f:
            f.write(c)
    else:
        sys.stdout.write(pas)
        sys.stdout.write("\n")
        sys.stdout.write(c)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
