// The AArch64 state of the routine being compiled: its frame of locals and
// temporaries is addressed from sp.
//
// `tcpuprocinfo` (frame pointer sp, temporaries above the outgoing parameter
// area rounded to 16), installed as `procinfo_class` by `set_procinfo_class`
// at start-up.
#pragma once

#include "parser/psub.h"

namespace qxc {

class tcpuprocinfo : public tcgprocinfo {
  QXC_CLASS(tcpuprocinfo, tcgprocinfo)

  // The frame pointer register starts as sp.
  explicit tcpuprocinfo(tprocinfo* parent_info);

  // Temporaries start above the outgoing parameter area.
  void set_up_temp_area() override;
};
extern const tprocinfo_class tcpuprocinfo_record;

// Installs tcpuprocinfo as the routine-information class.
void set_procinfo_class();

}  // namespace qxc
