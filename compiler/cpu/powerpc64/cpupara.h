// The PowerPC64 parameter manager, installed as the current parameter manager at
// start-up.  For now it knows only what needs no calling-convention rules.
#pragma once

#include "codegen/paramgr.h"

namespace qxc::powerpc64 {

// For now the answers every processor's manager gives until its calling
// conventions are built (tbasiccpuparamanager).
class tcpuparamanager : public tbasiccpuparamanager {
  QXC_CLASS(tcpuparamanager, tbasiccpuparamanager)
};

// Makes a tcpuparamanager the current parameter manager.
void cpupara_initialisation();

}  // namespace qxc::powerpc64

namespace qxc {
// The manager processor-independent tests derive from, and the start-up.
using powerpc64::cpupara_initialisation;
using powerpc64::tcpuparamanager;
}  // namespace qxc
