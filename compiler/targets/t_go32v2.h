// The GO32 V2 DOS extender target unit of the i386 build.
#pragma once

namespace qxc {

// Registers the GO32 V2 target description.
void t_go32v2_initialisation();

}  // namespace qxc
