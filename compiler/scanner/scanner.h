// The scanner: source input, comments and positions, conditional compilation
// and directive dispatch, macros and include files, token recording and
// replay, compiler modes, and the token reader.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qxc {

// [region: scanner input, comments, positions and the token reader]
// [end region: scanner input, comments, positions and the token reader]

// [region: compiler modes and mode switches]
// [end region: compiler modes and mode switches]

// [region: conditional compilation and directive dispatch]
// [end region: conditional compilation and directive dispatch]

// [region: token recording and replay]
// [end region: token recording and replay]

// [region: preprocessor expressions, macros and include files]
// [end region: preprocessor expressions, macros and include files]

}  // namespace qxc
