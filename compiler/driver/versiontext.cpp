// The compiler's version texts and build date.
#include "driver/versiontext.h"

namespace qxc {

namespace {

// Builds the version text at compile time by stringizing macros, and hands it out with a fixed
// build date as plain text and as short strings.
#define QXC_STRINGIFY_(x) #x
#define QXC_STRINGIFY(x) QXC_STRINGIFY_(x)
#define QXC_VERSION_MAJOR 1
#define QXC_VERSION_MINOR 0
#define QXC_VERSION_PATCH 0

// The # operator would quote a constant's name, not its value, so macros repeat the header's
// numbers and are checked here.
static_assert(QXC_VERSION_MAJOR == compiler_version_major && QXC_VERSION_MINOR == compiler_version_minor &&
              QXC_VERSION_PATCH == compiler_version_patch);

}  // namespace

const char* const version_text =
    QXC_STRINGIFY(QXC_VERSION_MAJOR) "." QXC_STRINGIFY(QXC_VERSION_MINOR) "." QXC_STRINGIFY(QXC_VERSION_PATCH);

const char* const build_date_text = "2025/06/01";

shortstring compiler_version_label() { return shortstring(version_text); }

shortstring compiler_full_version_label() { return shortstring(version_text); }

}  // namespace qxc

#undef QXC_STRINGIFY_
#undef QXC_STRINGIFY
#undef QXC_VERSION_MAJOR
#undef QXC_VERSION_MINOR
#undef QXC_VERSION_PATCH
