// The shared checks of the node type checks.  The operator tables are here;
// overload resolution, the assignability checks and the operator searches
// have files of their own (htypechk_overload, _assign, _operator).
#include "nodes/htypechk.h"

namespace qxc {

// Rows are searched in order: the first row of a node type gives its
// operator text, so `assignn` reads as ":=" and `inlinen` as "inc".
const Ttok2nodeRec operator_table[operator_table_count] = {
    {_PLUS, addn, in_none, true, 1, 2},
    {_MINUS, subn, in_none, true, 1, 2},
    {_STAR, muln, in_none, true, 2, 2},
    {_SLASH, slashn, in_none, true, 2, 2},
    {_EQ, equaln, in_none, true, 2, 2},
    {_GT, gtn, in_none, true, 2, 2},
    {_LT, ltn, in_none, true, 2, 2},
    {_GTE, gten, in_none, true, 2, 2},
    {_LTE, lten, in_none, true, 2, 2},
    {_SYMDIF, symdifn, in_none, true, 2, 2},
    {_STARSTAR, starstarn, in_none, true, 2, 2},
    {_OP_AS, asn, in_none, false, 0, 0},
    {_OP_IN, inn, in_none, true, 2, 2},
    {_OP_IS, isn, in_none, false, 0, 0},
    {_OP_OR, orn, in_none, true, 2, 2},
    {_OP_AND, andn, in_none, true, 2, 2},
    {_OP_DIV, divn, in_none, true, 2, 2},
    {_OP_NOT, notn, in_none, true, 1, 1},
    {_OP_MOD, modn, in_none, true, 2, 2},
    {_OP_SHL, shln, in_none, true, 2, 2},
    {_OP_SHR, shrn, in_none, true, 2, 2},
    {_OP_XOR, xorn, in_none, true, 2, 2},
    {_ASSIGNMENT, assignn, in_none, true, 1, 1},
    {_OP_EXPLICIT, assignn, in_none, true, 1, 1},
    {_NE, unequaln, in_none, true, 2, 2},
    {_OP_INC, inlinen, in_inc_x, true, 1, 1},
    {_OP_DEC, inlinen, in_dec_x, true, 1, 1},
};

const Ttok2opRec management_operator_table[management_operator_table_count] = {
    {_OP_INITIALIZE, mop_initialize},
    {_OP_FINALIZE, mop_finalize},
    {_OP_ADDREF, mop_addref},
    {_OP_COPY, mop_copy},
};

tmanagementoperator management_operator_of_token(ttoken token) {
  for (const Ttok2opRec& row : management_operator_table)
    if (row.token == token) return row.management_operator;
  return mop_none;
}

}  // namespace qxc
