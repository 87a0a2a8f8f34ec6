// Section names and section directives of the GNU assembler writer.
#include "output/aggas.h"

namespace qxc {

bool TGNUAssembler::uses_smartlink_section_names(TAsmSectiontype type) const {
  (void)type;
  return false;
}

shortstring TGNUAssembler::compose_section_name(TAsmSectiontype type, const shortstring& name,
                                                TAsmSectionOrder order) {
  (void)type;
  (void)name;
  (void)order;
  return shortstring();
}

shortstring TGNUAssembler::section_flags_text(TAsmSectiontype type) {
  (void)type;
  return shortstring();
}

shortstring TGNUAssembler::coff_section_flags(TAsmSectiontype type) {
  (void)type;
  return shortstring();
}

void TGNUAssembler::write_section_directive(TAsmSectiontype type, const shortstring& name, TAsmSectionOrder order,
                                            std::int32_t alignment, TSectionFlags flags, TSectionProgbits progbits) {
  (void)name;
  (void)order;
  (void)alignment;
  (void)flags;
  (void)progbits;
  last_section_type = type;
}

shortstring TAppleGNUAssembler::compose_section_name(TAsmSectiontype type, const shortstring& name,
                                                     TAsmSectionOrder order) {
  return TGNUAssembler::compose_section_name(type, name, order);
}

shortstring TAoutGNUAssembler::compose_section_name(TAsmSectiontype type, const shortstring& name,
                                                    TAsmSectionOrder order) {
  return TGNUAssembler::compose_section_name(type, name, order);
}

}  // namespace qxc
