// The node class table: which class variable reads back a stored node of
// each kind.
#include "nodes/nadd.h"
#include "nodes/nbas.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/nflw.h"
#include "nodes/ninl.h"
#include "nodes/nld.h"
#include "nodes/nmat.h"
#include "nodes/nmem.h"
#include "nodes/node.h"
#include "nodes/nset.h"

namespace qxc {

// Reads the class variables as they are now, so that the classes a back end
// installed at start-up are the ones that load.  The Objective-C and
// specialisation kinds are never stored and keep no entry.
void register_node_classes() {
  // The loop variable is a reference, so the null goes into the table itself and not into a copy.
  // Kinds that get no entry below therefore stay null, and read_node stops with an internal error
  // when a record names one of them. emptynode stays null too, but read_node returns for it before
  // it looks at the table.
  for (const tnode_class*& entry : node_classes) entry = nullptr;
  // One class serves all of these operators. read_node passes the kind it read on to the class's
  // loader, and tnode::load_from_unit_file stores it as nodetype, so a muln record comes back as a
  // muln node although its entry is the same as for addn.
  for (tnodetype kind : {addn, muln, subn, symdifn, ltn, lten, gtn, gten, equaln, unequaln, orn, xorn, slashn, andn,
                         starstarn, addoptn})
    node_classes[kind] = addnode_class;
  // Division and remainder share a class in the same way, as do the two shifts below; the stored
  // kind tells them apart after loading.
  node_classes[divn] = moddivnode_class;
  node_classes[modn] = moddivnode_class;
  node_classes[shrn] = shlshrnode_class;
  node_classes[shln] = shlshrnode_class;

  // From here on each kind has a class of its own. A new kind that can be stored needs a line here
  // as well: write_node does not consult this table, so a forgotten entry shows up only when the
  // tree is read back.
  node_classes[assignn] = assignmentnode_class;
  node_classes[loadn] = loadnode_class;
  node_classes[rangen] = rangenode_class;
  node_classes[inn] = innode_class;
  node_classes[subscriptn] = subscriptnode_class;
  node_classes[derefn] = derefnode_class;
  node_classes[addrn] = addrnode_class;
  node_classes[ordconstn] = ordconstnode_class;
  node_classes[typeconvn] = typeconvnode_class;
  node_classes[calln] = callnode_class;
  node_classes[callparan] = callparanode_class;
  node_classes[realconstn] = realconstnode_class;
  node_classes[unaryminusn] = unaryminusnode_class;
  node_classes[unaryplusn] = unaryplusnode_class;
  node_classes[asmn] = asmnode_class;
  node_classes[vecn] = vecnode_class;
  node_classes[pointerconstn] = pointerconstnode_class;
  node_classes[stringconstn] = stringconstnode_class;
  node_classes[notn] = notnode_class;
  node_classes[inlinen] = inlinenode_class;
  node_classes[niln] = nilnode_class;
  node_classes[errorn] = errornode_class;
  node_classes[typen] = typenode_class;
  node_classes[setelementn] = setelementnode_class;
  node_classes[setconstn] = setconstnode_class;
  node_classes[blockn] = blocknode_class;
  node_classes[statementn] = statementnode_class;
  node_classes[ifn] = ifnode_class;
  node_classes[breakn] = breaknode_class;
  node_classes[continuen] = continuenode_class;
  node_classes[whilerepeatn] = whilerepeatnode_class;
  node_classes[forn] = fornode_class;
  node_classes[exitn] = exitnode_class;
  node_classes[casen] = casenode_class;
  node_classes[labeln] = labelnode_class;
  node_classes[goton] = gotonode_class;
  node_classes[tryexceptn] = tryexceptnode_class;
  node_classes[raisen] = raisenode_class;
  node_classes[tryfinallyn] = tryfinallynode_class;
  node_classes[onn] = onnode_class;
  node_classes[isn] = isnode_class;
  node_classes[asn] = asnode_class;
  node_classes[arrayconstructorn] = arrayconstructornode_class;
  node_classes[arrayconstructorrangen] = arrayconstructorrangenode_class;
  node_classes[tempcreaten] = tempcreatenode_class;
  node_classes[temprefn] = temprefnode_class;
  node_classes[tempdeleten] = tempdeletenode_class;
  node_classes[nothingn] = nothingnode_class;
  node_classes[loadvmtaddrn] = loadvmtaddrnode_class;
  node_classes[guidconstn] = guidconstnode_class;
  node_classes[rttin] = rttinode_class;
  node_classes[loadparentfpn] = loadparentfpnode_class;
}

}  // namespace qxc
