// The native NT target unit of the i386 build.
#pragma once

namespace qxc {

// Registers the native NT target description.
void t_nativent_initialisation();

}  // namespace qxc
